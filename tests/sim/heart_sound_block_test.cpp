// The heart sound's frames carry 2000 samples a second of the subject's sound, each at its own
// moment: the block of 50 is not one value held for 25 ms.
#include <gtest/gtest.h>

#include <cmath>

#include "physiology.h"
#include "protocol/frame.h"
#include "sim_bus.h"
#include "sim_clock.h"
#include "sim_test_util.h"

namespace somatrix {
namespace {

TEST(HeartSoundBlockTest, EverySampleOfAFrameFollowsTheSoundAtItsOwnMoment) {
    CVirtualClock clock;
    CSimBus bus(6);
    bus.AddSensor(type::kHeartSound);
    test::Exchange(bus, clock, StartRequest(type::kHeartSound), 0);
    test::Collect(bus, clock, 3000);
    CPhysiology subject(6);
    size_t frames = 0;
    int distinct = 0;
    for (const CSentFrame& f : bus.SentFrames()) {
        if (f.Command() != cmd::kStart || f.m_values.size() != 50 || f.m_nReadyNs < 25000000) {
            continue;
        }
        ++frames;
        for (size_t k = 0; k < 50; ++k) {
            const double t = static_cast<double>(f.m_nReadyNs - (49 - k) * 500000) / 1e9;
            subject.SetTime(t);
            // Gain 3 (the panel's first), 1.5 counts of noise, rounding.
            EXPECT_NEAR(f.m_values[k], 128 + 22.5 * subject.HeartSound(), 2.1) << t;
            distinct += k > 0 && f.m_values[k] != f.m_values[k - 1] ? 1 : 0;
        }
    }
    EXPECT_GE(frames, 110u);
    EXPECT_GT(distinct, 1000);
}

}  // namespace
}  // namespace somatrix
