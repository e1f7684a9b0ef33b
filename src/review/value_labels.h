#pragma once
// Ruler labels for recordings of any length and scale: the value ruler in the signal's physical
// values (as many decimals as the step between two marks needs, no more), and the time ruler in
// hours, minutes and seconds once a view spans a minute or more. Framework-free; the ruler
// widgets paint what these return.
#include <string>

namespace somatrix {

// `physical` with the decimals that tell marks `step` apart (0 decimals for a step of 1 or
// more), in thousands ("105k") from 10,000 on with steps of 1,000 or more; never "-0".
std::string PhysicalLabel(double physical, double step);

// The time ruler's label of a sample-time text ("%04d.%02d.%02d %02d:%02d:%02d.%03d") in a view
// of `viewSeconds`: "SS.mmm" (its last six characters) below a minute, "MM:SS" below an hour,
// "HH:MM" from an hour on, where seconds alone would repeat; empty when the time is unknown.
std::string TimeLabelForView(const std::string& sampleTime, double viewSeconds);

}  // namespace somatrix
