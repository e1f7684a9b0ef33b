#pragma once
// What the review window works out of a recording once it is shown: the sums behind the
// statistics, the beats with their intervals and heart-rate band, and the timing between the
// signals beat by beat. The detection over a
// whole day or month takes long, so the window runs AnalyseRecording off its own thread and
// takes the result when it is done. Framework-free.
#include <functional>
#include <optional>
#include <vector>

#include "analysis/beat_detector.h"
#include "analysis/range_sums.h"
#include "analysis/recording_timing.h"
#include "analysis/rhythm.h"
#include "analysis/rhythm_sums.h"
#include "review/overlay_columns.h"
#include "review/review_source.h"

namespace somatrix {

// A set of beats and what the windows draw and count from it.
struct CBeatAnalysis {
    std::vector<int64_t> m_beats;  // samples, ascending
    std::vector<double> m_times;   // seconds from the first sample
    // Interval i from beat i to beat i + 1; one that crosses "no data" is never normal.
    std::vector<CRrInterval> m_intervals;
    CRhythmSums m_rhythm;  // over m_intervals, for the statistics
    CRateBand m_band;
};

// The intervals, the band and the times of `beats` (samples at `rate` per second, ascending).
void AnalyseBeats(std::vector<int64_t> beats, double rate, const std::vector<CSampleGap>& gaps,
                  CBeatAnalysis& out);

struct CRecordingAnalysis {
    CRangeSums m_sums;
    bool m_bDetected = false;  // m_beats holds detected beats
    CBeatAnalysis m_beats;
    // The timing between the recording's signals (none for a recording of one signal).
    CRecordingTiming m_timing;
};

// Told the fraction done (0..1) every so often; returning false stops the work.
using CAnalysisProgress = std::function<bool(double done)>;

// The sums over the shown signal, then, when `detect` names a detector, its beats, then the
// timing between the recording's signals (whichever is shown). Reads the
// source only (its samples, scale, times and gaps), which must not change meanwhile; the
// annotations, which the window edits while the analysis runs, are not read: `storedBeats` are
// its "R" annotations as the caller read them. Returns false when stopped.
bool AnalyseRecording(const CReviewSource& source, std::optional<EBeatSource> detect,
                      const CAnalysisProgress& progress, CRecordingAnalysis& out,
                      const std::vector<double>& storedBeats = {});

}  // namespace somatrix
