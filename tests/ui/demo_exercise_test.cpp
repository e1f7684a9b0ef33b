// The demo's exercise step: `somatrix --demo` takes the simulator's subject options, and the
// "演示" menu's "运动" and "休息" change the simulated heart's rate live, as the ECG panel shows.
#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "physiology.h"
#include "sim_bus.h"
#include "sim_clock.h"
#include "sim_options.h"
#include "ui/monitor/device_access.h"
#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/info_scree_wnd.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/somatrix_app.h"

using namespace somatrix;

namespace {

// Looks through every menu under the menu bar for the one titled "演示(&D)", with its accelerator.
// It returns that menu's first action whose text matches exactly, or nullptr, which the caller
// checks.
QAction* DemoItem(CMainFrame& frame, const QString& text) {
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) {
        if (menu->title() != QStringLiteral("演示(&D)")) {
            continue;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
    }
    return nullptr;
}

}  // namespace

class CDemoExerciseTest : public QObject {
    Q_OBJECT
private:
    // The clock is declared before the devices that point to it. Members are destroyed in reverse
    // order, so the frame goes first, then the devices, then the clock.
    CVirtualClock m_clock;
    QTemporaryDir m_logs;
    std::unique_ptr<CDemoDevices> m_pDevices;
    std::unique_ptr<CMainFrame> m_pFrame;

    // Lets `ms` of simulated time pass, delivering what arrives as the pump timer would.
    void Run(int ms) {
        // Advances in 10 ms steps, so Run(8000) pumps 800 times, and processes events after each
        // step.
        for (int t = 0; t < ms; t += 10) {
            m_clock.AdvanceMs(10);
            m_pDevices->Pump();
            QCoreApplication::processEvents();
        }
    }
    // The ECG panel's heart rate, -1 while unknown.
    int ShownRate() const {
        // Built once. It reads the rate from the panel's accessible text, and returns -1 when the
        // row shows "--" or is absent.
        static const QRegularExpression row(QStringLiteral("心率: (\\d+)次/分"));
        const QRegularExpressionMatch match =
            row.match(m_pFrame->Panel()->InfoPanel().accessibleDescription());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

private slots:
    // Test mode keeps settings and standard paths apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void DemoTakesTheSubjectOptions() {
        CStartOptions options;
        QString error;
        // With --demo, the simulator's options pass through unchanged in m_simArgs. Without --demo
        // they are refused, as the last check shows.
        QVERIFY2(ParseStartOptions({"somatrix", "--demo", "--exercise", "10:150", "--noise", "0.05",
                                    "--ectopic", "0.1"},
                                   options, error),
                 qPrintable(error));
        QCOMPARE(options.m_simArgs, (std::vector<std::string>{"--exercise", "10:150", "--noise",
                                                              "0.05", "--ectopic", "0.1"}));
        // The simulator reads them as its own command line does.
        std::vector<const char*> argv = {"somatrix"};
        for (const std::string& arg : options.m_simArgs) {
            argv.push_back(arg.c_str());
        }
        CSimOptions sim;
        std::string simError;
        QVERIFY(ParseSimOptions(int(argv.size()), argv.data(), sim, simError));
        // "10:150" splits into a step at 10 s to 150 beats a minute.
        QCOMPARE(sim.m_conditions.m_fStepAtSec, 10.0);
        QCOMPARE(sim.m_conditions.m_fStepBpm, 150.0);
        QCOMPARE(sim.m_conditions.m_fNoiseMv, 0.05);
        QVERIFY(!ParseStartOptions({"somatrix", "--exercise", "10:150"}, options, error));
        QVERIFY(StartUsage().contains(QStringLiteral("--exercise T:BPM")));
    }

    void ExerciseAndRestFromTheDemoMenu() {
        // Seed 7 matches CPhysiology(7) below, so the resting rate expected is this subject's own.
        auto bus = std::make_unique<CSimBus>(7);
        bus->AddAllSensors();
        m_pDevices = std::make_unique<CDemoDevices>(std::move(bus), &m_clock);
        m_pFrame =
            std::make_unique<CMainFrame>(*m_pDevices, QStringLiteral(SOMATRIX_PROGRAM_DIR "/"));
        m_pFrame->resize(1200, 800);  // the panels paint, and so say, what they show
        m_pFrame->show();
        CDlgOper* panel = m_pFrame->Panel();
        panel->Core().SetLogFolder(m_logs.path().toStdString());
        QAction* exercise = DemoItem(*m_pFrame, QStringLiteral("运动"));
        QAction* rest = DemoItem(*m_pFrame, QStringLiteral("休息"));
        QVERIFY(exercise != nullptr && rest != nullptr);

        qobject_cast<QPushButton*>(panel->Control(CDlgOper::kIdScan))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->IsScanning(), 10000);
        COperCore& core = panel->Core();
        // Selects the ECG sensor (type 0xCE) by mapping its catalogue index to its position in the
        // device list.
        qobject_cast<QComboBox*>(panel->Control(CDlgOper::kIdDeviceList))
            ->setCurrentIndex(core.ListPositionOf(core.GetCatalogue().IndexOfType(0xCE)));
        qobject_cast<QPushButton*>(panel->Control(CDlgOper::kIdStart))->click();
        Run(8000);
        const double resting = CPhysiology(7).Traits().m_fHeartRate;
        // Within 10 %: for a resting rate of 70, any shown rate from 64 to 76 passes.
        QTRY_VERIFY2(std::abs(ShownRate() - resting) < 0.1 * resting,
                     qPrintable(panel->InfoPanel().accessibleDescription()));

        // "运动" asks for the rate; 150 beats a minute.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->objectName(), QStringLiteral("exerciseRate"));
            dialog->setIntValue(150);
            dialog->accept();
        });
        exercise->trigger();
        // The status message is set by the time trigger returns, so it is read at once.
        QCOMPARE(m_pFrame->statusBar()->currentMessage(),
                 QStringLiteral("模拟受试者开始运动：心率 150 次/分"));
        Run(10000);
        // The panel paints (and so says) what changed at its own pace, on the real clock.
        QTRY_VERIFY2(std::abs(ShownRate() - 150) <= 5, qPrintable(QString::number(ShownRate())));

        // "休息": back to the subject's own rate.
        rest->trigger();
        Run(10000);
        QTRY_VERIFY2(std::abs(ShownRate() - resting) < 0.1 * resting,
                     qPrintable(QString::number(ShownRate())));
        // The frame uses the devices, so it is destroyed before them.
        m_pFrame.reset();
        m_pDevices.reset();
    }
};

QTEST_MAIN(CDemoExerciseTest)
#include "demo_exercise_test.moc"
