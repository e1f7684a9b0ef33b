// The monitoring window driven offscreen on simulated sensors: start-up, both layouts and the
// mode switch, the save refusal, the File-menu log items, and a whole measurement in demo mode.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "physiology.h"
#include "platform/system_port_list.h"
#include "sim_bus.h"
#include "sim_clock.h"
#include "support/message_catcher.h"
#include "ui/monitor/device_access.h"
#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/info_scree_wnd.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/shell/about_box.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/somatrix_app.h"
#include "ui/shell/status_panes.h"

using namespace somatrix;

namespace {

// A frame over all fourteen simulated sensors on a virtual clock the test moves itself.
struct CWindow {
    // The bus is fully set up (all sensors, then the fault plan) before it is moved into
    // CDemoDevices, which also gets the address of `clock`. After the move, the test reaches the
    // bus only through `devices->Bus()`.
    explicit CWindow(const CFaultPlan& faults = {}) {
        auto bus = std::make_unique<CSimBus>(7);
        bus->AddAllSensors();
        bus->SetFaults(faults);
        devices = std::make_unique<CDemoDevices>(std::move(bus), &clock);
        // The frame is built over `*devices` and is given the build's program directory, with a
        // trailing slash added by string-literal concatenation.
        frame = std::make_unique<CMainFrame>(*devices, QStringLiteral(SOMATRIX_PROGRAM_DIR "/"));
        // The fixed 1200×800 size sets the view's width and height. StartUpLayoutsAndModeSwitch
        // then derives every expected rectangle from those two values.
        frame->resize(1200, 800);
        frame->show();
        // The log folder is pointed at the temporary directory only after the frame exists,
        // because it is set through the panel's core. Raw and parsed logs created later land in
        // `logs`, where `logLines` reads them.
        panel()->Core().SetLogFolder(logs.path().toStdString());
    }
    CSomatrixView* view() const { return frame->View(); }
    CDlgOper* panel() const { return frame->Panel(); }
    template <typename T>
    T* control(int id) const {
        // qobject_cast yields null when the control with that id is not a `T`. Every caller
        // dereferences the result at once, so `T` must match the control's real class.
        return qobject_cast<T*>(panel()->Control(id));
    }
    // This assumes the control `id` is a QLabel. The status line and the information line are both
    // read this way.
    QString text(int id) const { return control<QLabel>(id)->text(); }
    // "断开后自动重连" of the View menu.
    void autoReconnect(bool on) { frame->FindAction(32840)->setChecked(on); }
    // Lets `ms` of simulated time pass, delivering what arrives as the pump timer would.
    void run(int ms) {
        // Time advances in 10 ms steps, and a count that is not a multiple of 10 rounds up. For
        // example, run(1000) makes 100 passes and run(5) makes one. Each pass moves the clock
        // first, then pumps the devices so that data due by the new time is delivered, then
        // processes the Qt events the pump queued.
        for (int t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            devices->Pump();
            QCoreApplication::processEvents();
        }
    }
    // A scan finishes asynchronously. QTRY waits up to 10 s of real time, processing events, until
    // the panel leaves the scanning state. The final processEvents delivers anything queued by the
    // end of the scan before the caller checks the list or the status text.
    void scan() {
        control<QPushButton>(CDlgOper::kIdScan)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!panel()->IsScanning(), 10000);
        QCoreApplication::processEvents();
    }
    // The device list is filled in the panel's own order, not the catalogue's. The sensor type is
    // turned into a catalogue index, then into a position in the combo box. Setting the current
    // index triggers the same selection a user pick would.
    void select(uint8_t type) {
        COperCore& core = panel()->Core();
        control<QComboBox>(CDlgOper::kIdDeviceList)
            ->setCurrentIndex(core.ListPositionOf(core.GetCatalogue().IndexOfType(type)));
    }
    // Lines from every file in the log folder ending in `suffix` are concatenated. Files are
    // decoded as Latin-1 and empty lines are dropped. A file that cannot be opened is skipped, so
    // a count reflects only the readable logs.
    QStringList logLines(const char* suffix) const {
        QStringList lines;
        for (const QString& name : QDir(logs.path()).entryList({QStringLiteral("*") + suffix})) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                lines += QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
            }
        }
        return lines;
    }

    // Members are destroyed in reverse order. `frame`, which refers to `*devices`, goes first;
    // then `devices`, which holds the address of `clock`; then the temporary log folder; and
    // `clock` last.
    CVirtualClock clock;
    QTemporaryDir logs;
    std::unique_ptr<CDemoDevices> devices;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace

