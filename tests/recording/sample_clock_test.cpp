// Two sensors with clocks off in opposite directions, sending in USB bursts: events that happen
// at one moment must land at one moment on the recording's axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "recording/axis_resampler.h"
#include "recording/sample_clock.h"

namespace somatrix {
namespace {

constexpr int64_t kSec = 1000000000;

// One sensor as the computer sees it: sample n is taken at `startNs + n / trueRate` (computer
// time) and shows a triangle 40 ms wide around each event; its frames wait in the bridge and
// leave together every 10 to 16 ms, a little late.
struct CFakeSensor {
    double m_fNominalRate;
    double m_fTrueRate;
    int64_t m_nStartNs;
    std::mt19937_64 m_random;
    CSampleClock m_clock;
    CAxisResampler m_axis;
    std::vector<double> m_placed;
    int64_t m_nTaken = 0;      // samples taken since the link began
    int64_t m_nEpochStart = 0;  // computer time of the link's first sample
    int64_t m_nNextFlushNs;

    CFakeSensor(double nominal, double ppm, int64_t startNs, int64_t axisStartNs, uint64_t seed)
        : m_fNominalRate(nominal),
          m_fTrueRate(nominal * (1.0 + ppm * 1e-6)),
          m_nStartNs(startNs),
          m_random(seed),
          m_clock(nominal),
          m_axis(nominal, axisStartNs, nominal),
          m_nEpochStart(startNs),
          m_nNextFlushNs(startNs) {}

    static double Value(double sec, const std::vector<double>& events) {
        const auto next = std::lower_bound(events.begin(), events.end(), sec);
        double v = 0;
        if (next != events.end()) {
            v = std::max(v, 1.0 - (*next - sec) / 0.020);
        }
        if (next != events.begin()) {
            v = std::max(v, 1.0 - (sec - *(next - 1)) / 0.020);
        }
        return v;
    }
    int64_t TakenNs(int64_t n) const {
        return m_nEpochStart + static_cast<int64_t>(std::llround(static_cast<double>(n) * 1e9 / m_fTrueRate));
    }
    // Runs the line up to `untilNs`, placing on the axis what is a second old.
    void RunTo(int64_t untilNs, const std::vector<double>& events) {
        std::uniform_int_distribution<int64_t> burst(10000000, 16000000);
        std::uniform_int_distribution<int64_t> late(200000, 1500000);
        while (m_nNextFlushNs <= untilNs) {
            const int64_t flush = m_nNextFlushNs;
            uint32_t count = 0;
            while (TakenNs(m_nTaken) <= flush) {
                m_axis.Add(m_nTaken, Value(static_cast<double>(TakenNs(m_nTaken)) * 1e-9, events));
                ++m_nTaken;
                ++count;
            }
            m_clock.Add(flush + late(m_random), count);
            m_axis.Emit(flush - kSec, m_clock, m_placed);
            m_nNextFlushNs += burst(m_random);
        }
    }
    // The cable is out from `fromNs` for `forNs`; the sensor starts counting again.
    void Unplug(int64_t fromNs, int64_t forNs, const std::vector<double>& events) {
        RunTo(fromNs, events);
        m_axis.Restart(m_clock);
        m_clock.Restart();
        m_nEpochStart = fromNs + forNs;
        m_nTaken = 0;
        m_nNextFlushNs = fromNs + forNs;
    }
    // The centre of the triangle around `event` on the axis, in seconds, or NaN.
    double PlacedAt(double event, double axisStartSec) const {
        const double rate = m_fNominalRate;
        const auto k0 = static_cast<int64_t>((event - axisStartSec - 0.03) * rate);
        const auto k1 = static_cast<int64_t>((event - axisStartSec + 0.03) * rate);
        double sum = 0, weighted = 0;
        for (int64_t k = std::max<int64_t>(0, k0); k <= k1; ++k) {
            if (k >= static_cast<int64_t>(m_placed.size()) || std::isnan(m_placed[k])) {
                return NAN;
            }
            sum += m_placed[k];
            weighted += m_placed[k] * static_cast<double>(k);
        }
        return sum > 0 ? axisStartSec + weighted / sum / rate : NAN;
    }
};

struct CSpread {
    double m_fMedian, m_fP95, m_fMax;
    size_t m_nCount;
};

CSpread Spread(std::vector<double> ms) {
    for (double& v : ms) {
        v = std::fabs(v);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        return {NAN, NAN, NAN, 0};
    }
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), ms.size()};
}

std::vector<double> Events(double from, double to, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> rr(0.6, 1.1);
    std::vector<double> events;
    for (double t = from; t < to; t += rr(random)) {
        events.push_back(t);
    }
    return events;
}

