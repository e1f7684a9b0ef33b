/*
 * Runs the somatrix-cli scan against simulated sensors served on pseudo-terminals and checks its
 * printed report, exit status and port order against what was put on the simulated buses.
 * ExpectedReport builds the full report a default scan prints: a status line, the chosen port,
 * then one record line for each of the fourteen catalogue entries, marked online with its device
 * number and date or offline with dashes. Each CServedBus must be started before RunCli is called.
 * The elapsed times are only printed, never asserted.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "protocol/oper_texts.h"
#include "served_bus.h"

namespace somatrix {
namespace {

using namespace somatrix::testing;

// Only the device number and date are set; every other field keeps its CSensorConfig default
// unless a test changes it afterwards, as the slow test does with the latency.
CSensorConfig Device(uint32_t number, int year, int month, int day) {
    CSensorConfig config;
    config.m_nDeviceNumber = number;
    config.m_nYear = year;
    config.m_nMonth = month;
    config.m_nDay = day;
    return config;
}

// The scan's report with `online` mapping a catalogue index to its "DEVNUM DATE" text.
std::string ExpectedReport(const std::string& status, const std::string& port,
                           const std::map<int, std::string>& online) {
    // Catalogue order: a sensor's type byte picks the index whose entry matches. For example, 0xCA
    // is kTypes[8], so it lands on record 8. kNames runs parallel to kTypes.
    static const char* kTypes[] = {"C0", "C3", "C4", "C5", "C6", "C7", "C8",
                                   "C9", "CA", "CB", "CC", "CD", "CE", "B1"};
    static const char* kNames[] = {
        "血压传感器VT-303 V2.0", "胃肠电传感器VT-313",   "皮温传感器VT-312", "皮肤电阻传感器VT-311",
        "肌电传感器VT-310",      "血氧传感器VT-309",     "心率传感器VT-308", "体温传感器VT-307",
        "脉搏传感器VT-306",      "红外脉搏传感器VT-305", "呼吸传感器VT-304", "血压传感器VT-303",
        "心电传感器VT-301",      "心音传感器VT-302"};
    std::string report = "status " + status + "\nport " + port + "\n";
    // All 14 entries are printed, so an offline sensor still gets a line: index 3 offline reads
    // "record 3 C5 0 - - " followed by its name.
    for (int i = 0; i < 14; ++i) {
        const auto it = online.find(i);
        report += "record " + std::to_string(i) + " " + kTypes[i] +
                  (it != online.end() ? " 1 " + it->second : " 0 - -") + " " + kNames[i] + "\n";
    }
    return report;
}

TEST(ScanEndToEnd, FindsExactlyTheSimulatedSensors) {
    CServedBus served;
    // Added without a config, so its record shows "- -" for number and date, as expected at index
    // 0 below.
    served.Bus().AddSensor(0xC0);
    served.Bus().AddSensor(0xCA, Device(0x12345678, 2021, 4, 5));
    served.Bus().AddSensor(0xCE, Device(0x00ABCDEF, 1999, 12, 31));
    ASSERT_TRUE(served.Start());

    QElapsedTimer timer;
    timer.start();
    const CCliRun run = RunCli("scan --port " + served.Path());
    std::printf("[ scan of one port, three sensors: %lld ms ]\n",
                static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(run.m_nStatus, 0) << run.m_strErr;
    // Three sensors on one port: the status names the port with a count of 3. Indices 0, 8 and 12
    // follow from C0, CA and CE.
    EXPECT_EQ(
        run.m_strOut,
        ExpectedReport("端口" + served.Path() + "连接3台设备", served.Path(),
                       {{0, "- -"}, {8, "12345678 2021-04-05"}, {12, "00ABCDEF 1999-12-31"}}));

    // A port that cannot be opened and one where nothing answers, both listed before the
    // sensors' port: the sensors are still found there.
    CServedBus empty;
    ASSERT_TRUE(empty.Start());
    const CCliRun three =
        RunCli("scan --port /dev/null --port " + empty.Path() + " --port " + served.Path());
    EXPECT_EQ(three.m_nStatus, 0);
    // Only the line naming the sensors' port is checked, with a newline on either side so that it
    // matches a whole port line.
    EXPECT_NE(three.m_strOut.find("\nport " + served.Path() + "\n"), std::string::npos);

    const CCliRun none = RunCli("scan --port /dev/somatrix-no-such-port");
    // A port that does not exist finds nothing: exit status 1, port "0" and all fourteen records
    // offline.
    EXPECT_EQ(none.m_nStatus, 1);
    EXPECT_EQ(none.m_strOut, ExpectedReport(texts::kNoDeviceOnline, "0", {}));
}

TEST(ScanEndToEnd, ASlowSensorNeedsTheSlowScan) {
    CServedBus served;
    CSensorConfig slow = Device(0x0BADCAFE, 2018, 2, 28);
    slow.m_nLatencyNs = 300'000'000;  // answers after 300 ms: later than the 150 ms wait
    served.Bus().AddSensor(0xCC, slow);
    ASSERT_TRUE(served.Start());

    QElapsedTimer timer;
    timer.start();
    const CCliRun normal = RunCli("scan --port " + served.Path());
    // restart returns the time taken by the plain scan and starts timing the slow one.
    const qint64 normalMs = timer.restart();
    const CCliRun slowScan = RunCli("scan --slow --port " + served.Path());
    std::printf(
        "[ scan of one port, no sensor in time: %lld ms; slow scan, one sensor: %lld ms ]\n",
        static_cast<long long>(normalMs), static_cast<long long>(timer.elapsed()));

    // The 300 ms latency misses the normal wait, so the normal scan reports the same as when no
    // device is online.
    EXPECT_EQ(normal.m_nStatus, 1);
    EXPECT_EQ(normal.m_strOut, ExpectedReport(texts::kNoDeviceOnline, "0", {}));
    EXPECT_EQ(slowScan.m_nStatus, 0);
    // 0xCC is kTypes[10], so the slow scan puts the sensor on record 10.
    EXPECT_EQ(slowScan.m_strOut, ExpectedReport("端口" + served.Path() + "连接1台设备",
                                                served.Path(), {{10, "0BADCAFE 2018-02-28"}}));
}

TEST(ScanEndToEnd, AllPortsAreAskedTogetherAndListedInTheOrderGiven) {
    CServedBus ecg, empty, pulse;
    ecg.Bus().AddSensor(0xCE, Device(0x00ABCDEF, 1999, 12, 31));
    pulse.Bus().AddSensor(0xCA, Device(0x12345678, 2021, 4, 5));
    ASSERT_TRUE(ecg.Start());
    ASSERT_TRUE(empty.Start());
    ASSERT_TRUE(pulse.Start());

    QElapsedTimer timer;
    timer.start();
    // With --all, only a port that has a sensor is printed, followed by its online records only,
    // with no status line.
    const CCliRun one = RunCli("scan --all --port " + pulse.Path());
    const qint64 oneMs = timer.restart();
    // The pulse sensor's port first: the order is the one given, not the order of the answers.
    const CCliRun all = RunCli("scan --all --port " + pulse.Path() + " --port " + empty.Path() +
                               " --port " + ecg.Path() + " --port /dev/null");
    std::printf("[ scan --all: one port %lld ms, three ports at once %lld ms ]\n",
                static_cast<long long>(oneMs), static_cast<long long>(timer.elapsed()));
    const std::string pulseLines =
        "port " + pulse.Path() + "\nrecord 8 CA 1 12345678 2021-04-05 脉搏传感器VT-306\n";
    EXPECT_EQ(one.m_nStatus, 0) << one.m_strErr;
    EXPECT_EQ(one.m_strOut, pulseLines);
    EXPECT_EQ(all.m_nStatus, 0) << all.m_strErr;
    // The empty port and /dev/null add no lines, and the ECG port comes after the pulse port
    // because that is the order given on the command line.
    EXPECT_EQ(all.m_strOut, pulseLines + "port " + ecg.Path() +
                                "\nrecord 12 CE 1 00ABCDEF 1999-12-31 心电传感器VT-301\n");
}

}  // namespace
}  // namespace somatrix
