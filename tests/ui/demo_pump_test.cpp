// The simulated port's pump on a virtual clock: it sleeps until bytes are due, so a fast sensor
// costs the window one wakeup a frame instead of one every few milliseconds, and each wakeup
// hands over whole frames; the line's death is still heard at once.
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "protocol/frame.h"
#include "sim_bus.h"
#include "sim_clock.h"
#include "ui/monitor/device_access.h"

using namespace somatrix;

namespace {

struct CCounter : CSerialLinkListener {
    void OnComm(const uint8_t*, size_t n) override { m_nBytes += n; }
    void OnLinkLost(const std::string&) override { m_bLost = true; }
    size_t m_nBytes = 0;
    bool m_bLost = false;
};

}  // namespace

class CDemoPumpTest : public QObject {
    Q_OBJECT
private slots:
    void WakesOnceAFrameAndHearsTheLineDie();
};

void CDemoPumpTest::WakesOnceAFrameAndHearsTheLineDie() {
    CVirtualClock clock;
    auto bus = std::make_unique<CSimBus>(5);
    bus->AddSensor(type::kHeartSound);
    CDemoDevices devices(std::move(bus), &clock);
    CCounter counter;
    devices.Link().SetListener(&counter);
    std::string error;
    QVERIFY(devices.Link().Open(kSimPortName, error));
    const CFrame start = StartRequest(type::kHeartSound);
    QVERIFY(devices.Link().Write(start.data(), start.size(), error));

    // The bytes each wakeup hands over, for `ms` of virtual time.
    auto run = [&](uint64_t ms) {
        std::vector<size_t> chunks;
        for (const uint64_t end = clock.NowNs() + ms * kNsPerMs; clock.NowNs() < end;) {
            clock.AdvanceMs(static_cast<uint64_t>(
                std::clamp(devices.PumpDueInMs(), 0, CDemoDevices::kIdlePumpMs)));
            const size_t before = counter.m_nBytes;
            devices.Pump();
            chunks.push_back(counter.m_nBytes - before);
        }
        return chunks;
    };
    run(500);
    // A second of the sensor at work: 40 frames of 55 bytes, each whole in one wakeup.
    const std::vector<size_t> chunks = run(1000);
    QVERIFY2(chunks.size() >= 40 && chunks.size() <= 42,
             qPrintable(QString::number(chunks.size())));
    for (size_t n : chunks) {
        QVERIFY2(n % 55 == 0, qPrintable(QString::number(n)));
    }

    devices.PullCable();
    QCOMPARE(devices.PumpDueInMs(), 0);
    devices.Pump();
    QVERIFY(counter.m_bLost);
    QCOMPARE(devices.PumpDueInMs(), -1);
}

QTEST_GUILESS_MAIN(CDemoPumpTest)
#include "demo_pump_test.moc"