// Every test slot builds its own CWindow, so no window, bus or log folder carries over between
// tests. The AutoReconnect entry in QSettings is the exception, since it persists across tests.
class CMonitorWindowTest : public QObject {
    Q_OBJECT
private slots:
    // With test mode on, QStandardPaths returns test-specific locations instead of the user's real
    // ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void StartUpLayoutsAndModeSwitch();
    void SaveIsRefusedInMonitoringMode();
    void ViewScalesSkinResistanceAndZoomsHeartSound();
    void LogMenuFollowsTheSharedLogFile();
    void DemoMeasurementFromScanToStop();
    void DeviceCommandsReachTheSensor();
    void UnpluggedSensorLeavesThePanelIdle();
    void PulledCableWaitsAndTheMeasurementGoesOn();
    void PulsePanelsShowThePulseRate();
    void CommandLineOpensAReviewFileAndAboutBox();
};

// The test starts in monitoring mode (mode 1) with the panel, live plot and explanation visible
// and the review display hidden.
void CMonitorWindowTest::StartUpLayoutsAndModeSwitch() {
    CWindow w;
    CSomatrixView* view = w.view();
    QCOMPARE(w.frame->windowTitle(), QStringLiteral("组合式电生理传感器采集程序"));
    QCOMPARE(view->GetMode(), 1);
    QVERIFY(w.panel()->isVisible());
    QVERIFY(view->LivePlot().isVisible());
    QVERIFY(view->Explain().isVisible());
    QVERIFY(!view->ReviewDisplay().isVisible());

    // W and H are read once, before any switch, so both layouts are checked against the same view
    // size.
    const int W = view->width();
    const int H = view->height();
    // The monitoring layout fills the view below a 66 px top band. The panel is 222 px wide from x
    // = 2. The plot starts at x = 224 and stops 2 px short of the right edge (224 + W − 226 = W −
    // 2), and it is 246 px tall, so its bottom sits at 312. The explanation runs from x = 222 to W
    // − 2 and from y = 312 to the bottom.
    QCOMPARE(w.panel()->geometry(), QRect(2, 66, 222, H - 66));
    QCOMPARE(view->LivePlot().geometry(), QRect(224, 66, W - 226, 246));
    QCOMPARE(view->Explain().geometry(), QRect(222, 312, W - 224, H - 312));
    QCOMPARE(w.text(CDlgOper::kIdStatus), QStringLiteral("请先点击“扫描设备”搜索在线设备"));

    // The open command's first step: review mode, the display from the top-left corner.
    view->ShowReviewLayout();
    QCOMPARE(view->GetMode(), 2);
    QVERIFY(!w.panel()->isVisible());
    QVERIFY(!view->LivePlot().isVisible());
    QVERIFY(!view->Explain().isVisible());
    QVERIFY(view->ReviewDisplay().isVisible());
    // Right after the switch, the display sits at the top-left corner, 4 px narrower and 2 px
    // shorter than the view. Only the following resize places it like the monitoring widgets.
    QCOMPARE(view->ReviewDisplay().geometry(), QRect(0, 0, W - 4, H - 2));

    // The next resize moves it 66 px down and 2 px in.
    w.frame->resize(1100, 760);
    // Resizing is applied through events, so the new view width must be waited for before its
    // geometry is compared.
    QTRY_VERIFY(view->width() != W);
    QCOMPARE(view->ReviewDisplay().geometry(),
             QRect(2, 66, view->width() - 4, view->height() - 66));

    // "界面切换": back to monitoring, and twice returns to the same layout.
    QVERIFY(w.frame->ExecuteCommand(32781));
    QCOMPARE(view->GetMode(), 1);
    QVERIFY(w.panel()->isVisible() && !view->ReviewDisplay().isVisible());
    QVERIFY(w.frame->ExecuteCommand(32781));
    QCOMPARE(view->GetMode(), 2);
    QVERIFY(w.frame->ExecuteCommand(32781));
    QCOMPARE(view->GetMode(), 1);
    QCOMPARE(view->LivePlot().geometry(), QRect(224, 66, view->width() - 226, 246));
}

void CMonitorWindowTest::SaveIsRefusedInMonitoringMode() {
    CWindow w;
    test::CMessageCatcher messages;
    // The command is carried out (true is returned), but it only produces a single refusal
    // message. The mode stays at 1 and the panel stays visible.
    QVERIFY(w.frame->ExecuteCommand(57603));
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("请先切换到回放查看模式")});
    QCOMPARE(w.view()->GetMode(), 1);
    QVERIFY(w.panel()->isVisible());
}

