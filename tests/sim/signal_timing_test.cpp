// Timing between signals, scored against the simulated subject's own truth: its R peaks, pulse
// feet, heart-sound onsets and breaths. The signals are sampled as the sensors sample them
// (ECG 250/s, pulse 100/s, heart sound 2000/s in 8 bits, respiration 50/s), and the R peaks
// are those the beat detector finds in the ECG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/beat_detector.h"
#include "analysis/signal_timing.h"
#include "physiology.h"
#include "sensor_models.h"
#include "sim_random.h"

namespace somatrix {
namespace {

struct CSubjectRecording {
    std::vector<double> m_rPeaks;  // detected
    std::vector<double> m_pulse, m_sound, m_breath;
    std::vector<double> m_truthBeats;
};

CSubjectRecording Record(uint64_t seed, const CSimConditions& conditions, double seconds) {
    CSubjectRecording rec;
    CPhysiology ecg(seed), pulse(seed), sound(seed), breath(seed);
    for (CPhysiology* p : {&ecg, &pulse, &sound, &breath}) {
        p->SetConditions(conditions);
    }
    std::vector<double> ecgCounts;
    for (double i = 0; i < seconds * 250; ++i) {
        ecg.SetTime(i / 250);
        ecgCounts.push_back(EcgCounts(ecg.EcgMillivolts()));
    }
    for (int64_t b : DetectBeats(ecgCounts.data(), ecgCounts.size(), 250, EBeatSource::Ecg)) {
        rec.m_rPeaks.push_back(static_cast<double>(b) / 250);
    }
    for (double i = 0; i < seconds * 100; ++i) {
        pulse.SetTime(i / 100);
        rec.m_pulse.push_back(PulseCounts(pulse.PulseWave(), kPulseCountsPerGain, kInitialGain));
    }
    for (double i = 0; i < seconds * 2000; ++i) {
        sound.SetTime(i / 2000);
        const double noise = 1.5 * SimHashNoise(seed, static_cast<uint64_t>(i));
        rec.m_sound.push_back(std::clamp(std::round(128 + 15 * sound.HeartSound() + noise), 0.0,
                                         255.0));
    }
    for (double i = 0; i < seconds * 50; ++i) {
        breath.SetTime(i / 50);
        rec.m_breath.push_back(std::round(512 + 300 * breath.Respiration()));
    }
    rec.m_truthBeats = ecg.BeatTimes(seconds);
    return rec;
}

CAxisSignal Signal(const std::vector<double>& values, double rate) {
    return {values.data(), values.size(), rate, 0.0};
}

// The truth's beat nearest `r` (the detector's R peak lies within a sample or two of it).
double TruthBeat(const std::vector<double>& truth, double r) {
    const auto it = std::lower_bound(truth.begin(), truth.end(), r);
    double best = it != truth.end() ? *it : INFINITY;
    if (it != truth.begin() && r - *(it - 1) < best - r) {
        best = *(it - 1);
    }
    return std::fabs(best - r) < 0.05 ? best : NAN;
}

struct CScore {
    double m_fMeanMs = 0, m_fTruthMeanMs = 0, m_fErrorSdMs = 0;
    size_t m_nBeats = 0;
};

// Measured delays against the truth's delay of each beat (truth R to truth event).
template <typename Truth>
CScore Score(const std::vector<CBeatDelay>& measured, const std::vector<double>& truthBeats,
             Truth truthDelaySec, double fromSec = 0, double toSec = INFINITY) {
    std::vector<double> errors;
    CScore score;
    for (const CBeatDelay& d : measured) {
        const double r = TruthBeat(truthBeats, d.m_fBeatSec);
        // The detector's first beat is placed while it still learns: it is not scored.
        if (std::isnan(r) || r < std::max(fromSec, 1.0) || r >= toSec) {
            continue;
        }
        const double truthMs = 1000.0 * truthDelaySec(r);
        score.m_fMeanMs += d.m_fMs;
        score.m_fTruthMeanMs += truthMs;
        errors.push_back(d.m_fMs - truthMs);
    }
    score.m_nBeats = errors.size();
    if (errors.size() < 2) {
        return score;
    }
    score.m_fMeanMs /= static_cast<double>(errors.size());
    score.m_fTruthMeanMs /= static_cast<double>(errors.size());
    double mean = 0, squares = 0;
    for (double e : errors) {
        mean += e;
    }
    mean /= static_cast<double>(errors.size());
    for (double e : errors) {
        squares += (e - mean) * (e - mean);
    }
    score.m_fErrorSdMs = std::sqrt(squares / static_cast<double>(errors.size() - 1));
    return score;
}

TEST(SignalTimingTest, PulseTransitTimeFollowsTheTruthAndAnExerciseStep) {
    CSimConditions exercise;
    exercise.m_fStepAtSec = 60;
    exercise.m_fStepBpm = 130;
    const CSubjectRecording rec = Record(5, exercise, 120);
    CPhysiology truth(5);
    truth.SetConditions(exercise);
    const std::vector<CBeatDelay> ptt = PulseTransitTimes(rec.m_rPeaks, Signal(rec.m_pulse, 100));
    auto truthPtt = [&](double r) { return truth.PulseTransitSec(r); };
    const CScore rest = Score(ptt, rec.m_truthBeats, truthPtt, 0, 60);
    const CScore work = Score(ptt, rec.m_truthBeats, truthPtt, 62, 120);
    EXPECT_GE(rest.m_nBeats, 50u);
    EXPECT_GE(work.m_nBeats, 110u);
    EXPECT_NEAR(rest.m_fMeanMs, rest.m_fTruthMeanMs, 5.0);
    EXPECT_NEAR(work.m_fMeanMs, work.m_fTruthMeanMs, 5.0);
    EXPECT_LE(rest.m_fErrorSdMs, 5.0);
    EXPECT_LE(work.m_fErrorSdMs, 5.0);
    // The step shortens the transit by what the truth says (about 40 ms here).
    EXPECT_LT(work.m_fMeanMs, rest.m_fMeanMs - 25);
}

TEST(SignalTimingTest, HeartSoundOnsetsFollowTheTruth) {
    const CSubjectRecording rec = Record(8, {}, 90);
    CPhysiology truth(8);
    const CHeartSoundDelays sounds = HeartSoundTimes(rec.m_rPeaks, Signal(rec.m_sound, 2000));
    const CScore s1 = Score(sounds.m_first, rec.m_truthBeats,
                            [&](double r) { return truth.FirstSoundSec(r); });
    // S2 depends on the beat's own interval: the truth's next beat tells it.
    const std::vector<double>& beats = rec.m_truthBeats;
    const CScore s2 = Score(sounds.m_second, beats, [&](double r) {
        const auto it = std::upper_bound(beats.begin(), beats.end(), r);
        return it == beats.end() ? NAN : truth.SecondSoundSec(r, *it - r);
    });
    EXPECT_GE(s1.m_nBeats, 80u);
    EXPECT_GE(s2.m_nBeats, 80u);
    EXPECT_NEAR(s1.m_fMeanMs, s1.m_fTruthMeanMs, 5.0);
    EXPECT_NEAR(s2.m_fMeanMs, s2.m_fTruthMeanMs, 5.0);
    EXPECT_LE(s1.m_fErrorSdMs, 5.0);
    EXPECT_LE(s2.m_fErrorSdMs, 5.0);
}

TEST(SignalTimingTest, SinusArrhythmiaFromEcgAndBreathing) {
    const CSubjectRecording rec = Record(13, {}, 120);
    CPhysiology truth(13);
    // The truth's own swing: per breath (peak to peak), highest minus lowest rate of the
    // intervals that end within it.
    // (a peak is told only once the chest has sunk again: none in the last second)
    const std::vector<double> breaths = truth.BreathPeaks(119);
    const std::vector<double>& beats = rec.m_truthBeats;
    double sum = 0;
    int counted = 0;
    for (size_t b = 0; b + 1 < breaths.size(); ++b) {
        double lo = INFINITY, hi = 0;
        int n = 0;
        for (size_t i = 1; i < beats.size(); ++i) {
            if (beats[i] > breaths[b] && beats[i] <= breaths[b + 1]) {
                const double bpm = 60.0 / (beats[i] - beats[i - 1]);
                lo = std::min(lo, bpm);
                hi = std::max(hi, bpm);
                ++n;
            }
        }
        if (n >= 2) {
            sum += hi - lo;
            ++counted;
        }
    }
    ASSERT_GT(counted, 15);
    const double truthRsa = sum / counted;
    const std::vector<double> found = BreathPeaks(Signal(rec.m_breath, 50));
    ASSERT_EQ(found.size(), breaths.size());
    for (size_t b = 0; b < found.size(); ++b) {
        EXPECT_NEAR(found[b], breaths[b], 0.35);
    }
    const CSinusArrhythmia rsa = SinusArrhythmia(rec.m_rPeaks, Signal(rec.m_breath, 50));
    EXPECT_EQ(rsa.m_nBreaths, static_cast<size_t>(counted));
    EXPECT_NEAR(rsa.m_fBpm, truthRsa, 0.5);
    EXPECT_GT(rsa.m_fBpm, 2.0);  // the subject's rate does swing with breathing
}

TEST(SignalTimingTest, NoDataLeavesBeatsOut) {
    const CSubjectRecording rec = Record(5, {}, 30);
    std::vector<double> pulse = rec.m_pulse;
    std::fill(pulse.begin() + 1000, pulse.begin() + 1500, NAN);  // 10 .. 15 s
    const std::vector<CBeatDelay> ptt = PulseTransitTimes(rec.m_rPeaks, Signal(pulse, 100));
    ASSERT_GT(ptt.size(), 20u);
    for (const CBeatDelay& d : ptt) {
        EXPECT_FALSE(d.m_fBeatSec > 9.6 && d.m_fBeatSec < 15.0) << d.m_fBeatSec;
    }
    EXPECT_TRUE(std::isnan(Summarise({}).m_fMeanMs));
}

}  // namespace
}  // namespace somatrix
