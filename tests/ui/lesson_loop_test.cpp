// The two-signal lesson as a student runs it, through the main window's own menus and widgets on
// the demo's simulated ports: "多通道测量…" from the View menu, ECG and pulse ticked, "开始", the
// session recorded with a Ctrl+M marker, the file opened for review through the File menu, the
// stacked rows found by their accessible names, the cursors placed on an R peak of the ECG row and
// the foot of the pulse row, the Δt read from the readout and held against the simulated
// subject's pulse transit time, and the worksheet printed to PDF with the shipped lesson.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physiology.h"
#include "platform/lesson_folder.h"
#include "protocol/frame.h"
#include "sim_bus.h"
#include "sim_options.h"
#include "ui/monitor/device_access.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/review/file_dialog.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/review/worksheet_dialog.h"
#include "ui/session/dlg_session_choice.h"
#include "ui/session/session_window.h"
#include "ui/shell/main_frame.h"

using namespace somatrix;

namespace {

constexpr uint64_t kSeed = 11;

// The action of `menu` (or one of its submenus) whose text is `text`.
QAction* MenuItem(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
        if (action->menu() != nullptr) {
            if (QAction* inner = MenuItem(action->menu(), text)) {
                return inner;
            }
        }
    }
    return nullptr;
}

QWidget* Named(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
        if (access != nullptr && access->text(QAccessible::Name) == name && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

void Click(QWidget* w, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
}

// The shortest and longest pulse transit time (ms) the simulated subject has in its first ten
// minutes: whatever stretch was recorded, each beat's transit lies between them.
std::pair<double, double> SubjectTransitRange() {
    CPhysiology subject(kSeed);
    double low = 1e9, high = 0;
    for (double r : subject.BeatTimes(600)) {
        const double ms = subject.PulseTransitSec(r) * 1000;
        low = std::min(low, ms);
        high = std::max(high, ms);
    }
    return {low, high};
}

// The simulated subject's pulse transit time (ms) of the recorded beat at `beatSec`, its R peaks
// `recorded` (seconds of the recording) laid on the subject's own beats where their intervals
// agree best: the recording started at some moment of the simulator's clock.
double SubjectTransitOf(const std::vector<double>& recorded, double beatSec) {
    CPhysiology subject(kSeed);
    const std::vector<double> truth = subject.BeatTimes(600);
    double best = 1e9, offset = 0;
    for (size_t j = 0; j + recorded.size() < truth.size(); ++j) {
        const double shift = truth[j] - recorded.front();
        double miss = 0;
        for (size_t i = 0; i < recorded.size(); ++i) {
            miss += std::fabs(truth[j + i] - shift - recorded[i]);
        }
        if (miss < best) {
            best = miss;
            offset = shift;
        }
    }
    const auto at = std::min_element(truth.begin(), truth.end(), [&](double a, double b) {
        return std::fabs(a - offset - beatSec) < std::fabs(b - offset - beatSec);
    });
    return subject.PulseTransitSec(*at) * 1000;
}

}  // namespace

class LessonLoopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pulseTransitTimeLessonFromSensorsToWorksheet() {
        QTemporaryDir folder;
        // The demo's devices: one bus on "SIM", and each lesson sensor on a port of its own.
        CSimOptions sim;
        sim.m_nSeed = kSeed;
        sim.m_types = {type::kEcg};
        CDemoDevices devices(BuildSimBus(sim));
        sim.m_types = {type::kEcg, type::kPulse, type::kHeartSound, type::kRespiration};
        devices.AddSeparatePorts(BuildSeparateBuses(sim), sim.m_types);
        CMainFrame frame(devices, QStringLiteral(SOMATRIX_PROGRAM_DIR "/"));
        frame.resize(1366, 768);
        frame.show();

        // The choice from the View menu: ECG and pulse ticked, then "开始".
        QAction* multi = MenuItem(frame.ViewMenu(), QStringLiteral("多通道测量…"));
        QVERIFY(multi != nullptr);
        multi->trigger();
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
        QTest::mouseClick(choice->StartButton(), Qt::LeftButton);
        QPointer<CSessionWindow> window = frame.findChild<CSessionWindow*>();
        QVERIFY(window != nullptr);
        window->SetRecordingFolder(folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(window->StateLabel(0)->text(), QStringLiteral("测量中"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(window->StateLabel(1)->text(), QStringLiteral("测量中"), 5000);

        // Ten seconds recorded, with a marker after two.
        QTest::mouseClick(window->RecordButton(), Qt::LeftButton);
        QVERIFY(window->Session().IsRecording());
        QTest::qWait(2000);
        window->activateWindow();
        QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
        QTest::qWait(8000);
        QTest::mouseClick(window->RecordButton(), Qt::LeftButton);
        const QString path = window->LastRecording();
        QVERIFY(QFile::exists(path));
        QTest::mouseClick(window->StartButton(), Qt::LeftButton);  // stop
        window->close();

        // Opened for review through the File menu, its file dialog answered with the recording.
        SetFileDialogHook([path](const CFileDialogRequest&) { return path; });
        QAction* open = MenuItem(frame.FileMenu(), QStringLiteral("打开波形文档(&O)..."));
        QVERIFY(open != nullptr);
        open->trigger();
        SetFileDialogHook(nullptr);
        CWaveDispWnd& disp = frame.View()->ReviewDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!disp.Analysing() && !disp.RowBeatsRunning(), 20000);
        CWaveDataWnd* wave = disp.WaveWnd();
        QCOMPARE(wave->RowCount(), size_t{2});
        QWidget* ecgRow = Named(&frame, QStringLiteral("信号 1：ECG"));
        QWidget* pulseRow = Named(&frame, QStringLiteral("信号 2：Pulse"));
        QVERIFY(ecgRow != nullptr && pulseRow != nullptr);
        QVERIFY(pulseRow->y() > ecgRow->y());
        bool marked = false;
        for (const CAnnotation& a : disp.Source().Annotations()) {
            marked = marked || a.m_strText == "标记 1";
        }
        QVERIFY(marked);

        // A beat in view as the file's own analysis times it: its R peak and pulse foot.
        const double ecgRate = wave->RowSignal(0).m_fRate;
        const double pulseRate = wave->RowSignal(1).m_fRate;
        const double viewFrom = double(wave->View().ViewStart()) / ecgRate;
        const double viewTo = double(wave->View().ViewEnd()) / ecgRate;
        const CBeatDelay* beat = nullptr;
        for (const CBeatDelay& d : disp.Timing().m_delays) {
            if (d.m_fBeatSec > viewFrom + 0.5 && d.m_fBeatSec + 0.5 < viewTo && beat == nullptr) {
                beat = &d;
            }
        }
        QVERIFY2(beat != nullptr, qPrintable(QStringLiteral("%1 beats timed in %2..%3 s")
                                                 .arg(disp.Timing().m_delays.size())
                                                 .arg(viewFrom)
                                                 .arg(viewTo)));
        const auto rSample = std::lround(beat->m_fBeatSec * ecgRate);
        const auto footSample = std::lround((beat->m_fBeatSec + beat->m_fMs / 1000) * pulseRate);

        // Cursor A on the R peak, cursor B taken to the pulse row by its line and onto the foot.
        QTest::keyClick(wave, Qt::Key_C);
        QVERIFY(wave->Cursors().Visible());
        wave->PlaceCursor(0, rSample);
        const int bx = wave->RowView(0).PixelOfSample(wave->Cursors().Sample(1));
        const CRowBand band = wave->RowBand(1);
        Click(wave, QPoint(bx + 1, band.m_nTop + band.m_nHeight / 2));
        QCOMPARE(wave->Cursors().Row(1), 1);
        wave->PlaceCursorOnRow(1, 1, footSample);
        const QString readout = wave->CursorReadout()->accessibleDescription();
        const QRegularExpressionMatch delta =
            QRegularExpression(QStringLiteral("Δt (-?\\d+) ms")).match(readout);
        QVERIFY2(delta.hasMatch(), qPrintable(readout));
        // The subject's transit of that beat, give or take half a pulse sample (where cursor B
        // can sit) and an ECG sample (the two sensors' clocks are aligned to a sample at best).
        std::vector<double> peaks;
        for (const CBeatDelay& d : disp.Timing().m_delays) {
            peaks.push_back(d.m_fBeatSec);
        }
        const double subjectMs = SubjectTransitOf(peaks, beat->m_fBeatSec);
        const double slack = 500 / pulseRate + 1000 / ecgRate;
        QVERIFY2(std::fabs(delta.captured(1).toInt() - subjectMs) <= slack,
                 qPrintable(QStringLiteral("%1 (subject %2 ms)").arg(readout).arg(subjectMs)));

        // "打印实验报告…" with the shipped pulse transit time lesson, saved as PDF.
        const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
        const QString lessons = folder.filePath(QStringLiteral("Lessons"));
        QString picked;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<CWorksheetDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            answer.stop();
            dialog->SetLessonFiles(
                FindLessonFiles(lessons.toStdString(), SOMATRIX_PROGRAM_DIR "/Lessons"));
            QComboBox* box = dialog->LessonBox();
            for (int i = 0; i < box->count() && picked.isEmpty(); ++i) {
                QTest::keyClick(box, Qt::Key_Down);
                if (box->currentText().contains(QStringLiteral("脉搏传导时间"))) {
                    picked = box->currentText();
                }
            }
            SetFileDialogHook([pdf](const CFileDialogRequest&) { return pdf; });
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("保存为PDF…")) {
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
            SetFileDialogHook(nullptr);
            dialog->reject();
        });
        answer.start(50);
        QAction* print = MenuItem(frame.FileMenu(), QStringLiteral("打印实验报告…"));
        QVERIFY(print != nullptr);
        print->trigger();
        QCOMPARE(picked, QStringLiteral("脉搏传导时间：运动前后"));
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
        const auto kc = [](const char* s) {
            return QString::fromUtf8(s).normalized(QString::NormalizationForm_KC);
        };
        QVERIFY2(printed.contains(kc("脉搏传导时间：运动前后")), qPrintable(printed));
        QVERIFY(printed.contains(kc("为什么脉搏波比心电信号晚到达指尖？")));
        const QRegularExpressionMatch mean =
            QRegularExpression(QStringLiteral("脉搏传导时间 (\\d+\\.\\d) ms")).match(printed);
        QVERIFY2(mean.hasMatch(), qPrintable(printed));
        const auto [low, high] = SubjectTransitRange();
        QVERIFY2(mean.captured(1).toDouble() >= low - 1 && mean.captured(1).toDouble() <= high + 1,
                 qPrintable(mean.captured(0)));
    }
};

QTEST_MAIN(LessonLoopTest)
#include "lesson_loop_test.moc"