void CMonitorWindowTest::ViewScalesSkinResistanceAndZoomsHeartSound() {
    CWindow w;
    CSomatrixView* view = w.view();
    const CLiveWave& plot = view->LivePlot().Wave();
    // `last` reads the newest drawn sample. With DisplayCount() at 0 it would index −1, so it is
    // called only after a sample is drawn.
    auto last = [&] { return plot.DisplaySample(plot.DisplayCount() - 1); };

    view->SetSensorType(0xC5);
    QCOMPARE(view->GetSensorType(), uint8_t{0xC5});
    // Each sensor type fixes the plot's X and Y zoom when it is set. Here X is 60 and Y is 22; the
    // next type keeps X at 60 but sets Y to 100.
    QCOMPARE(plot.ZoomX(), 60);
    QCOMPARE(plot.ZoomY(), 22);
    view->AddSample(1234, 0, 0);
    // For this type, readings are scaled down by ten with integer division: 1234 is drawn as 123.
    QCOMPARE(last(), uint16_t{123});
    view->AddSample(-15, 0, 0);
    QCOMPARE(last(), uint16_t{0xFFFF});  // -1: truncated toward zero, stored as 16 bits
    // An absent reading (-1) is not drawn at all, not drawn as 0.
    const int drawn = plot.DisplayCount();
    view->AddSample(-1, 0, 0);
    QCOMPARE(plot.DisplayCount(), drawn);
    QCOMPARE(last(), uint16_t{0xFFFF});

    // A new sensor starts on an empty page.
    view->SetSensorType(0xB1);
    // Changing sensor type clears the plot, so DisplayCount() returns to 0 before the first sample
    // of the new type.
    QCOMPARE(plot.DisplayCount(), 0);
    QCOMPARE(plot.ZoomX(), 60);
    QCOMPARE(plot.ZoomY(), 100);
    view->AddSample(1234, 0, 0);
    // For this type, readings are drawn unscaled: 1234 stays 1234.
    QCOMPARE(last(), uint16_t{1234});

    view->SetSensorType(0xCE);
    QCOMPARE(plot.ZoomY(), 22);
    // Samples keep reaching the plot while review mode hides it.
    view->OnSwitchInterface();
    view->AddSample(-15, 0, 0);
    // −15 is stored unscaled as 16 bits, 65536 − 15 = 65521 = 0xFFF1. Under the first type, the
    // same reading became −1.
    QCOMPARE(last(), uint16_t{0xFFF1});
}

