// Stacked review rows: one time axis over signals of different rates, the rows' bands, the
// remembered choice, and the cursors' readout across two signals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "review/cursor_pair.h"
#include "review/stacked_rows.h"
#include "review/wave_view.h"

using namespace somatrix;

TEST(StackedRows, RowsOfDifferentRatesMapOneTimeToTheirOwnSamples) {
    const CStackAxis axis(500.0);  // an ECG at 500/s is the axis
    // The axis view from 2.006 s, half a sample a pixel: the pulse row (100/s) starts 0.6 of
    // its sample 200 in, at a tenth of a sample a pixel; the heart sound (2000/s) at 4012.
    const CRowFollow pulse = axis.Follow(1003, 0.5, 100.0);
    EXPECT_DOUBLE_EQ(pulse.m_fStart, 200.6);
    EXPECT_DOUBLE_EQ(pulse.m_fXScale, 0.1);
    const CRowFollow sound = axis.Follow(1003, 0.5, 2000.0);
    EXPECT_DOUBLE_EQ(sound.m_fStart, 4012.0);
    EXPECT_DOUBLE_EQ(sound.m_fXScale, 2.0);

    // Drawn from such views, a pixel column is the same time on every row: column 94 of the
    // axis view is 1003 + 94 * 0.5 = 1050, 2.100 s, which is the pulse's sample 210 and the
    // sound's 4200.
    std::vector<uint16_t> pulseSamples(1000), soundSamples(20000);
    CWaveView pulseRow, soundRow;
    pulseRow.SetData(pulseSamples.data(), 1000);
    soundRow.SetData(soundSamples.data(), 20000);
    for (CWaveView* view : {&pulseRow, &soundRow}) {
        view->Resize(1000, 100);
    }
    pulseRow.FollowView(pulse.m_fStart, pulse.m_fXScale);
    soundRow.FollowView(sound.m_fStart, sound.m_fXScale);
    EXPECT_EQ(pulseRow.PixelOfSample(210), 94);
    EXPECT_EQ(pulseRow.PixelOfSample(209), 84);
    EXPECT_EQ(soundRow.PixelOfSample(4200), 94);
    EXPECT_EQ(pulseRow.ViewStart(), 200);
    EXPECT_EQ(pulseRow.ViewEnd(), 301);  // 200.6 + 1000 * 0.1, the last sample partly in view
    EXPECT_EQ(soundRow.SampleAtPixel(94), 4200);
    // The trace puts the pulse's sample 210 in that column too.
    std::vector<CColumnSpan> columns;
    pulseSamples[210] = 500;
    pulseRow.SetData(pulseSamples.data(), 1000);
    pulseRow.Resize(1000, 100);
    pulseRow.FollowView(pulse.m_fStart, pulse.m_fXScale);
    pulseRow.TraceColumns(columns);
    EXPECT_FALSE(columns[94].Empty());
    EXPECT_TRUE(columns[93].Empty());
    EXPECT_LT(columns[94].m_nTop, columns[84].m_nTop);  // the peak stands above sample 209
    // Near the end the view stays inside the row.
    pulseRow.FollowView(2000.0, 0.1);
    EXPECT_EQ(pulseRow.ViewStart(), 999);
    EXPECT_EQ(pulseRow.ViewEnd(), 1000);

    // 2.347 s on each row, and back onto the axis.
    EXPECT_EQ(CStackAxis::RowSampleAt(2.347, 100.0, 10000), 234);
    EXPECT_EQ(CStackAxis::RowSampleAt(2.347, 2000.0, 40000), 4694);
    EXPECT_EQ(CStackAxis::RowSampleAt(2.347, 500.0, 5000), 1173);
    EXPECT_EQ(CStackAxis::RowSampleAt(0.18, 100.0, 10000), 18);  // 0.18 * 100 is 17.999...
    EXPECT_EQ(CStackAxis::RowSampleAt(99.0, 100.0, 250), 249);
    EXPECT_EQ(CStackAxis::RowSampleAt(-1.0, 100.0, 250), 0);
    EXPECT_DOUBLE_EQ(axis.AxisOf(234, 100.0), 1170.0);
    EXPECT_DOUBLE_EQ(axis.SecondsOf(1173.5), 2.347);
}

