// The review's measuring tools driven offscreen: the cursors' readout and the selection's
// statistics read through the accessibility bus, two simulated recordings compared, and the
// worksheet saved as PDF. Expected values are summed here straight from the files' samples.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>

#include "review/review_file.h"
#include "review_writer.h"
#include "ui/review/compare_wnd.h"
#include "ui/review/file_dialog.h"
#include "ui/review/selection_stats_panel.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/review/wave_info_bar.h"
#include "ui/review/worksheet_dialog.h"

using namespace somatrix;

namespace {

// Both tests that use this recording read it twice: here through LoadWaveFile into a
// CReviewRecording for the expected numbers, and again through the display window. Both sides
// therefore work from the same samples at 200 per second.
const QString kSimFile = QStringLiteral(SOMATRIX_TEST_DATA "/sim_review_3min.dat");

// Events go straight to the widget through sendEvent and are handled before the call returns. Only
// x varies; y is fixed at 20 px from the widget's top.
void Mouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF p(x, 20);
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The accessible description of the widget named `name` under `root`.
QString Described(QWidget* root, const QString& name) {
    // The first visible widget whose accessible name matches wins. With no match it returns a
    // placeholder that carries the name, so a failed comparison shows what was looked for. The
    // check before the cursors are shown relies on that placeholder.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
        if (access != nullptr && access->text(QAccessible::Name) == name && w->isVisible()) {
            return access->text(QAccessible::Description);
        }
    }
    return QStringLiteral("<none named %1>").arg(name);
}

// The lookahead skips "/Pages", the page tree's node, so only page objects are counted. Latin-1
// maps each byte to one character, so binary streams cannot break the decoding. The -1 for an
// unreadable file makes any page-count comparison fail.
int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}

// Saves the dialog's worksheet through its "保存为PDF…" button into `path`.
void SavePdf(CWorksheetDialog* dialog, const QString& path) {
    // The hook answers the save dialog with `path` instead of asking. It is cleared afterwards so
    // later file dialogs in the process are not answered by this lambda.
    SetFileDialogHook([path](const CFileDialogRequest&) { return path; });
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("保存为PDF…")) {
            button->click();
        }
    }
    SetFileDialogHook(nullptr);
}

}  // namespace

