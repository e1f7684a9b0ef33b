// The information panel's rows per sensor type and state, as laid out and as described.
#include <gtest/gtest.h>

#include "display/info_panel.h"

namespace somatrix {
namespace {

TEST(InfoPanel, BloodPressureCuffPressureAndResultRows) {
    CInfoPanel p;
    p.SetSensor(0xC0, "血压");
    p.SetMeasuring(true);
    // Only the first value is shown while measuring: 123 becomes the single large value row, and
    // 16 appears nowhere in the layout.
    p.SetValues(123, 16, -1, -1);
    // Layout takes the panel's width and height; each item holds its text, position, a
    // right-aligned flag, a font size, a role and a row index, with -1 for headers.
    std::vector<CInfoItem> items = p.Layout(204, 176);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0],
              (CInfoItem{"血压", 4, 4, false, CInfoItem::kSmall, CInfoItem::kHeader, -1}));
    EXPECT_EQ(items[1],
              (CInfoItem{"123 mmHg", 10, 40, false, CInfoItem::kLarge, CInfoItem::kValue, 0}));

    p.SetResultValues(120, 80, 72, 128);
    p.SetMeasuring(false);
    items = p.Layout(204, 176);
    // Once stopped with a result, the header plus four result rows make five items; item 4 is row
    // 3, at 36 plus three row steps of 32.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[4].m_nX, 12);
    EXPECT_EQ(items[4].m_nY, 36 + 96);
    EXPECT_EQ(p.Description(),
              "血压\n收缩压: 120mmHg\n舒张压: 80mmHg\n心  率: 72次/分\n提  示: 心率不齐");

    // A heart rate of -1 drops its row and a fourth value of 0 drops the hint row, leaving only
    // the two pressures.
    p.SetResultValues(118, 79, -1, 0);
    EXPECT_EQ(p.Description(), "血压\n收缩压: 118mmHg\n舒张压: 79mmHg");
    p.SetResultValues(3, -1, -1, -1);  // an end frame: the value area stays empty
    EXPECT_EQ(p.Description(), "血压");

    // Data frames after a stop are cuff pressures, never a result.
    p.SetValues(143, 0, -1, -1);
    EXPECT_EQ(p.Description(), "血压\n143 mmHg");
    p.SetMaxMin(true, 150, 0, -1, -1);
    EXPECT_EQ(p.Description(), "血压\n143 mmHg\t150/0");  // no header label while stopped
}

TEST(InfoPanel, HeaderLabelAndExtremesPairs) {
    CInfoPanel p;
    p.SetSensor(0xCA, "脉搏");
    p.SetValues(500, -1, -1, -1);
    EXPECT_EQ(p.Description(), "脉搏\n500");
    // SetMaxMin reports whether anything changed, so the same arguments a second time return
    // false.
    EXPECT_TRUE(p.SetMaxMin(true, 80, -1, -1, -1));
    EXPECT_FALSE(p.SetMaxMin(true, 80, -1, -1, -1));
    const std::vector<CInfoItem> items = p.Layout(204, 176);
    ASSERT_EQ(items.size(), 4u);
    // At a width of 204 the right-aligned header sits at x 200, 4 from the edge like the left
    // header; its value pair sits at 198.
    EXPECT_EQ(items[1],
              (CInfoItem{"最大/小值", 200, 4, true, CInfoItem::kSmall, CInfoItem::kHeader, -1}));
    EXPECT_EQ(items[3],
              (CInfoItem{"80/  ", 198, 40, true, CInfoItem::kLarge, CInfoItem::kValue, 0}));
    // A missing extreme (-1) prints as two spaces, which keeps the slash in place.
    p.SetMaxMin(true, -1, 40, -1, -1);
    EXPECT_EQ(p.Layout(204, 176)[3].m_strText, "  /40");
    // With both extremes missing, the header label stays but the value row has no pair.
    p.SetMaxMin(true, -1, -1, -1, -1);
    EXPECT_EQ(p.Description(), "脉搏\t最大/小值\n500");
    p.SetAmplitude(37);  // the heart-sound amplitude sits in row 2
    p.SetMaxMin(true, 600, 400, -1, -1);
    EXPECT_EQ(p.Description(), "脉搏\t最大/小值\n500\t600/400\n37");
    // Stopping drops only the header label; the pairs and amplitude remain until the switch is
    // turned off.
    p.SetMeasuring(false);
    EXPECT_EQ(p.Description(), "脉搏\n500\t600/400\n37");
    p.SetMaxMin(false, 600, 400, -1, -1);
    EXPECT_EQ(p.Description(), "脉搏\n500");
}

