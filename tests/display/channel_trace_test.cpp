// The live channel's column model: a paint walks columns, never samples, whatever the rate; the
// time axis scrolls; "no data" breaks the trace; the scale follows what is in view or stays put.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/channel_trace.h"

namespace somatrix {
namespace {

TEST(ChannelTraceTest, AFastSensorGivesAtMostFourPointsAColumn) {
    CChannelTrace trace;
    trace.SetGeometry(100, 51, 10);  // 0.1 s a column
    // 2,000 samples a second for 10 s: a sawtooth from 0 to 99 each 0.05 s.
    for (int i = 0; i < 20000; ++i) {
        trace.Add(i / 2000.0, i % 100);
    }
    std::vector<CPlotPoint> points;
    trace.BuildTrace(9.9999, points);
    ASSERT_EQ(points.size(), 400u);  // 100 columns: first, lowest, highest, last
    // Margins of a tenth of the swing: 99 lies at 9.9 below the top of 118.8.
    EXPECT_EQ(points[0], (CPlotPoint{0, 46}));  // the first sample, 0
    EXPECT_EQ(points[2], (CPlotPoint{0, 4}));   // the highest, 99
    EXPECT_EQ(points.back().m_nX, 99);
}

TEST(ChannelTraceTest, TheAxisScrollsAndNoDataBreaksTheTrace) {
    CChannelTrace trace;
    trace.SetGeometry(10, 11, 10);  // 1 s a column
    for (int s = 0; s < 20; ++s) {
        if (s < 12 || s > 14) {  // nothing from 12 s to 15 s
            trace.Add(s + 0.5, s);
        }
    }
    std::vector<CPlotPoint> points;
    trace.BuildTrace(19.5, points);  // 10 s to 20 s in view
    // Columns 0 and 1 (10 s, 11 s), a break, then columns 5 to 9 (15 s to 19 s).
    std::vector<int> columns;
    for (const CPlotPoint& p : points) {
        columns.push_back(p.m_nX);
    }
    EXPECT_EQ(columns, (std::vector<int>{0, 0, 1, 1, -1, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}));
    EXPECT_EQ(trace.ColumnOf(11.2, 19.5), 1);
    EXPECT_EQ(trace.ColumnOf(9.0, 19.5), -1);  // scrolled out

    // A slow sensor's samples two columns apart are one trace when the pause is short enough.
    trace.SetJoinSec(2.5);
    trace.BuildTrace(19.5, points);
    EXPECT_EQ(std::count_if(points.begin(), points.end(), [](CPlotPoint p) { return p.m_nX < 0; }),
              1);
    trace.SetJoinSec(3.5);
    trace.BuildTrace(19.5, points);
    EXPECT_EQ(std::count_if(points.begin(), points.end(), [](CPlotPoint p) { return p.m_nX < 0; }),
              0);

    // A narrower plot sorts the kept samples anew.
    trace.SetGeometry(5, 11, 10);
    trace.BuildTrace(19.5, points);
    EXPECT_EQ(points.front().m_nX, 0);
    EXPECT_EQ(points.back().m_nX, 4);
}

TEST(ChannelTraceTest, ALockedScaleStaysWhileTheSignalGrows) {
    CChannelTrace trace;
    trace.SetGeometry(10, 101, 10);
    for (int s = 0; s < 10; ++s) {
        trace.Add(s + 0.5, s % 2 ? 100 : 0);
    }
    double lo = 0, hi = 0;
    ASSERT_TRUE(trace.Range(9.5, &lo, &hi));
    EXPECT_DOUBLE_EQ(lo, -10);
    EXPECT_DOUBLE_EQ(hi, 110);
    trace.SetLocked(true, 9.5);
    trace.Add(10.5, 1000);
    ASSERT_TRUE(trace.Range(10.5, &lo, &hi));
    EXPECT_DOUBLE_EQ(hi, 110);  // locked: the new peak leaves the plot at its top
    trace.SetLocked(false, 10.5);
    ASSERT_TRUE(trace.Range(10.5, &lo, &hi));
    EXPECT_DOUBLE_EQ(hi, 1100);
}

}  // namespace
}  // namespace somatrix
