// The live pulse transit time against the file's: the same ECG and pulse samples, streamed one
// at a time (as the sensors deliver them, on clock fits that put the pulse on its own axis) and
// analysed whole, give the same beats and the same times.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/beat_detector.h"
#include "analysis/live_transit.h"
#include "physiology.h"
#include "sensor_models.h"

namespace somatrix {
namespace {

TEST(LiveTransitTest, StreamedBeatsMatchTheWholeSignalAnalysis) {
    constexpr double kSeconds = 60;
    CSimConditions exercise;  // a step halfway, so the times move
    exercise.m_fStepAtSec = 30;
    exercise.m_fStepBpm = 130;
    CPhysiology ecgSubject(3), pulseSubject(3);
    ecgSubject.SetConditions(exercise);
    pulseSubject.SetConditions(exercise);
    std::vector<double> ecg, pulse;
    for (double i = 0; i < kSeconds * 250; ++i) {
        ecgSubject.SetTime(i / 250);
        ecg.push_back(EcgCounts(ecgSubject.EcgMillivolts()));
    }
    // The pulse sensor started 0.37 s later and its clock runs 0.3 % fast.
    const CLinearTime pulseTime{0.37, 100 * 1.003};
    for (double i = 0; i < (kSeconds - 1) * 100; ++i) {
        pulseSubject.SetTime(pulseTime.SecOf(i));
        pulse.push_back(PulseCounts(pulseSubject.PulseWave(), kPulseCountsPerGain, kInitialGain));
    }

    std::vector<double> rPeaks;
    for (int64_t b : DetectBeats(ecg.data(), ecg.size(), 250, EBeatSource::Ecg)) {
        rPeaks.push_back(static_cast<double>(b) / 250);
    }
    const std::vector<CBeatDelay> whole = PulseTransitTimes(
        rPeaks, {pulse.data(), pulse.size(), pulseTime.m_fRate, pulseTime.m_fSec0});

    // Streamed in the order they would arrive: both signals up to each moment.
    CLiveTransit live(250);
    std::vector<CBeatDelay> streamed;
    size_t p = 0;
    for (size_t e = 0; e < ecg.size(); ++e) {
        live.AddEcg(ecg[e], CLinearTime{0, 250});
        while (p < pulse.size() &&
               pulseTime.SecOf(static_cast<double>(p)) <= static_cast<double>(e) / 250.0) {
            live.AddPulse(pulse[p++]);
        }
        live.Poll(pulseTime, streamed);
    }

    ASSERT_GE(whole.size(), 70u);
    // The live figure waits for the next beat: all but the last one or two are out by the end.
    ASSERT_GE(streamed.size() + 2, whole.size());
    ASSERT_LE(streamed.size(), whole.size());
    for (size_t k = 0; k < streamed.size(); ++k) {
        EXPECT_NEAR(streamed[k].m_fBeatSec, whole[k].m_fBeatSec, 1e-9) << k;
        EXPECT_NEAR(streamed[k].m_fMs, whole[k].m_fMs, 1e-6) << k;
    }
    // The exercise shortens it, live as in the file.
    EXPECT_LT(streamed.back().m_fMs, streamed.front().m_fMs - 10);
}

}  // namespace
}  // namespace somatrix
