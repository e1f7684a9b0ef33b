#pragma once
// Which intervals between successive beats cross a stretch without data: the heart-rate band
// breaks there. Decided from the shown signal's own gaps; one small function, so that a shared
// rule can take its place. Framework-free.
#include <cstdint>
#include <vector>

#include "review/review_source.h"

namespace somatrix {

// result[i] tells whether the interval from beats[i] to beats[i + 1] (samples, ascending)
// overlaps one of `gaps` (sorted, [start, end) each).
std::vector<bool> IntervalsCrossingGaps(const std::vector<int64_t>& beats,
                                        const std::vector<CSampleGap>& gaps);

}  // namespace somatrix
