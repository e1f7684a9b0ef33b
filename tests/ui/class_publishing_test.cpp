// The window publishes its station to a real mosquitto: the status follows the measurement and
// the recording, live values go out while measuring, the result of a recording arrives with the
// simulated subject's heart rate, and closing the window says "offline". A mosquitto_sub beside
// it is the class's independent listener.
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

#include <vector>
#include "physiology.h"
#include "protocol/frame.h"
#include "recording/recording_clock.h"
#include "sim_bus.h"
#include "sim_clock.h"

#include "classroom/test_broker.h"
#include "support/class_listener.h"
#include "ui/classroom/class_settings_store.h"
#include "ui/classroom/station_publishing.h"
#include "ui/monitor/device_access.h"
#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/wave_recorder.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/main_frame.h"

using namespace somatrix;
using somatrix::testing::CTestBroker;

namespace {

class CSimClockAdapter : public CRecordingClock {
public:
    explicit CSimClockAdapter(CVirtualClock& clock) : m_clock(clock) {}
    int64_t SteadyNs() const override { return static_cast<int64_t>(m_clock.NowNs()); }
    int64_t WallNs() const override {
        return 1'797'000'000'000'000'000 + static_cast<int64_t>(m_clock.NowNs());
    }

private:
    CVirtualClock& m_clock;
};

}  // namespace

class CClassPublishingTest : public QObject {
    Q_OBJECT
private slots:
    void WindowPublishesItsStation();
};

void CClassPublishingTest::WindowPublishesItsStation() {
    CTestBroker broker;  // anyone may connect: the station and the listener
    QVERIFY2(broker.Usable(), "mosquitto could not be started");
    CStationSetup setup;
    setup.m_strBroker = QString::fromStdString(broker.Url());
    setup.m_strClass = QStringLiteral("9A");
    setup.m_strStation = QStringLiteral("Platz3");
    StoreStationSetup(setup);
    test::CClassListener listener(broker.Port(), QStringLiteral("somatrix/9A/Platz3/+"));

    constexpr uint64_t kSeed = 7;
    const double truth = CPhysiology(kSeed).Traits().m_fHeartRate;
    CVirtualClock clock;
    QTemporaryDir data;
    auto bus = std::make_unique<CSimBus>(kSeed);
    bus->AddSensor(type::kEcg);
    CDemoDevices devices(std::move(bus), &clock);
    auto frame = std::make_unique<CMainFrame>(devices, QStringLiteral(SOMATRIX_PROGRAM_DIR "/"));
    frame->show();
    CDlgOper* panel = frame->Panel();
    panel->Core().SetLogFolder(data.path().toStdString());
    CSimClockAdapter recordingClock(clock);
    frame->WaveRecorder()->SetClock(&recordingClock);
    QVERIFY(frame->Publishing()->IsPublishing());
    QTRY_VERIFY_WITH_TIMEOUT(listener.HasState("idle"), 10000);

    // Measuring on the simulator's clock at the pace of the real one, so that the live values
    // go out once a second as they would.
    const auto run = [&](int ms, bool realTime) {
        for (int t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            devices.Pump();
            if (realTime) {
                QTest::qWait(10);
            } else {
                QCoreApplication::processEvents();
            }
        }
    };
    qobject_cast<QPushButton*>(panel->Control(CDlgOper::kIdScan))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->IsScanning(), 10000);
    qobject_cast<QPushButton*>(panel->Control(CDlgOper::kIdStart))->click();
    run(6000, true);
    QTRY_VERIFY_WITH_TIMEOUT(listener.HasState("measuring"), 5000);
    const std::vector<nlohmann::json> heardLive = listener.Of(QStringLiteral("live"));
    QVERIFY(!heardLive.empty());
    const nlohmann::json& live = heardLive.back();
    QCOMPARE(live["sensor"].get<std::string>(), std::string("CE"));
    QVERIFY2(live.contains("hr"), live.dump().c_str());
    QVERIFY(std::abs(live["hr"].get<double>() - truth) <= 5);
    QVERIFY(!live.contains("spo2"));
    const int lives = static_cast<int>(heardLive.size());
    QVERIFY2(lives >= 2 && lives <= 7, qPrintable(QString::number(lives)));  // once a second

    QVERIFY(frame->ExecuteCommand(ids::kRecordWave));
    run(1000, true);
    run(30000, false);
    QVERIFY(frame->ExecuteCommand(ids::kStopWave));
    QTRY_COMPARE_WITH_TIMEOUT(frame->Publishing()->QueuedResults(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!listener.Of(QStringLiteral("result")).empty(), 10000);
    QVERIFY(listener.HasState("recording"));
    const nlohmann::json result = listener.Of(QStringLiteral("result")).back();
    const QStringList files = QDir(data.path()).entryList({QStringLiteral("ECG_*.edf")});
    QCOMPARE(files.size(), 1);
    QCOMPARE(result["station"].get<std::string>(), std::string("Platz3"));
    QCOMPARE(QString::fromStdString(result["file"].get<std::string>()), files[0]);
    QVERIFY2(result["sensors"] == nlohmann::json::array({"CE"}), result.dump().c_str());
    QVERIFY2(result.contains("hr_mean") && std::abs(result["hr_mean"].get<double>() - truth) <= 3,
             result.dump().c_str());
    QVERIFY(result["beats"].get<int>() > 20);

    // Closing the window leaves the class told the station is gone.
    frame.reset();
    QTRY_COMPARE_WITH_TIMEOUT(listener.LastState(), std::string("offline"), 10000);
}

QTEST_MAIN(CClassPublishingTest)
#include "class_publishing_test.moc"
