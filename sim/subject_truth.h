#pragma once
// What really happened to a simulated subject: the moments a timing analysis is scored
// against. Written by somatrix-sim on exit, one event a line:
//   origin UNIX      the simulator's clock read 0 at this Unix time (seconds)
//   R T              an R peak
//   F T              the foot of that beat's pulse wave at the fingertip
//   S1 T / S2 T      the onsets of that beat's first and second heart sounds
//   B T              the chest fully expanded (an inhalation's peak)
// with T in seconds on the simulator's clock, ascending within each kind.
#include <string>

#include "physiology.h"

namespace somatrix {

// The events of the subject `seed` under `conditions` from 0 to `seconds`; false with a reason.
bool WriteSubjectTruth(const std::string& path, uint64_t seed, const CSimConditions& conditions,
                       double seconds, double originUnixSec, std::string& error);

}  // namespace somatrix
