// The timing between signals, as `somatrix-cli timing` computes it, on simulated recordings:
// four sensors (ECG 0.4 % fast, pulse 0.2 % slow, heart sound, respiration) recorded into one
// file through the hubs and the session recorder, with bursts, then read back and analysed.
// Scored against the simulated subject's truth, at rest and after an exercise step at 60 s:
//   ptt_err_ms / s1_err_ms   measured mean minus the truth's mean over the same beats
//   ptt_sd_ms / s1_sd_ms     the standard deviation of the per-beat error
//   ptt_step_ms, s1_step_ms  how far the measured mean fell with the exercise (truth_step_ms,
//                            s1_truth_step_ms)
//   rsa_rest_bpm, rsa_work_bpm  the swing of the heart rate with each breath, at rest and at
//                            work (rsa_..._truth_bpm: the truth's own)
// Goal: means within 5 ms, per-beat SD at most 5 ms, the step followed, RSA within 0.5 bpm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/signal_timing.h"
#include "analysis/source_beats.h"
#include "physiology.h"
#include "review/source_load.h"
#include "sim_session.h"

namespace somatrix {
namespace {

constexpr double kSeconds = 120, kStepSec = 60, kStepBpm = 130;

struct CScore {
    double m_fError = 0, m_fSd = 0, m_fMean = 0;
    size_t m_nBeats = 0;
};

// Per-beat errors of `measured` (file time) against `truthSec(R)` over truth R peaks in
// [from, to) on the simulator's clock.
template <typename Truth>
CScore Score(const std::vector<CBeatDelay>& measured, const std::vector<double>& truthBeats,
             double offsetSec, double from, double to, Truth truthSec) {
    std::vector<double> errors;
    double mean = 0;
    for (const CBeatDelay& d : measured) {
        const double t = d.m_fBeatSec + offsetSec;
        const auto it = std::lower_bound(truthBeats.begin(), truthBeats.end(), t - 0.02);
        if (it == truthBeats.end() || std::fabs(*it - t) > 0.02 || *it < from || *it >= to) {
            continue;
        }
        errors.push_back(d.m_fMs - 1000 * truthSec(*it));
        mean += d.m_fMs;
    }
    CScore s;
    s.m_nBeats = errors.size();
    if (errors.size() < 2) {
        return s;
    }
    s.m_fMean = mean / static_cast<double>(errors.size());
    for (double e : errors) {
        s.m_fError += e / static_cast<double>(errors.size());
    }
    for (double e : errors) {
        s.m_fSd += (e - s.m_fError) * (e - s.m_fError);
    }
    s.m_fSd = std::sqrt(s.m_fSd / static_cast<double>(errors.size() - 1));
    return s;
}

// The truth's sinus arrhythmia over [from, to): per breath (inhalation peak to the next) the
// highest minus the lowest rate of the RR intervals that end within it, averaged.
double TruthRsa(const std::vector<double>& beats, const std::vector<double>& breaths, double from,
                double to) {
    double sum = 0;
    int n = 0;
    for (size_t b = 0; b + 1 < breaths.size(); ++b) {
        if (breaths[b] < from || breaths[b + 1] >= to) {
            continue;
        }
        double hi = 0, lo = INFINITY;
        int intervals = 0;
        for (size_t i = 0; i + 1 < beats.size(); ++i) {
            if (beats[i + 1] > breaths[b] && beats[i + 1] <= breaths[b + 1]) {
                const double bpm = 60 / (beats[i + 1] - beats[i]);
                hi = std::max(hi, bpm);
                lo = std::min(lo, bpm);
                ++intervals;
            }
        }
        if (intervals >= 2) {
            sum += hi - lo;
            ++n;
        }
    }
    return n > 0 ? sum / n : NAN;
}

std::vector<double> Physical(CReviewSource& source, size_t k) {
    source.SelectSignal(k);
    std::vector<double> values(source.SampleCount());
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = source.Physical(source.Samples()[i]);
    }
    for (const CSampleGap& gap : source.Gaps()) {
        std::fill(values.begin() + gap.m_nStart, values.begin() + gap.m_nEnd, NAN);
    }
    return values;
}

size_t SignalAt(const CReviewSource& source, double rate) {
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        if (source.Signals()[k].m_fRate == rate) {
            return k;
        }
    }
    return source.SignalCount();
}

