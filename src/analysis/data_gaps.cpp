/*
 * Maps sample gaps to seconds, tests points and intervals against the gaps by binary search, and
 * lists the stretches with data between them for the detector, Snap and the statistics to walk.
 * The binary search needs the gaps ascending and disjoint.
 */
#include "analysis/data_gaps.h"

#include <algorithm>

namespace somatrix {

CTimeGaps GapTimes(const std::vector<CSampleGap>& gaps, double sampleRate) {
    CTimeGaps times;
    // A rate that is not positive or is NaN gives no gaps rather than infinite times.
    if (!(sampleRate > 0)) {
        return times;
    }
    times.reserve(gaps.size());
    for (const CSampleGap& g : gaps) {
        times.push_back({static_cast<double>(g.m_nStart) / sampleRate,
                         static_cast<double>(g.m_nEnd) / sampleRate});
    }
    return times;
}

bool CrossesGap(const std::vector<CSampleGap>& gaps, int64_t fromSample, int64_t toSample) {
    // The first gap that ends after `from`; it crosses when it starts before `to`.
    const auto it = std::upper_bound(
        gaps.begin(), gaps.end(), fromSample,
        [](int64_t s, const CSampleGap& g) { return s < static_cast<int64_t>(g.m_nEnd); });
    // The gap found is the first one not wholly before `from`. With gap [100, 150), from 90 to 100
    // crosses, from 150 does not, and an empty gap never counts.
    return it != gaps.end() && static_cast<int64_t>(it->m_nStart) <= toSample &&
           it->m_nStart < it->m_nEnd;
}

bool CrossesGap(const CTimeGaps& gaps, double fromSec, double toSec) {
    const auto it = std::upper_bound(gaps.begin(), gaps.end(), fromSec,
                                     [](double t, const CTimeGap& g) { return t < g.m_dToSec; });
    // The strict < leaves `toSec` itself outside, matching the half-open times.
    return it != gaps.end() && it->m_dFromSec < toSec;
}

bool InGap(const std::vector<CSampleGap>& gaps, int64_t sample) {
    return CrossesGap(gaps, sample, sample);
}

bool InGap(const CTimeGaps& gaps, double sec) {
    const auto it = std::upper_bound(gaps.begin(), gaps.end(), sec,
                                     [](double t, const CTimeGap& g) { return t < g.m_dToSec; });
    return it != gaps.end() && it->m_dFromSec <= sec;
}

std::vector<std::pair<int64_t, int64_t>> DataRuns(const std::vector<CSampleGap>& gaps,
                                                  int64_t count) {
    std::vector<std::pair<int64_t, int64_t>> runs;
    int64_t at = 0;
    for (const CSampleGap& g : gaps) {
        const int64_t start = std::min<int64_t>(g.m_nStart, count);
        if (start > at) {
            runs.emplace_back(at, start);
        }
        // Gaps are clipped to `count` and `at` never moves back. With count 1000 and gap [200,
        // 300), the runs are [0, 200) and [300, 1000), none of them empty.
        at = std::max<int64_t>(at, std::min<int64_t>(g.m_nEnd, count));
    }
    if (count > at) {
        runs.emplace_back(at, count);
    }
    return runs;
}

}  // namespace somatrix
