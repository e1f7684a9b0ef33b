// The live session through the real widgets, on the demo's separate simulated ports: "多通道测量…",
// two sensors ticked in the choice, both channels' values rows and the pulse transit time line,
// one sensor unplugged (its row says so, the other goes on) and found again, a marker with
// Ctrl+M, the session recorded and stopped; the file read back holds both signals at their rates
// and the marker.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "protocol/frame.h"
#include "review/source_load.h"
#include "sim_bus.h"
#include "sim_options.h"
#include "ui/monitor/device_access.h"
#include "ui/session/channel_plot.h"
#include "ui/session/dlg_session_choice.h"
#include "ui/session/session_window.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/main_frame.h"

using namespace somatrix;

class CSessionWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void TwoSensorsOneDropsOutAndComesBackRecordedWithAMarker() {
        QTemporaryDir folder;
        auto bus = std::make_unique<CSimBus>(5);
        bus->AddSensor(type::kEcg);
        CDemoDevices devices(std::move(bus));
        CSimOptions sim;
        sim.m_nSeed = 5;
        sim.m_types = {type::kEcg, type::kPulse};
        devices.AddSeparatePorts(BuildSeparateBuses(sim), sim.m_types);
        CMainFrame frame(devices, QStringLiteral(SOMATRIX_PROGRAM_DIR "/"));
        frame.show();

        QVERIFY(frame.ExecuteCommand(ids::kMultiChannel));
        auto* choice = frame.findChild<CDlgSessionChoice*>();
        QVERIFY(choice != nullptr);
        QVERIFY(!choice->StartButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!choice->IsScanning(), 30000);
        // Every sensor found: the one on "SIM" and one on each separate port.
        QTreeWidget* list = choice->SensorList();
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->text(0) == QStringLiteral("SIM-CE") ||
                item->text(0) == QStringLiteral("SIM-CA")) {
                item->setCheckState(0, Qt::Checked);
                names << item->text(1);
                QCOMPARE(item->text(2).size(), 8);  // the device number, as read
            }
        }
        QCOMPARE(names.size(), 2);
        QVERIFY(choice->StartButton()->isEnabled());
        choice->StartButton()->click();

        QPointer<CSessionWindow> window = frame.findChild<CSessionWindow*>();
        QVERIFY(window != nullptr);
        window->SetRecordingFolder(folder.path());
        QCOMPARE(window->Plot(0)->accessibleName(), QStringLiteral("通道 1：") + names[0]);
        QCOMPARE(window->Plot(1)->accessibleName(), QStringLiteral("通道 2：") + names[1]);
        QCOMPARE(window->ValuesLabel(1)->accessibleName(),
                 QStringLiteral("通道 2 数值：") + names[1]);
        QTRY_COMPARE_WITH_TIMEOUT(window->StateLabel(0)->text(), QStringLiteral("测量中"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(QStringLiteral("心率: \\d+"))
                                     .match(window->ValuesLabel(0)->accessibleDescription())
                                     .hasMatch(),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(QStringLiteral("脉率: \\d+"))
                                     .match(window->ValuesLabel(1)->accessibleDescription())
                                     .hasMatch(),
                                 10000);
        const QRegularExpression ptt(QStringLiteral("^脉搏传导时间: (\\d+) ms$"));
        QTRY_VERIFY_WITH_TIMEOUT(ptt.match(window->TransitLabel()->text()).hasMatch(), 10000);
        const int ms = ptt.match(window->TransitLabel()->text()).captured(1).toInt();
        QVERIFY2(ms > 100 && ms < 350, qPrintable(window->TransitLabel()->text()));

        // The pulse sensor's cable is pulled: its row says so, the ECG goes on, and the sensor
        // is found again on the name the system gives it when it comes back.
        QVERIFY(devices.PullSeparateCable(type::kPulse, 2000));
        QTRY_COMPARE_WITH_TIMEOUT(window->StateLabel(1)->text(),
                                  QStringLiteral("已断开，正在等待重新连接…"), 5000);
        const int64_t ecgSamples = window->Session().Member(0).Clock().Samples();
        QTest::qWait(500);
        QVERIFY(window->Session().Member(0).Clock().Samples() > ecgSamples + 50);
        QCOMPARE(window->StateLabel(0)->text(), QStringLiteral("测量中"));
        QTRY_COMPARE_WITH_TIMEOUT(window->StateLabel(1)->text(), QStringLiteral("测量中"), 10000);
        QCOMPARE(window->Session().Member(1).Port(), std::string("SIM-CA2"));

        window->RecordButton()->click();
        QVERIFY(window->Session().IsRecording());
        QTest::qWait(2000);
        window->activateWindow();
        QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(window->Session().Markers().size(), size_t{1});
        QTest::qWait(2000);
        window->RecordButton()->click();
        const QString path = window->LastRecording();
        QCOMPARE(window->RecordingLabel()->text(), QStringLiteral("波形已保存：") + path);
        window->StartButton()->click();  // stop
        QVERIFY(!window->Session().IsRunning());

        CReviewSource source;
        QCOMPARE(LoadReviewSource(path.toStdString(), source).m_result, ESourceLoad::kLoaded);
        double ecgSec = 0, pulseSec = 0;
        for (const CSourceSignal& s : source.Signals()) {
            const double sec = static_cast<double>(s.m_samples.size()) / s.m_fRate;
            ecgSec = s.m_fRate == 250 ? sec : ecgSec;
            pulseSec = s.m_fRate == 100 ? sec : pulseSec;
        }
        QVERIFY2(ecgSec > 3.5 && ecgSec < 6, qPrintable(QString::number(ecgSec)));
        QVERIFY2(pulseSec > 3.5 && pulseSec < 6, qPrintable(QString::number(pulseSec)));
        bool marked = false;
        for (const CAnnotation& a : source.Annotations()) {
            marked = marked || (a.m_strText == "标记 1" && a.m_fOnset > 1.5 && a.m_fOnset < 2.8);
        }
        QVERIFY(marked);
        window->close();
    }
};

QTEST_MAIN(CSessionWindowTest)
#include "session_window_test.moc"