void BM_TimingOnSimulatedSessions(benchmark::State& state) {
    const auto seed = static_cast<uint64_t>(state.range(0));
    CSimConditions exercise;
    exercise.m_fStepAtSec = kStepSec;
    exercise.m_fStepBpm = kStepBpm;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("somatrix_timing_bench_" + std::to_string(seed) + ".edf"))
                                 .string();
    for (auto _ : state) {
        bench::CSimSession session;
        CSensorConfig config;
        config.m_conditions = exercise;
        config.m_fClockPpm = 4000;
        session.Add(type::kEcg, seed, config);
        config.m_fClockPpm = -2000;
        session.Add(type::kPulse, seed, config);
        config.m_fClockPpm = 1000;
        session.Add(type::kHeartSound, seed, config);
        config.m_fClockPpm = -500;
        session.Add(type::kRespiration, seed, config);
        if (!session.Record(path, kSeconds)) {
            state.SkipWithError("the simulated session could not be recorded");
            return;
        }
        // As the timing command does: R peaks from the ECG, the others on the file's axis.
        CReviewSource source;
        if (LoadReviewSource(path, source).m_result != ESourceLoad::kLoaded) {
            state.SkipWithError("the recording could not be read back");
            return;
        }
        source.SelectSignal(SignalAt(source, 250));
        const std::vector<double> r = DetectSourceBeats(source, EBeatSource::Ecg);
        const std::vector<double> pulse = Physical(source, SignalAt(source, 100));
        const std::vector<double> sound = Physical(source, SignalAt(source, 2000));
        const std::vector<double> breath = Physical(source, SignalAt(source, 50));
        const auto ptt = PulseTransitTimes(r, {pulse.data(), pulse.size(), 100, 0});
        const auto sounds = HeartSoundTimes(r, {sound.data(), sound.size(), 2000, 0});
        const double open = session.OpenSec();
        auto within = [&](double from, double to) {
            std::vector<double> kept;
            for (double t : r) {
                if (t + open >= from && t + open < to) {
                    kept.push_back(t);
                }
            }
            return kept;
        };
        const double restRsa =
            SinusArrhythmia(within(0, kStepSec), {breath.data(), breath.size(), 50, 0}).m_fBpm;
        const double workRsa =
            SinusArrhythmia(within(kStepSec + 2, 1e9), {breath.data(), breath.size(), 50, 0})
                .m_fBpm;

        CPhysiology truth(seed);
        truth.SetConditions(exercise);
        const std::vector<double> beats = truth.BeatTimes(open + kSeconds);
        const std::vector<double> breaths = truth.BreathPeaks(open + kSeconds);
        auto truthPtt = [&](double t) { return truth.PulseTransitSec(t); };
        auto truthS1 = [&](double t) { return truth.FirstSoundSec(t); };
        const double first = open + 2, end = open + kSeconds - 1;
        const CScore rest = Score(ptt, beats, open, first, kStepSec, truthPtt);
        const CScore work = Score(ptt, beats, open, kStepSec + 2, end, truthPtt);
        const CScore s1Rest = Score(sounds.m_first, beats, open, first, kStepSec, truthS1);
        const CScore s1Work = Score(sounds.m_first, beats, open, kStepSec + 2, end, truthS1);
        state.counters["ptt_err_ms"] = std::max(std::fabs(rest.m_fError), std::fabs(work.m_fError));
        state.counters["ptt_sd_ms"] = std::max(rest.m_fSd, work.m_fSd);
        state.counters["ptt_step_ms"] = rest.m_fMean - work.m_fMean;
        state.counters["truth_step_ms"] =
            (rest.m_fMean - rest.m_fError) - (work.m_fMean - work.m_fError);
        state.counters["ptt_beats"] = static_cast<double>(rest.m_nBeats + work.m_nBeats);
        state.counters["s1_err_ms"] =
            std::max(std::fabs(s1Rest.m_fError), std::fabs(s1Work.m_fError));
        state.counters["s1_sd_ms"] = std::max(s1Rest.m_fSd, s1Work.m_fSd);
        state.counters["s1_step_ms"] = s1Rest.m_fMean - s1Work.m_fMean;
        state.counters["s1_truth_step_ms"] =
            (s1Rest.m_fMean - s1Rest.m_fError) - (s1Work.m_fMean - s1Work.m_fError);
        state.counters["s1_beats"] = static_cast<double>(s1Rest.m_nBeats + s1Work.m_nBeats);
        state.counters["rsa_rest_bpm"] = restRsa;
        state.counters["rsa_rest_truth_bpm"] = TruthRsa(beats, breaths, open, kStepSec);
        state.counters["rsa_work_bpm"] = workRsa;
        state.counters["rsa_work_truth_bpm"] = TruthRsa(beats, breaths, kStepSec + 2, end);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_TimingOnSimulatedSessions)
    ->Arg(3)
    ->Arg(5)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace somatrix

BENCHMARK_MAIN();
