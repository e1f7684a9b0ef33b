// somatrix-cli timing: the timing between the signals of a recording, beat by beat: pulse transit
// time (R peak to the pulse wave's foot), R to the onsets of the first and second heart sounds,
// and respiratory sinus arrhythmia, for whatever the recording holds. Signals say what they are
// by their labels; `--signal N --as KIND` says it where a label does not.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "analysis/signal_timing.h"
#include "analysis/source_beats.h"
#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/load_notes.h"

namespace somatrix::cli {

namespace {

// Kinds local to this command; KindOfName maps the four names --as accepts onto them.
enum class ESignalKind { kEcg, kPulse, kSound, kBreath };

// Matching is exact and case-sensitive, so "ECG" gives nullopt and then a usage error.
std::optional<ESignalKind> KindOfName(const std::string& name) {
    if (name == "ecg") {
        return ESignalKind::kEcg;
    }
    if (name == "pulse") {
        return ESignalKind::kPulse;
    }
    if (name == "sound") {
        return ESignalKind::kSound;
    }
    if (name == "resp") {
        return ESignalKind::kBreath;
    }
    return std::nullopt;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// What a signal is by its label (heart sound and respiration; the beat signals by the beats'
// own recognition).
std::optional<ESignalKind> KindOfSignal(const CReviewSource& source, size_t k) {
    // Labels are matched by prefix after lowercasing, so "Heart Sound 2" and "PCG" are sound, and
    // "Resp" and "Thorax" are breath; these are tested before beat recognition is asked.
    const std::string label = Lower(source.SignalLabel(k));
    if (label.rfind("heart sound", 0) == 0 || label.rfind("pcg", 0) == 0 ||
        label.rfind("phono", 0) == 0) {
        return ESignalKind::kSound;
    }
    if (label.rfind("resp", 0) == 0 || label.rfind("breath", 0) == 0 ||
        label.rfind("thor", 0) == 0) {
        return ESignalKind::kBreath;
    }
    // A label that is neither goes to BeatSourceOf; an ECG answer gives kEcg, and any other beat
    // source gives kPulse.
    if (const auto beats = BeatSourceOf(source, k)) {
        return *beats == EBeatSource::Ecg ? ESignalKind::kEcg : ESignalKind::kPulse;
    }
    return std::nullopt;
}

// Physical values on the recording's axis, "no data" as NaN.
struct CPhysicalSignal {
    std::vector<double> m_values;
    // The axis points into m_values, so this CPhysicalSignal must outlive every use of the axis it
    // returns.
    CAxisSignal Axis(double rate) const { return {m_values.data(), m_values.size(), rate, 0.0}; }
};

CPhysicalSignal PhysicalOf(CReviewSource& source, size_t k) {
    // SampleCount, FullSamples and Gaps are read after this selection, so all three describe
    // signal k.
    source.SelectSignal(k);
    CPhysicalSignal out;
    out.m_values.resize(source.SampleCount());
    const CFullSamples samples = source.FullSamples();
    for (size_t i = 0; i < out.m_values.size(); ++i) {
        out.m_values[i] = samples.Physical(i);
    }
    for (const CSampleGap& gap : source.Gaps()) {
        // Gap ends are exclusive and clipped to the sample count, so a gap running past the last
        // sample writes nothing out of range.
        for (uint32_t i = gap.m_nStart; i < gap.m_nEnd && i < out.m_values.size(); ++i) {
            out.m_values[i] = NAN;
        }
    }
    return out;
}

// NaN is printed as the word nan rather than left to printf's own spelling.
void PrintFigure(const char* name, double value) {
    if (std::isnan(value)) {
        std::printf("%s nan\n", name);
    } else {
        std::printf("%s %.1f\n", name, value);
    }
}

// Half-open range: a beat at exactly m_dFrom is printed and one at m_to is not; with no end,
// everything from m_dFrom on is printed.
void PrintDelays(const char* name, const std::vector<CBeatDelay>& delays, const CTimeRange& range) {
    for (const CBeatDelay& d : delays) {
        if (d.m_fBeatSec >= range.m_dFrom && d.m_fBeatSec < range.m_to.value_or(INFINITY)) {
            std::printf("%s %.3f %.1f\n", name, d.m_fBeatSec, d.m_fMs);
        }
    }
}

// Same filter as PrintDelays, so each summary covers exactly the delay lines that were printed.
std::vector<CBeatDelay> Within(const std::vector<CBeatDelay>& delays, const CTimeRange& range) {
    std::vector<CBeatDelay> kept;
    for (const CBeatDelay& d : delays) {
        if (d.m_fBeatSec >= range.m_dFrom && d.m_fBeatSec < range.m_to.value_or(INFINITY)) {
            kept.push_back(d);
        }
    }
    return kept;
}

}  // namespace

int RunTiming(const std::vector<std::string>& args) {
    CArgReader reader(args);
    std::string input;
    CTimeRange range;
    // Kinds given on the command line, by signal index; a second --signal N --as for the same N
    // overwrites the first.
    std::map<size_t, ESignalKind> told;
    long pendingSignal = -1;  // a --signal still waiting for its --as
    while (!reader.AtEnd()) {
        const std::string arg = reader.Next();
        if (arg == "--signal") {
            // Only the 0 to 1023 bound is checked here; whether the recording has the signal is
            // checked after loading.
            pendingSignal = ParseNumber(arg, reader.Value(arg), 0, 1023);
        } else if (arg == "--as") {
            const std::string kind = reader.Value(arg);
            const std::optional<ESignalKind> named = KindOfName(kind);
            // An --as with no --signal before it, or with an unknown name, is a usage error; each
            // --as consumes the --signal before it.
            if (pendingSignal < 0 || !named) {
                throw CUsageError("--as ecg|pulse|sound|resp follows --signal N");
            }
            told[static_cast<size_t>(pendingSignal)] = *named;
            pendingSignal = -1;
        } else if (range.Take(arg, reader)) {
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw CUsageError("unknown option " + arg);
        } else if (input.empty()) {
            input = arg;
        } else {
            throw CUsageError("timing takes one FILE");
        }
    }
    if (input.empty()) {
        throw CUsageError("timing takes a FILE (an EDF+ recording of several signals)");
    }
    // A final --signal with no --as after it is rejected instead of dropped.
    if (pendingSignal >= 0) {
        throw CUsageError("--signal N needs --as ecg|pulse|sound|resp");
    }
    // The range is checked before loading, so a bad range fails without reading the recording.
    range.Check();
    CReviewSource source;
    LoadCommandSource(input, source);
    // The first signal of each kind, unless the command line says otherwise.
    std::map<ESignalKind, size_t> chosen;
    // Told choices go in first and emplace never replaces, so they win over labels; if two indices
    // are told the same kind, the lower index wins because told is ordered by index.
    for (const auto& [k, kind] : told) {
        if (k >= source.SignalCount()) {
            throw CUsageError("--signal " + std::to_string(k) + ": the recording has " +
                              std::to_string(source.SignalCount()) + " signal(s)");
        }
        chosen.emplace(kind, k);
    }
    // Untold signals fill the remaining kinds in index order, so the first signal recognised for a
    // kind is used; told indices are skipped even when their label says otherwise.
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        if (told.count(k) == 0) {
            if (const auto kind = KindOfSignal(source, k)) {
                chosen.emplace(*kind, k);
            }
        }
    }
    if (chosen.count(ESignalKind::kEcg) == 0) {
        throw CUsageError(input + " holds no ECG (name one with --signal N --as ecg)");
    }
    // Every later measurement is timed against these R peaks, found on the whole chosen ECG.
    source.SelectSignal(chosen[ESignalKind::kEcg]);
    const std::vector<double> rPeaks = DetectSourceBeats(source, EBeatSource::Ecg);
    bool any = false;
    // PhysicalOf selects the signal again, so each call changes the source's selected signal; the
    // values are returned with that signal's rate.
    auto signalOf = [&](ESignalKind kind) {
        const size_t k = chosen[kind];
        const CPhysicalSignal values = PhysicalOf(source, k);
        return std::make_pair(values, source.Signals()[k].m_fRate);
    };
    if (chosen.count(ESignalKind::kPulse)) {
        auto [pulse, rate] = signalOf(ESignalKind::kPulse);
        const auto ptt = PulseTransitTimes(rPeaks, pulse.Axis(rate));
        PrintDelays("ptt", ptt, range);
        // Detection ran over the whole recording; only the summary and the printed lines are
        // limited to the range.
        const CDelaySummary s = Summarise(Within(ptt, range));
        PrintFigure("ptt_mean_ms", s.m_fMeanMs);
        PrintFigure("ptt_sd_ms", s.m_fSdMs);
        any = true;
    }
    if (chosen.count(ESignalKind::kSound)) {
        auto [sound, rate] = signalOf(ESignalKind::kSound);
        const CHeartSoundDelays delays = HeartSoundTimes(rPeaks, sound.Axis(rate));
        PrintDelays("s1", delays.m_first, range);
        PrintDelays("s2", delays.m_second, range);
        PrintFigure("s1_mean_ms", Summarise(Within(delays.m_first, range)).m_fMeanMs);
        PrintFigure("s2_mean_ms", Summarise(Within(delays.m_second, range)).m_fMeanMs);
        any = true;
    }
    if (chosen.count(ESignalKind::kBreath)) {
        auto [breath, rate] = signalOf(ESignalKind::kBreath);
        std::vector<double> peaks;
        // Only R peaks inside the range enter RSA; the respiration signal is passed whole.
        for (double r : rPeaks) {
            if (r >= range.m_dFrom && r < range.m_to.value_or(INFINITY)) {
                peaks.push_back(r);
            }
        }
        PrintFigure("rsa_bpm", SinusArrhythmia(peaks, breath.Axis(rate)).m_fBpm);
        any = true;
    }
    // An ECG alone is not enough: any is set only by one of the three measurements above.
    if (!any) {
        throw CUsageError(input + " holds no pulse, heart sound or respiration beside its ECG");
    }
    return 0;
}

}  // namespace somatrix::cli
