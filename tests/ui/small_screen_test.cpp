// The program on a 1024x768 screen, started as `somatrix` starts: the window with its frame
// stays inside the screen's free area, so the status bar shows whole in monitoring and review;
// the review bar's statistics, the status bar's counters after a save and the comparison window
// fit too. The screen is the offscreen platform's, configured to that size below.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "ui/monitor/somatrix_view.h"
#include "ui/review/compare_wnd.h"
#include "ui/review/file_dialog.h"
#include "ui/review/selection_stats_panel.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/somatrix_app.h"
#include "ui/shell/status_panes.h"

using namespace somatrix;

namespace {

const QString kSimFile = QStringLiteral(SOMATRIX_TEST_DATA "/sim_review_3min.dat");

// The window's outer edge, frame included, lies inside the screen's free area.
bool InsideScreen(const QWidget& window) {
    const QRect area = window.screen()->availableGeometry();
    return area.contains(window.frameGeometry());
}

// The status bar lies inside the window and shows at its full height.
bool StatusBarWhole(const CMainFrame& frame) {
    const QStatusBar* bar = frame.statusBar();
    const QRect inFrame(bar->mapTo(&frame, QPoint(0, 0)), bar->size());
    return bar->isVisible() && frame.rect().contains(inFrame) &&
           bar->height() >= bar->sizeHint().height();
}

// Every line of `label` fits `width` pixels.
bool LinesFit(const QLabel& label, int width) {
    for (const QString& line : label.text().split(QLatin1Char('\n'))) {
        if (label.fontMetrics().horizontalAdvance(line) > width) {
            return false;
        }
    }
    return true;
}

// Every line of `label` fits its width.
bool TextFits(const QLabel& label) {
    return LinesFit(label, label.contentsRect().width());
}

}  // namespace

class CSmallScreenTest : public QObject {
    Q_OBJECT
public:
    explicit CSmallScreenTest(CSomatrixApp& app) : m_app(app) {}

private:
    CSomatrixApp& m_app;

private slots:
    void ScreenIs1024By768() {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1024, 768));
    }

    void WindowAndStatusBarFitInMonitoring() {
        CMainFrame& frame = *m_app.MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_VERIFY2(InsideScreen(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(frame.frameGeometry().x())
                                                         .arg(frame.frameGeometry().y())
                                                         .arg(frame.frameGeometry().width())
                                                         .arg(frame.frameGeometry().height())));
        QVERIFY(StatusBarWhole(frame));
        QVERIFY(frame.View()->Panel().isVisible());
    }

    void ReviewAtTheScreensWidth() {
        CMainFrame& frame = *m_app.MainFrame();
        frame.View()->OpenReviewFile(kSimFile);
        CWaveDispWnd& disp = frame.View()->ReviewDisplay();
        QVERIFY(disp.isVisible());
        QTRY_VERIFY(!disp.Analysing());  // the statistics wait for their sums
        // The statistics, beside the bar's boxes on a wide screen, go under them here and read
        // whole.
        auto* stats = disp.findChild<CSelectionStatsPanel*>();
        QVERIFY(stats != nullptr && stats->isVisible());
        auto* text = stats->findChild<QLabel*>();
        QVERIFY(text->text().contains(QStringLiteral("RMSSD")));
        // A label wider than its panel is cut at the panel's edge.
        QTRY_VERIFY2(LinesFit(*text, stats->contentsRect().width() - 4),
                     qPrintable(QString::number(stats->width())));
        QVERIFY(disp.rect().contains(QRect(stats->mapTo(&disp, QPoint(0, 0)), stats->size())));
        QVERIFY(InsideScreen(frame));
        QVERIFY(StatusBarWhole(frame));
    }

    void CountersStayWholeAfterASave() {
        CMainFrame& frame = *m_app.MainFrame();
        // What the status bar holds after a waveform recording was saved: the saved file's
        // path, the button that opens it, and the link's counters.
        QLabel* saved = frame.RecordingLabel();
        saved->setText(
            QStringLiteral("波形已保存：/home/teacher/Documents/Somatrix/Data/"
                           "20261213_101502_心电.edf"));
        saved->show();
        frame.OpenRecordingButton()->show();
        QLabel* counters = frame.StatusPanes()->Pane(102);
        counters->setText(
            QStringLiteral("250 帧/秒 · 校验错 0 · 跳过 0 字节 · 丢弃 0 字节 · 间断 0"));
        QTRY_VERIFY2(TextFits(*counters), qPrintable(QString::number(counters->width())));
        QVERIFY(frame.OpenRecordingButton()->isVisible());
        QVERIFY(StatusBarWhole(frame));
        saved->hide();
        frame.OpenRecordingButton()->hide();
    }

    void ComparisonFitsAndTheSecondCanBeChosenLater() {
        CWaveDispWnd& disp = m_app.MainFrame()->View()->ReviewDisplay();
        // The first is the recording on display; the dialog for the second is cancelled.
        QStringList asked;
        SetFileDialogHook([&asked](const CFileDialogRequest& request) {
            asked << request.m_strTitle;
            return QString();
        });
        disp.OpenComparison();
        CCompareWnd* compare = disp.CompareWnd();
        QVERIFY(compare != nullptr);
        QCOMPARE(asked, QStringList{QStringLiteral("打开第二段记录")});
        QVERIFY(QTest::qWaitForWindowExposed(compare));
        QVERIFY(compare->HasRecording(0) && !compare->HasRecording(1));
        QTRY_VERIFY(InsideScreen(*compare));
        // 760 pixels and a title bar do not fit a 768-pixel screen: the window fills the free
        // area instead, and its contents can shrink that far.
        QVERIFY(compare->isMaximized());
        QVERIFY(compare->minimumSizeHint().height() <= 768 - 40);
        // The window says how to choose the second, and its button does.
        QPushButton* choose = compare->ChooseButton(1);
        QVERIFY(choose->isVisible() && choose->isEnabled());
        QCOMPARE(choose->text(), QStringLiteral("选择第二段记录…"));
        SetFileDialogHook([](const CFileDialogRequest&) { return kSimFile; });
        QTest::mouseClick(choose, Qt::LeftButton);
        SetFileDialogHook(nullptr);
        QVERIFY(compare->HasRecording(1));
        QVERIFY(!compare->Table()->item(0, 1)->text().isEmpty());
        compare->close();
    }
};

int main(int argc, char** argv) {
    // A 1024x768 screen; the offscreen platform puts a frame around top-level windows.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0,
                     "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96,
                     "dpr": 1}]})") < 0) {
        return 1;
    }
    file.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit().constData(), 1);
    // Started as the program is, with no options of its own.
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    CSomatrixApp app(appArgc, appArgv);
    if (!app.InitInstance()) {
        return 1;
    }
    CSmallScreenTest test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "small_screen_test.moc"