void CMonitorWindowTest::LogMenuFollowsTheSharedLogFile() {
    CWindow w;
    test::CMessageCatcher messages;
    QSignalSpy changes(w.frame.get(), &CMainFrame::LogFileChanged);
    // Each menu item is encoded as two characters: 'E' or '-' for enabled, 'C' or '-' for checked.
    // A whole menu therefore compares as one string list.
    auto state = [&](int id) {
        QAction* a = w.frame->FindAction(id);
        return QStringLiteral("%1%2")
            .arg(a->isEnabled() ? 'E' : '-')
            .arg(a->isChecked() ? 'C' : '-');
    };
    auto states = [&] {
        // The order is: the raw-log start item, a stop item, the parsed-log start item, the other
        // stop item, then three further items that stay disabled in every state checked here.
        return QStringList{state(32812), state(32811), state(32819), state(32820),
                           state(32813), state(32814), state(32815)};
    };
    // Both start items are disabled while either log runs; only the running one is checked.
    const QStringList closed{"E-", "--", "E-", "--", "--", "--", "--"};
    const QStringList rawOpen{"-C", "E-", "--", "E-", "--", "--", "--"};
    const QStringList parsedOpen{"--", "E-", "-C", "E-", "--", "--", "--"};
    QCOMPARE(states(), closed);
    QCOMPARE(w.frame->FindAction(32812)->text(), QStringLiteral("录存原始数据"));
    QCOMPARE(w.frame->FindAction(32820)->text(), QStringLiteral("停止保存解析数据"));

    QVERIFY(w.frame->ExecuteCommand(32812));
    QCOMPARE(states(), rawOpen);
    // Starting the raw log creates exactly one .txt file in the log folder. The parsed log,
    // started below, creates one .csv file.
    QCOMPARE(QDir(w.logs.path()).entryList({"*.txt"}).size(), 1);
    QVERIFY(!w.frame->ExecuteCommand(32819));  // disabled while a log runs
    QVERIFY(!w.frame->ExecuteCommand(32813));  // never carried out
    QVERIFY(w.frame->ExecuteCommand(32820));   // either stop item ends either log
    QCOMPARE(states(), closed);

    QVERIFY(w.frame->ExecuteCommand(32819));
    QCOMPARE(states(), parsedOpen);
    QCOMPARE(QDir(w.logs.path()).entryList({"*.csv"}).size(), 1);
    QVERIFY(w.frame->ExecuteCommand(32811));
    QCOMPARE(states(), closed);
    // Two starts and two stops give four LogFileChanged emissions, one per change of log file.
    QCOMPARE(changes.size(), 4);
    QVERIFY(messages.Texts().isEmpty());

    // A log folder that cannot be made is reported with its path; the items stay as they were.
    QFile blocker(w.logs.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    const QString folder = w.logs.filePath("blocker/Data");
    w.panel()->Core().SetLogFolder(folder.toStdString());
    // The start command still counts as carried out, but it yields exactly one message containing
    // the folder path. The menu stays in the closed state.
    QVERIFY(w.frame->ExecuteCommand(32812));
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY(messages.Texts()[0].contains(folder));
    QCOMPARE(states(), closed);
}

void CMonitorWindowTest::DemoMeasurementFromScanToStop() {
    CWindow w;
    test::CMessageCatcher messages;
    auto* start = w.control<QPushButton>(CDlgOper::kIdStart);
    auto* stop = w.control<QPushButton>(CDlgOper::kIdStop);
    auto* list = w.control<QComboBox>(CDlgOper::kIdDeviceList);

    // The spy counts the scan's two state changes, into scanning and out of it.
    QSignalSpy scanning(w.panel(), &CDlgOper::ScanningChanged);
    w.control<QPushButton>(CDlgOper::kIdScan)->click();
    QVERIFY(!w.control<QPushButton>(CDlgOper::kIdScan)->isEnabled());
    QVERIFY(!list->isEnabled());
    auto* slow = w.control<QCheckBox>(CDlgOper::kIdSlowScan);
    auto* onlineOnly = w.control<QCheckBox>(CDlgOper::kIdOnlineOnly);
    QVERIFY(!slow->isEnabled() && !onlineOnly->isEnabled());  // the switches wait too
    QTRY_VERIFY_WITH_TIMEOUT(!w.panel()->IsScanning(), 10000);
    QVERIFY(slow->isEnabled() && onlineOnly->isEnabled());
    // Exactly two changes mean the scan started and finished once, with no restart in between.
    QCOMPARE(scanning.size(), 2);
    QVERIFY(!w.control<QProgressBar>(CDlgOper::kIdProgress)->isVisible());
    // One port, SIM, carries all fourteen simulated sensors, and each of the 14 list entries is
    // marked online.
    QCOMPARE(w.text(CDlgOper::kIdStatus), QStringLiteral("端口SIM连接14台设备"));
    QCOMPARE(list->count(), 14);
    for (int i = 0; i < list->count(); ++i) {
        QVERIFY2(list->itemText(i).endsWith(QStringLiteral("(在线)")),
                 qPrintable(list->itemText(i)));
    }
    QCOMPARE(list->currentIndex(), 0);  // the first online record is selected
    QVERIFY(w.text(CDlgOper::kIdInfoLine).startsWith(QStringLiteral("设备号")));
    QVERIFY(start->isEnabled() && !stop->isEnabled());

    // ECG: Start, then Stop becomes available with the first data frame.
    w.select(0xCE);
    QVERIFY(list->currentText().startsWith(QStringLiteral("心电")));
    // The parsed log is opened before Start, so the CSV receives the measurement from its first
    // frame.
    QVERIFY(w.frame->ExecuteCommand(32819));
    start->click();
    // Stop stays disabled right after Start. It is enabled only once simulated time passes and the
    // first data frame arrives.
    QVERIFY(!stop->isEnabled());
    w.run(1000);
    QVERIFY(stop->isEnabled());
    QVERIFY(!w.control<QPushButton>(CDlgOper::kIdScan)->isEnabled());
    // One second of simulated ECG must add more than 100 lines to the CSV and more than 100 drawn
    // samples to the plot.
    const qsizetype lines = w.logLines(".csv").size();
    QVERIFY2(lines > 100, qPrintable(QString::number(lines)));  // ECG sends hundreds a second
    const CLiveWave& plot = w.view()->LivePlot().Wave();
    QVERIFY(plot.DisplayCount() > 100);
    QCOMPARE(w.view()->GetSensorType(), uint8_t{0xCE});
    // The heart rate row: unknown until three beats, then the subject's rate from the ECG.
    const CInfoScreeWnd& info = w.panel()->InfoPanel();
    // The heart-rate row reads "--" until enough beats are seen. The waiting loop here processes
    // events without moving the virtual clock, so no new beats arrive during the wait.
    QTRY_VERIFY2(info.accessibleDescription().contains(QStringLiteral("心率: --")),
                 qPrintable(info.accessibleDescription()));
    w.run(5000);
    // The expected rate comes from the physiology model built with the bus's own seed, so it is
    // the rate the simulated subject beats at.
    const double rest = CPhysiology(w.devices->Bus().Seed()).Traits().m_fHeartRate;
    const QRegularExpression row(QStringLiteral("心率: (\\d+)次/分"));
    QTRY_VERIFY2(row.match(info.accessibleDescription()).hasMatch(),
                 qPrintable(info.accessibleDescription()));
    const int shown = row.match(info.accessibleDescription()).captured(1).toInt();
    // The shown rate must lie within 10 % of the model's rate. For example, a rate of 72 accepts
    // any integer from 65 to 79.
    QVERIFY2(std::abs(shown - rest) < 0.1 * rest, qPrintable(QString::number(shown)));

    // Extremes on and off while measuring.
    auto* maxMin = w.control<QPushButton>(CDlgOper::kIdMaxMin);
    maxMin->click();
    QVERIFY(maxMin->isChecked());
    // The extremes button is a toggle that can be turned on and off during a measurement without
    // stopping it.
    w.run(200);
    maxMin->click();
    QVERIFY(!maxMin->isChecked());

    stop->click();
    w.run(300);
    QVERIFY(start->isEnabled() && !stop->isEnabled());
    // The panel shows the last reading the parsed log got, and says so to a screen reader.
    const QString lastValue = w.logLines(".csv").last().section(',', 0, 0);
    QTRY_VERIFY2(w.panel()->InfoPanel().accessibleDescription().contains(lastValue),
                 qPrintable(w.panel()->InfoPanel().accessibleDescription()));
    QVERIFY(w.control<QPushButton>(CDlgOper::kIdScan)->isEnabled());
    // After Stop, scanning is possible again and the device port is closed.
    QVERIFY(!w.panel()->Core().IsPortOpen());
    // The rate was the measurement's: it goes with the Stop, not seconds later.
    w.panel()->InfoPanel().repaint();
    QVERIFY2(info.accessibleDescription().contains(QStringLiteral("心率: --")),
             qPrintable(info.accessibleDescription()));
    QVERIFY(messages.Texts().isEmpty());
}

void CMonitorWindowTest::DeviceCommandsReachTheSensor() {
    CWindow w;
    test::CMessageCatcher messages;
    w.scan();
    // The bus counts every request sent to a sensor. Each device command below must raise this
    // count by exactly one per action.
    auto requests = [&] { return w.devices->Bus().Stats().m_nRequests; };
    auto click = [&](int id) { w.control<QPushButton>(id)->click(); };

    // Body temperature: both reads answered on the information line, then a calibration.
    w.select(0xC9);
    auto* calibration = w.control<QComboBox>(CDlgOper::kIdCalibration);
    // The calibration list is disabled until the sensor is measuring; it becomes enabled after
    // Start and 1.5 s of simulated time.
    QVERIFY(!calibration->isEnabled());
    click(CDlgOper::kIdReadNumber);
    w.run(100);
    // Each read command's answer replaces the information line, so the two prefixes appear one
    // after the other.
    QVERIFY(w.text(CDlgOper::kIdInfoLine).startsWith(QStringLiteral("设备号：")));
    click(CDlgOper::kIdReadDate);
    w.run(100);
    QVERIFY(w.text(CDlgOper::kIdInfoLine).startsWith(QStringLiteral("生产日期：")));
    click(CDlgOper::kIdStart);
    w.run(1500);
    QVERIFY(calibration->isEnabled());
    uint64_t before = requests();
    // Emitting activated directly acts as a user picking item 6 without changing the combo box
    // programmatically.
    emit calibration->activated(6);  // "下调[3]"
    w.run(50);
    QCOMPARE(requests(), before + 1);
    click(CDlgOper::kIdStop);
    w.run(300);

    // Heart rate: the mode list offers its two outputs.
    w.select(0xC8);
    click(CDlgOper::kIdStart);
    w.run(500);
    auto* mode = w.control<QComboBox>(CDlgOper::kIdMode);
    QVERIFY(mode->isEnabled());
    QCOMPARE(mode->count(), 2);
    QCOMPARE(mode->itemText(1), QStringLiteral("1-心率输出"));
    // An index of −1 means no mode has been chosen, even though the list holds two entries.
    QCOMPARE(mode->currentIndex(), -1);
    before = requests();
    emit mode->activated(1);
    w.run(50);
    QCOMPARE(requests(), before + 1);
    click(CDlgOper::kIdStop);
    w.run(300);

    // Pulse: the gain steps while measuring.
    w.select(0xCA);
    click(CDlgOper::kIdStart);
    w.run(500);
    auto* gain = qobject_cast<QLineEdit*>(w.panel()->Control(CDlgOper::kIdGainValue));
    // The gain field starts at 3. Up then two Downs give 4 and then 2, and the field updates
    // before any simulated time passes. The three requests are counted only after run(50) delivers
    // them.
    QCOMPARE(gain->text(), QStringLiteral("3"));
    before = requests();
    click(CDlgOper::kIdGainUp);
    QCOMPARE(gain->text(), QStringLiteral("4"));
    click(CDlgOper::kIdGainDown);
    click(CDlgOper::kIdGainDown);
    QCOMPARE(gain->text(), QStringLiteral("2"));
    w.run(50);
    QCOMPARE(requests(), before + 3);
    // The sleep button stays disabled for this sensor.
    QVERIFY(!w.control<QPushButton>(CDlgOper::kIdSleep)->isEnabled());  // not a cuff sensor
    QVERIFY(messages.Texts().isEmpty());
}

void CMonitorWindowTest::UnpluggedSensorLeavesThePanelIdle() {
    CFaultPlan faults;
    // The disconnect is set at 20 s of simulated time. The scan, one second of measuring and then
    // run(20000) carry the clock past that point.
    faults.m_nDisconnectAfterNs = 20ull * 1000 * kNsPerMs;  // after the scan, while measuring
    CWindow w(faults);
    // With automatic reconnection off, the lost link ends the measurement with a single message
    // instead of waiting.
    w.autoReconnect(false);  // the measurement ends as it always did
    test::CMessageCatcher messages;
    w.scan();
    w.select(0xCA);
    QVERIFY(w.frame->ExecuteCommand(32812));
    w.control<QPushButton>(CDlgOper::kIdStart)->click();
    w.run(1000);
    QVERIFY(w.control<QPushButton>(CDlgOper::kIdStop)->isEnabled());
    w.run(20000);

    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY(messages.Texts()[0].startsWith(QStringLiteral("设备连接已断开，测量已停止：")));
    QVERIFY(!w.control<QPushButton>(CDlgOper::kIdStop)->isEnabled());
    QVERIFY(w.control<QPushButton>(CDlgOper::kIdScan)->isEnabled());
    // The raw log stays open after the disconnect, and it already holds more than ten lines from
    // before it.
    QVERIFY(w.panel()->IsLogOpen());  // the raw log goes on and keeps what arrived
    QVERIFY(w.logLines(".txt").size() > 10);
    QVERIFY2(w.control<QComboBox>(CDlgOper::kIdDeviceList)
                 ->currentText()
                 .endsWith(QStringLiteral("(已断开)")),
             qPrintable(w.control<QComboBox>(CDlgOper::kIdDeviceList)->currentText()));

    // The port is gone: Start says so, and a new scan finds no candidate.
    messages.Clear();
    // Start now fails at once with the port-open message, since the link is gone.
    w.control<QPushButton>(CDlgOper::kIdStart)->click();
    QCOMPARE(messages.Texts(),
             QStringList{QStringLiteral("设备端口打开失败，可能端口被占用或不存在")});
    messages.Clear();
    // With the environment variable cleared, CSystemPortList reports only this machine's ports.
    // The no-port warning is asserted only when that list is empty; otherwise only the status text
    // is checked.
    qunsetenv("SOMATRIX_PORTS");
    const bool noMachinePorts = CSystemPortList().CandidatePorts().empty();
    w.scan();
    QCOMPARE(w.text(CDlgOper::kIdStatus), QStringLiteral("没有发现设备在线"));
    if (noMachinePorts) {
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral(
                                       "未发现有效端口，请检查：\r\n1. 设备与电脑的连接；\r\n2. "
                                       "驱动是否安装正确。")});
    }
}

