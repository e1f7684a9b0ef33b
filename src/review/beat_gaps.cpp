#include "review/beat_gaps.h"

#include <algorithm>

namespace somatrix {

std::vector<bool> IntervalsCrossingGaps(const std::vector<int64_t>& beats,
                                        const std::vector<CSampleGap>& gaps) {
    std::vector<bool> crossing(beats.size() > 1 ? beats.size() - 1 : 0, false);
    if (gaps.empty()) {
        return crossing;
    }
    for (size_t i = 0; i < crossing.size(); ++i) {
        // The first gap that ends after the interval's start; it crosses when it starts before
        // the interval's end.
        const auto gap = std::upper_bound(
            gaps.begin(), gaps.end(), beats[i],
            [](int64_t s, const CSampleGap& g) { return s < static_cast<int64_t>(g.m_nEnd); });
        crossing[i] = gap != gaps.end() && static_cast<int64_t>(gap->m_nStart) < beats[i + 1];
    }
    return crossing;
}

}  // namespace somatrix
