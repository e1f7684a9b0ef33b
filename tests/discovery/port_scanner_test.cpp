/*
 * Tests the port scanner with fakes only: a fake port list whose buses hold fake sensors and
 * record every request they get, a virtual clock that notes each wait, and a panel recorder that
 * logs status and progress events. ScanDevicePorts is checked for taking the first port that
 * answers, and for the order of its requests, its waits, progress steps and traces. ScanAllPorts
 * is checked for probing every port that opens at the same time while still reporting findings,
 * busy ports and traces in port order. Each scan is handed a catalogue, and its 14 records are
 * filled in again from the probe.
 */
#include "discovery/port_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "discovery/fake_ports.h"

namespace somatrix {
namespace {

using namespace somatrix::testing;

struct CScanFixture {
    CFakePortList m_ports;
    CVirtualClock m_clock;
    CPanelRecorder m_panel;
    std::vector<std::string> m_traces;

    // Builds a new scanner on each call over the fixture's fakes, with the traces collected into
    // m_traces, and scans with a fresh default catalogue; a test can lower or raise the wait per
    // probe through waitMs.
    CScanResult Run(int waitMs = kProbeWaitMs) {
        CPortScanner scanner(
            m_ports, m_clock, m_panel,
            [this](const std::string& line) { m_traces.push_back(line); }, waitMs);
        return scanner.ScanDevicePorts(CCatalogue());
    }
};

TEST(PortScanner, ProbesEveryTypeAndReadsNumbersOfThoseOnline) {
    CScanFixture f;
    f.m_ports.m_names = {"ttyUSB0"};
    CFakeBus& bus = f.m_ports.m_buses["ttyUSB0"];
    bus.m_sensors = {CFakeSensor{0xCA}, CFakeSensor{0xC0}, CFakeSensor{0xCE}};
    bus.m_sensors[2].m_nPresenceCommand = cmd::kPresence;  // 0xAA counts like 0x5A
    bus.m_sensors[2].m_number = {0xDE, 0xAD, 0xBE, 0xEF};
    bus.m_sensors[2].m_date = {0x05, 0x12, 0x99, 0x19};
    // These bytes come before every reply, including the cut-off ones, so the scanner must look
    // for a reply's start instead of reading from byte zero.
    bus.m_prefix = {0x00, 0xFF, 0x13};  // stray bytes in front of every reply

    const CScanResult r = f.Run();
    // m_nPort counts from 1 in the name list; the failed scans below return 0 and -1.
    EXPECT_EQ(r.m_port.m_nPort, 1);
    EXPECT_EQ(r.m_port.m_strName, "ttyUSB0");

    const CCatalogue& c = r.m_catalogue;
    const auto& pulse = c.At(c.IndexOfType(0xCA));
    EXPECT_EQ(pulse.m_bOnline, 1);
    EXPECT_STREQ(pulse.m_szDevNum, "01A2003F");
    EXPECT_STREQ(pulse.m_szDate, "2020-03-15");
    const auto& ecg = c.At(c.IndexOfType(0xCE));
    EXPECT_EQ(ecg.m_bOnline, 1);
    EXPECT_STREQ(ecg.m_szDevNum, "DEADBEEF");
    EXPECT_STREQ(ecg.m_szDate, "1999-12-05");
    // A blood-pressure sensor is only asked for presence.
    const auto& bp = c.At(c.IndexOfType(0xC0));
    EXPECT_EQ(bp.m_bOnline, 1);
    EXPECT_STREQ(bp.m_szDevNum, "");
    EXPECT_STREQ(bp.m_szDate, "");
    int online = 0;
    for (int i = 0; i < static_cast<int>(c.GetCount()); ++i) {
        online += c.At(i).m_bOnline;
    }
    // Only the three fitted sensors are online out of the 14 records.
    EXPECT_EQ(online, 3);

    // Requests in order: presence for all 14 types, plus number and date for 0xCA and 0xCE.
    std::vector<Bytes> expected;
    for (int i = 0; i < static_cast<int>(c.GetCount()); ++i) {
        const uint8_t t = c.At(i).m_nType;
        const CFrame p = PresenceRequest(t);
        expected.emplace_back(p.data(), p.data() + p.size());
        if (t == 0xCA || t == 0xCE) {
            const CFrame n = DeviceNumberRequest(t);
            const CFrame d = ProductionDateRequest(t);
            expected.emplace_back(n.data(), n.data() + n.size());
            expected.emplace_back(d.data(), d.data() + d.size());
        }
    }
    EXPECT_EQ(bus.m_requests, expected);
    // 18 waits are 14 presence probes plus a number and a date probe for each of the two types
    // that are asked for them.
    EXPECT_EQ(f.m_clock.m_sleeps, std::vector<int>(18, kProbeWaitMs));

    // Progress: shown, reset for the port, one step per record, hidden.
    std::vector<std::string> progress;
    for (const std::string& e : f.m_panel.m_events) {
        if (e.rfind("progress", 0) == 0) {
            progress.push_back(e);
        }
    }
    // 17 events: shown, a reset to 0 for the port, one step per record (0 to 13, at indices 2 to
    // 15) and hidden, so progress[1] and progress[2] are both "progress 0".
    ASSERT_EQ(progress.size(), 2u + 1u + c.GetCount());
    EXPECT_EQ(progress.front(), "progress shown");
    EXPECT_EQ(progress[1], "progress 0");
    EXPECT_EQ(progress[2], "progress 0");
    EXPECT_EQ(progress[15], "progress 13");
    EXPECT_EQ(progress.back(), "progress hidden");
    EXPECT_EQ(f.m_panel.m_strStatus, "正在扫描ttyUSB0......");

    // One polling trace per record, then the port's trace with the virtual times.
    ASSERT_EQ(f.m_traces.size(), c.GetCount() + 1);
    EXPECT_EQ(f.m_traces[0], "********Polling i=0, ReadLen=8, tick=0,150");
    EXPECT_EQ(f.m_traces[1], "********Polling i=1, ReadLen=3, tick=0,150");
    // The final tick of 2700 equals the 18 waits at 150 ms each that the first trace's "0,150"
    // shows.
    EXPECT_EQ(f.m_traces.back(),
              "========CheckIsZPDevice Port=ttyUSB0, bFindZPDevice=1, tick=2700");
}

TEST(PortScanner, FirstAnsweringPortWinsAndLaterOnesAreNeverOpened) {
    {
        // ttyUSB0 has no bus, so opening it fails; ttyUSB1 opens but nothing answers its 14
        // presence probes.
        CScanFixture f;  // only the second answers; the first cannot even be opened
        f.m_ports.m_names = {"ttyUSB0", "ttyUSB1", "ttyUSB2"};
        f.m_ports.m_buses["ttyUSB1"].m_sensors = {};
        f.m_ports.m_buses["ttyUSB2"].m_sensors = {CFakeSensor{0xC9}};
        const CScanResult r = f.Run(kSlowProbeWaitMs);
        EXPECT_EQ(r.m_port.m_nPort, 3);
        EXPECT_EQ(r.m_port.m_strName, "ttyUSB2");
        // The port that failed to open still counts as opened here, because the list records every
        // attempt.
        EXPECT_EQ(f.m_ports.m_opened, (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
        EXPECT_EQ(f.m_ports.m_buses["ttyUSB1"].m_requests.size(), 14u);
        // 14 waits on ttyUSB1 and 16 on ttyUSB2, whose single sensor is also asked for its number
        // and date.
        EXPECT_EQ(f.m_clock.m_sleeps, std::vector<int>(14 + 16, kSlowProbeWaitMs));
        EXPECT_EQ(r.m_catalogue.At(r.m_catalogue.IndexOfType(0xC9)).m_bOnline, 1);
        // Statuses only for ports that opened.
        std::vector<std::string> statuses;
        for (const std::string& e : f.m_panel.m_events) {
            if (e.rfind("status", 0) == 0) {
                statuses.push_back(e);
            }
        }
        EXPECT_EQ(statuses, (std::vector<std::string>{"status 正在扫描ttyUSB1......",
                                                      "status 正在扫描ttyUSB2......"}));
    }
    {
        // Once "a" answers, the scan stops, so b's sensor never shows as online in the result.
        CScanFixture f;  // both answer: the first is taken
        f.m_ports.m_names = {"a", "b"};
        f.m_ports.m_buses["a"].m_sensors = {CFakeSensor{0xCC}};
        f.m_ports.m_buses["b"].m_sensors = {CFakeSensor{0xCB}};
        const CScanResult r = f.Run();
        EXPECT_EQ(r.m_port.m_strName, "a");
        EXPECT_EQ(f.m_ports.m_opened, std::vector<std::string>{"a"});
        EXPECT_EQ(r.m_catalogue.At(r.m_catalogue.IndexOfType(0xCB)).m_bOnline, 0);
    }
}

// A clock that notes how many ports wait for a reply at the same time. A sleeper waits (really,
// up to 100 ms) for `company` sleepers in all, so probes that run together are seen together.
class CConcurrencyClock : public CScanClock {
public:
    explicit CConcurrencyClock(int company) : m_nCompany(company) {}
    uint32_t TickMs() override { return 1000; }
    // Counts itself in, wakes the others, and waits until `company` sleepers are in or 100 ms
    // pass. Probes that run one after another each time out alone and leave m_nMostAtOnce at 1.
    void SleepMs(int) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_nMostAtOnce = std::max(m_nMostAtOnce, ++m_nSleeping);
        m_wake.notify_all();
        m_wake.wait_for(lock, std::chrono::milliseconds(100),
                        [this] { return m_nSleeping >= m_nCompany; });
        --m_nSleeping;
    }
    int m_nMostAtOnce = 0;

private:
    const int m_nCompany;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_nSleeping = 0;
};

TEST(PortScanner, EveryPortIsProbedAtOnceAndReportedInOrder) {
    CFakePortList ports;
    ports.m_names = {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3"};
    ports.m_buses["ttyUSB0"].m_sensors = {CFakeSensor{0xCE}};
    ports.m_buses["ttyUSB1"].m_sensors = {};  // opens, nothing answers
    ports.m_buses["ttyUSB3"].m_sensors = {CFakeSensor{0xCA}, CFakeSensor{0xC0}};
    // A busy port is not probed; it only shows up in the busy list and gets no status line.
    ports.m_busy = {"ttyUSB2"};
    CConcurrencyClock clock(3);
    CPanelRecorder panel;
    std::vector<std::string> traces;
    CPortScanner scanner(
        ports, clock, panel, [&](const std::string& line) { traces.push_back(line); },
        kProbeWaitMs);
    std::vector<std::string> busy;
    const std::vector<CPortFinding> found = scanner.ScanAllPorts(CCatalogue(), &busy);

    EXPECT_GE(clock.m_nMostAtOnce, 3);  // the three ports that opened, together
    // Only ports with an answering sensor are findings, in port order, even though they are probed
    // together.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].m_strPort, "ttyUSB0");
    EXPECT_EQ(found[1].m_strPort, "ttyUSB3");
    auto online = [](const CCatalogue& c, uint8_t type) {
        return c.At(c.IndexOfType(type)).m_bOnline;
    };
    EXPECT_EQ(online(found[0].m_catalogue, 0xCE), 1);
    EXPECT_EQ(online(found[0].m_catalogue, 0xCA), 0);
    EXPECT_EQ(online(found[1].m_catalogue, 0xCA), 1);
    EXPECT_EQ(online(found[1].m_catalogue, 0xC0), 1);
    EXPECT_STREQ(found[1].m_catalogue.At(found[1].m_catalogue.IndexOfType(0xCA)).m_szDevNum,
                 "01A2003F");
    EXPECT_EQ(busy, std::vector<std::string>{"ttyUSB2"});
    // Each port's lines together, in port order: 14 + 14 + 14 presence polls.
    ASSERT_EQ(traces.size(), 42u);
    EXPECT_EQ(traces[0].rfind("********Polling i=0,", 0), 0u);
    EXPECT_EQ(traces[13].rfind("********Polling i=13,", 0), 0u);
    EXPECT_EQ(traces[14].rfind("********Polling i=0,", 0), 0u);
    std::vector<std::string> statuses;
    for (const std::string& e : panel.m_events) {
        if (e.rfind("status", 0) == 0) {
            statuses.push_back(e);
        }
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"status 正在扫描ttyUSB0......",
                                                  "status 正在扫描ttyUSB1......",
                                                  "status 正在扫描ttyUSB3......"}));
}

TEST(PortScanner, NoCandidateAndNoAnswer) {
    {
        CScanFixture f;
        // With no candidate port, the result is -1 and the progress bar is never shown.
        const CScanResult r = f.Run();
        EXPECT_EQ(r.m_port.m_nPort, -1);
        EXPECT_TRUE(f.m_panel.m_events.empty());  // the progress bar never appears
    }
    {
        CScanFixture f;
        f.m_ports.m_names = {"x"};
        f.m_ports.m_buses["x"].m_prefix = {0xFF, 0xCA, 0x03, 0x5D};  // a cut-off reply only
        const CScanResult r = f.Run();
        // A port that opens but never gives a whole reply yields 0 and an empty name; its closing
        // trace ticks to 2100, which is 14 waits.
        EXPECT_EQ(r.m_port.m_nPort, 0);
        EXPECT_TRUE(r.m_port.m_strName.empty());
        EXPECT_EQ(f.m_panel.m_events.back(), "progress hidden");
        EXPECT_EQ(f.m_traces.back(), "========CheckIsZPDevice Port=x, bFindZPDevice=0, tick=2100");
    }
}

TEST(PortScanner, RecordsAreClearedBeforeTheirProbe) {
    CFakePortList ports;
    ports.m_names = {"p"};
    ports.m_buses["p"].m_sensors = {CFakeSensor{0xC5}};
    // The device-number reply of 0xC5 is corrupt, so no production date is asked for.
    ports.m_buses["p"].m_sensors[0].m_number = {};
    CVirtualClock clock;
    CPanelRecorder panel;
    // Stale values in record 0 (online, number) and record 3 (number, date) must be cleared before
    // each record's probe, not carried over.
    CCatalogue stale;
    stale.At(0).m_bOnline = 1;
    CopyField(stale.At(0).m_szDevNum, "11111111");
    CopyField(stale.At(3).m_szDevNum, "22222222");
    CopyField(stale.At(3).m_szDate, "2001-01-01");
    CPortScanner scanner(ports, clock, panel, {}, kProbeWaitMs);
    const CScanResult r = scanner.ScanDevicePorts(stale);
    EXPECT_EQ(r.m_catalogue.At(0).m_bOnline, 0);
    EXPECT_STREQ(r.m_catalogue.At(0).m_szDevNum, "");
    // Record 3 is the one that 0xC5 fills: it is online again but keeps no number or date.
    EXPECT_EQ(r.m_catalogue.At(3).m_bOnline, 1);
    EXPECT_STREQ(r.m_catalogue.At(3).m_szDevNum, "");
    EXPECT_STREQ(r.m_catalogue.At(3).m_szDate, "");
    // 15 requests are 14 presence probes plus the one number request; the corrupt number reply
    // stops the date request.
    EXPECT_EQ(ports.m_buses["p"].m_requests.size(), 15u);
}

}  // namespace
}  // namespace somatrix
