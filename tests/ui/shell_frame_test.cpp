// The main frame's menus, accelerators, record buttons and look, driven through the real frame.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "ui/monitor/device_access.h"
#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/shell/app_look.h"
#include "ui/shell/command_toolbar.h"
#include "ui/shell/dlg_explain.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/message_box.h"
#include "ui/shell/status_panes.h"

using namespace somatrix;

namespace {

// Flattens a menu into its item texts, writing "-" for each separator, so that a whole menu can be
// compared with one QStringList literal. A submenu appears only as its own action text.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// Contrast ratio of two colours as WCAG 2 defines it, from the relative luminance of sRGB.
double Contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each sRGB channel in 0..1 is linearised and then weighted, with green
    // weighted most. Black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            // Channels at or below the 0.03928 knee are scaled linearly; above it the power curve
            // applies. For example, v = 0.5 gives (0.555 / 1.055)^2.4 ≈ 0.214.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance always goes on top, so the ratio is at least 1 whichever colour is the
    // text. Black on white gives 1.05 / 0.05 = 21; the tests below demand 4.5 or more.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Counts plain files only, not subfolders, so each log file created in the folder raises the count
// by one.
int DataFiles(const QString& folder) {
    return int(QDir(folder).entryList(QDir::Files).size());
}

}  // namespace

// Drives one real frame at a time over the system devices. The frame's program folder and log
// folder sit inside a temporary folder, so the files the tests create land nowhere else.
class CShellFrameTest : public QObject {
    Q_OBJECT
private:
    // Texts of the message boxes shown, collected by the hook instead of showing a modal box.
    QStringList m_messages;
    // Created once in initTestCase and handed to every frame NewFrame builds, so it must outlive
    // all of them.
    std::unique_ptr<CSystemDevices> m_pDevices;
    std::unique_ptr<CMainFrame> m_pFrame;
    // Serves as the program folder of each frame; raw and parsed logs go to its Data subfolder.
    QTemporaryDir m_folder;

