/*
 * Formats value-ruler labels with only the decimals the mark step needs. Picks the grain of
 * time-ruler labels from a fixed-layout sample-time text, according to how long the view is.
 */
#include "review/value_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace somatrix {

std::string PhysicalLabel(double physical, double step) {
    step = std::abs(step);
    // Five characters fit the ruler: ten thousand and more in thousands.
    if (step >= 1000 && std::abs(physical) >= 10000) {
        // Divides by a thousand each round until the value drops below 10,000: 105000 with step
        // 5000 becomes 105 with step 5, giving "105k".
        return PhysicalLabel(physical / 1000, step / 1000) + "k";
    }
    int decimals = 0;
    if (step > 0 && std::isfinite(step) && step < 1) {
        // The decimals are ceil(-log10(step)): a step of 0.25 gives 1. The 1e-9 keeps an exact
        // power of ten such as 0.1 from asking for a second decimal.
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 9);
    }
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(physical * scale) / scale;
    if (rounded == 0) {
        rounded = 0;  // no "-0"
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

std::string TimeLabelForView(const std::string& sampleTime, double viewSeconds) {
    // Shorter texts than the full layout keep their six-character tail, or give an empty label
    // when even that is missing.
    if (sampleTime.size() < 23) {
        return sampleTime.size() >= 6 ? sampleTime.substr(sampleTime.size() - 6) : std::string();
    }
    if (viewSeconds >= 3600) {
        // Offsets 11 and 14 pick the hours and minutes out of the "YYYY.MM.DD HH:MM:SS.mmm"
        // layout.
        return sampleTime.substr(11, 5);  // "HH:MM"
    }
    return viewSeconds >= 60 ? sampleTime.substr(14, 5)                   // "MM:SS"
                             : sampleTime.substr(sampleTime.size() - 6);  // "SS.mmm"
}

}  // namespace somatrix