void CMonitorWindowTest::PulledCableWaitsAndTheMeasurementGoesOn() {
    CWindow w;
    w.autoReconnect(true);
    // Checking the menu item writes AutoReconnect into QSettings immediately.
    QVERIFY(QSettings().value(QStringLiteral("AutoReconnect")).toBool());
    // The factory supplies a fresh bus with every sensor and no faults. That bus is where the
    // sensors reappear during reconnection.
    w.devices->SetBusFactory([] {
        auto bus = std::make_unique<CSimBus>(7);
        bus->AddAllSensors();
        return bus;
    });
    test::CMessageCatcher messages;
    COperCore& core = w.panel()->Core();
    auto* start = w.control<QPushButton>(CDlgOper::kIdStart);
    auto* cancel = w.control<QPushButton>(CDlgOper::kIdCancelReconnect);
    QCOMPARE(cancel->text(), QStringLiteral("取消重连"));
    QVERIFY(cancel->isHidden());
    w.scan();
    w.select(0xCA);
    QVERIFY(w.frame->ExecuteCommand(32812));
    start->click();
    w.run(1000);
    // The raw log's size before the pull is kept so the test can show that lines keep arriving
    // after the reconnection.
    const qsizetype before = w.logLines(".txt").size();

    // The demo's cable is pulled: the panel waits, offering only the way out; the log stays.
    QVERIFY(w.frame->ExecuteCommand(32841));
    w.run(100);
    QCOMPARE(w.text(CDlgOper::kIdInfoLine), QStringLiteral("设备已断开，正在等待重新连接…"));
    QVERIFY(cancel->isVisible());
    QVERIFY(start->isHidden());
    QVERIFY(w.panel()->IsLogOpen());
    QVERIFY(messages.Texts().isEmpty());

    // The device list no longer calls it online.
    auto* list = w.control<QComboBox>(CDlgOper::kIdDeviceList);
    QVERIFY(list->currentText().startsWith(QStringLiteral("脉搏")));
    QVERIFY2(!list->currentText().contains(QStringLiteral("(在线)")),
             qPrintable(list->currentText()));
    QVERIFY(list->currentText().endsWith(QStringLiteral("(已断开)")));

    // The sensors come back on "SIM2"; the search finds them off the GUI thread.
    QTRY_VERIFY_WITH_TIMEOUT(!core.IsWaitingForDevice(), 15000);
    QCOMPARE(w.text(CDlgOper::kIdStatus), QStringLiteral("已重新连接：SIM2"));
    QVERIFY(list->currentText().startsWith(QStringLiteral("脉搏")));
    QVERIFY(list->currentText().endsWith(QStringLiteral("(在线)")));
    w.run(1000);
    QVERIFY(core.GetFlags().m_bMeasuring);
    QVERIFY(w.control<QPushButton>(CDlgOper::kIdStop)->isEnabled());
    QVERIFY(cancel->isHidden());
    // More than ten new raw lines prove the same measurement and log resumed on SIM2 without a new
    // Start.
    QVERIFY(w.logLines(".txt").size() > before + 10);
    w.frame->ShowIntegrity();
    // After ShowIntegrity, status pane 102 shows a frames-per-second figure.
    QVERIFY(w.frame->StatusPanes()->Pane(102)->text().contains(QStringLiteral("帧/秒")));

    // Stopped: the news of the reconnection goes with its measurement.
    w.control<QPushButton>(CDlgOper::kIdStop)->click();
    w.run(300);
    QVERIFY(start->isEnabled());
    // Stopping replaces the reconnection notice with the normal status for SIM2, and the
    // information line returns to the device number.
    QCOMPARE(w.text(CDlgOper::kIdStatus), QStringLiteral("端口SIM2连接14台设备"));
    QVERIFY2(w.text(CDlgOper::kIdInfoLine).startsWith(QStringLiteral("设备号")),
             qPrintable(w.text(CDlgOper::kIdInfoLine)));
    start->click();
    w.run(1000);
    QVERIFY(core.GetFlags().m_bMeasuring);

    // Pulled again, and the operator gives up: the wait and the log end.
    QVERIFY(w.frame->ExecuteCommand(32841));
    w.run(100);
    QVERIFY(cancel->isVisible());
    // Cancelling ends the wait and closes the log at once, without simulated time. The entry stays
    // marked disconnected because the cable is still out.
    cancel->click();
    QVERIFY(!core.IsWaitingForDevice());
    QVERIFY(!w.panel()->IsLogOpen());
    QVERIFY(cancel->isHidden());
    QVERIFY(list->currentText().endsWith(QStringLiteral("(已断开)")));  // its cable is still out
    QVERIFY(messages.Texts().isEmpty());

    // The option is kept in the settings.
    w.autoReconnect(false);
    QVERIFY(!QSettings().value(QStringLiteral("AutoReconnect")).toBool());
    w.autoReconnect(true);
}

