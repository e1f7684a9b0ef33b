// The integrity counters through the hub, in virtual time: faults at the edges of a link (a frame
// cut by an unplug, the receive event that ends a measurement, a reconnection) and the stalls of
// a line, counted one gap each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "protocol/fake_link.h"
#include "protocol/oper_core.h"
#include "protocol/recording_sink.h"

namespace somatrix {
namespace {

using test::MakeFrame;
using Bytes = std::vector<uint8_t>;
constexpr int64_t kMs = 1000000;

// A pulse frame carrying the sample `value`.
Bytes Pulse(int value) {
    return MakeFrame(0xCA, 0xA0,
                     {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)});
}

// The first five bytes of a pulse frame: head, type, length, checksum and command, the length
// promising two bytes more that never come.
Bytes CutPulse() {
    const Bytes frame = Pulse(999);
    return Bytes(frame.begin(), frame.begin() + 5);
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class IntegrityFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_core.SetSerialLink(&m_link);
        m_core.Initialise({});
        m_core.SetClock([this] { return m_nNowNs; });
        const int index = m_core.GetCatalogue().IndexOfType(0xCA);
        m_core.GetCatalogue().At(index).m_bOnline = 1;
        m_core.SetOnlineCount(1);
        m_core.SetDevicePort({1, "ttyUSB0"});
        m_core.SelectDevice(index);
    }
    void FeedAt(int64_t ns, const Bytes& bytes) {
        m_nNowNs = ns;
        m_core.OnComm(bytes.data(), bytes.size());
    }
    bool SampleShown(int value) {
        const std::string line = "sample " + std::to_string(value) + " -1 -1";
        return std::find(m_sink.m_lines.begin(), m_sink.m_lines.end(), line) !=
               m_sink.m_lines.end();
    }
    // Starts at `ns` and feeds one frame a second for `frames` seconds.
    void StartAndMeasure(int64_t ns, int frames) {
        m_nNowNs = ns;
        m_core.OnStart();
        for (int i = 1; i <= frames; ++i) {
            FeedAt(ns + i * 1000 * kMs, Pulse(i));
        }
    }

    // A device sending a frame every 100 ms on a line that stalls for 700 ms before the frames
    // marked `stalled` and loses those marked `lost` (a lost frame's stall still holds the line
    // up), and receive events taken every 5 to 40 ms: the gaps the hub counts.
    uint64_t GapsOf(const std::vector<bool>& stalled, const std::vector<bool>& lost,
                    uint64_t seed) {
        constexpr int64_t kPeriod = 100 * kMs;
        constexpr int64_t kStall = 700 * kMs;
        constexpr int64_t kFrameNs = 7 * 86806;  // seven bytes at 115200 baud
        m_nNowNs = 0;
        m_core.OnStart();
        int64_t lineFree = 0;
        std::vector<std::pair<int64_t, Bytes>> arrivals;
        for (size_t i = 0; i < stalled.size(); ++i) {
            const int64_t ready = 3 * kMs + static_cast<int64_t>(i) * kPeriod;
            lineFree = std::max(ready, lineFree) + (stalled[i] ? kStall : 0);
            if (!lost[i]) {
                lineFree += kFrameNs;
                arrivals.emplace_back(lineFree, Pulse(static_cast<int>(i)));
            }
        }
        uint64_t state = seed;
        int64_t event = 0;
        for (size_t i = 0; i < arrivals.size();) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            event += (5 + static_cast<int64_t>((state >> 33) % 36)) * kMs;
            Bytes bytes;
            for (; i < arrivals.size() && arrivals[i].first <= event; ++i) {
                bytes = bytes + arrivals[i].second;
            }
            FeedAt(event, bytes);
        }
        return m_core.GetIntegrity().m_nGaps;
    }

    test::CRecordingSink m_sink;
    test::CFakeLink m_link;
    COperCore m_core{m_sink};
    int64_t m_nNowNs = 0;
};

