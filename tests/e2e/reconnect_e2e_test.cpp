#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include "../sim/sim_test_util.h"
#include "served_bus.h"

namespace somatrix {
namespace {

using namespace somatrix::testing;
using std::chrono::milliseconds;

// A folder of port names for one test, named in SOMATRIX_PORTS for the recorder to search.
class CPortFolder {
public:
    explicit CPortFolder(const std::string& test)
        : m_path(std::filesystem::temp_directory_path() /
                 ("somatrix_e2e_" + test + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CPortFolder() { std::filesystem::remove_all(m_path); }
    std::string Port(const std::string& name) const { return (m_path / name).string(); }
    // Every port the recorder may search, in this order.
    void Announce(std::initializer_list<std::string> names) const {
        std::string list;
        for (const std::string& name : names) {
            list += (list.empty() ? "" : ":") + Port(name);
        }
        ::setenv("SOMATRIX_PORTS", list.c_str(), 1);
    }

private:
    std::filesystem::path m_path;
};

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool Contains(const std::vector<std::vector<uint8_t>>& requests, std::vector<uint8_t> frame) {
    return std::find(requests.begin(), requests.end(), frame) != requests.end();
}

size_t IndexOf(const std::vector<std::vector<uint8_t>>& requests, std::vector<uint8_t> frame) {
    return static_cast<size_t>(std::find(requests.begin(), requests.end(), frame) -
                               requests.begin());
}

uint64_t Stat(const std::string& out, const std::string& name) {
    std::smatch match;
    const std::regex line("stat " + name + " ([0-9]+)\n");
    return std::regex_search(out, match, line) ? std::stoull(match[1]) : ~0ull;
}

// A sensor of `type` with device number `number`, to be plugged in later.
std::unique_ptr<CServedBus> PlugLater(uint8_t type, uint32_t number, uint64_t seed) {
    auto served = std::make_unique<CServedBus>(seed);
    CSensorConfig config;
    config.m_nDeviceNumber = number;
    served->Bus().AddSensor(type, config);
    return served;
}

TEST(ReconnectEndToEnd, ComesBackOnAnotherPortWithItsGainAndEveryFrameLogged) {
    const CPortFolder ports("reconnect");
    ports.Announce({"ttyA", "ttyB"});
    CServedBus first(7);
    CSensorConfig config;
    config.m_nDeviceNumber = 0x12345678;
    first.Bus().AddSensor(0xCA, config);
    CFaultPlan plan;
    plan.m_nDisconnectAfterNs = 5'000'000'000;  // the scan takes about 2.4 s of it
    first.Bus().SetFaults(plan);
    ASSERT_TRUE(first.Start(ports.Port("ttyA")));
    auto second = PlugLater(0xCA, 0x12345678, 8);
    std::thread plug([&] {
        std::this_thread::sleep_for(milliseconds(7000));
        second->Start(ports.Port("ttyB"));
    });
    const std::string log = ports.Port("record.csv");
    const std::string edf = ports.Port("record.edf");
    const CCliRun run = RunCli("record --port " + ports.Port("ttyA") +
                               " --sensor CA --seconds 9 --gain 5 --reconnect --stats --parsed " +
                               log + " --edf " + edf);
    plug.join();
    first.Stop();
    second->Stop();
    EXPECT_EQ(run.m_nStatus, 0) << run.m_strErr << run.m_strOut;

    // One line for the loss, one for the return, with the time it took.
    const std::vector<std::string> err = SplitLines(run.m_strErr);
    ASSERT_EQ(err.size(), 2u) << run.m_strErr;
    EXPECT_NE(err[0].find("link lost on " + ports.Port("ttyA")), std::string::npos) << err[0];
    EXPECT_NE(err[1].find("reconnected on " + ports.Port("ttyB")), std::string::npos) << err[1];
    std::printf("%s\n", err[1].c_str());

    // The sensor that came back was given its gain again before the measurement restarted.
    const auto& requests = second->Bus().Requests();
    const std::vector<uint8_t> gain5 = {0xFF, 0xCA, 0x04, 0xAD, 0xA4, 0x05};
    const std::vector<uint8_t> start = {0xFF, 0xCA, 0x03, 0xA3, 0xA0};
    ASSERT_TRUE(Contains(requests, gain5));
    ASSERT_TRUE(Contains(requests, start));
    EXPECT_LT(IndexOf(requests, gain5), IndexOf(requests, start));

    // The log: the first sensor's frames (but the last one or two the terminal still held when
    // it hung up), then every frame of the second.
    const std::vector<std::string> written = SplitLines(ReadText(log));
    const std::vector<std::string> before = SplitLines(SentReadings(first.Bus(), 0xCA));
    const std::vector<std::string> after = SplitLines(SentReadings(second->Bus(), 0xCA));
    ASSERT_GT(before.size(), 100u);
    ASSERT_GT(after.size(), 100u);
    ASSERT_GE(written.size(), after.size());
    const size_t fromFirst = written.size() - after.size();
    EXPECT_LE(before.size() - fromFirst, 2u);
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + static_cast<long>(fromFirst),
                           before.begin()));
    EXPECT_TRUE(
        std::equal(after.begin(), after.end(), written.begin() + static_cast<long>(fromFirst)));
    EXPECT_EQ(Stat(run.m_strOut, "frames"), written.size());

