/*
 * Turns beat times into classified RR intervals and derives the rate and variability from them.
 * ClassifyRr computes each interval and marks those that cross a gap. It judges every other
 * interval against the median of up to nine neighbours in the same gap-free run. RrIntervalsMs,
 * ComputeRhythm and HeartRateSeries all use that classification and keep only the normal
 * intervals.
 */
#include "analysis/rhythm.h"

#include <algorithm>

namespace somatrix {

namespace {

// A window of at most 2 * 4 + 1 = 9 intervals, a band of 20 % around its median, and the accepted
// interval range in ms.
constexpr size_t kMedianHalf = 4;
constexpr double kBand = 0.20;
constexpr double kShortestMs = 200;
constexpr double kLongestMs = 3000;

// Takes its input by value because nth_element reorders it, and needs at least one value. For an
// even count, every element before mid is no greater than upper, so their maximum is the lower
// middle. For {800, 820, 900, 1000} that gives (820 + 900) / 2 = 860.
double Median(std::vector<double> values) {
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid),
                     values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1) {
        return upper;
    }
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    return 0.5 * (lower + upper);
}

}  // namespace

std::vector<CRrInterval> ClassifyRr(const std::vector<double>& beatTimesSec,
                                    const CTimeGaps& gaps) {
    std::vector<CRrInterval> intervals;
    // Fewer than two beats give no interval at all.
    if (beatTimesSec.size() < 2) {
        return intervals;
    }
    std::vector<double> raw(beatTimesSec.size() - 1);
    std::vector<bool> across(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        raw[i] = 1000.0 * (beatTimesSec[i + 1] - beatTimesSec[i]);
        across[i] = CrossesGap(gaps, beatTimesSec[i], beatTimesSec[i + 1]);
    }
    intervals.reserve(raw.size());
    std::vector<double> around;
    // The intervals between two gaps form a run; medians look only within the run.
    size_t runStart = 0;
    size_t runEnd = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (across[i]) {
            // A gap-crossing interval is never normal and belongs to no run, so it is never in a
            // median window.
            intervals.push_back({beatTimesSec[i + 1], raw[i], false, true});
            continue;
        }
        // Once i passes the current run, a new run starts at i and extends (exclusive end) to the
        // next crossing interval or the end.
        if (i >= runEnd) {
            runStart = i;
            runEnd = i;
            while (runEnd < raw.size() && !across[runEnd]) {
                ++runEnd;
            }
        }
        // The window is clipped to the run; the i >= kMedianHalf test keeps the unsigned index
        // from wrapping. For a run [10, 13) and i = 11, the window is intervals 10..12.
        const size_t first = std::max(runStart, i >= kMedianHalf ? i - kMedianHalf : 0);
        const size_t last = std::min(runEnd - 1, i + kMedianHalf);
        around.assign(raw.begin() + static_cast<std::ptrdiff_t>(first),
                      raw.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        const double median = Median(around);
        // With a median of 800 ms, the band is 640..960 ms: 950 counts as normal and 1000 does
        // not.
        const bool bNormal = raw[i] >= kShortestMs && raw[i] <= kLongestMs &&
                             std::abs(raw[i] - median) <= kBand * median;
        intervals.push_back({beatTimesSec[i + 1], raw[i], bNormal, false});
    }
    return intervals;
}

std::vector<double> RrIntervalsMs(const std::vector<double>& beatTimesSec, const CTimeGaps& gaps) {
    std::vector<double> normal;
    for (const CRrInterval& rr : ClassifyRr(beatTimesSec, gaps)) {
        if (rr.m_bNormal) {
            normal.push_back(rr.m_dMs);
        }
    }
    return normal;
}

CRhythmStats ComputeRhythm(const std::vector<double>& beatTimesSec, const CTimeGaps& gaps) {
    CRhythmStats stats;
    stats.m_nBeats = beatTimesSec.size();
    const std::vector<CRrInterval> intervals = ClassifyRr(beatTimesSec, gaps);
    double sum = 0, shortest = INFINITY, longest = 0;
    size_t n = 0;
    double diffSquares = 0;
    size_t pairs = 0;
    for (size_t i = 0; i < intervals.size(); ++i) {
        if (!intervals[i].m_bNormal) {
            continue;
        }
        const double ms = intervals[i].m_dMs;
        sum += ms;
        ++n;
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);
        // Pairs need both neighbours normal. Gap-crossing intervals are never normal, so no pair
        // spans a gap.
        if (i > 0 && intervals[i - 1].m_bNormal) {
            const double d = ms - intervals[i - 1].m_dMs;
            diffSquares += d * d;
            ++pairs;
        }
    }
    if (n == 0) {
        return stats;
    }
    const double mean = sum / static_cast<double>(n);
    // A mean of 750 ms gives 80 bpm; the lowest rate comes from the longest interval and the
    // highest from the shortest.
    stats.m_dHrMean = 60000.0 / mean;
    stats.m_dHrMin = 60000.0 / longest;
    stats.m_dHrMax = 60000.0 / shortest;
    // A second pass over the normal intervals about their mean gives the sample SD with n - 1.
    if (n >= 2) {
        double squares = 0;
        for (const CRrInterval& rr : intervals) {
            if (rr.m_bNormal) {
                squares += (rr.m_dMs - mean) * (rr.m_dMs - mean);
            }
        }
        stats.m_dSdnnMs = std::sqrt(squares / static_cast<double>(n - 1));
    }
    if (pairs > 0) {
        stats.m_dRmssdMs = std::sqrt(diffSquares / static_cast<double>(pairs));
    }
    return stats;
}

std::vector<std::pair<double, double>> HeartRateSeries(const std::vector<double>& beatTimesSec,
                                                       const CTimeGaps& gaps) {
    std::vector<std::pair<double, double>> series;
    for (const CRrInterval& rr : ClassifyRr(beatTimesSec, gaps)) {
        if (rr.m_bNormal) {
            // Each point is placed at the beat that ends the interval.
            series.emplace_back(rr.m_dEndSec, 60000.0 / rr.m_dMs);
        }
    }
    return series;
}

}  // namespace somatrix
