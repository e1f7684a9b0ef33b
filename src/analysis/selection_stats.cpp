#include "analysis/selection_stats.h"

#include <algorithm>
#include <cmath>

#include "analysis/rhythm.h"

namespace somatrix {

std::vector<double> BeatsWithin(const std::vector<double>& beatTimes, double fromSec,
                                double toSec) {
    const auto first = std::lower_bound(beatTimes.begin(), beatTimes.end(), fromSec);
    const auto last = std::lower_bound(first, beatTimes.end(), toSec);
    return {first, last};
}

CSelectionStats ComputeSelectionStats(const CSelectionInput& input) {
    CSelectionStats stats;
    stats.m_range = ComputeRangeStats(input.m_pSamples, input.m_nBegin, input.m_nEnd,
                                      input.m_dSampleRate, input.m_dScale, input.m_dOffset);
    if (input.m_pBeatTimes == nullptr || input.m_dSampleRate <= 0.0) {
        return stats;
    }
    const std::vector<double> beats =
        BeatsWithin(*input.m_pBeatTimes, double(input.m_nBegin) / input.m_dSampleRate,
                    double(input.m_nEnd) / input.m_dSampleRate);
    const CRhythmStats rhythm = ComputeRhythm(beats);
    stats.m_nBeats = beats.size();
    stats.m_dHrMean = rhythm.m_dHrMean;
    stats.m_dHrMin = rhythm.m_dHrMin;
    stats.m_dHrMax = rhythm.m_dHrMax;
    stats.m_dSdnnMs = rhythm.m_dSdnnMs;
    stats.m_dRmssdMs = rhythm.m_dRmssdMs;
    return stats;
}

}  // namespace somatrix

namespace somatrix {

CRhythmStats RhythmOfIntervals(const std::vector<CRrInterval>& intervals, size_t first,
                               size_t last) {
    CRhythmStats stats;
    last = std::min(last, intervals.size());
    double sum = 0, shortest = INFINITY, longest = 0, diffSquares = 0;
    size_t n = 0, pairs = 0;
    for (size_t i = first; i < last; ++i) {
        if (!intervals[i].m_bNormal) {
            continue;
        }
        const double ms = intervals[i].m_dMs;
        sum += ms;
        ++n;
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);
        if (i > first && intervals[i - 1].m_bNormal) {
            const double d = ms - intervals[i - 1].m_dMs;
            diffSquares += d * d;
            ++pairs;
        }
    }
    if (n == 0) {
        return stats;
    }
    const double mean = sum / static_cast<double>(n);
    stats.m_dHrMean = 60000.0 / mean;
    stats.m_dHrMin = 60000.0 / longest;
    stats.m_dHrMax = 60000.0 / shortest;
    if (n >= 2) {
        double squares = 0;
        for (size_t i = first; i < last; ++i) {
            if (intervals[i].m_bNormal) {
                squares += (intervals[i].m_dMs - mean) * (intervals[i].m_dMs - mean);
            }
        }
        stats.m_dSdnnMs = std::sqrt(squares / static_cast<double>(n - 1));
    }
    if (pairs > 0) {
        stats.m_dRmssdMs = std::sqrt(diffSquares / static_cast<double>(pairs));
    }
    return stats;
}

CSelectionStats ComputeSelectionStats(const CSelectionInput& input, const CRangeSums& sums,
                                      const std::vector<CRrInterval>& intervals) {
    CSelectionStats stats;
    stats.m_range = sums.Stats(input.m_nBegin, input.m_nEnd, input.m_dSampleRate, input.m_dScale,
                               input.m_dOffset);
    if (input.m_pBeatTimes == nullptr || input.m_dSampleRate <= 0.0) {
        return stats;
    }
    const std::vector<double>& beats = *input.m_pBeatTimes;
    const auto first = std::lower_bound(beats.begin(), beats.end(),
                                        double(input.m_nBegin) / input.m_dSampleRate);
    const auto last =
        std::lower_bound(first, beats.end(), double(input.m_nEnd) / input.m_dSampleRate);
    stats.m_nBeats = static_cast<size_t>(last - first);
    if (stats.m_nBeats < 2) {
        return stats;
    }
    const auto a = static_cast<size_t>(first - beats.begin());
    const auto b = static_cast<size_t>(last - beats.begin());
    const CRhythmStats rhythm = RhythmOfIntervals(intervals, a, b - 1);
    stats.m_dHrMean = rhythm.m_dHrMean;
    stats.m_dHrMin = rhythm.m_dHrMin;
    stats.m_dHrMax = rhythm.m_dHrMax;
    stats.m_dSdnnMs = rhythm.m_dSdnnMs;
    stats.m_dRmssdMs = rhythm.m_dRmssdMs;
    return stats;
}

}  // namespace somatrix
