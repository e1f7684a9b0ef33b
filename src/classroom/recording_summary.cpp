/*
 * Fills a CRecordingResult from a loaded review source: file name, start, duration and up to
 * kMaxClassMarkers user marks. Then, from the first ECG signal or else the first pulse signal, it
 * adds the beat count and rhythm statistics. With both kinds present it also adds the mean pulse
 * transit time. SelectSignal changes what SampleCount, SampleRate, Samples and Gaps refer to, so
 * each step reads only after selecting the right signal.
 */
#include "classroom/recording_summary.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <optional>

#include "analysis/data_gaps.h"
#include "analysis/rhythm.h"
#include "analysis/signal_timing.h"
#include "analysis/source_beats.h"
#include "recording/recording_texts.h"
#include "review/review_source.h"
#include "review/source_load.h"

namespace somatrix {

namespace {

// A non-finite value is how the rhythm statistics say "not measured", and it becomes nullopt.
std::optional<double> Measured(double value) {
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The first signal whose beats the given detector finds.
std::optional<size_t> FirstOfKind(const CReviewSource& source, EBeatSource kind) {
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        if (BeatSourceOf(source, k) == kind) {
            return k;
        }
    }
    return std::nullopt;
}

// The shown signal's physical values, "no data" as NaN.
std::vector<double> PhysicalValues(const CReviewSource& source) {
    std::vector<double> values(source.SampleCount());
    const uint16_t* samples = source.Samples();
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = source.Physical(samples[i]);
    }
    for (const CSampleGap& gap : source.Gaps()) {
        // Each gap covers [m_nStart, m_nEnd), clipped to the sample count.
        for (uint32_t i = gap.m_nStart; i < gap.m_nEnd && i < values.size(); ++i) {
            values[i] = NAN;
        }
    }
    return values;
}

// The marks a student or teacher made; not the beats, nor what the recorder notes by itself.
bool IsUserMark(const std::string& text) {
    // Empty texts, the beat annotation, the data-end note and any text holding both fixed
    // fragments are left out.
    return !text.empty() && text != kBeatAnnotation && text != recording_text::kDataEnd &&
           !(text.find("帧 ") != std::string::npos && text.find("校验错") != std::string::npos);
}

// A start of zero or less gives an empty text. gmtime applies no zone, so 86400 gives
// "1970-01-02T00:00:00".
std::string StartText(int64_t seconds) {
    if (seconds <= 0) {
        return {};
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

}  // namespace

void SummariseRecording(CReviewSource& source, const std::string& fileName, CRecordingResult& out) {
    out.m_strFile = fileName;
    // The file keeps its start as the clock read it; shown as it is, without a zone.
    out.m_strStart = StartText(source.StartSeconds());
    // A zero rate gives 0 rather than a division by zero. This duration stands for recordings
    // without beats.
    out.m_dDurationS = source.SampleRate() > 0 ? source.SampleCount() / source.SampleRate() : 0;
    out.m_markers.clear();
    for (const CAnnotation& a : source.Annotations()) {
        // Marks past the cap are dropped, and each is cut to kMaxClassTextBytes bytes.
        if (IsUserMark(a.m_strText) && out.m_markers.size() < kMaxClassMarkers) {
            out.m_markers.push_back(a.m_strText.substr(0, kMaxClassTextBytes));
        }
    }
    const std::optional<size_t> ecg = FirstOfKind(source, EBeatSource::Ecg);
    const std::optional<size_t> pulse = FirstOfKind(source, EBeatSource::Pulse);
    const std::optional<size_t> beatSignal = ecg ? ecg : pulse;
    if (!beatSignal) {
        return;  // temperature, SpO2 ...: no beats to count
    }
    source.SelectSignal(*beatSignal);
    // The duration is worked out again after selecting, since the beat signal's count and rate may
    // differ from the signal shown before.
    out.m_dDurationS = source.SampleRate() > 0 ? source.SampleCount() / source.SampleRate() : 0;
    const std::vector<double> beats = SourceBeats(source);
    const CRhythmStats stats =
        ComputeRhythm(beats, GapTimes(source.Gaps(), static_cast<double>(source.SampleRate())));
    out.m_beats = static_cast<long>(stats.m_nBeats);
    out.m_hrMean = Measured(stats.m_dHrMean);
    out.m_hrMin = Measured(stats.m_dHrMin);
    out.m_hrMax = Measured(stats.m_dHrMax);
    out.m_sdnnMs = Measured(stats.m_dSdnnMs);
    out.m_rmssdMs = Measured(stats.m_dRmssdMs);
    // The ECG is selected again at the end, so the source is left showing the beat signal.
    if (ecg && pulse) {
        // As the timing of review: the R peaks detected on the ECG, the pulse wave's feet.
        const std::vector<double> rPeaks = DetectSourceBeats(source, EBeatSource::Ecg);
        source.SelectSignal(*pulse);
        const std::vector<double> values = PhysicalValues(source);
        const CAxisSignal axis{values.data(), values.size(), source.Signals()[*pulse].m_fRate, 0.0};
        out.m_pttMeanMs = Measured(Summarise(PulseTransitTimes(rPeaks, axis)).m_fMeanMs);
        source.SelectSignal(*ecg);
    }
}

bool SummariseRecordingFile(const std::string& path, CRecordingResult& out, std::string& error) {
    CReviewSource source;
    const CSourceLoadOutcome outcome = LoadReviewSource(path, source);
    if (outcome.m_result != ESourceLoad::kLoaded) {
        // The error starts with the path, and falls back to "cannot be read" when the loader gave
        // no text.
        error = path + ": " +
                (outcome.m_strError.empty() ? std::string("cannot be read") : outcome.m_strError);
        return false;
    }
    SummariseRecording(source, std::filesystem::path(path).filename().string(), out);
    return true;
}

}  // namespace somatrix