TEST_F(IntegrityFaultsTest, AFrameCutByTheEndOfALinkLeavesNothingForTheNextOne) {
    // Unplugged in the middle of a frame, and back: the first frame of the new link is shown and
    // counted, nothing is taken for a fault, and the reconnection is one gap.
    m_core.SetAutoReconnect(true);
    StartAndMeasure(0, 3);
    FeedAt(3500 * kMs, CutPulse());
    m_link.Unplug();
    m_nNowNs = 9000 * kMs;
    ASSERT_TRUE(m_core.OnDeviceFound("ttyUSB3"));
    FeedAt(9100 * kMs, Pulse(300));
    EXPECT_TRUE(SampleShown(300));
    CIntegrityStats stats = m_core.GetIntegrity();
    EXPECT_EQ(stats.m_nFrames, 4u);
    EXPECT_EQ(stats.m_nChecksumErrors, 0u);
    EXPECT_EQ(stats.m_nSkippedBytes, 0u);
    EXPECT_EQ(stats.m_nGaps, 1u);

    // Unplugged without waiting for the device: the next measurement starts clean.
    m_core.SetAutoReconnect(false);
    FeedAt(9200 * kMs, CutPulse());
    m_link.Unplug();
    StartAndMeasure(20000 * kMs, 0);
    FeedAt(20100 * kMs, Pulse(301));
    EXPECT_TRUE(SampleShown(301));
    stats = m_core.GetIntegrity();
    EXPECT_EQ(stats.m_nFrames, 1u);
    EXPECT_EQ(stats.m_nChecksumErrors, 0u);
    EXPECT_EQ(stats.m_nSkippedBytes, 0u);

    // The stop acknowledgement closes the port with a cut frame behind it in the same receive
    // event: the next Start opens the port afresh.
    FeedAt(20200 * kMs, Pulse(302));
    m_core.OnStop();
    FeedAt(20300 * kMs, MakeFrame(0xCA, 0xA1) + CutPulse());
    ASSERT_FALSE(m_link.IsOpen());
    StartAndMeasure(30000 * kMs, 0);
    FeedAt(30100 * kMs, Pulse(303));
    EXPECT_TRUE(SampleShown(303));
    stats = m_core.GetIntegrity();
    EXPECT_EQ(stats.m_nFrames, 1u);
    EXPECT_EQ(stats.m_nChecksumErrors, 0u);
    EXPECT_EQ(stats.m_nSkippedBytes, 0u);
}

TEST_F(IntegrityFaultsTest, FaultsInTheReceiveEventThatEndsTheMeasurementAreCounted) {
    StartAndMeasure(0, 3);
    m_core.OnStop();
    // A corrupted frame, two junk bytes and the acknowledgement arrive together.
    Bytes corrupted = Pulse(4);
    ++corrupted[3];
    FeedAt(3100 * kMs, corrupted + Bytes{0x12, 0x34} + MakeFrame(0xCA, 0xA1));
    ASSERT_FALSE(m_core.IsCountingIntegrity());
    const CIntegrityStats stats = m_core.GetIntegrity();
    EXPECT_EQ(stats.m_nFrames, 3u);
    EXPECT_EQ(stats.m_nChecksumErrors, 1u);
    EXPECT_EQ(stats.m_nSkippedBytes, 2u);
}

TEST_F(IntegrityFaultsTest, EveryStallIsOneGapFromTheFirstFrameOn) {
    auto gaps = [this](std::initializer_list<size_t> stalled, std::initializer_list<size_t> lost) {
        std::vector<bool> s(60), l(60);
        for (const size_t i : stalled) {
            s[i] = true;
        }
        for (const size_t i : lost) {
            l[i] = true;
        }
        return GapsOf(s, l, 1);
    };
    // Among the first frames, before the period is known, and on consecutive frames.
    EXPECT_EQ(gaps({2}, {}), 1u);
    EXPECT_EQ(gaps({1, 2}, {}), 2u);
    EXPECT_EQ(gaps({3, 4, 5, 30, 31}, {}), 5u);
    // Lost frames next to stalls are no gaps of their own.
    EXPECT_EQ(gaps({10, 25}, {9, 24, 26, 40}), 2u);
    // Before the first frame a stall cannot be told from the start-up, and the frames it held up
    // arrive in one burst: neither is a gap, and nor is any interval after them.
    EXPECT_EQ(gaps({0}, {}), 0u);
    // A stalled frame that is lost makes one silence with the stall of the next.
    EXPECT_EQ(gaps({20, 21}, {20}), 1u);

    // Stalls (4 %) and lost frames (6 %) anywhere but on the first frame, over forty seeds.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        uint64_t state = seed;
        auto chance = [&state](unsigned percent) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            return (state >> 33) % 100 < percent;
        };
        std::vector<bool> stalled(90), lost(90);
        uint64_t stalls = 0;
        for (size_t i = 1; i < 90; ++i) {
            stalled[i] = chance(4);
            lost[i] = !stalled[i] && !lost[i - 1] && chance(6);
            stalls += stalled[i] ? 1 : 0;
        }
        EXPECT_EQ(GapsOf(stalled, lost, seed), stalls) << "seed " << seed;
    }
}

}  // namespace
}  // namespace somatrix
