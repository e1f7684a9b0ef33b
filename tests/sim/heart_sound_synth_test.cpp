// The heart sound made sample after sample by recurrence is the subject's heart sound, to
// rounding: through beats, premature beats, an exercise step, skipped samples, times asked for
// out of order and a rate step that reaches back into the beats still sounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "heart_sound_synth.h"
#include "physiology.h"

namespace somatrix {
namespace {

constexpr uint64_t kSampleNs = 500000;

TEST(HeartSoundSynthTest, FollowsTheSubjectsHeartSoundToRounding) {
    CSimConditions conditions;
    conditions.m_fEctopicChance = 0.1;
    conditions.m_fStepAtSec = 12;
    conditions.m_fStepBpm = 150;
    CPhysiology fast(11), reference(11);
    fast.SetConditions(conditions);
    reference.SetConditions(conditions);
    CHeartSoundSynth synth(kSampleNs);
    double worst = 0, loudest = 0;
    uint64_t t = 0;
    for (int k = 0; k < 40000; ++k) {
        // Now and then a stretch of samples is skipped, as after a pause of the sensor.
        t += k % 997 == 0 ? 37 * kSampleNs : kSampleNs;
        if (k == 30000) {
            // A rate step dated back into the sounding beats changes their sounds' onsets.
            const double at = static_cast<double>(t) / 1e9 - 1.5;
            fast.StepHeartRate(at, 100);
            reference.StepHeartRate(at, 100);
        }
        // A time before the last one stays at the last, for both.
        const uint64_t asked = k % 1231 == 0 ? t - 3 * kSampleNs : t;
        reference.SetTime(static_cast<double>(asked) / 1e9);
        const double expected = reference.HeartSound();
        worst = std::max(worst, std::abs(synth.At(fast, asked) - expected));
        loudest = std::max(loudest, std::abs(expected));
        ASSERT_EQ(fast.BeatIndex(), reference.BeatIndex()) << k;
    }
    EXPECT_GT(loudest, 0.5);  // the sounds were there to be compared
    EXPECT_LT(worst, 1e-9);
}

}  // namespace
}  // namespace somatrix