void CMonitorWindowTest::PulsePanelsShowThePulseRate() {
    CWindow w;
    test::CMessageCatcher messages;
    w.scan();
    const double rest = CPhysiology(w.devices->Bus().Seed()).Traits().m_fHeartRate;
    const QRegularExpression row(QStringLiteral("脉率: (\\d+)次/分"));
    // Both types run the same sequence. Each one is stopped before the next is selected, so every
    // measurement starts from the idle panel.
    for (uint8_t type : {uint8_t{0xCA}, uint8_t{0xCB}}) {
        w.select(type);
        w.control<QPushButton>(CDlgOper::kIdStart)->click();
        w.run(8000);
        const CInfoScreeWnd& info = w.panel()->InfoPanel();
        QTRY_VERIFY2(row.match(info.accessibleDescription()).hasMatch(),
                     qPrintable(info.accessibleDescription()));
        // Pulse panels show only the pulse-rate row, never the heart-rate row.
        QVERIFY2(!info.accessibleDescription().contains(QStringLiteral("心率")),
                 qPrintable(info.accessibleDescription()));
        const int shown = row.match(info.accessibleDescription()).captured(1).toInt();
        // The same 10 % bound against the subject's rate applies to the pulse rate.
        QVERIFY2(std::abs(shown - rest) < 0.1 * rest, qPrintable(QString::number(shown)));
        w.control<QPushButton>(CDlgOper::kIdStop)->click();
        w.run(300);
        w.panel()->InfoPanel().repaint();
        QVERIFY2(info.accessibleDescription().contains(QStringLiteral("脉率: --")),
                 qPrintable(info.accessibleDescription()));
    }
    QVERIFY(messages.Texts().isEmpty());
}