TEST(InfoPanel, LayoutsOfGastroOxygenAndTemperature) {
    CInfoPanel p;
    p.SetSensor(0xC3, "胃肠");
    p.SetValues(512, -1, -1, -1);
    // The gastro panel always lists both leads, printing -1 as it stands.
    EXPECT_EQ(p.Description(), "胃肠\n导联1: 512\n导联2: -1");
    EXPECT_EQ(p.Layout(204, 176)[2].m_nX, 20);
    EXPECT_EQ(p.Layout(204, 176)[2].m_nY, 36 + 32);
    p.SetMaxMin(true, 600, 500, 700, 300);
    EXPECT_EQ(p.Description(), "胃肠\t最大/小值\n导联1: 512\t600/500\n导联2: -1\t700/300");

    p.SetSensor(0xC7, "血氧");
    // The extremes switch is still on from the gastro panel, so the oxygen rows use short labels;
    // turning it off brings the long ones.
    p.SetValues(120, 98, 72, -1);
    EXPECT_EQ(p.Description(), "血氧\t最大/小值\n血容积:120\n血氧: 98%\n心率: 72");
    p.SetMaxMin(false, -1, -1, -1, -1);
    EXPECT_EQ(p.Description(), "血氧\n血容积幅值: 120\n血氧饱和度: 98%\n心率: 72");

    p.SetSensor(0xC9, "体温");
    // Temperature arrives in tenths: 365 prints as 36.5 padded with three spaces, and a missing
    // extreme is three spaces wide, not two.
    p.SetValues(365, -1, -1, -1);
    EXPECT_EQ(p.Layout(204, 176)[1].m_strText, "36.5   ");
    p.SetMaxMin(true, 372, 365, -1, -1);
    EXPECT_EQ(p.Description(), "体温\t最大/小值\n36.5\t37.2/36.5");
    p.SetMaxMin(true, 372, -1, -1, -1);
    EXPECT_EQ(p.Layout(204, 176).back().m_strText, "37.2/  ");
    p.SetMaxMin(true, -1, 365, -1, -1);
    EXPECT_EQ(p.Layout(204, 176).back().m_strText, "   /36.5");
    // Values of -1 leave no value row at all.
    p.SetValues(-1, -1, -1, -1);
    EXPECT_EQ(p.Description(), "体温\t最大/小值");
}

TEST(InfoPanel, SelectionForgetsTheValuesExtremesAndAmplitudeOfTheLastSensor) {
    CInfoPanel p;
    p.SetSensor(0xCE, "心电");
    p.SetValues(512, -1, -1, -1);
    p.SetMaxMin(true, 900, 100, -1, -1);
    p.SetAmplitude(120);
    // Switching sensors clears the values, extremes and amplitude.
    p.SetSensor(0xC9, "体温");
    EXPECT_EQ(p.Description(), "体温\t最大/小值");
    p.SetValues(365, -1, -1, -1);
    EXPECT_EQ(p.Description(), "体温\t最大/小值\n36.5");
    EXPECT_EQ(p.Amplitude(), 0);
    EXPECT_TRUE(p.MaxMin());  // the switch itself stays as the operator set it
}


TEST(InfoPanel, HeartRateRowOfTheEcgAndPulsePanels) {
    CInfoPanel p;
    p.SetSensor(0xCE, "心电");
    p.SetValues(495, -1, -1, -1);
    // The rate row stays hidden until ShowHeartRate(true); after that, -1 or no rate yet prints as
    // dashes.
    EXPECT_EQ(p.Description(), "心电\n495");  // the row is the window's to turn on
    p.ShowHeartRate(true);
    EXPECT_EQ(p.Description(), "心电\n495\n心率: --");
    p.SetHeartRate(75);
    EXPECT_EQ(p.Description(), "心电\n495\n心率: 75次/分");
    const std::vector<CInfoItem> items = p.Layout(204, 176);
    ASSERT_EQ(items.size(), 3u);
    // The rate is row 1, placed like the second gastro lead at x 20 and y 68.
    EXPECT_EQ(items[2],
              (CInfoItem{"心率: 75次/分", 20, 68, false, CInfoItem::kLarge, CInfoItem::kValue, 1}));
    p.SetHeartRate(-1);
    EXPECT_EQ(p.Description(), "心电\n495\n心率: --");
    // The pulse sensors count pulse waves: their rate is a pulse rate.
    for (uint8_t t : {uint8_t{0xCA}, uint8_t{0xCB}}) {
        // Both pulse types label the row as pulse rate, and the row stays switched on across
        // SetSensor.
        p.SetSensor(t, "脉搏");
        p.SetValues(600, -1, -1, -1);
        EXPECT_EQ(p.Description(), "脉搏\n600\n脉率: --");
        p.SetHeartRate(68);
        EXPECT_EQ(p.Description(), "脉搏\n600\n脉率: 68次/分");
    }
    // A stopped measurement keeps its last reading but has no current rate.
    p.SetMeasuring(false);
    // Stopping shows dashes but keeps 68, which comes back when measuring resumes.
    EXPECT_EQ(p.Description(), "脉搏\n600\n脉率: --");
    p.SetMeasuring(true);
    EXPECT_EQ(p.Description(), "脉搏\n600\n脉率: 68次/分");
    p.SetHeartRate(62);
    p.SetSensor(0xCE, "心电");  // a new device forgets the rate
    p.SetValues(495, -1, -1, -1);
    EXPECT_EQ(p.Description(), "心电\n495\n心率: --");
    // The gastro panel shows its two leads and no rate row, even with the row still switched on.
    p.SetSensor(0xC3, "胃肠");
    p.SetValues(512, 500, -1, -1);
    EXPECT_EQ(p.Description(), "胃肠\n导联1: 512\n导联2: 500");
}

}  // namespace
}  // namespace somatrix
