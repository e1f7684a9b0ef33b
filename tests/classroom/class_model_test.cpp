// The teacher's class model fed with messages as a broker delivers them: good ones shown once,
// bad ones refused and counted, a flood from one station kept from the others.
#include <gtest/gtest.h>

#include <string>

#include "classroom/class_messages.h"
#include "classroom/class_model.h"
#include "classroom/class_topics.h"

namespace somatrix {
namespace {

// Topics take the form somatrix/<class>/<station>/<kind>; the model is built for class 7A, so only
// 7A topics get past the class check, as the 8B case below shows.
const std::string kStatusS1 = "somatrix/7A/S1/status";
const std::string kResultS1 = "somatrix/7A/S1/result";

// The JSON is joined from text without escaping, so station and file must hold no quote or
// backslash. std::to_string writes six decimals, so 74.2 is sent as 74.200000, which reads back as
// the same double the test compares against.
std::string ResultPayload(const std::string& station, const std::string& file, double hr) {
    return R"({"station":")" + station + R"(","file":")" + file +
           R"(","start":"2026-03-02T09:15:00","duration_s":60.0,"sensors":["CE"],"beats":72,)" +
           R"("hr_mean":)" + std::to_string(hr) + R"(,"markers":["运动"]})";
}

// The last argument of OnMessage is the receive time in seconds. The test checks these times
// through m_dLastHeard.
TEST(ClassModel, ShowsStationsLiveRatesAndEachResultOnceInArrivalOrder) {
    CClassModel model("7A");
    CStationStatus status;
    status.m_strStation = "S1";
    status.m_state = EStationState::kMeasuring;
    status.m_sensors = {"CE", "CA"};
    EXPECT_EQ(model.OnMessage(kStatusS1, EncodeStatus(status), 1.0), EClassMessage::kAccepted);
    EXPECT_EQ(
        model.OnMessage("somatrix/7A/S1/live", R"({"time":"t","sensor":"CE","hr":71.6})", 2.0),
        EClassMessage::kAccepted);
    // A station name outside ASCII is accepted in the topic. This result arrives before S1's, and
    // Results() keeps arrival order, so b.edf ends up at index 0.
    EXPECT_EQ(model.OnMessage("somatrix/7A/第二组/result", ResultPayload("第二组", "b.edf", 80), 3),
              EClassMessage::kAccepted);
    // The resent copy below has the same station, file and content. The model answers kDuplicate
    // and adds nothing.
    EXPECT_EQ(model.OnMessage(kResultS1, ResultPayload("S1", "a.edf", 74.2), 4.0),
              EClassMessage::kAccepted);
    // QoS 1 delivers again after a reconnection: the same recording is shown once.
    EXPECT_EQ(model.OnMessage(kResultS1, ResultPayload("S1", "a.edf", 74.2), 5.0),
              EClassMessage::kDuplicate);

    // S1 is both heard first and lower in byte order here, so S1 at index 0 does not tell those
    // two orderings apart.
    const auto stations = model.Stations();
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].m_strName, "S1");
    EXPECT_EQ(stations[0].m_state, EStationState::kMeasuring);
    EXPECT_EQ(stations[0].m_sensors, (std::vector<std::string>{"CE", "CA"}));
    // m_liveHr holds the last live rate (71.6 here) and is empty again once the station reports
    // offline.
    EXPECT_EQ(stations[0].m_liveHr, 71.6);
    // S1 was heard at 1.0, 2.0 and 4.0, and the duplicate arrived at 5.0. The value stays 4.0
    // because a duplicate does not count as hearing from the station.
    EXPECT_EQ(stations[0].m_dLastHeard, 4.0);
    EXPECT_EQ(stations[1].m_strName, "第二组");
    ASSERT_EQ(model.Results().size(), 2u);
    EXPECT_EQ(model.Results()[0].m_result.m_strFile, "b.edf");
    EXPECT_EQ(model.Results()[1].m_result.m_hrMean, 74.2);
    EXPECT_EQ(model.Results()[1].m_result.m_markers, std::vector<std::string>{"运动"});
    EXPECT_EQ(model.RejectedCount(), 0u);

    // The station's last will: offline, and its live rate is no longer shown.
    status.m_state = EStationState::kOffline;
    // An offline status is accepted like any other state change, and it also clears the live rate.
    EXPECT_EQ(model.OnMessage(kStatusS1, EncodeStatus(status), 6.0), EClassMessage::kAccepted);
    EXPECT_EQ(model.FindStation("S1")->m_state, EStationState::kOffline);
    EXPECT_FALSE(model.FindStation("S1")->m_liveHr);
}

