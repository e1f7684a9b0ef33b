// A lesson in small: two stations record simulated subjects through somatrix-cli with
// --publish, one sensor and a session of two, while the teacher's somatrix-cli class listens at
// a real Mosquitto broker. The teacher sees them measuring with the subjects' heart rates, then
// each result once, with the figures of the subjects' own beats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <numeric>
#include <regex>

#include "physiology.h"
#include "served_bus.h"
#include "test_broker.h"

namespace somatrix {
namespace {

using testing::CServedBus;
using testing::CTestBroker;

// somatrix-cli with `args`; its stdout, with stderr kept in its own file (several run at once).
std::string Cli(const std::string& args, const std::string& name, int* status = nullptr) {
    const auto errPath =
        std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name + ".err");
    const std::string command = std::string(SOMATRIX_CLI) + " " + args + " 2>" + errPath.string();
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    const int s = ::pclose(pipe);
    if (status != nullptr) {
        *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    const std::string err = testing::ReadText(errPath.string());
    std::filesystem::remove(errPath);
    return out + err;  // a clean run says nothing on stderr
}

double Number(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::stod(m[1]) : NAN;
}

// The subject's mean heart rate over the beats that fell while the sensor of `type` on `bus`
// was measuring. Not over a fixed stretch of the subject: where the recording lies on the
// simulator's clock depends on how long the program took to find its sensors, and over ten
// seconds the rate swings by several beats a minute.
double SentRate(const CSimBus& bus, uint64_t seed, uint8_t type) {
    double first = INFINITY, last = -INFINITY;
    for (const CSentFrame& sent : bus.SentFrames()) {
        if (sent.m_bComplete && sent.Type() == type && sent.Command() == cmd::kStart) {
            first = std::min(first, 1e-9 * static_cast<double>(sent.m_nReadyNs));
            last = std::max(last, 1e-9 * static_cast<double>(sent.m_nReadyNs));
        }
    }
    std::vector<double> beats;
    for (const double b : CPhysiology(seed).BeatTimes(last + 1)) {
        if (b >= first && b <= last) {
            beats.push_back(b);
        }
    }
    return beats.size() < 2
               ? NAN
               : 60.0 * static_cast<double>(beats.size() - 1) / (beats.back() - beats.front());
}

TEST(ClassEndToEnd, StationsPublishFromSimulatedSensorsAndTheTeacherSeesEachResultOnce) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Usable());
    constexpr uint64_t kSeedA = 3, kSeedB = 21;
    CServedBus one(kSeedA), ecg(kSeedB), pulse(kSeedB);
    one.Bus().AddSensor(type::kEcg);
    ecg.Bus().AddSensor(type::kEcg);
    pulse.Bus().AddSensor(type::kPulse);
    ASSERT_TRUE(one.Start() && ecg.Start() && pulse.Start());
    const auto folder = std::filesystem::temp_directory_path() /
                        ("somatrix_class_e2e_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string publish = " --publish " + broker.Url() + " --class 7A --station ";
    const std::string csv = (folder / "class.csv").string();

    auto during = std::async(std::launch::async, [&] {
        return Cli("class --broker " + broker.Url() + " --class 7A --seconds 10", "during");
    });
    int classStatus = -1;
    auto after = std::async(std::launch::async, [&] {
        return Cli("class --broker " + broker.Url() + " --class 7A --seconds 22 --csv " + csv,
                   "after", &classStatus);
    });
    int statusA = -1, statusB = -1;
    auto stationA = std::async(std::launch::async, [&] {
        return Cli("record --port " + one.Path() + " --sensor CE --seconds 12 --edf " +
                       (folder / "rest.edf").string() + publish + "S1",
                   "a", &statusA);
    });
    auto stationB = std::async(std::launch::async, [&] {
        return Cli("record --port " + ecg.Path() + " --sensor CE --port " + pulse.Path() +
                       " --sensor CA --seconds 12 --edf " + (folder / "both.edf").string() +
                       publish + "第二组",
                   "b", &statusB);
    });
    EXPECT_EQ(stationA.get(), "wrote " + (folder / "rest.edf").string() + "\n");
    EXPECT_EQ(stationB.get(), "wrote " + (folder / "both.edf").string() + "\n");
    EXPECT_EQ(statusA, 0);
    EXPECT_EQ(statusB, 0);
    one.Stop();
    ecg.Stop();
    pulse.Stop();

    // Mid-lesson both are recording, each with its subject's live heart rate.
    const std::string mid = during.get();
    const double rateA = SentRate(one.Bus(), kSeedA, type::kEcg);
    const double rateB = SentRate(ecg.Bus(), kSeedB, type::kEcg);
    EXPECT_NEAR(Number(mid, "station S1 recording (\\d+)\n"), rateA, 4) << mid;
    EXPECT_NEAR(Number(mid, "station 第二组 recording (\\d+)\n"), rateB, 4) << mid;

    // At the end: both gone offline, one result each, nothing refused.
    const std::string end = after.get();
    EXPECT_EQ(classStatus, 0) << end;
    EXPECT_NE(end.find("station S1 offline -\nstation 第二组 offline -\n"), std::string::npos)
        << end;
    const std::regex resultLine(
        "result (\\S+) beats=\\d+ hr_mean=\\S+ hr_min=\\S+ hr_max=\\S+ "
        "sdnn_ms=\\S+ rmssd_ms=\\S+ (ptt_mean_ms=\\S+ )?"
        "duration_s=\\S+ start=\\S+ file=(\\S+)\n");
    const auto lines = std::distance(std::sregex_iterator(end.begin(), end.end(), resultLine),
                                     std::sregex_iterator());
    EXPECT_EQ(lines, 2) << end;
    EXPECT_NEAR(Number(end, "result S1 .*hr_mean=([\\d.]+)"), rateA, 2) << end;
    EXPECT_NEAR(Number(end, "result 第二组 .*hr_mean=([\\d.]+)"), rateB, 2) << end;
    EXPECT_NE(end.find(" file=rest.edf\n"), std::string::npos);
    EXPECT_NE(end.find(" file=both.edf\n"), std::string::npos);
    // The session's pulse transit time is the subject's own, about 180 ms.
    CPhysiology subject(kSeedB);
    const std::vector<double> beats = subject.BeatTimes(60);
    double ptt = 0;
    for (double b : beats) {
        ptt += 1000 * subject.PulseTransitSec(b) / static_cast<double>(beats.size());
    }
    EXPECT_NEAR(Number(end, "ptt_mean_ms=([\\d.]+)"), ptt, 10) << end;
    EXPECT_NE(end.find("rejected 0\n"), std::string::npos) << end;

    const std::string table = testing::ReadText(csv);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << table;
    EXPECT_NE(table.find("station,file,start,duration_s,sensors,beats,hr_mean"), std::string::npos);
    EXPECT_NE(table.find("第二组,both.edf,"), std::string::npos) << table;
    EXPECT_NE(table.find(",CE CA,"), std::string::npos) << table;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace somatrix
