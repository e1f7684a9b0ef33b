// Review with files other programs wrote (made by the tests' own EDF writer): a refusal shown
// whole with what to do, and an ECG labelled by its input that the user names in the menu, which
// the window remembers for the file.
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "analysis/beat_list.h"
#include "review/edf_test_writer.h"
#include "review/review_file.h"
#include "review_writer.h"
#include "ui/review/beat_overlay.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/shell/message_box.h"

using namespace somatrix;

namespace {

// The simulator's ECG (its beats known) as signal 0 "EXG1" of an EDF+ file.
std::vector<double> WriteExgEcg(const QString& dir, const QString& path) {
    CReviewOptions options;
    options.m_nMinutes = 1;
    options.m_nSeed = 5;
    options.m_bEcg = true;
    const std::string dat = QFile::encodeName(dir + QStringLiteral("/ecg.dat")).toStdString();
    std::string error;
    CReviewRecording recording;
    if (!WriteReviewFile(dat, options, error) ||
        LoadWaveFile(dat, recording).m_result != ELoadResult::kLoaded) {
        return {};
    }
    test::CTestEdf edf;
    edf.m_strReserved = "EDF+C";
    edf.m_nAnnotationBytes = 60;
    test::CTestSignal exg;
    exg.m_strLabel = "EXG1";
    exg.m_fPhysMin = 0;
    exg.m_fPhysMax = 65535;
    exg.m_nSamplesPerRecord = 200;
    edf.m_signals = {exg};
    for (uint32_t r = 0; r < recording.SampleCount() / 200; ++r) {
        std::vector<long> values;
        for (uint32_t i = 0; i < 200; ++i) {
            values.push_back(static_cast<long>(recording.Samples()[r * 200 + i]) - 32768);
        }
        edf.m_records.push_back({values});
        edf.m_annotations.push_back(test::CTestEdf::Tal(std::to_string(r)));
    }
    edf.Save(QFile::encodeName(path).toStdString());
    return ReviewBeatTimes(options);
}

void TriggerText(CWaveDataWnd* wave, const QString& text) {
    QMenu* menu = wave->CreateContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
        }
    }
    delete menu;
}

}  // namespace

class ReviewOtherFilesTest : public QObject {
    Q_OBJECT

private slots:
    void aRefusalIsShownWholeWithWhatToDo() {
        QTemporaryDir dir;
        test::CTestEdf edf;
        test::CTestSignal s;
        s.m_strLabel = "Fpz-Cz";
        s.m_nDigMax = -40000;  // below the digital minimum
        s.m_nSamplesPerRecord = 2;
        edf.m_signals = {s};
        edf.m_records = {{{1, 2}}};
        const QString path = dir.filePath(QStringLiteral("bad.edf"));
        edf.Save(QFile::encodeName(path).toStdString());
        QStringList messages;
        SetMessageBoxHook([&](const QString& text, QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
        CWaveDispWnd disp;
        disp.resize(1204, 700);
        disp.show();
        disp.LoadWaveFile(path);
        SetMessageBoxHook(nullptr);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(
            messages[0],
            QStringLiteral("无法打开文件“bad.edf”。\n"
                           "原因：文件头中信号 1（Fpz-Cz）的“数字最大值”一栏的内容“-40000”"
                           "不符合 EDF 格式。\n"
                           "您可以：用写出该文件的程序重新导出，或用 EDF 编辑工具改正这一栏后再"
                           "打开。"));
        QCOMPARE(disp.Source().SampleCount(), 0u);
    }

    void anEcgNamedByItsInputIsTakenAsTheUserSaysAndRemembered() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("exg.edf"));
        const std::vector<double> truth = WriteExgEcg(dir.path(), path);
        QVERIFY(truth.size() > 50);
        {
            CWaveDispWnd disp;
            disp.resize(1204, 700);
            disp.show();
            disp.LoadWaveFile(path);
            QCOMPARE(disp.Source().SampleCount(), 12000u);
            QCOMPARE(disp.BeatOverlay()->Beats().Count(), size_t{0});  // "EXG1" says nothing
            TriggerText(disp.WaveWnd(), QStringLiteral("此信号是心电图"));
            QVERIFY(std::abs(static_cast<double>(disp.BeatOverlay()->Beats().Count()) -
                             static_cast<double>(truth.size())) <= 1);
        }
        // Opened again, in a new window: the choice holds.
        CWaveDispWnd again;
        again.resize(1204, 700);
        again.show();
        again.LoadWaveFile(path);
        QVERIFY(std::abs(static_cast<double>(again.BeatOverlay()->Beats().Count()) -
                         static_cast<double>(truth.size())) <= 1);
        // Back to the label: no beats, and none the next time either.
        TriggerText(again.WaveWnd(), QStringLiteral("按信号名称判断类型"));
        QCOMPARE(again.BeatOverlay()->Beats().Count(), size_t{0});
        again.LoadWaveFile(path);
        QCOMPARE(again.BeatOverlay()->Beats().Count(), size_t{0});
    }
};

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    QApplication app(argc, argv);
    ReviewOtherFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "review_other_files_test.moc"
