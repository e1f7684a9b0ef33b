/*
 * Works out a recording's analysis. AnalyseBeats sorts and de-duplicates beat samples, derives
 * their times and classified intervals, and makes every gap-crossing interval abnormal. Only then
 * does it build the rhythm sums and rate band from the intervals. AnalyseRecording builds the
 * range sums, optionally detects beats with progress and cancellation, converts them to samples
 * for AnalyseBeats, and finally times the signals.
 */
#include "review/review_analysis.h"

#include <algorithm>
#include <cmath>

#include "analysis/source_beats.h"
#include "review/beat_gaps.h"

namespace somatrix {

void AnalyseBeats(std::vector<int64_t> beats, double rate, const std::vector<CSampleGap>& gaps,
                  CBeatAnalysis& out) {
    // Sorting and removing duplicates give the ascending beats that the band's and columns' binary
    // searches rely on, and no zero-length interval.
    std::sort(beats.begin(), beats.end());
    beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
    out.m_beats = std::move(beats);
    out.m_times.resize(out.m_beats.size());
    for (size_t i = 0; i < out.m_beats.size(); ++i) {
        // A non-positive rate puts every beat at time 0.
        out.m_times[i] = rate > 0 ? static_cast<double>(out.m_beats[i]) / rate : 0.0;
    }
    out.m_intervals = ClassifyRr(out.m_times);
    const std::vector<bool> crossing = IntervalsCrossingGaps(out.m_beats, gaps);
    // Only indices both vectors have are checked.
    for (size_t i = 0; i < out.m_intervals.size() && i < crossing.size(); ++i) {
        if (crossing[i]) {
            out.m_intervals[i].m_bNormal = false;
        }
    }
    // Both builds must follow the gap marking. The band also takes `crossing` to break its line
    // there instead of bridging.
    out.m_rhythm.Build(out.m_intervals);
    out.m_band.Build(out.m_beats, out.m_intervals, crossing);
}

bool AnalyseRecording(const CReviewSource& source, std::optional<EBeatSource> detect,
                      const CAnalysisProgress& progress, CRecordingAnalysis& out,
                      const std::vector<double>& storedBeats) {
    out.m_sums.Build(source.FullSamples(), source.SampleCount());
    out.m_bDetected = false;
    out.m_timing = {};
    // The progress check doubles as TimeRecording's stop test. With no callback, nothing stops.
    const auto timeSignals = [&] {
        out.m_timing =
            TimeRecording(source, [&] { return !progress || progress(1.0); }, &storedBeats);
        return !progress || progress(1.0);
    };
    // Without a detector, or with no samples, out.m_beats is left as it was and m_bDetected stays
    // false.
    if (!detect || source.Empty()) {
        return timeSignals();
    }
    bool bStopped = false;
    const std::vector<double> times =
        DetectSourceBeats(source, *detect, [&](uint32_t done, uint32_t count) {
            // Remembers a stop so the detection's partial result is thrown away.
            bStopped = progress && !progress(static_cast<double>(done) / count);
            return !bStopped;
        });
    if (bStopped) {
        return false;
    }
    const double rate = source.SampleRate();
    std::vector<int64_t> beats;
    beats.reserve(times.size());
    for (double t : times) {
        // For example, 1.2345 s at 256 per second gives 316.03, stored as 316.
        beats.push_back(std::llround(t * rate));
    }
    AnalyseBeats(std::move(beats), rate, source.Gaps(), out.m_beats);
    out.m_bDetected = true;
    return timeSignals();
}

}  // namespace somatrix
