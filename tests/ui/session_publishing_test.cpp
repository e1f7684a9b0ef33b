// "多通道测量…" publishes its station to a real mosquitto: the status names every sensor and
// follows the session (measuring, recording), the live message carries the ECG's heart rate,
// the pulse rate and the pulse transit time, the recording's result arrives with the simulated
// subject's heart rate and a mean transit time, a recording under way when the window closes
// still sends its result, and closing the session leaves the station to the main window (its
// status idle again, not "offline"). A mosquitto_sub beside it is the class's independent
// listener.
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "classroom/test_broker.h"
#include "physiology.h"
#include "protocol/frame.h"
#include "sim_bus.h"
#include "sim_options.h"
#include "support/class_listener.h"
#include "ui/classroom/class_settings_store.h"
#include "ui/classroom/station_publishing.h"
#include "ui/monitor/device_access.h"
#include "ui/session/dlg_session_choice.h"
#include "ui/session/session_window.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/main_frame.h"

using namespace somatrix;
using somatrix::testing::CTestBroker;

namespace {

// The last live message holding every one of `keys`, or null.
nlohmann::json LiveWith(test::CClassListener& listener, const std::vector<const char*>& keys) {
    const std::vector<nlohmann::json> lives = listener.Of(QStringLiteral("live"));
    for (auto it = lives.rbegin(); it != lives.rend(); ++it) {
        bool all = true;
        for (const char* key : keys) {
            all = all && it->contains(key);
        }
        if (all) {
            return *it;
        }
    }
    return nullptr;
}

}  // namespace

class CSessionPublishingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void SessionPublishesStatusLiveAndResult();
};

void CSessionPublishingTest::SessionPublishesStatusLiveAndResult() {
    CTestBroker broker;
    QVERIFY2(broker.Usable(), "mosquitto could not be started");
    CStationSetup setup;
    setup.m_strBroker = QString::fromStdString(broker.Url());
    setup.m_strClass = QStringLiteral("5B");
    setup.m_strStation = QStringLiteral("Bank4");
    StoreStationSetup(setup);
    test::CClassListener listener(broker.Port(), QStringLiteral("somatrix/5B/Bank4/+"));

    constexpr uint64_t kSeed = 5;
    const double truth = CPhysiology(kSeed).Traits().m_fHeartRate;
    QTemporaryDir folder;
    auto bus = std::make_unique<CSimBus>(kSeed);
    CDemoDevices devices(std::move(bus));
    CSimOptions sim;
    sim.m_nSeed = kSeed;
    sim.m_types = {type::kEcg, type::kPulse};
    devices.AddSeparatePorts(BuildSeparateBuses(sim), sim.m_types);
    CMainFrame frame(devices, QStringLiteral(SOMATRIX_PROGRAM_DIR "/"));
    frame.show();
    QVERIFY(frame.ExecuteCommand(ids::kMultiChannel));
    auto* choice = frame.findChild<CDlgSessionChoice*>();
    QVERIFY(choice != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!choice->IsScanning(), 30000);
    QTreeWidget* list = choice->SensorList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0) == QStringLiteral("SIM-CE") ||
            item->text(0) == QStringLiteral("SIM-CA")) {
            item->setCheckState(0, Qt::Checked);
        }
    }
    choice->StartButton()->click();
    QPointer<CSessionWindow> window = frame.findChild<CSessionWindow*>();
    QVERIFY(window != nullptr);
    window->SetRecordingFolder(folder.path());
    QVERIFY(window->Publishing() != nullptr && window->Publishing()->IsPublishing());

    QTRY_VERIFY_WITH_TIMEOUT(listener.HasState("measuring"), 10000);
    const nlohmann::json status = listener.Of(QStringLiteral("status")).back();
    QVERIFY2(status["sensors"] == nlohmann::json::array({"CE", "CA"}), status.dump().c_str());
    QTRY_VERIFY_WITH_TIMEOUT(!LiveWith(listener, {"hr", "pr", "ptt_ms"}).is_null(), 20000);
    const nlohmann::json live = LiveWith(listener, {"hr", "pr", "ptt_ms"});
    QVERIFY2(std::abs(live["hr"].get<double>() - truth) <= 5, live.dump().c_str());
    QVERIFY2(std::abs(live["pr"].get<double>() - truth) <= 5, live.dump().c_str());
    QVERIFY2(live["ptt_ms"].get<double>() > 100 && live["ptt_ms"].get<double>() < 350,
             live.dump().c_str());

    window->RecordButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(listener.HasState("recording"), 5000);
    QTest::qWait(12000);
    window->RecordButton()->click();
    const QString path = window->LastRecording();
    QTRY_COMPARE_WITH_TIMEOUT(window->Publishing()->QueuedResults(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(listener.Of(QStringLiteral("result")).size(), size_t{1}, 10000);
    const nlohmann::json result = listener.Of(QStringLiteral("result")).front();
    QCOMPARE(result["station"].get<std::string>(), std::string("Bank4"));
    QCOMPARE(QString::fromStdString(result["file"].get<std::string>()), QFileInfo(path).fileName());
    QVERIFY2(std::abs(result.value("hr_mean", 0.0) - truth) <= 3, result.dump().c_str());
    QVERIFY2(result.value("ptt_mean_ms", 0.0) > 100 && result.value("ptt_mean_ms", 0.0) < 350,
             result.dump().c_str());
    QTRY_COMPARE_WITH_TIMEOUT(listener.LastState(), std::string("measuring"), 5000);

    // Closed while it records, the window still sends that recording's result; the station is
    // then the main window's again, which is still there.
    window->RecordButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(listener.LastState(), std::string("recording"), 5000);
    QTest::qWait(4000);
    const QString second = window->LastRecording();
    QVERIFY(second != path);
    window->close();  // deletes itself
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(listener.Of(QStringLiteral("result")).size(), size_t{2}, 10000);
    QCOMPARE(QString::fromStdString(listener.Of(QStringLiteral("result"))[1].value("file", "")),
             QFileInfo(second).fileName());
    QTRY_VERIFY_WITH_TIMEOUT(listener.HasState("offline"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(listener.LastState(), std::string("idle"), 10000);
}

QTEST_MAIN(CSessionPublishingTest)
#include "session_publishing_test.moc"
