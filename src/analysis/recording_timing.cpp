/*
 * Measures a whole recording's beat-by-beat timing between its ECG and a pulse or heart-sound
 * signal. TimeRecording picks the signals by role and gets the R peaks from RPeaks. It then reads
 * the other signal's physical values a chunk of beats at a time and keeps each beat's delay.
 * DelaysWithin, TimingWithin and TimingPoints query the resulting list, which they need ascending
 * by beat. keepGoing is polled after the peaks and before each chunk; a stop returns an empty
 * timing.
 */
#include "analysis/recording_timing.h"

#include <algorithm>
#include <cmath>

#include "analysis/data_gaps.h"
#include "analysis/signal_roles.h"
#include "analysis/source_beats.h"

namespace somatrix {

namespace {

// The R peaks of ECG signal `k` in seconds: the stored beats outside "no data", else detected.
std::vector<double> RPeaks(const CReviewSource& source, size_t k, const CTimeGaps& gaps,
                           const CTimingKeepGoing& keepGoing,
                           const std::vector<double>* storedBeats) {
    // Stored beats that lie in a gap are dropped. If all of them are dropped, or there were none,
    // the beats are detected instead.
    std::vector<double> stored = storedBeats != nullptr ? *storedBeats : BeatAnnotations(source);
    std::erase_if(stored, [&](double t) { return InGap(gaps, t); });
    if (!stored.empty()) {
        return stored;
    }
    const CSourceSignal& ecg = source.Signals()[k];
    // onward ignores the sample index and only asks keepGoing; it stays empty when keepGoing is
    // empty.
    std::function<bool(int64_t)> onward;
    if (keepGoing) {
        onward = [&](int64_t) { return keepGoing(); };
    }
    // Detection yields sample indices, which the loop below turns into seconds by the ECG's rate.
    const std::vector<int64_t> found = DetectBeatsBetweenGaps(
        static_cast<int64_t>(ecg.m_samples.size()), ecg.m_gaps, ecg.m_fRate, EBeatSource::Ecg,
        [full = ecg.Full()](int64_t i) { return full.Physical(size_t(i)); }, onward);
    std::vector<double> peaks;
    peaks.reserve(found.size());
    for (int64_t b : found) {
        peaks.push_back(static_cast<double>(b) / ecg.m_fRate);
    }
    return peaks;
}

}  // namespace

CRecordingTiming TimeRecording(const CReviewSource& source, const CTimingKeepGoing& keepGoing,
                               const std::vector<double>* storedBeats) {
    CRecordingTiming timing;
    // Only EDF sources with at least two signals are timed; anything else returns kNone with no
    // delays.
    if (source.Format() != ESourceFormat::kEdf || source.Signals().size() < 2) {
        return timing;
    }
    const std::map<ESignalRole, size_t> chosen = ChooseRoleSignals(source);
    const auto ecg = chosen.find(ESignalRole::kEcg);
    const auto pulse = chosen.find(ESignalRole::kPulse);
    const auto sound = chosen.find(ESignalRole::kSound);
    // Needs an ECG and at least one of pulse or sound. When both are present, the pulse is used
    // (see k and m_nKind below).
    if (ecg == chosen.end() || (pulse == chosen.end() && sound == chosen.end())) {
        return timing;
    }
    const CSourceSignal& ecgSignal = source.Signals()[ecg->second];
    // Written as !(rate > 0) so that a NaN rate is rejected too.
    if (!(ecgSignal.m_fRate > 0)) {
        return timing;
    }
    timing.m_gaps = GapTimes(ecgSignal.m_gaps, ecgSignal.m_fRate);
    const std::vector<double> peaks =
        RPeaks(source, ecg->second, timing.m_gaps, keepGoing, storedBeats);
    // A stop here returns a fresh timing, not one that still holds the gaps set above.
    if (keepGoing && !keepGoing()) {
        return {};
    }
    const size_t k = pulse != chosen.end() ? pulse->second : sound->second;
    const CSourceSignal& other = source.Signals()[k];
    if (!(other.m_fRate > 0)) {
        return timing;
    }
    timing.m_nKind = pulse != chosen.end() ? ETimingKind::kPulseTransit : ETimingKind::kFirstSound;
    // A few minutes at a time: a day of heart sound at 2000 per second would be 1.4 GB of
    // physical values at once. Each stretch holds its beats, the one after them (which bounds
    // the last one's search) and room on both sides for every window the timing looks at.
    constexpr size_t kChunkBeats = 256;
    // With 600 peaks the chunks are peaks[0..256] and [256..512], each with one extra beat, then
    // [512..599] with no extra.
    for (size_t a = 0; a < peaks.size(); a += kChunkBeats) {
        if (keepGoing && !keepGoing()) {
            return {};
        }
        const size_t b = std::min(peaks.size(), a + kChunkBeats);
        const std::vector<double> chunk(
            peaks.begin() + std::ptrdiff_t(a),
            peaks.begin() + std::ptrdiff_t(std::min(peaks.size(), b + 1)));
        // The values run from 1 s before the first beat, clamped at 0, to 4 s after the last, plus
        // one sample. At 500 per second with beats 10.2 to 12.0 s, that is samples 4600 to 8001.
        // The axis starts at first / rate, so the delays land on the recording's time axis.
        const double from = std::max(0.0, chunk.front() - 1.0);
        const auto first = static_cast<size_t>(std::floor(from * other.m_fRate));
        const auto last = static_cast<size_t>(std::ceil((chunk.back() + 4.0) * other.m_fRate)) + 1;
        const std::vector<double> values = PhysicalValues(other, first, last);
        const CAxisSignal axis{values.data(), values.size(), other.m_fRate,
                               static_cast<double>(first) / other.m_fRate};
        std::vector<CBeatDelay> delays = timing.m_nKind == ETimingKind::kPulseTransit
                                             ? PulseTransitTimes(chunk, axis)
                                             : HeartSoundTimes(chunk, axis).m_first;
        // The extra beat's delay is dropped here and taken in the next chunk, where it is the
        // first beat. The last chunk keeps every delay.
        const double end = b < peaks.size() ? peaks[b] : INFINITY;
        for (const CBeatDelay& d : delays) {
            if (d.m_fBeatSec < end) {
                timing.m_delays.push_back(d);
            }
        }
    }
    // Beats inside the ECG's own gaps are no beats.
    std::erase_if(timing.m_delays,
                  [&](const CBeatDelay& d) { return InGap(timing.m_gaps, d.m_fBeatSec); });
    return timing;
}

// lower_bound needs the delays ascending by beat. The range is [fromSec, toSec), and it is empty
// when toSec <= fromSec.
std::vector<CBeatDelay> DelaysWithin(const std::vector<CBeatDelay>& delays, double fromSec,
                                     double toSec) {
    const auto first =
        std::lower_bound(delays.begin(), delays.end(), fromSec,
                         [](const CBeatDelay& d, double t) { return d.m_fBeatSec < t; });
    const auto last = std::lower_bound(
        first, delays.end(), toSec, [](const CBeatDelay& d, double t) { return d.m_fBeatSec < t; });
    return {first, last};
}

CDelaySummary TimingWithin(const CRecordingTiming& timing, double fromSec, double toSec) {
    return Summarise(DelaysWithin(timing.m_delays, fromSec, toSec));
}

// Each point sits at llround(beat seconds * sampleRate); a beat at 12.5 s at 256 per second is
// sample 3200.
std::vector<CRatePoint> TimingPoints(const CRecordingTiming& timing, double sampleRate) {
    std::vector<CRatePoint> points;
    points.reserve(timing.m_delays.size());
    // Two timed beats further apart than this have an untimed beat between them (a beat lasts
    // at most 2 s at 30 per minute): the strip does not bridge it.
    constexpr double kLongestBeatSec = 2.0;
    // The first point is never joined. Beats at 10.0 and 11.5 s are joined; beats at 10.0 and 12.5
    // s are not, and neither are two beats with a gap between them.
    for (size_t i = 0; i < timing.m_delays.size(); ++i) {
        const CBeatDelay& d = timing.m_delays[i];
        bool joined = i > 0;
        if (joined) {
            const double before = timing.m_delays[i - 1].m_fBeatSec;
            joined = d.m_fBeatSec - before <= kLongestBeatSec &&
                     !CrossesGap(timing.m_gaps, before, d.m_fBeatSec);
        }
        points.push_back(
            {std::llround(d.m_fBeatSec * sampleRate), static_cast<float>(d.m_fMs), joined});
    }
    return points;
}

}  // namespace somatrix