void CMonitorWindowTest::CommandLineOpensAReviewFileAndAboutBox() {
    CStartOptions options;
    QString error;
    // Options after --demo are kept in their original order as simulator arguments, and the bare
    // argument becomes the file. The failing calls below reuse `options`, and its contents after a
    // failure are not checked.
    QVERIFY(ParseStartOptions({"somatrix", "--demo", "--sensors", "CE,C9", "--seed", "3", "x.dat"},
                              options, error));
    QVERIFY(options.m_bDemo);
    QCOMPARE(options.m_simArgs, (std::vector<std::string>{"--sensors", "CE,C9", "--seed", "3"}));
    QCOMPARE(options.m_strFile, QStringLiteral("x.dat"));
    // These four calls are rejected by ParseStartOptions: simulator options without --demo, an
    // unknown option, two files, and --measure with XYZ.
    QVERIFY(!ParseStartOptions({"somatrix", "--sensors", "CE"}, options, error));  // needs --demo
    QVERIFY(!ParseStartOptions({"somatrix", "--bogus"}, options, error));
    QVERIFY(!ParseStartOptions({"somatrix", "a.dat", "b.dat"}, options, error));
    QVERIFY(!ParseStartOptions({"somatrix", "--measure", "XYZ"}, options, error));

    // `somatrix FILE`: review mode, the display from the top-left corner, the file loaded
    // (three minutes at 200 samples a second).
    CWindow w;
    QVERIFY(
        ParseStartOptions({"somatrix", SOMATRIX_TEST_DATA "/sim_review_3min.dat"}, options, error));
    // Opening a file switches the view to review mode and uses the same top-left placement as
    // ShowReviewLayout.
    w.view()->OpenReviewFile(options.m_strFile);
    QCOMPARE(w.view()->GetMode(), 2);
    QCOMPARE(w.view()->ReviewDisplay().geometry(),
             QRect(0, 0, w.view()->width() - 4, w.view()->height() - 2));
    // Three minutes at 200 samples a second is 3 × 60 × 200 = 36000 samples.
    QCOMPARE(w.view()->ReviewDisplay().Recording().SampleCount(), 36000u);
    // A file of another kind empties the windows and says so in the status bar.
    QTemporaryDir other;
    const QString csv = other.filePath(QStringLiteral("readings.csv"));
    {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file holds twenty identical CSV lines. It is rejected, the recording is emptied to
        // zero samples, and the refusal with the file name appears in the status bar.
        f.write(QByteArray("time,value\n").repeated(20));
    }
    w.view()->OpenReviewFile(csv);
    QCOMPARE(w.view()->ReviewDisplay().Recording().SampleCount(), 0u);
    QCOMPARE(w.frame->statusBar()->currentMessage(),
             QStringLiteral("readings.csv 不是脑电图数据文件，未打开"));

    CAboutDlg about(w.frame.get());
    QCOMPARE(about.windowTitle(), QStringLiteral("关于 Somatrix"));
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The version string is found among the texts of all the dialog's labels.
    QVERIFY(texts.contains(QStringLiteral("Somatrix V1.2.2")));
    about.show();
    // findChild returns the dialog's only push button. Clicking it accepts the dialog and hides
    // it.
    QPushButton* ok = about.findChild<QPushButton*>();
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    ok->click();
    QCOMPARE(about.result(), int(QDialog::Accepted));
    QVERIFY(!about.isVisible());
}

QTEST_MAIN(CMonitorWindowTest)
#include "monitor_window_test.moc"