TEST(StackedRows, BandsShareTheHeightAndPixelRowsFindTheirBand) {
    const std::vector<CRowBand> four = StackBands(4, 403, 0);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], (CRowBand{0, 100}));
    EXPECT_EQ(four[1], (CRowBand{101, 100}));
    EXPECT_EQ(four[3], (CRowBand{303, 100}));
    // Room kept under the rows for the heart-rate strip; the last row takes the remainder.
    const std::vector<CRowBand> two = StackBands(2, 300, 56);
    EXPECT_EQ(two[0], (CRowBand{0, 121}));
    EXPECT_EQ(two[1], (CRowBand{122, 122}));
    EXPECT_EQ(RowAtY(four, 0), 0);
    EXPECT_EQ(RowAtY(four, 100), 1);  // the separator counts with the row below
    EXPECT_EQ(RowAtY(four, 250), 2);
    EXPECT_EQ(RowAtY(two, 290), 1);  // over the strip: the last row
    EXPECT_EQ(RowAtY({}, 5), -1);
    EXPECT_TRUE(StackBands(3, 40, 56).empty());
}

TEST(StackedRows, TheRememberedChoiceIsCheckedAgainstTheFile) {
    const std::vector<std::string> labels = {"ECG", "Heart sound", "Pulse"};
    EXPECT_EQ(StackEntry(2, "Pulse"), "2 Pulse");
    // Repeats, numbers out of range, labels that changed and junk are dropped.
    EXPECT_EQ(StackFromEntries({"2 Pulse", "0 ECG", "0 ECG", "5 Resp", "1 Sound", "x ECG", ""},
                               labels),
              (std::vector<size_t>{2, 0}));
    EXPECT_EQ(StackFromEntries({"1 Heart sound"}, labels), (std::vector<size_t>{1}));
    EXPECT_EQ(DefaultStack(6), (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(DefaultStack(1), (std::vector<size_t>{0}));
}

TEST(StackedRows, CursorsOnTwoSignalsGiveTheTimeBetweenThem) {
    std::vector<uint16_t> ecg(5000), pulse(1000);
    ecg[1000] = 900;   // an R peak at 2.000 s
    pulse[218] = 40;   // the foot of the pulse at 2.180 s
    CCursorPair cursors;
    cursors.SetCount(5000);
    cursors.Toggle(0, 5000);
    cursors.Place(0, 1000);
    cursors.PlaceOnRow(1, 1, 1000, 218);
    EXPECT_EQ(cursors.Row(0), 0);
    EXPECT_EQ(cursors.Row(1), 1);
    const CCursorReadout r =
        cursors.Readout({ecg.data(), 500.0, 0.001, -0.5}, {pulse.data(), 100.0, 0.5, 10.0});
    EXPECT_DOUBLE_EQ(r.m_dTimeA, 2.0);
    EXPECT_DOUBLE_EQ(r.m_dTimeB, 2.18);
    EXPECT_NEAR(r.m_dDeltaMs, 180.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.m_dValueA, 0.4);
    EXPECT_DOUBLE_EQ(r.m_dValueB, 30.0);
    EXPECT_NEAR(r.m_dBpm, 60000.0 / 180.0, 1e-9);
    // A cursor on a shorter row stays inside it.
    cursors.PlaceOnRow(1, 1, 1000, 4000);
    EXPECT_EQ(cursors.Sample(1), 999);
    // New data puts both back on the axis row.
    cursors.SetCount(5000);
    EXPECT_EQ(cursors.Row(1), 0);
}