// Each case must be rejected and add exactly one to the count. Its reason must contain the given
// text, and no station or result may be created.
TEST(ClassModel, RefusesAndCountsEveryBadMessageWithoutShowingIt) {
    CClassModel model("7A");
    // The brackets are balanced, so only the nesting depth is at fault, not the syntax.
    std::string deep(10000, '[');
    deep += std::string(10000, ']');
    // The payload is well formed but over 70 KiB, which is past the 64 KB limit named in the
    // reason.
    const std::string big =
        R"({"station":"S1","state":"idle","version":")" + std::string(70 * 1024, 'x') + "\"}";
    // reason is a substring looked for in the model's rejection text, not the whole text, so the
    // wording around it can change.
    const struct {
        std::string topic, payload, reason;
    } bad[] = {
        {kStatusS1, big, "64 KB"},
        {kStatusS1, deep, "nested"},
        {kStatusS1, R"({"station":"S1","state":)", "malformed"},
        {kStatusS1, "[1,2]", "not a JSON object"},
        {kStatusS1, R"({"station":"S1","state":3})", "\"state\" is not a string"},
        {kStatusS1, R"({"station":"S1","state":"asleep"})", "unknown state"},
        {kStatusS1, R"({"station":"S1","state":"idle","admin":true})", "unknown field"},
        {kStatusS1, R"({"station":"S2","state":"idle"})", "differs from its topic"},
        {kStatusS1, "{\"station\":\"S1\",\"state\":\"idle\",\"version\":\"\xff\xfe\"}",
         "malformed"},
        {"somatrix/7A/S1/live", R"({"time":"t","sensor":"CE","hr":-5})", "out of range"},
        {"somatrix/7A/S1/live", R"({"time":"t","sensor":"CE","hr":"72"})", "not a number"},
        {"somatrix/7A/S1/live", R"({"time":"t","sensor":"CE","hr":1e999})", "malformed"},
        {kResultS1, R"({"station":"S1","file":"../x","start":"s","duration_s":1,"sensors":[]})",
         "not a file name"},
        {kResultS1,
         R"({"station":"S1","file":"a","start":"s","duration_s":1,"sensors":[],"hr_min":90,)"
         R"("hr_mean":70,"hr_max":100})",
         "out of order"},
        {kResultS1, R"({"station":"S1","file":"a","start":"s","duration_s":1,"sensors":[{}]})",
         "short texts"},
        {"somatrix/7A/S+1/status", R"({"station":"S+1","state":"idle"})", "'+' in name"},
        {"somatrix/7A/#/status", R"({"station":"#","state":"idle"})", "'#' in name"},
        {"somatrix/7A/S\x01/status", R"({"station":"S\u0001","state":"idle"})", "control"},
        {"somatrix/7A/a/b/status", R"({"station":"a/b","state":"idle"})", "more than four"},
        {"somatrix/7A/" + std::string(65, 's') + "/status", "{}", "longer than 64"},
        {"somatrix/8B/S1/status", R"({"station":"S1","state":"idle"})", "another class"},
        {"somatrix/7A/S1/command", R"({})", "unknown message kind"},
    };
    // count follows the expected RejectedCount, rising by one per case.
    uint64_t count = 0;
    for (const auto& b : bad) {
        EXPECT_EQ(model.OnMessage(b.topic, b.payload, 1.0), EClassMessage::kRejected) << b.reason;
        ++count;
        EXPECT_EQ(model.RejectedCount(), count);
        // LastRejected() holds recent rejections with the newest at the back.
        ASSERT_FALSE(model.LastRejected().empty());
        EXPECT_NE(model.LastRejected().back().m_strReason.find(b.reason), std::string::npos)
            << model.LastRejected().back().m_strReason;
    }
    EXPECT_TRUE(model.Stations().empty());
    EXPECT_TRUE(model.Results().empty());
    // The table has 22 cases, and the kept list ends at exactly m_nKeptReasons. So that limit must
    // be 22 or less, or this line fails.
    EXPECT_EQ(model.LastRejected().size(), CClassModelLimits{}.m_nKeptReasons);
}

// Results are rate-limited per station. The flood comes only from S1, so S2 keeps its own budget.
TEST(ClassModel, AFloodFromOneStationNeitherStarvesTheOthersNorGrowsMemory) {
    CClassModel model("7A");
    size_t floodAccepted = 0, othersAccepted = 0;
    // Ten seconds of 1,000 distinct results a second from one station, while another sends its
    // status twice a second and a result every five seconds.
    for (int i = 0; i < 10'000; ++i) {
        // now runs from 0 to 9.999 seconds in 1 ms steps, and every flood file name differs, so no
        // flood result is a duplicate.
        const double now = i / 1000.0;
        floodAccepted += model.OnMessage(kResultS1, ResultPayload("S1", std::to_string(i), 70),
                                         now) == EClassMessage::kAccepted;
        // This fires at i = 0, 500, …, 9500, which gives 20 statuses from S2.
        if (i % 500 == 0) {
            othersAccepted +=
                model.OnMessage("somatrix/7A/S2/status", R"({"station":"S2","state":"recording"})",
                                now) == EClassMessage::kAccepted;
        }
        // This fires at i = 0 and 5000, which gives S2's two results.
        if (i % 5000 == 0) {
            othersAccepted += model.OnMessage("somatrix/7A/S2/result",
                                              ResultPayload("S2", "r" + std::to_string(i), 75),
                                              now) == EClassMessage::kAccepted;
        }
    }
    // 20 statuses plus 2 results makes 22. None of S2's messages may be lost to S1's flood.
    EXPECT_EQ(othersAccepted, 22u);
    const CClassModelLimits limits;
    // The flood got its burst and its steady budget, no more.
    EXPECT_LE(floodAccepted,
              static_cast<size_t>(limits.m_dResultBurst + 10 * limits.m_dResultsPerSecond) + 1);
    // Every flood message that is not accepted must be counted as rejected, never dropped
    // silently. S2 adds no rejections.
    EXPECT_EQ(model.RejectedCount(), 10'000u - floodAccepted);
    // Both S2 results are kept, whatever S1 sent.
    EXPECT_EQ(model.FindStation("S2")->m_nResults, 2u);
    // The list keeps at most m_nMaxResultsPerStation from S1, plus S2's two.
    EXPECT_LE(model.Results().size(), limits.m_nMaxResultsPerStation + 2);
}

}  // namespace
}  // namespace somatrix
