// Broker addresses, class and station names, and the results' CSV: what a teacher types in and
// what a spreadsheet opens.
#include <gtest/gtest.h>

#include "classroom/class_csv.h"
#include "classroom/class_topics.h"
#include "classroom/mqtt_link.h"

namespace somatrix {
namespace {

TEST(ClassSettings, BrokerAddressesAndNames) {
    std::string error;
    auto a = ParseBrokerUrl("mqtt://teacher-pc", error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_strHost, "teacher-pc");
    EXPECT_EQ(a->m_nPort, 1883);
    EXPECT_FALSE(a->m_bTls);
    a = ParseBrokerUrl("mqtts://10.0.0.5:8884/", error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_strHost, "10.0.0.5");
    EXPECT_EQ(a->m_nPort, 8884);
    EXPECT_TRUE(a->m_bTls);
    a = ParseBrokerUrl("[::1]:1999", error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_strHost, "::1");
    EXPECT_EQ(a->m_nPort, 1999);
    // These cover a wrong scheme, an empty host, ports 0 and 70000, a port with a letter, user
    // info, and a path; a lone trailing slash was accepted above.
    for (const char* bad : {"http://x:80", "mqtt://", "mqtt://x:0", "mqtt://x:70000", "mqtt://x:1a",
                            "mqtt://user@x", "mqtt://x/y"}) {
        error.clear();
        EXPECT_FALSE(ParseBrokerUrl(bad, error)) << bad;
        // rfind at position 0 checks that the error starts with this text rather than merely
        // contains it.
        EXPECT_EQ(error.rfind("代理服务器地址无效", 0), 0u) << bad;
    }

    EXPECT_TRUE(IsValidClassName("第一组"));
    // 64 bytes is accepted; the topic check in the model test refuses 65.
    EXPECT_TRUE(IsValidClassName(std::string(64, 'a')));
    for (const std::string bad : {"", "a/b", "a+", "#", "a\tb", "\xE7\xAC", "a\xC2\x85"}) {
        EXPECT_FALSE(IsValidClassName(bad)) << bad;
    }
    EXPECT_EQ(ClassTopic("7A", "第一组", EClassTopic::kResult), "somatrix/7A/第一组/result");
    // The two + wildcards match any station and any message kind of class 7A.
    EXPECT_EQ(ClassSubscription("7A"), "somatrix/7A/+/+");
}

TEST(ClassSettings, CsvQuotesTextsAndNeverHandsASpreadsheetAFormula) {
    CClassResult entry;
    CRecordingResult& r = entry.m_result;
    r.m_strStation = "=HYPERLINK(\"x\")";
    r.m_strFile = "a,b.edf";
    r.m_strStart = "2026-03-02T09:15:00";
    r.m_dDurationS = 60;
    r.m_sensors = {"CE", "CA"};
    r.m_beats = 72;
    r.m_hrMean = 74.25;
    r.m_markers = {"休息", "运动"};
    EXPECT_EQ(ClassResultsCsv({entry}),
              std::string("\xEF\xBB\xBF") + kClassCsvHeader +
                  "\r\n\"'=HYPERLINK(\"\"x\"\")\",\"a,b.edf\",2026-03-02T09:15:00,60.0,CE CA,72,"
                  "74.2,,,,,,休息; 运动\r\n");
}

}  // namespace
}  // namespace somatrix