    // The waveform recording went on through the gap, marked at both ends, and ends with the
    // counters: the frame the unplug cut off left no fault behind, and the reconnection is the
    // one gap.
    const CCliRun info = RunCli("review info " + edf);
    EXPECT_TRUE(std::regex_search(info.m_strOut, std::regex("annotation [0-9.]+ 断开\n")))
        << info.m_strOut;
    EXPECT_TRUE(std::regex_search(info.m_strOut, std::regex("annotation [0-9.]+ 重新连接\n")));
    EXPECT_TRUE(std::regex_search(
        info.m_strOut, std::regex("annotation [0-9.]+ 帧 [0-9]+ · 校验错 0 · 跳过 0 字节 · "
                                  "丢弃 0 字节 · 间断 1\n")))
        << info.m_strOut;
}

TEST(ReconnectEndToEnd, AnotherDeviceNumberOnTheOldPortIsNotTakenAndTheModeComesBack) {
    const CPortFolder ports("identity");
    ports.Announce({"ttyA", "ttyC"});
    CServedBus first(7);
    CSensorConfig config;
    config.m_nDeviceNumber = 0x0000C801;
    first.Bus().AddSensor(0xC8, config);
    CFaultPlan plan;
    plan.m_nDisconnectAfterNs = 5'000'000'000;
    first.Bus().SetFaults(plan);
    ASSERT_TRUE(first.Start(ports.Port("ttyA")));
    auto stranger = PlugLater(0xC8, 0x0000C802, 9);
    auto same = PlugLater(0xC8, 0x0000C801, 10);
    std::thread plug([&] {
        std::this_thread::sleep_for(milliseconds(6500));
        stranger->Start(ports.Port("ttyA"));  // the old name, another device
        std::this_thread::sleep_for(milliseconds(2500));
        same->Start(ports.Port("ttyC"));
    });
    const CCliRun run = RunCli("record --port " + ports.Port("ttyA") +
                               " --sensor C8 --seconds 10 --mode 0 --reconnect");
    plug.join();
    first.Stop();
    stranger->Stop();
    same->Stop();
    EXPECT_EQ(run.m_nStatus, 0) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("reconnected on " + ports.Port("ttyC")), std::string::npos)
        << run.m_strErr;

