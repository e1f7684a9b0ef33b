/*
 * Computes the statistics of one selected stretch in two ways. One works directly from the samples
 * and beat times; the other uses CRangeSums and CRhythmSums built once for the whole recording.
 * Both fill the value statistics, the timing over the stretch's seconds through AddTiming, and the
 * rhythm fields from the beats in [begin, end).
 */
#include "analysis/selection_stats.h"

#include <algorithm>
#include <cmath>

#include "analysis/rhythm.h"

namespace somatrix {

namespace {

// Leaves the timing fields at kNone when there is no timing, its kind is kNone, or the rate is not
// positive. It then converts the sample bounds to seconds.
void AddTiming(const CSelectionInput& input, CSelectionStats& stats) {
    if (input.m_pTiming == nullptr || input.m_pTiming->m_nKind == ETimingKind::kNone ||
        input.m_dSampleRate <= 0.0) {
        return;
    }
    stats.m_nTimingKind = input.m_pTiming->m_nKind;
    stats.m_timing = TimingWithin(*input.m_pTiming, double(input.m_nBegin) / input.m_dSampleRate,
                                  double(input.m_nEnd) / input.m_dSampleRate);
}

}  // namespace

// Needs ascending times; the result is the half-open range [fromSec, toSec).
std::vector<double> BeatsWithin(const std::vector<double>& beatTimes, double fromSec,
                                double toSec) {
    const auto first = std::lower_bound(beatTimes.begin(), beatTimes.end(), fromSec);
    const auto last = std::lower_bound(first, beatTimes.end(), toSec);
    return {first, last};
}

CSelectionStats ComputeSelectionStats(const CSelectionInput& input) {
    CSelectionStats stats;
    stats.m_range = ComputeRangeStats(input.Samples(), input.m_nBegin, input.m_nEnd,
                                      input.m_dSampleRate, input.m_pGaps);
    AddTiming(input, stats);
    // The value statistics stay filled even when the rhythm cannot be computed.
    if (input.m_pBeatTimes == nullptr || input.m_dSampleRate <= 0.0) {
        return stats;
    }
    const std::vector<double> beats =
        BeatsWithin(*input.m_pBeatTimes, double(input.m_nBegin) / input.m_dSampleRate,
                    double(input.m_nEnd) / input.m_dSampleRate);
    // Here intervals are judged only against neighbours within the selection. The gaps are
    // converted to seconds so that no interval spans one.
    const CRhythmStats rhythm = ComputeRhythm(
        beats, input.m_pGaps ? GapTimes(*input.m_pGaps, input.m_dSampleRate) : CTimeGaps{});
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

CSelectionStats ComputeSelectionStats(const CSelectionInput& input, const CRangeSums& sums,
                                      const CRhythmSums& rhythmSums) {
    CSelectionStats stats;
    // Held samples of a gap count in no value: a stretch that reaches into one is summed sample
    // by sample; the block sums serve every other.
    bool bGap = false;
    if (input.m_pGaps != nullptr) {
        for (const CSampleGap& gap : *input.m_pGaps) {
            // Half-open overlap: a gap [100, 200) does not touch a stretch [200, 300).
            bGap = bGap || (gap.m_nStart < input.m_nEnd && gap.m_nEnd > input.m_nBegin);
        }
    }
    // Only the sums path takes scale and offset from the input; the direct path takes them from
    // Samples().
    stats.m_range = bGap ? ComputeRangeStats(input.Samples(), input.m_nBegin, input.m_nEnd,
                                             input.m_dSampleRate, input.m_pGaps)
                         : sums.Stats(input.m_nBegin, input.m_nEnd, input.m_dSampleRate,
                                      input.m_dScale, input.m_dOffset);
    AddTiming(input, stats);
    if (input.m_pBeatTimes == nullptr || input.m_dSampleRate <= 0.0) {
        return stats;
    }
    const std::vector<double>& beats = *input.m_pBeatTimes;
    const auto first =
        std::lower_bound(beats.begin(), beats.end(), double(input.m_nBegin) / input.m_dSampleRate);
    const auto last =
        std::lower_bound(first, beats.end(), double(input.m_nEnd) / input.m_dSampleRate);
    stats.m_nBeats = static_cast<size_t>(last - first);
    // Fewer than two beats give no interval, so the rhythm fields stay NaN.
    if (stats.m_nBeats < 2) {
        return stats;
    }
    const auto a = static_cast<size_t>(first - beats.begin());
    const auto b = static_cast<size_t>(last - beats.begin());
    // Beats a..b-1 are inside, so intervals a..b-2 have both beats inside, giving the range [a,
    // b-1). With a = 5 and b = 9, that is intervals 5, 6 and 7. rhythmSums must be built from
    // intervals classified over this same beat list.
    const CRhythmStats rhythm = rhythmSums.Stats(a, b - 1);
    stats.m_dHrMean = rhythm.m_dHrMean;
    stats.m_dHrMin = rhythm.m_dHrMin;
    stats.m_dHrMax = rhythm.m_dHrMax;
    stats.m_dSdnnMs = rhythm.m_dSdnnMs;
    stats.m_dRmssdMs = rhythm.m_dRmssdMs;
    return stats;
}

}  // namespace somatrix
