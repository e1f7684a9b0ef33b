// The review overlays reduced to pixel columns, the gap rule of the heart-rate band and the
// block sums behind the statistics, on literal values.
#include "review/overlay_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/range_sums.h"
#include "analysis/rhythm_sums.h"
#include "analysis/selection_stats.h"
#include "review/beat_gaps.h"
#include "review/review_analysis.h"

namespace somatrix {
namespace {

TEST(OverlayColumns, FirstSampleOfEachColumn) {
    std::vector<int64_t> first;
    // Columns of ten samples from 100: [100, 110) ... [140, 150).
    FirstInColumns({100, 10.0, 5}, {95, 100, 105, 125, 129, 150, 200}, first);
    EXPECT_EQ(first, (std::vector<int64_t>{1, -1, 3, -1, -1}));
    // 2.5 samples a column: {0, 1, 2}, {3, 4}, {5, 6, 7}, {8, 9}.
    FirstInColumns({0, 2.5, 4}, {2, 3, 7, 8}, first);
    EXPECT_EQ(first, (std::vector<int64_t>{0, 1, 2, 3}));
    FirstInColumns({0, 2.5, 4}, {1, 2}, first);
    EXPECT_EQ(first, (std::vector<int64_t>{0, -1, -1, -1}));
    FirstInColumns({0, 2.5, 4}, {}, first);
    EXPECT_EQ(first, (std::vector<int64_t>{-1, -1, -1, -1}));
    // Neighbouring columns with ticks are filled as one.
    using Runs = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(ColumnRuns({0, 1, -1, 3, -1, -1, 5, 6, 7}), (Runs{{0, 2}, {3, 4}, {6, 9}}));
    EXPECT_EQ(ColumnRuns({-1, -1}), Runs{});
}

TEST(OverlayColumns, RateBandKeepsExtremesEdgesAndBreaks) {
    CRateBand band;
    band.SetPoints(
        {{10, 60, true}, {25, 70, true}, {28, 80, true}, {45, 65, false}, {70, 75, true}});
    std::vector<CRateColumn> c;
    ASSERT_TRUE(band.Columns({20, 10.0, 4}, c));
    ASSERT_EQ(c.size(), 6u);
    // Left of the view: the last point before it.
    EXPECT_TRUE(c[0].m_bValue);
    EXPECT_EQ(c[0].m_fLow, 60);
    // [20, 30): both rates, joined to the left.
    EXPECT_TRUE(c[1].m_bValue && c[1].m_bJoined);
    EXPECT_EQ(c[1].m_fLow, 70);
    EXPECT_EQ(c[1].m_fHigh, 80);
    EXPECT_FALSE(c[2].m_bValue);
    // [40, 50): after "no data", not joined.
    EXPECT_TRUE(c[3].m_bValue);
    EXPECT_FALSE(c[3].m_bJoined);
    EXPECT_EQ(c[3].m_fHigh, 65);
    EXPECT_FALSE(c[4].m_bValue);
    // Right of the view: the first point after it.
    EXPECT_TRUE(c[5].m_bValue && c[5].m_bJoined);
    EXPECT_EQ(c[5].m_fLow, 75);
    // A view between the points holds none of them.
    EXPECT_FALSE(band.Columns({30, 2.0, 5}, c));
}

TEST(OverlayColumns, RateBandExtremesAcrossBlocks) {
    std::vector<CRatePoint> points;
    for (int64_t i = 0; i < 300; ++i) {
        points.push_back({i, 60, true});
    }
    points[7].m_fBpm = 40;     // in the first partial block
    points[100].m_fBpm = 150;  // in a whole block
    points[290].m_fBpm = 30;   // in the last partial block
    CRateBand band;
    band.SetPoints(points);
    std::vector<CRateColumn> c;
    ASSERT_TRUE(band.Columns({5, 290.0, 1}, c));  // points 5 .. 294 in one column
    EXPECT_EQ(c[1].m_fLow, 30);
    EXPECT_EQ(c[1].m_fHigh, 150);
    ASSERT_TRUE(band.Columns({8, 90.0, 1}, c));  // 8 .. 97
    EXPECT_EQ(c[1].m_fLow, 60);
    EXPECT_EQ(c[1].m_fHigh, 60);
}

TEST(OverlayColumns, IntervalsCrossingGaps) {
    const std::vector<int64_t> beats{0, 100, 200, 300};
    // A gap that starts at a beat lies in the interval after it, not before.
    EXPECT_EQ(IntervalsCrossingGaps(beats, {{100, 150}, {250, 260}}),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ(IntervalsCrossingGaps(beats, {{301, 400}}), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(IntervalsCrossingGaps(beats, {}), (std::vector<bool>{false, false, false}));
}

TEST(OverlayColumns, BeatsAcrossNoDataGiveNoRateAndBreakTheBand) {
    // One beat a second at 100 samples/s, and 0.6 s without data between 4.2 s and 4.8 s: the
    // interval 4 s -> 5 s would be normal (1000 ms like the rest) but crosses the gap.
    std::vector<int64_t> beats;
    for (int64_t s = 0; s <= 1000; s += 100) {
        beats.push_back(s);
    }
    CBeatAnalysis a;
    AnalyseBeats(beats, 100.0, {{420, 480}}, a);
    ASSERT_EQ(a.m_intervals.size(), 10u);
    EXPECT_FALSE(a.m_intervals[4].m_bNormal);
    EXPECT_TRUE(a.m_intervals[3].m_bNormal && a.m_intervals[5].m_bNormal);
    EXPECT_DOUBLE_EQ(a.m_times[5], 5.0);
    std::vector<int64_t> at;
    std::vector<bool> joined;
    for (const CRatePoint& p : a.m_band.Points()) {
        at.push_back(p.m_nSample);
        joined.push_back(p.m_bJoined);
        EXPECT_FLOAT_EQ(p.m_fBpm, 60);
    }
    EXPECT_EQ(at, (std::vector<int64_t>{100, 200, 300, 400, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(joined, (std::vector<bool>{true, true, true, true, false, true, true, true, true}));
    // Columns of 100 samples: [400, 500) has 60/min, [500, 600) none, [600, 700) starts anew.
    std::vector<CRateColumn> c;
    ASSERT_TRUE(a.m_band.Columns({400, 100.0, 3}, c));
    EXPECT_TRUE(c[1].m_bValue);
    EXPECT_FALSE(c[2].m_bValue);
    EXPECT_TRUE(c[3].m_bValue);
    EXPECT_FALSE(c[3].m_bJoined);
    // The statistics leave the crossing interval out: 9 normal intervals of 1000 ms.
    const CRhythmStats r = a.m_rhythm.Stats(0, a.m_intervals.size());
    EXPECT_DOUBLE_EQ(r.m_dHrMean, 60.0);
    EXPECT_DOUBLE_EQ(r.m_dSdnnMs, 0.0);
}

TEST(RhythmSums, StretchesOfAClassifiedSeries) {
    // Intervals 900, 1000, 1100, 500, 1500, 1000, 1100, 900 ms: the premature beat's 500 and its
    // pause's 1500 are not normal.
    const std::vector<double> beats{0, 0.9, 1.9, 3.0, 3.5, 5.0, 6.0, 7.1, 8.0};
    CRhythmSums sums;
    sums.Build(ClassifyRr(beats));
    // Intervals 2 .. 7: normal 1100, 1000, 1100, 900 (mean 1025); adjacent normal pairs
    // (1000, 1100) and (1100, 900).
    const CRhythmStats part = sums.Stats(2, 8);
    EXPECT_NEAR(part.m_dHrMean, 60000.0 / 1025, 1e-9);
    EXPECT_NEAR(part.m_dHrMin, 60000.0 / 1100, 1e-9);
    EXPECT_NEAR(part.m_dHrMax, 60000.0 / 900, 1e-9);
    EXPECT_NEAR(part.m_dSdnnMs, std::sqrt(27500.0 / 3), 1e-9);
    EXPECT_NEAR(part.m_dRmssdMs, std::sqrt(25000.0), 1e-9);
    // The whole series as ComputeRhythm has it.
    const CRhythmStats whole = sums.Stats(0, 8);
    const CRhythmStats plain = ComputeRhythm(beats);
    EXPECT_NEAR(whole.m_dHrMean, plain.m_dHrMean, 1e-9);
    EXPECT_NEAR(whole.m_dSdnnMs, plain.m_dSdnnMs, 1e-9);
    EXPECT_NEAR(whole.m_dRmssdMs, plain.m_dRmssdMs, 1e-9);
    EXPECT_TRUE(std::isnan(sums.Stats(3, 5).m_dHrMean));  // only the two abnormal ones
}

TEST(RangeSums, StatsOfStretchesAcrossBlocks) {
    // 1000, 1001, 1000, ... over 1000 samples (blocks of 256).
    std::vector<uint16_t> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<uint16_t>(1000 + i % 2);
    }
    CRangeSums sums;
    sums.Build(samples.data(), samples.size());
    CRangeStats s = sums.Stats(0, 600, 200.0);
    EXPECT_EQ(s.m_nSamples, 600u);
    EXPECT_DOUBLE_EQ(s.m_dDurationSec, 3.0);
    EXPECT_DOUBLE_EQ(s.m_dMean, 1000.5);
    EXPECT_DOUBLE_EQ(s.m_dStdDev, std::sqrt(150.0 / 599.0));
    EXPECT_EQ(s.m_dMin, 1000);
    EXPECT_EQ(s.m_dMax, 1001);
    // From sample 3 (a 1001) to the end: 499 of 1001, 498 of 1000; scaled by -0.5 around 10.
    s = sums.Stats(3, 1000, 200.0, -0.5, 10.0);
    EXPECT_NEAR(s.m_dMean, 10.0 - 0.5 * (1000.0 + 499.0 / 997.0), 1e-9);
    EXPECT_DOUBLE_EQ(s.m_dMin, 10.0 - 0.5 * 1001);
    EXPECT_DOUBLE_EQ(s.m_dMax, 10.0 - 0.5 * 1000);
    EXPECT_EQ(sums.Stats(5, 5, 200.0).m_nSamples, 0u);
    EXPECT_EQ(sums.Stats(10, 12, 200.0).m_dMean, 1000.5);  // inside one block

    // The same as the walk over every sample, on noise, for stretches of every kind.
    // Long enough for the blocks of 256 blocks too.
    samples.resize(200000);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> value(0, 65535);
    for (uint16_t& v : samples) {
        v = static_cast<uint16_t>(value(random));
    }
    samples[150000] = 65535;
    samples[70000] = 0;
    sums.Build(samples.data(), samples.size());
    for (auto [a, b] : {std::pair<size_t, size_t>{0, 1000},
                        {1, 999},
                        {255, 257},
                        {256, 768},
                        {300, 301},
                        {100, 900},
                        {0, 200000},
                        {65535, 196609},
                        {70001, 199999},
                        {3, 150001}}) {
        const CRangeStats fast = sums.Stats(a, b, 200.0, 0.25, -3.0);
        const CRangeStats walk = ComputeRangeStats(samples.data(), a, b, 200.0, 0.25, -3.0);
        EXPECT_EQ(fast.m_dMin, walk.m_dMin);
        EXPECT_EQ(fast.m_dMax, walk.m_dMax);
        EXPECT_NEAR(fast.m_dMean, walk.m_dMean, 1e-9);
        EXPECT_NEAR(fast.m_dStdDev, walk.m_dStdDev, 1e-9 * (1 + walk.m_dStdDev));
    }
}

}  // namespace
}  // namespace somatrix
