// A recording of an ECG and a fingertip pulse in review, driven offscreen: the strip of the
// pulse transit time per beat, its mean and SD in the selection's statistics, the worksheet
// printed with a lesson template picked in "打印实验报告…" (read back with pdftotext), the timing
// made again after a beat is removed by hand, and two such recordings compared. The
// recording is written with the tests' own EDF+ writer, its transit times known beat by beat.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "review/ptt_recording.h"
#include "ui/review/beat_overlay.h"
#include "ui/review/compare_wnd.h"
#include "ui/review/file_dialog.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/review/wave_info_bar.h"
#include "ui/review/worksheet_dialog.h"

using namespace somatrix;

namespace {

void Mouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF p(x, 20);
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// The accessible description of the visible widget named `name` under `root`.
QString Described(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
        if (access != nullptr && access->text(QAccessible::Name) == name && w->isVisible()) {
            return access->text(QAccessible::Description);
        }
    }
    return QStringLiteral("<none named %1>").arg(name);
}

// The number that follows `name` in `text` and is followed by " ms"; NaN when none does.
double Figure(const QString& text, const QString& name) {
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("(\\d+\\.\\d) ms"))
            .match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : NAN;
}

}  // namespace

class LessonWorksheetTest : public QObject {
    Q_OBJECT

private slots:
    void transitTimeStripStatisticsAndLessonWorksheet() {
        QTemporaryDir dir;
        const std::vector<test::CBeat> truth = test::Truth();
        const QString path = dir.filePath(QStringLiteral("ecg_pulse.edf"));
        test::WritePttRecording(path.toStdString(), truth);

        CWaveDispWnd disp;
        disp.resize(1204, 700);
        disp.show();
        disp.LoadWaveFile(path);
        QTRY_VERIFY(!disp.Analysing());
        CWaveDataWnd* wave = disp.WaveWnd();
        // The strip shows the range of the transit times in view, 170 to 200 ms, rounded
        // outwards to whole milliseconds.
        const QString strip = Described(wave, QStringLiteral("逐搏时间曲线"));
        const QRegularExpressionMatch range =
            QRegularExpression(QStringLiteral("^脉搏传导时间 (\\d+)–(\\d+) ms$")).match(strip);
        QVERIFY2(range.hasMatch(), qPrintable(strip));
        QVERIFY(std::abs(range.captured(1).toInt() - 170) <= 1);
        QVERIFY(std::abs(range.captured(2).toInt() - 200) <= 1);
        // The strip lies under the stacked rows, never over the last of them.
        QVERIFY(wave->RowCount() > 1);
        QWidget* stripWidget = nullptr;
        int rowsBottom = 0;
        for (QWidget* w : wave->findChildren<QWidget*>()) {
            const QString name = w->accessibleName();
            if (name == QStringLiteral("逐搏时间曲线")) {
                stripWidget = w;
            } else if (name.startsWith(QStringLiteral("信号 "))) {
                rowsBottom = std::max(rowsBottom, w->geometry().bottom());
            }
        }
        QVERIFY(stripWidget != nullptr && rowsBottom > 0);
        QVERIFY2(stripWidget->geometry().top() > rowsBottom,
                 qPrintable(QStringLiteral("strip at %1, rows down to %2")
                                .arg(stripWidget->geometry().top())
                                .arg(rowsBottom)));

        // A selection by mouse: its transit times' mean and SD as the truth has them.
        Mouse(wave, QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseMove, 400, Qt::NoButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseButtonRelease, 400, Qt::LeftButton, Qt::NoButton);
        const double rate = disp.Source().SampleRate();
        const double from = double(wave->View().SelLow()) / rate;
        const double to = double(wave->View().SelHigh()) / rate;
        QVERIFY2(from > 2.0 && to < test::kGapFrom - 1 && to - from > 4.0,
                 qPrintable(QStringLiteral("%1 %2").arg(from).arg(to)));
        double sum = 0, squares = 0;
        int n = 0;
        for (const test::CBeat& b : truth) {
            if (b.m_fR >= from && b.m_fR < to) {
                sum += b.m_fPttMs;
                ++n;
            }
        }
        const double mean = sum / n;
        for (const test::CBeat& b : truth) {
            if (b.m_fR >= from && b.m_fR < to) {
                squares += (b.m_fPttMs - mean) * (b.m_fPttMs - mean);
            }
        }
        // The tangents meet within a twentieth of a millisecond of each foot: the figures shown
        // to a tenth may round the other way.
        const QString shown = Described(disp.InfoBar(), QStringLiteral("选取统计"));
        QVERIFY2(std::fabs(Figure(shown, QStringLiteral("脉搏传导时间 ")) - mean) <= 0.11,
                 qPrintable(shown));
        QVERIFY(std::fabs(Figure(shown, QStringLiteral("脉搏传导时间SD ")) -
                          std::sqrt(squares / (n - 1))) <= 0.11);

        // The worksheet with a lesson picked from the choice.
        const QString lessonPath = dir.filePath(QStringLiteral("ptt.txt"));
        QFile lesson(lessonPath);
        QVERIFY(lesson.open(QIODevice::WriteOnly));
        lesson.write(
            "标题: 运动前后的脉搏传导时间\n目的: 比较安静和运动后。\n"
            "问题: 运动后脉搏传导时间怎样变化？\n问题: 为什么？\n");
        lesson.close();
        std::unique_ptr<CWorksheetDialog> dialog(disp.CreateWorksheetDialog());
        dialog->SetLessonFiles({lessonPath.toStdString()});
        QComboBox* box = dialog->LessonBox();
        QCOMPARE(box->count(), 2);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), QStringLiteral("运动前后的脉搏传导时间"));
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        SetFileDialogHook([pdf](const CFileDialogRequest&) { return pdf; });
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("保存为PDF…")) {
                button->click();
            }
        }
        SetFileDialogHook(nullptr);
        QVERIFY(QFile::exists(pdf));
        const QString reader = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (reader.isEmpty()) {
            QSKIP("pdftotext (poppler-utils) is needed to read the page's text");
        }
        QProcess text;
        text.start(reader, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .normalized(QString::NormalizationForm_KC);
        QVERIFY2(printed.contains(QStringLiteral("运动前后的脉搏传导时间")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("1. 运动后脉搏传导时间怎样变化?")));
        QVERIFY(std::fabs(Figure(printed, QStringLiteral("脉搏传导时间 ")) - mean) <= 0.11);
    }

    void comparisonOfTransitTimesBeforeAndAfterExercise() {
        QTemporaryDir dir;
        const std::vector<test::CBeat> rest = test::Truth();
        std::vector<test::CBeat> exercise = rest;
        for (test::CBeat& b : exercise) {
            b.m_fPttMs -= 30;  // stiffer arteries: the wave arrives sooner
        }
        const QString first = dir.filePath(QStringLiteral("rest.edf"));
        const QString second = dir.filePath(QStringLiteral("exercise.edf"));
        test::WritePttRecording(first.toStdString(), rest);
        test::WritePttRecording(second.toStdString(), exercise);
        CCompareWnd compare;
        QString error;
        QVERIFY2(compare.LoadRecording(0, first, &error), qPrintable(error));
        QVERIFY2(compare.LoadRecording(1, second, &error), qPrintable(error));
        QTableWidget* table = compare.Table();
        QCOMPARE(table->verticalHeaderItem(8)->text(), QStringLiteral("脉搏传导时间 平均 (ms)"));
        QCOMPARE(table->verticalHeaderItem(9)->text(), QStringLiteral("脉搏传导时间 SD (ms)"));
        const double restMean = table->item(8, 0)->text().toDouble();
        QVERIFY2(restMean > 180 && restMean < 190, qPrintable(table->item(8, 0)->text()));
        QVERIFY(std::fabs(table->item(8, 1)->text().toDouble() - (restMean - 30)) <= 0.11);
        QVERIFY(std::fabs(table->item(8, 2)->text().toDouble() + 30) <= 0.11);
        QVERIFY(std::fabs(table->item(9, 2)->text().toDouble()) <= 0.11);  // the same spread
    }

    void aBeatRemovedByHandIsTimedAgain() {
        QTemporaryDir dir;
        const std::vector<test::CBeat> truth = test::Truth();
        const QString path = dir.filePath(QStringLiteral("ecg_pulse.edf"));
        test::WritePttRecording(path.toStdString(), truth);
        CWaveDispWnd disp;
        disp.resize(1204, 700);
        disp.show();
        disp.LoadWaveFile(path);
        QTRY_VERIFY(!disp.Analysing());
        CWaveDataWnd* wave = disp.WaveWnd();
        Mouse(wave, QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseMove, 400, Qt::NoButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseButtonRelease, 400, Qt::LeftButton, Qt::NoButton);
        const double rate = disp.Source().SampleRate();
        const double from = double(wave->View().SelLow()) / rate;
        const double to = double(wave->View().SelHigh()) / rate;
        // The first beat of the selection (a 170 or 200 ms one moves the mean most) is removed
        // with Ctrl+click on its R peak.
        std::vector<test::CBeat> kept;
        const test::CBeat* removed = nullptr;
        for (const test::CBeat& b : truth) {
            const bool inside = b.m_fR >= from && b.m_fR < to;
            if (inside && removed == nullptr && (b.m_fPttMs == 170 || b.m_fPttMs == 200)) {
                removed = &b;
            } else if (inside) {
                kept.push_back(b);
            }
        }
        QVERIFY(removed != nullptr && kept.size() >= 3);
        const size_t timed = disp.Timing().m_delays.size();
        const int x = wave->View().PixelOfSample(std::llround(removed->m_fR * rate));
        Mouse(wave, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
        Mouse(wave, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton,
              Qt::ControlModifier);
        QTRY_VERIFY(!disp.Retiming());
        QCOMPARE(disp.Timing().m_delays.size(), timed - 1);
        double sum = 0;
        for (const test::CBeat& b : kept) {
            sum += b.m_fPttMs;
        }
        const QString shown = Described(disp.InfoBar(), QStringLiteral("选取统计"));
        QVERIFY2(std::fabs(Figure(shown, QStringLiteral("脉搏传导时间 ")) -
                           sum / double(kept.size())) <= 0.11,
                 qPrintable(shown));
    }
};

QTEST_MAIN(LessonWorksheetTest)
#include "lesson_worksheet_test.moc"