    // The stranger was asked who it is, and nothing more.
    const std::vector<uint8_t> number = {0xFF, 0xC8, 0x03, 0xA5, 0xA2};
    const std::vector<uint8_t> mode0 = {0xFF, 0xC8, 0x04, 0xAB, 0xA7, 0x00};
    const std::vector<uint8_t> start = {0xFF, 0xC8, 0x03, 0xA3, 0xA0};
    EXPECT_TRUE(Contains(stranger->Bus().Requests(), number));
    EXPECT_FALSE(Contains(stranger->Bus().Requests(), start));
    EXPECT_FALSE(Contains(stranger->Bus().Requests(), mode0));
    // The same device, on the new name, got its output mode back before it started again.
    const auto& requests = same->Bus().Requests();
    ASSERT_TRUE(Contains(requests, mode0));
    ASSERT_TRUE(Contains(requests, start));
    EXPECT_LT(IndexOf(requests, mode0), IndexOf(requests, start));
}

TEST(ReconnectEndToEnd, TheWaitEndsAtTheTimeoutWithTheLogClosed) {
    const CPortFolder ports("timeout");
    ports.Announce({"ttyA"});
    CServedBus first(7);
    first.Bus().AddSensor(0xCA);
    CFaultPlan plan;
    plan.m_nDisconnectAfterNs = 4'000'000'000;
    first.Bus().SetFaults(plan);
    ASSERT_TRUE(first.Start(ports.Port("ttyA")));
    const std::string log = ports.Port("record.csv");
    const auto begin = std::chrono::steady_clock::now();
    const CCliRun run = RunCli("record --port " + ports.Port("ttyA") +
                               " --sensor CA --seconds 60 --reconnect --reconnect-timeout 2 "
                               "--parsed " +
                               log);
    const auto took = std::chrono::steady_clock::now() - begin;
    first.Stop();
    EXPECT_EQ(run.m_nStatus, 1) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("did not come back within 2 s"), std::string::npos) << run.m_strErr;
    EXPECT_LT(took, std::chrono::seconds(20));
    // Everything received before the loss is in the closed log.
    EXPECT_GT(SplitLines(ReadText(log)).size(), 50u);
}

TEST(IntegrityEndToEnd, CountersReportExactlyTheInjectedFaults) {
    CServedBus served(7);
    served.Bus().AddSensor(0xC5);  // ten frames a second: three periods are 300 ms
    CFaultPlan plan;
    plan.m_fCorruptChance = 0.06;
    plan.m_fJunkChance = 0.06;
    plan.m_fLoseChance = 0.06;
    plan.m_fStallChance = 0.04;
    plan.m_nStallNs = 700'000'000;
    served.Bus().SetFaults(plan);
    ASSERT_TRUE(served.Start());
    const CCliRun run =
        RunCli("record --port " + served.Path() + " --sensor C5 --seconds 9 --stats");
    served.Stop();
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    // The recorder heard the sensor to the end: its last frame is the stop acknowledgement.
    ASSERT_FALSE(served.Bus().SentFrames().empty());
    EXPECT_EQ(served.Bus().SentFrames().back().Command(), cmd::kStop);

    const CInjectedFaults injected = served.Bus().Injected();
    EXPECT_GT(injected.m_nCorrupted, 0u);
    EXPECT_GT(injected.m_nJunkBytes, 0u);
    EXPECT_GT(injected.m_nLost, 0u);
    EXPECT_GT(injected.m_nStalls, 0u);
    EXPECT_EQ(Stat(run.m_strOut, "frames"), SplitLines(SentReadings(served.Bus(), 0xC5)).size());
    EXPECT_EQ(Stat(run.m_strOut, "checksum_errors"), injected.m_nCorrupted);
    EXPECT_EQ(Stat(run.m_strOut, "skipped_bytes"), injected.m_nJunkBytes);
    EXPECT_EQ(Stat(run.m_strOut, "dropped_bytes"), 0u);
    EXPECT_EQ(Stat(run.m_strOut, "gaps"), test::Silences(served.Bus(), 0xC5)) << injected.m_nStalls;
}

}  // namespace
}  // namespace somatrix