class ReviewToolsTest : public QObject {
    Q_OBJECT

private slots:
    void cursorsAndSelectionStatistics() {
        CReviewRecording file;
        // A zero result is taken as a successful load; `s` then indexes the same samples the
        // window shows.
        QCOMPARE(int(LoadWaveFile(kSimFile.toStdString(), file).m_result), 0);
        const uint16_t* s = file.Samples();

        CWaveDispWnd disp;
        disp.resize(1204, 700);
        disp.show();
        disp.LoadWaveFile(kSimFile);
        // The statistics and beats are worked out in the background, so their values are only read
        // once analysis has finished.
        QTRY_VERIFY(!disp.Analysing());  // the statistics' sums and the beats
        CWaveDataWnd* wave = disp.WaveWnd();
        QCOMPARE(Described(wave, QStringLiteral("游标读数")),
                 QStringLiteral("<none named 游标读数>"));
        QTest::keyClick(wave, Qt::Key_C);
        QVERIFY(wave->Cursors().Visible());
        // Samples 200 and 350 at 200/s are 1.000 s and 1.750 s. The gap of 150 samples is 750 ms,
        // and 60 / 0.75 gives 80.0 beats a minute.
        wave->PlaceCursor(0, 200);
        wave->PlaceCursor(1, 350);
        // 150 samples at 200/s: 750 ms, 80 per minute.
        const QString readout = Described(wave, QStringLiteral("游标读数"));
        QVERIFY2(readout.contains(QStringLiteral("游标A  1.000 s  %1").arg(s[200])),
                 qPrintable(readout));
        QVERIFY(readout.contains(QStringLiteral("游标B  1.750 s  %1").arg(s[350])));
        // Each sample is cast to int so that a fall from A to B prints as a negative difference.
        QVERIFY(readout.contains(
            QStringLiteral("Δt 750 ms  Δ值 %1  60/Δt 80.0 次/分").arg(int(s[350]) - int(s[200]))));
        // Dragging cursor B by its line moves it; the selection stays as it was.
        const int bx = wave->View().PixelOfSample(350);
        // Pressing 2 px beside cursor B's line grabs the cursor rather than starting a selection.
        // Releasing 100 px to the right must leave B on the sample under that pixel.
        Mouse(wave, QEvent::MouseButtonPress, bx + 2, Qt::LeftButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseMove, bx + 100, Qt::NoButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseButtonRelease, bx + 100, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(wave->Cursors().Sample(1), wave->View().SampleAtPixel(bx + 100));
        // Equal low and high ends mean the drag made no selection.
        QCOMPARE(wave->View().SelLow(), wave->View().SelHigh());
        // The menu item hides them again.
        QMenu* menu = wave->CreateContextMenu();
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("双游标"))) {
                QVERIFY(action->isChecked());
                action->trigger();
            }
        }
        delete menu;
        QVERIFY(!wave->Cursors().Visible());

        // A selection away from the cursors: its statistics by plain sums.
        Mouse(wave, QEvent::MouseButtonPress, 400, Qt::LeftButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseMove, 700, Qt::NoButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseButtonRelease, 700, Qt::LeftButton, Qt::NoButton);
        const int64_t a = wave->View().SelLow();
        const int64_t b = wave->View().SelHigh();
        QVERIFY(b - a > 1000);
        // 1e9 lies above any uint16_t sample and 0 below none, so the first sample sets both
        // bounds.
        double sum = 0, lo = 1e9, hi = 0;
        for (int64_t i = a; i < b; ++i) {
            sum += s[i];
            lo = std::min<double>(lo, s[i]);
            hi = std::max<double>(hi, s[i]);
        }
        const double mean = sum / double(b - a);
        double squares = 0;
        for (int64_t i = a; i < b; ++i) {
            squares += (s[i] - mean) * (s[i] - mean);
        }
        const CSelectionStats& stats = disp.StatsPanel()->Stats();
        QCOMPARE(stats.m_range.m_dMin, lo);
        QCOMPARE(stats.m_range.m_dMax, hi);
        QVERIFY(std::fabs(stats.m_range.m_dMean - mean) < 1e-9);
        // The sample standard deviation divides by n − 1, and the panel must match it to 1e-9.
        QVERIFY(std::fabs(stats.m_range.m_dStdDev - std::sqrt(squares / double(b - a - 1))) < 1e-9);
        const QString shown = Described(disp.InfoBar(), QStringLiteral("选取统计"));
        // The duration is shown to three decimals of seconds; for example, 1500 samples give 7.500
        // s.
        QVERIFY2(shown.contains(QStringLiteral("时长 %1 s").arg(double(b - a) / 200, 0, 'f', 3)),
                 qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("平均值 %1").arg(mean, 0, 'f', 1)));
        disp.CopyStatistics();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(QStringLiteral("选取\n时长\t")), qPrintable(copied));
        // The samples are whole numbers, so `lo` prints without a fraction, as it must appear in
        // the copied table.
        QVERIFY(copied.contains(QStringLiteral("\n最小值\t%1\n").arg(lo)));
        QVERIFY(copied.contains(QStringLiteral("\n标准差\t")));
        QVERIFY(copied.contains(QStringLiteral("\nRMSSD\t")));

        // The worksheet of this view: one page.
        QTemporaryDir dir;
        std::unique_ptr<CWorksheetDialog> dialog(disp.CreateWorksheetDialog());
        dialog->FieldBox(0)->setText(QStringLiteral("张三"));
        SavePdf(dialog.get(), dir.filePath(QStringLiteral("one.pdf")));
        QCOMPARE(PdfPages(dir.filePath(QStringLiteral("one.pdf"))), 1);
    }

    void twoRecordingsComparedAndPrinted() {
        QTemporaryDir dir;
        CReviewOptions options;
        options.m_bEcg = true;
        // The same seed is used for both files. The second file differs only by a step to 130
        // beats a minute starting at 0 s.
        options.m_nSeed = 5;
        const std::string rest = dir.filePath(QStringLiteral("rest.dat")).toStdString();
        const std::string after = dir.filePath(QStringLiteral("after.dat")).toStdString();
        std::string error;
        QVERIFY(WriteReviewFile(rest, options, error));
        options.m_conditions.m_fStepAtSec = 0;
        options.m_conditions.m_fStepBpm = 130;
        QVERIFY(WriteReviewFile(after, options, error));

        CCompareWnd compare;
        compare.show();
        QString message;
        QVERIFY(compare.LoadRecording(0, QString::fromStdString(rest), &message));
        QVERIFY(compare.LoadRecording(1, QString::fromStdString(after), &message));
        QTableWidget* table = compare.Table();
        QCOMPARE(table->accessibleName(), QStringLiteral("对比表"));
        const auto cell = [&](int row, int column) { return table->item(row, column)->text(); };
        // Row 0 matches in both recordings, so its difference column reads 0.00.
        QCOMPARE(cell(0, 0), QStringLiteral("60.00"));
        QCOMPARE(cell(0, 2), QStringLiteral("0.00"));
        // After the step the heart beats 130 times a minute.
        QVERIFY2(std::fabs(cell(1, 1).toDouble() - 130.0) < 3.0, qPrintable(cell(1, 1)));
        QVERIFY(cell(1, 0).toDouble() < 100.0);
        // The difference column must equal after minus rest, apart from the cells' two-decimal
        // rounding.
        QVERIFY(std::fabs(cell(1, 2).toDouble() - (cell(1, 1).toDouble() - cell(1, 0).toDouble())) <
                0.11);
        // The values' mean and range, summed here from the second file.
        CReviewRecording second;
        QCOMPARE(int(LoadWaveFile(after, second).m_result), 0);
        double sum = 0, lo = 1e9, hi = 0;
        for (uint32_t i = 0; i < second.SampleCount(); ++i) {
            sum += second.Samples()[i];
            lo = std::min<double>(lo, second.Samples()[i]);
            hi = std::max<double>(hi, second.Samples()[i]);
        }
        // Rows 6 and 7 of the second recording are checked against a mean and a range, each
        // formatted to one decimal.
        QCOMPARE(cell(6, 1), QString::number(sum / second.SampleCount(), 'f', 1));
        QCOMPARE(cell(7, 1), QString::number(hi - lo, 'f', 1));
        // Both views share one time scale: a wheel turn on the first zooms the second too.
        QCOMPARE(compare.Plot(0)->accessibleName(), QStringLiteral("记录1波形"));
        QWheelEvent wheel(QPointF(300, 50), compare.Plot(0)->mapToGlobal(QPointF(300, 50)),
                          QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(compare.Plot(0), &wheel);
        // From and To are in seconds. A span under 59 s shows that the wheel turn narrowed the
        // view.
        QVERIFY(compare.To() - compare.From() < 59.0);
        // The second plot's first shown sample is the shared start time times 200 samples a
        // second, rounded down.
        QCOMPARE(compare.Plot(1)->Page().m_nViewStart, int64_t(std::floor(compare.From() * 200)));

        std::unique_ptr<CWorksheetDialog> dialog(compare.CreateWorksheetDialog());
        const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
        SavePdf(dialog.get(), pdf);
        // Two compared recordings produce a worksheet of two pages.
        QCOMPARE(PdfPages(pdf), 2);
    }
};

int main(int argc, char** argv) {
    // Fixing the zone to UTC before the application starts makes any time the code formats the
    // same on every host.
    setenv("TZ", "UTC", 1);
    tzset();
    QApplication app(argc, argv);
    ReviewToolsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "review_tools_test.moc"