    // The old frame is destroyed before the new one is built, so two frames never exist together.
    // Each new frame reads the stored settings again, which lookPersistsAcrossARestart uses as a
    // restart.
    CMainFrame& NewFrame() {
        m_pFrame.reset();
        m_pFrame = std::make_unique<CMainFrame>(*m_pDevices, m_folder.path() + QLatin1Char('/'));
        // Points the core's logs at Data in the temporary folder, where DataFiles counts them.
        m_pFrame->Panel()->Core().SetLogFolder(
            (m_folder.path() + QStringLiteral("/Data")).toStdString());
        return *m_pFrame;
    }
    // Clicks the real button widget of a toolbar command rather than triggering its action, so the
    // toolbar's own click handling runs.
    void ClickTool(int id) {
        CCommandToolBar* toolbar = m_pFrame->ToolBar();
        QTest::mouseClick(toolbar->widgetForAction(toolbar->Action(id)), Qt::LeftButton);
    }
    // Start and pause show their state through the checked flag of their toolbar actions; by the
    // toolbar's captions, 19005 is start and 19006 is pause.
    bool StartShown() const { return m_pFrame->ToolBar()->Action(19005)->isChecked(); }
    bool PauseShown() const { return m_pFrame->ToolBar()->Action(19006)->isChecked(); }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // With test mode on, settings live apart from the user's. Clearing them makes the look and
        // the toolbar arrangement start from their defaults.
        QSettings().clear();
        // Every message box is answered Ok at once and its text kept, so no modal box blocks a
        // test.
        SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons) {
            m_messages << text;
            return QMessageBox::Ok;
        });
        m_pDevices = std::make_unique<CSystemDevices>();
    }
    // Resets the frame before the members are destroyed. By declaration order the temporary folder
    // would otherwise be removed first, while the frame still exists.
    void cleanupTestCase() { m_pFrame.reset(); }

    void menuTextsIdsAndStates() {
        CMainFrame& frame = NewFrame();
        // The menu is compared whole, separators included, so any added, removed or reordered item
        // fails.
        QCOMPARE(Texts(frame.FileMenu()),
                 (QStringList{"录存原始数据", "停录原始数据", "-", "开始保存解析数据",
                              "停止保存解析数据", "-", "录存波形数据", "暂停录制波形",
                              "停止录制波形", "插入标记", "-", "打开波形文档(&O)...",
                              "对比两段记录…", "保存波形文档(&S)", "-", "打印(&P)...",
                              "打印预览(&V)", "打印设置(&R)...", "打印实验报告…", "-",
                              "退出(&X)"}));
        QCOMPARE(Texts(frame.ViewMenu()), (QStringList{"工具栏和停靠窗口(&T)", "状态栏(&S)",
                                                       "应用程序外观(&A)", "界面切换",
                                                       "多通道测量…", "断开后自动重连", "-",
                                                       "班级数据…", "班级看板"}));
        // The first view item is a submenu holding the standard toolbar entry and the customize
        // entry.
        QCOMPARE(Texts(frame.ViewMenu()->actions()[0]->menu()),
                 (QStringList{"标准(&S)", "-", "自定义..."}));
        // Pairs of a command id with the enabled state a fresh frame gives it. The raw log start
        // (32812) is on and its stop (32811) off; the parsed log start (32819) is on and its stop
        // (32820) off; 32813 to 32816 are off.
        const QList<QPair<int, bool>> states = {
            {32812, true},  {32811, false}, {32819, true},  {32820, false},
            {32813, false}, {32814, false}, {32815, false}, {32816, false},
            {57607, true},  {57609, true},  {57606, true},  {57665, true},
            {59392, true},  {59393, true},  {126, true},    {32781, true}};
        // Each id must resolve to an action before its state is read, and the failure message
        // names the id.
        for (const auto& [id, enabled] : states) {
            QVERIFY2(frame.FindAction(id), qPrintable(QString::number(id)));
            QCOMPARE(frame.FindAction(id)->isEnabled(), enabled);
        }
        // Because 32813 is disabled, ExecuteCommand refuses it and returns false.
        QVERIFY(!frame.ExecuteCommand(32813));  // disabled: not carried out
        // The accelerator table, keys that do nothing included.
        QCOMPARE(frame.FindAction(57607)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        // 57600 has no item in the menus above, yet its accelerator is still registered.
        QCOMPARE(frame.FindAction(57600)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(frame.FindAction(57643)->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z")),
                                      QKeySequence(QStringLiteral("Alt+Backspace"))}));
        // Only the number of shortcuts is checked for 57637.
        QCOMPARE(frame.FindAction(57637)->shortcuts().size(), 2);
        QCOMPARE(frame.FindAction(57681)->shortcut(), QKeySequence(QStringLiteral("Shift+F6")));
        // Toolbar and status bar toggles.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // 59393 toggles the status bar and 59392 toggles the toolbar. Each is triggered twice, to
        // check that it both hides and shows again.
        frame.FindAction(59393)->trigger();
        QVERIFY(!frame.statusBar()->isVisible());
        // The ready text stays the current message even while the bar is hidden.
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("就绪"));
        frame.FindAction(59393)->trigger();
        QVERIFY(frame.statusBar()->isVisible());
        frame.FindAction(59392)->trigger();
        QVERIFY(!frame.ToolBar()->isVisible());
        frame.FindAction(59392)->trigger();
        QVERIFY(frame.ToolBar()->isVisible());
    }

    // Walks the toolbar's start (19005), pause (19006) and stop (19007) buttons through every
    // state of the raw log, together with the menu commands that open and close the same log.
    void recordButtonsFollowTheRawLog() {
        CMainFrame& frame = NewFrame();
        const QString data = m_folder.path() + QStringLiteral("/Data");
        // Stop before any start: nothing happens; with no log pause stays released.
        ClickTool(19007);
        QVERIFY(!frame.IsRecording() && !StartShown());
        ClickTool(19006);
        QVERIFY(!PauseShown());
        // Start: the raw log opens and the button is pressed; a second press does nothing.
        ClickTool(19005);
        QVERIFY(frame.IsRecording() && StartShown());
        QVERIFY(frame.Panel()->IsLogOpen());
        QVERIFY(frame.FindAction(32812)->isChecked() && !frame.FindAction(32812)->isEnabled());
        // Starting creates exactly one log file in Data.
        QCOMPARE(DataFiles(data), 1);
        // The status bar says what the log writes, and where.
        const QString logFile = QDir::toNativeSeparators(
            QDir(data).absoluteFilePath(QDir(data).entryList(QDir::Files).front()));
        // Pane 101 is the first information pane; its text carries the native path of the file
        // just opened.
        QLabel* filePane = frame.StatusPanes()->Pane(101);
        QCOMPARE(filePane->text(), QStringLiteral("正在录存原始数据（十六进制文本）：") + logFile);
        QVERIFY(frame.ToolBar()->Action(19005)->toolTip().contains(QStringLiteral("十六进制")));
        ClickTool(19005);
        QVERIFY(frame.IsRecording() && StartShown());
        QVERIFY(!PauseShown());
        // Pause: pressed, and bytes received meanwhile are not written; a second press resumes.
        const QString logPath = QString::fromStdString(frame.Panel()->Core().GetLog().GetPath());
        // Feeds one byte straight into the core as if it had arrived on the link, so what the log
        // writes can be checked without a port.
        auto receive = [&](uint8_t byte) { frame.Panel()->Core().OnComm(&byte, 1); };
        receive(0x11);
        ClickTool(19006);
        QVERIFY(frame.IsRecording() && StartShown() && PauseShown());
        QCOMPARE(filePane->text(), QStringLiteral("原始数据录存已暂停：") + logFile);
        receive(0x22);
        ClickTool(19006);
        QVERIFY(frame.IsRecording() && !PauseShown());
        receive(0x33);
        {
            QFile log(logPath);
            QVERIFY(log.open(QIODevice::ReadOnly));
            // Each received byte is written as two hex digits and a space on its own line. 0x22
            // arrived while paused, so it is missing.
            QCOMPARE(log.readAll(), QByteArray("11 \n33 \n"));
        }
        // Pausing again before the menu stop shows that stopping also releases a pressed pause.
        ClickTool(19006);
        QVERIFY(PauseShown());
        // Stopped from the menu: both buttons are released, and the toolbar can start again.
        QVERIFY(frame.ExecuteCommand(32811));
        QVERIFY(!frame.IsRecording() && !StartShown() && !PauseShown());
        QCOMPARE(filePane->text(), QStringLiteral("已保存：") + logFile);
        QTest::qWait(1100);  // a new second, a new file name
        ClickTool(19005);
        QVERIFY(frame.IsRecording() && StartShown());
        QCOMPARE(DataFiles(data), 2);
        ClickTool(19007);
        QVERIFY(!frame.IsRecording() && !StartShown());
        QVERIFY(!frame.Panel()->IsLogOpen());
        // A raw log started from the menu presses the button too.
        QVERIFY(frame.ExecuteCommand(32812));
        QVERIFY(frame.IsRecording() && StartShown());
        // 32820 closes the open log, here the raw one, and the start button is released with it.
        QVERIFY(frame.ExecuteCommand(32820));
        QVERIFY(!StartShown());
        // While a parsed log runs the start button records nothing and stays released, and its
        // stop leaves the parsed log alone.
        QVERIFY(frame.ExecuteCommand(32819));
        ClickTool(19005);
        QVERIFY(!frame.IsRecording() && !StartShown());
        ClickTool(19007);
        // The toolbar stop leaves the log that 32819 opened still open; 32820 then closes it.
        QVERIFY(frame.Panel()->IsLogOpen());
        QVERIFY(frame.ExecuteCommand(32820));
        // A log folder that cannot be made: the start fails and the button stays released.
        frame.Panel()->Core().SetLogFolder("/dev/null/Data");
        m_messages.clear();
        ClickTool(19005);
        QVERIFY(!frame.IsRecording() && !StartShown());
        QVERIFY(!frame.Panel()->IsLogOpen());
    }

    // For each look from 210 to 218, every palette text and background pair, the status line and
    // each bar text listed by LookBarTexts must reach a contrast of at least 4.5.
    void everyTextReadsInEveryLook() {
        CMainFrame& frame = NewFrame();
        frame.resize(1366, 740);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const auto* status = qobject_cast<QLabel*>(frame.Panel()->Control(CDlgOper::kIdStatus));
        QVERIFY(status);
        QWidget* explain = &frame.View()->Explain();
        for (int id = 210; id <= 218; ++id) {
            frame.FindAction(id)->trigger();
            // Lets the look change reach every widget before the palettes are read.
            QCoreApplication::processEvents();
            const QPalette p = QApplication::palette();
            const QString look = QString::number(id);
            const QList<QPair<QPalette::ColorRole, QPalette::ColorRole>> pairs = {
                {QPalette::WindowText, QPalette::Window},
                {QPalette::ButtonText, QPalette::Button},
                {QPalette::Text, QPalette::Base},
                {QPalette::HighlightedText, QPalette::Highlight},
                {QPalette::ToolTipText, QPalette::ToolTipBase}};
            for (const auto& [text, background] : pairs) {
                QVERIFY2(Contrast(p.color(text), p.color(background)) >= 4.5,
                         qPrintable(look + " role " + QString::number(text)));
            }
            // The blue status line on the panel's face.
            const QColor blue = status->palette().color(status->foregroundRole());
            QVERIFY2(Contrast(blue, status->palette().color(QPalette::Window)) >= 4.5,
                     qPrintable(look + " status line " + blue.name()));
            // Besides its contrast, the status line must stay blue: its blue channel must be above
            // both the red and the green.
            QVERIFY2(blue.blue() > blue.red() && blue.blue() > blue.green(),
                     qPrintable(look + " status line not blue: " + blue.name()));
            for (const CTextOnBackground& bar : LookBarTexts(id)) {
                QVERIFY2(Contrast(bar.m_text, bar.m_background) >= 4.5,
                         qPrintable(look + " " + bar.m_pszWhere));
            }
            // The explanation panel's face beside the picture takes the new look's colour.
            QVERIFY(frame.View()->Explain().PictureArea()->geometry().right() <
                    explain->width() - 3);
            // The picture area ends more than three pixels before the panel's right edge. So the
            // pixel two from the right at mid-height is the panel's own face, and it must equal
            // the look's window colour.
            const QImage face = explain->grab().toImage();
            QCOMPARE(face.pixelColor(face.width() - 2, face.height() / 2),
                     p.color(QPalette::Window));
        }
    }

    // At three screen sizes the explanation picture must stay whole and undistorted inside its
    // panel, and the status bar must keep room for the ready text.
    void smallScreensKeepEveryCardAndTheReadyPane() {
        CMainFrame& frame = NewFrame();
        for (const QSize& screen : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
            frame.resize(screen.width(), screen.height() - 60);  // less the desktop's panel
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            QCoreApplication::processEvents();
            const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
            // The whole picture inside the panel, in its own proportions.
            CDlgExplain& explain = frame.View()->Explain();
            const QRect area = explain.PictureArea()->geometry();
            QVERIFY2(explain.rect().contains(area), qPrintable(size));
            // PaintedPictureSize gives the size the picture takes inside the area. It must fit the
            // area and keep the 1080 by 370 proportion, about 2.919, within 0.02.
            const QSize painted = CDlgExplain::PaintedPictureSize(area.size());
            QVERIFY2(painted.width() <= area.width() && painted.height() <= area.height(),
                     qPrintable(size));
            QVERIFY2(qAbs(double(painted.width()) / painted.height() - 1080.0 / 370.0) < 0.02,
                     qPrintable(size));
            // "就绪" keeps its room before the first of the other panes.
            const QStatusBar* bar = frame.statusBar();
            // This is the width of the ready text in the bar's font. Each visible label must start
            // at least 12 pixels past it, so the message is not covered.
            const int ready = bar->fontMetrics().horizontalAdvance(QStringLiteral("就绪"));
            for (QLabel* pane : bar->findChildren<QLabel*>()) {
                if (pane->isVisible()) {
                    QVERIFY2(pane->geometry().left() >= ready + 12, qPrintable(size));
                }
            }
            QCOMPARE(bar->currentMessage(), QStringLiteral("就绪"));
        }
    }

    // With the key removed, the frame falls back to look 214 and stores that default. After 218 is
    // chosen, a second frame must come up with 218.
    void lookPersistsAcrossARestart() {
        QSettings().remove(QStringLiteral("ApplicationLook"));
        NewFrame();
        // CurrentApplicationLook reports the look in force, and the 214 action is the checked one.
        QCOMPARE(CurrentApplicationLook(), 214);
        QVERIFY(m_pFrame->FindAction(214)->isChecked());
        // The default is written back to the settings, not only applied.
        QCOMPARE(QSettings().value(QStringLiteral("ApplicationLook")).toInt(), 214);
        m_pFrame->FindAction(218)->trigger();
        QVERIFY(m_pFrame->FindAction(218)->isChecked());
        QVERIFY(!m_pFrame->FindAction(214)->isChecked());
        NewFrame();  // a restart
        QCOMPARE(CurrentApplicationLook(), 218);
        QVERIFY(m_pFrame->FindAction(218)->isChecked());
    }
};

QTEST_MAIN(CShellFrameTest)
#include "shell_frame_test.moc"