// ECG 250/s running 0.4 % fast and pulse 100/s running 0.2 % slow, started 37 ms apart.
CSpread Delays(double seconds, double unplugAt, double unplugFor, std::vector<double>* gapOut) {
    const int64_t axisStart = 5 * kSec;
    const std::vector<double> events = Events(5.5, 5.0 + seconds, 11);
    CFakeSensor ecg(250, 4000, axisStart + 3000000, axisStart, 1);
    CFakeSensor pulse(100, -2000, axisStart + 40000000, axisStart, 2);
    const int64_t end = axisStart + static_cast<int64_t>(seconds * 1e9);
    if (unplugAt > 0) {
        pulse.Unplug(axisStart + static_cast<int64_t>(unplugAt * 1e9),
                     static_cast<int64_t>(unplugFor * 1e9), events);
    }
    ecg.RunTo(end, events);
    pulse.RunTo(end, events);
    std::vector<double> delays;
    for (double e : events) {
        const double a = ecg.PlacedAt(e, 5.0), b = pulse.PlacedAt(e, 5.0);
        if (!std::isnan(a) && !std::isnan(b)) {
            delays.push_back((a - b) * 1000.0);
        } else if (gapOut && !std::isnan(a)) {
            gapOut->push_back(e);
        }
    }
    return Spread(delays);
}

TEST(SampleClockTest, EventsInTwoSignalsStayAlignedOverNinetySeconds) {
    const CSpread s = Delays(90, 0, 0, nullptr);
    EXPECT_GE(s.m_nCount, 95u);
    EXPECT_LE(s.m_fMedian, 2.0);
    EXPECT_LE(s.m_fP95, 5.0);
    EXPECT_LE(s.m_fMax, 10.0);
}

TEST(SampleClockTest, EventsStayAlignedOverAnHour) {
    const CSpread s = Delays(3600, 0, 0, nullptr);
    EXPECT_GE(s.m_nCount, 4000u);
    EXPECT_LE(s.m_fMedian, 2.0);
    EXPECT_LE(s.m_fP95, 5.0);
    EXPECT_LE(s.m_fMax, 10.0);
}

TEST(SampleClockTest, AnUnplugIsNoDataAndAlignmentHoldsAfterTheReturn) {
    std::vector<double> missing;
    const CSpread s = Delays(120, 45, 5, &missing);
    EXPECT_LE(s.m_fMedian, 2.0);
    EXPECT_LE(s.m_fP95, 5.0);
    EXPECT_LE(s.m_fMax, 10.0);
    // Only events inside the five seconds without the pulse lack it.
    ASSERT_FALSE(missing.empty());
    for (double e : missing) {
        EXPECT_GT(e, 5.0 + 45 - 0.05);
        EXPECT_LT(e, 5.0 + 50 + 0.05);
    }
}

TEST(SampleClockTest, AFitThatMovesLaterLeavesNoHoleInTheSignal) {
    // A heart-sound stream, 2000 samples a second in blocks of 50; between two placements the
    // fit comes to put every sample 2 ms later than it did (as while it learns the rate).
    CSampleClock early(2000), late(2000);
    CAxisResampler axis(2000, 0, 2000);
    for (int64_t block = 0; block < 40; ++block) {
        const int64_t lastNs = (50 * block + 49) * 500'000;
        early.Add(lastNs, 50);
        late.Add(lastNs + 2'000'000, 50);
        for (int64_t i = 50 * block; i < 50 * block + 50; ++i) {
            axis.Add(i, static_cast<double>(i % 100));
        }
    }
    std::vector<double> placed;
    axis.Emit(500'000'000, early, placed);
    axis.Emit(900'000'000, late, placed);
    ASSERT_GE(placed.size(), 1700u);
    for (size_t k = 1; k < placed.size(); ++k) {
        EXPECT_FALSE(std::isnan(placed[k])) << k;
    }
}

TEST(SampleClockTest, FitsTheRateTheComputerSees) {
    CSampleClock clock(250);
    // 0.4 % fast, one batch of five every 20 ms, each 1 ms late.
    for (int64_t b = 0; b < 3000; ++b) {
        const int64_t lastTakenNs = static_cast<int64_t>(std::llround(static_cast<double>(5 * b + 4) * 1e9 / 251.0));
        clock.Add(lastTakenNs + 1000000, 5);
    }
    EXPECT_NEAR(clock.Rate(), 251.0, 0.01);
    EXPECT_NEAR(static_cast<double>(clock.SampleNs(10000)), 10000 * 1e9 / 251.0 + 1e6, 2e4);
}

}  // namespace
}  // namespace somatrix
