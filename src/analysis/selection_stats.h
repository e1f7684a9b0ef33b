#pragma once
// Everything the review shows for one stretch of a recording: the value statistics and, from the
// beats that fall inside it, the heart rate and its variability. Framework-free; any thread.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/range_stats.h"
#include "analysis/range_sums.h"
#include "analysis/recording_timing.h"
#include "analysis/rhythm_sums.h"

namespace somatrix {

struct CSelectionStats {
    CRangeStats m_range;
    size_t m_nBeats = 0;
    double m_dHrMean = std::numeric_limits<double>::quiet_NaN();  // beats per minute
    double m_dHrMin = std::numeric_limits<double>::quiet_NaN();
    double m_dHrMax = std::numeric_limits<double>::quiet_NaN();
    double m_dSdnnMs = std::numeric_limits<double>::quiet_NaN();
    double m_dRmssdMs = std::numeric_limits<double>::quiet_NaN();
    // The timing between the signals over the beats in the stretch (pulse transit time or the
    // delay to the first heart sound); kNone for a recording without it.
    ETimingKind m_nTimingKind = ETimingKind::kNone;
    CDelaySummary m_timing;
};

// A stretch [begin, end) of samples at `sampleRate`, value = raw * scale + offset (raw being the
// sample with its low bits, raw << lowBits | low, where a signal has them), the beat
// times of the whole recording in seconds from its first sample (ascending; empty when the
// recording has no beats), and the recording's samples without data (none when null): they
// count in no value, and no RR interval reaches across them.
struct CSelectionInput {
    const uint16_t* m_pSamples = nullptr;
    const uint8_t* m_pLowBits = nullptr;
    int m_nLowBits = 0;
    size_t m_nBegin = 0;
    size_t m_nEnd = 0;
    double m_dSampleRate = 0.0;
    double m_dScale = 1.0;
    double m_dOffset = 0.0;
    const std::vector<double>* m_pBeatTimes = nullptr;
    const std::vector<CSampleGap>* m_pGaps = nullptr;
    // The recording's timing between signals (none when null).
    const CRecordingTiming* m_pTiming = nullptr;

    // The samples, their low bits, scale and offset at full precision.
    void SetSamples(const CFullSamples& samples) {
        m_pSamples = samples.m_pHigh;
        m_pLowBits = samples.m_pLow;
        m_nLowBits = samples.m_nLowBits;
        m_dScale = samples.m_fStep;
        m_dOffset = samples.m_fOffset;
    }
    CFullSamples Samples() const {
        return {m_pSamples, m_pLowBits, m_pLowBits != nullptr ? m_nLowBits : 0, m_dScale,
                m_dOffset};
    }
};

CSelectionStats ComputeSelectionStats(const CSelectionInput& input);
// The same from parts made once for the whole recording, so that a view of a month costs no
// more than a view of a minute: `sums` over its samples, and `rhythm` over the intervals
// classified over all of its beats (m_pBeatTimes), interval i from beat i to beat i + 1. An
// interval counts when both its beats lie in the stretch; it is judged normal by its neighbours
// in the whole recording.
CSelectionStats ComputeSelectionStats(const CSelectionInput& input, const CRangeSums& sums,
                                      const CRhythmSums& rhythm);

// The beat times that fall inside [fromSec, toSec).
std::vector<double> BeatsWithin(const std::vector<double>& beatTimes, double fromSec, double toSec);

}  // namespace somatrix
