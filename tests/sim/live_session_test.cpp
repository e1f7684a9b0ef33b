// A live session on in-process simulated ports, each sensor behind its own bus as separate USB
// bridges are, one subject driving all, on a virtual clock: the pulse transit time of every beat
// against the subject's own truth, and a sensor unplugged and found again while the other goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "discovery/device_search.h"
#include "discovery/port_scanner.h"
#include "physiology.h"
#include "protocol/frame.h"
#include "session/live_session.h"
#include "sim_bus.h"
#include "sim_ports.h"

namespace somatrix {
namespace {

constexpr uint64_t kSeed = 21;

class CVirtualRecordingClock : public CRecordingClock {
public:
    explicit CVirtualRecordingClock(CVirtualClock& clock) : m_clock(clock) {}
    int64_t SteadyNs() const override { return static_cast<int64_t>(m_clock.NowNs()); }
    int64_t WallNs() const override { return 1'700'000'000'000'000'000 + SteadyNs(); }

private:
    CVirtualClock& m_clock;
};

class CCountingObserver : public CSessionObserver {
public:
    void OnSamples(size_t member, const double*, const double*, size_t n) override {
        m_samples[member] += n;
    }
    void OnTransitTime(const CBeatDelay& delay) override { m_delays.push_back(delay); }
    size_t m_samples[4] = {};
    std::vector<CBeatDelay> m_delays;
};

struct CSessionBench {
    CVirtualClock clock;
    CVirtualRecordingClock recordingClock{clock};
    CSimPortList ports{clock};
    std::vector<std::unique_ptr<CSimBus>> buses;
    std::vector<std::unique_ptr<CSimSerialLink>> links;
    CCountingObserver observer;
    CLiveSession session{recordingClock, observer};

    void Plug(const std::string& port, uint8_t type) {
        auto bus = std::make_unique<CSimBus>(kSeed);
        bus->AddSensor(type);
        bus->SetRecording(false);
        bus->AdvanceTo(clock.NowNs());
        ports.AddPort(port, *bus);
        buses.push_back(std::move(bus));
    }
    void Join(std::initializer_list<uint8_t> types) {
        CMonitorSink quiet;
        const std::vector<CPortFinding> found =
            CPortScanner(ports, clock, quiet, {}, kProbeWaitMs).ScanAllPorts(CCatalogue());
        ASSERT_EQ(found.size(), types.size());
        size_t k = 0;
        for (uint8_t type : types) {
            links.push_back(std::make_unique<CSimSerialLink>(ports, kSeed + k));
            std::string error;
            ASSERT_TRUE(session.AddMember(found[k++], type, *links.back(), "", error)) << error;
        }
    }
    // Runs for `ms`: the links pumped every 10 ms as a UART driver hands over, a tick each 100.
    void Run(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            for (auto& link : links) {
                if (link->IsOpen()) {
                    link->Pump();
                }
            }
            if (t % 100 == 0) {
                session.Tick();
            }
        }
    }
};

TEST(LiveSession, PulseTransitTimeOfEveryBeatFollowsTheSubject) {
    CSessionBench b;
    b.Plug("SIM-CE", type::kEcg);
    b.Plug("SIM-CA", type::kPulse);
    b.Join({type::kEcg, type::kPulse});
    const double startSec = static_cast<double>(b.clock.NowNs()) / 1e9;
    ASSERT_TRUE(b.session.Start());
    b.Run(40000);

    EXPECT_NEAR(static_cast<double>(b.observer.m_samples[0]), 250 * 40, 250);
    EXPECT_NEAR(static_cast<double>(b.observer.m_samples[1]), 100 * 40, 100);
    EXPECT_NE(b.session.Member(0).ValuesRow().find("心率"), std::string::npos);
    EXPECT_NE(b.session.Member(1).ValuesRow().find("脉率"), std::string::npos);
    ASSERT_GE(b.observer.m_delays.size(), 35u);
    EXPECT_EQ(b.session.LastTransitMs(), b.observer.m_delays.back().m_fMs);

    // Each live beat against the subject's own beat and transit time (the line's few
    // milliseconds of latency shift every signal alike).
    const CPhysiology subject(kSeed);
    const std::vector<double> truth = subject.BeatTimes(startSec + 60);
    double sumError = 0;
    for (const CBeatDelay& d : b.observer.m_delays) {
        const double at = d.m_fBeatSec + startSec;
        const auto it = std::min_element(truth.begin(), truth.end(), [at](double x, double y) {
            return std::fabs(x - at) < std::fabs(y - at);
        });
        ASSERT_LT(std::fabs(*it - at), 0.03) << "a live beat the subject did not have at " << at;
        const double error = d.m_fMs - 1000 * subject.PulseTransitSec(*it);
        EXPECT_LT(std::fabs(error), 12.0) << "beat at " << at;
        sumError += error;
    }
    EXPECT_LT(std::fabs(sumError / static_cast<double>(b.observer.m_delays.size())), 5.0);
}

TEST(LiveSession, AnUnpluggedSensorWaitsAndReturnsWhileTheOtherGoesOn) {
    CSessionBench b;
    b.Plug("SIM-CE", type::kEcg);
    b.Plug("SIM-C8", type::kHeartRate);
    b.Join({type::kEcg, type::kHeartRate});
    ASSERT_TRUE(b.session.Start());
    b.Run(3000);
    ASSERT_EQ(b.session.Member(0).State(), ELinkState::kMeasuring);
    ASSERT_EQ(b.session.Member(1).State(), ELinkState::kMeasuring);

    b.buses[0]->Unplug();
    const size_t ecgBefore = b.observer.m_samples[0];
    const size_t otherBefore = b.observer.m_samples[1];
    b.Run(3000);
    EXPECT_EQ(b.session.Member(0).State(), ELinkState::kWaiting);
    EXPECT_EQ(b.session.Waiting(), std::vector<size_t>{0});
    EXPECT_LE(b.observer.m_samples[0] - ecgBefore, 30u);  // what was on the line at the pull
    EXPECT_GT(b.observer.m_samples[1], otherBefore);
    EXPECT_EQ(b.session.Member(1).State(), ELinkState::kMeasuring);

    // The same sensor (same device number) is plugged back in and the system names it anew.
    b.Plug("SIM-CE2", type::kEcg);
    const std::string port = CDeviceSearch(b.ports, b.clock, kProbeWaitMs)
                                 .Find(b.session.Member(0).Core().GetAwaitedDevice());
    ASSERT_EQ(port, "SIM-CE2");
    ASSERT_TRUE(b.session.OnDeviceFound(0, port));
    const size_t ecgBack = b.observer.m_samples[0];
    b.Run(3000);
    EXPECT_EQ(b.session.Member(0).State(), ELinkState::kMeasuring);
    EXPECT_EQ(b.session.Member(0).Port(), "SIM-CE2");
    EXPECT_NEAR(static_cast<double>(b.observer.m_samples[0] - ecgBack), 250 * 3, 60);
    EXPECT_TRUE(b.session.Waiting().empty());
}

}  // namespace
}  // namespace somatrix
