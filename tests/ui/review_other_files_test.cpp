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
#include "ui/review/ruler_wnd.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/shell/message_box.h"

using namespace somatrix;

namespace {

// The simulator's ECG (its beats known) as signal 0 "EXG1" of an EDF+ file.
std::vector<double> WriteExgEcg(const QString& dir, const QString& path) {
    // The simulator writes a one-minute ECG review file, which is read back so its samples can be
    // re-encoded as EDF. An empty vector means either step failed, so callers check the size
    // before relying on the beats.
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
    // At 200 samples a record, the one-minute recording fills 60 records, which is the 12000
    // samples the ECG test expects back.
    exg.m_nSamplesPerRecord = 200;
    edf.m_signals = {exg};
    // The integer division drops any trailing partial record rather than writing a short one.
    for (uint32_t r = 0; r < recording.SampleCount() / 200; ++r) {
        std::vector<long> values;
        for (uint32_t i = 0; i < 200; ++i) {
            // Subtracting 32768 centres the review file's values on zero before they are written
            // as digital values.
            values.push_back(static_cast<long>(recording.Samples()[r * 200 + i]) - 32768);
        }
        edf.m_records.push_back({values});
        // Each record gets one annotation giving its onset in seconds, so record r starts at r
        // seconds and the file has no gaps.
        edf.m_annotations.push_back(test::CTestEdf::Tal(std::to_string(r)));
    }
    edf.Save(QFile::encodeName(path).toStdString());
    // These are the simulator's own beat times for the same options, the truth that the detected
    // beats are compared with.
    return ReviewBeatTimes(options);
}

// One signal of `perRecord` samples a record: a sine of `amplitude` digital steps.
test::CTestEdf SineFile(bool bdf, long perRecord, long records, long amplitude) {
    // The sine has a period of 100 samples. Its phase runs on across records because it is indexed
    // by r * perRecord + i, not by i alone.
    test::CTestEdf edf;
    edf.m_bBdf = bdf;
    edf.m_strReserved = bdf ? "BDF+C" : "EDF+C";
    edf.m_nAnnotationBytes = 60;
    test::CTestSignal s;
    s.m_strLabel = "Fz";
    s.m_strUnit = "uV";
    s.m_nSamplesPerRecord = perRecord;
    // BDF values are 24-bit. Physical range over digital range is 524288 / 16777216 = 1/32, so an
    // amplitude of 3000000 steps peaks at 93750 uV.
    if (bdf) {
        s.m_nDigMin = -8388608;
        s.m_nDigMax = 8388607;
        s.m_fPhysMin = -262144;
        s.m_fPhysMax = 262143;
    }
    edf.m_signals = {s};
    for (long r = 0; r < records; ++r) {
        std::vector<long> values;
        for (long i = 0; i < perRecord; ++i) {
            values.push_back(
                std::lround(static_cast<double>(amplitude) *
                            std::sin(2 * M_PI * static_cast<double>(r * perRecord + i) / 100.0)));
        }
        edf.m_records.push_back({values});
        // Each record is annotated with an onset of r seconds; callers overwrite these annotations
        // to make gaps or longer records.
        edf.m_annotations.push_back(test::CTestEdf::Tal(std::to_string(r)));
    }
    return edf;
}

// Keeps a picture of the window where SOMATRIX_SCREENSHOTS names a folder.
void Shoot(QWidget& window, const QString& name) {
    // The picture is taken only when the variable is set, so an ordinary run writes nothing.
    const QByteArray folder = qgetenv("SOMATRIX_SCREENSHOTS");
    if (!folder.isEmpty()) {
        window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
    }
}

// Actions are matched by their visible text, not their command id. Every action carrying that text
// is triggered, and the menu is deleted afterwards.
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
    // The digital maximum lies below the digital minimum. Opening the file must give exactly one
    // message naming the signal, the field and its value, and must load nothing.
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
        // The hook collects the text instead of showing a modal box. It is cleared again straight
        // after the load, so later steps get real boxes.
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

    void bdfDiscontinuousAndInvertedFilesOpenInTheWindow() {
        QTemporaryDir dir;
        CWaveDispWnd disp;
        disp.resize(1204, 700);
        disp.show();
        // A BDF+ file, known by its header though named like a review file.
        const QString bdf = dir.filePath(QStringLiteral("session.dat"));
        // 256 samples a record over 10 records gives the 2560 samples checked below. A rate of 256
        // means each record holds one second of data.
        SineFile(true, 256, 10, 3000000).Save(QFile::encodeName(bdf).toStdString());
        disp.LoadWaveFile(bdf);
        // The file is recognised from its header despite the .dat name, and BDF is reported under
        // the EDF format.
        QCOMPARE(disp.Source().Format(), ESourceFormat::kEdf);
        QCOMPARE(disp.Source().SampleCount(), 2560u);
        QCOMPARE(disp.Source().SampleRate(), 256.0);
        Shoot(disp, QStringLiteral("bdf.png"));

        // EDF+D: 4 s, 3 s without data, 4 s; the samples after the gap keep their true time.
        test::CTestEdf gapped = SineFile(false, 100, 8, 20000);
        gapped.m_strReserved = "EDF+D";
        for (long r = 4; r < 8; ++r) {
            gapped.m_annotations[static_cast<size_t>(r)] =
                test::CTestEdf::Tal(std::to_string(r + 3));
        }
        const QString edfd = dir.filePath(QStringLiteral("gapped.edf"));
        gapped.Save(QFile::encodeName(edfd).toStdString());
        disp.LoadWaveFile(edfd);
        QCOMPARE(disp.Source().SampleCount(), 1100u);
        QCOMPARE(disp.Source().Gaps(), (std::vector<CSampleGap>{{400, 700}}));
        // Sample 700 is the record with onset 7 s, so the file's start is 10:20:30 and this sample
        // shows seven seconds later.
        QCOMPARE(disp.FormatSampleTime(700), QStringLiteral("2021.05.02 10:20:37.000"));
        Shoot(disp, QStringLiteral("edf_plus_d.png"));

        // A negative gain: drawn the right way up, the ruler in microvolts.
        test::CTestEdf inverted = SineFile(false, 100, 10, 20000);
        // A physical minimum above the maximum gives a negative gain. The top label must be above
        // the next one, so values fall down the ruler.
        inverted.m_signals[0].m_fPhysMin = 327.67;
        inverted.m_signals[0].m_fPhysMax = -327.68;
        const QString neg = dir.filePath(QStringLiteral("inverted.edf"));
        inverted.Save(QFile::encodeName(neg).toStdString());
        disp.LoadWaveFile(neg);
        QCOMPARE(disp.Source().SampleCount(), 1000u);
        const QStringList labels = disp.ValueRuler()->ValueLabels();
        QVERIFY2(labels.size() > 2, qPrintable(labels.join(QLatin1Char('|'))));
        QCOMPARE(disp.ValueRuler()->accessibleDescription(), QStringLiteral("单位：uV"));
        const double top = labels.front().toDouble();
        const double next = labels[1].toDouble();
        QVERIFY2(top > next && top <= 400 && top >= 150, qPrintable(labels.join(QLatin1Char('|'))));
        Shoot(disp, QStringLiteral("negative_gain.png"));
    }

    void aLongViewTellsHoursAndMinutes() {
        QTemporaryDir dir;
        // 18 hours of a 1 Hz signal in one-minute records.
        test::CTestEdf edf = SineFile(false, 60, 18 * 60, 1000);
        edf.m_strDuration = "60";
        for (size_t r = 0; r < edf.m_annotations.size(); ++r) {
            // Onsets of 60 * r seconds keep the records back to back at one minute each.
            edf.m_annotations[r] = test::CTestEdf::Tal(std::to_string(60 * r));
        }
        const QString path = dir.filePath(QStringLiteral("night.edf"));
        edf.Save(QFile::encodeName(path).toStdString());
        CWaveDispWnd disp;
        disp.resize(1204, 700);
        disp.show();
        disp.LoadWaveFile(path);
        QCOMPARE(disp.Source().SampleCount(), 64800u);
        disp.SetView(0, 64800);
        const QStringList labels = disp.TimeRuler()->TimeLabels();
        QVERIFY(labels.size() > 3);
        QCOMPARE(labels[0], QStringLiteral("10:20"));
        QCOMPARE(labels[1], QStringLiteral("11:03"));  // 43.2 minutes a mark
        QVERIFY2(labels[1] != labels[2] && labels[2].size() == 5, qPrintable(labels.join('|')));
        Shoot(disp, QStringLiteral("eighteen_hours.png"));
    }

    // The label "EXG1" names no signal type, so no beats are detected until the menu marks the
    // signal as ECG. The choice is then kept for the file across windows until it is set back to
    // the label.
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
            QTRY_VERIFY(!disp.Analysing());  // the beats are found off the window's thread
            // The count may differ from the truth by one beat either way.
            QVERIFY(std::abs(static_cast<double>(disp.BeatOverlay()->Beats().Count()) -
                             static_cast<double>(truth.size())) <= 1);
        }
        // Opened again, in a new window: the choice holds.
        CWaveDispWnd again;
        again.resize(1204, 700);
        again.show();
        again.LoadWaveFile(path);
        QTRY_VERIFY(!again.Analysing());
        QVERIFY(std::abs(static_cast<double>(again.BeatOverlay()->Beats().Count()) -
                         static_cast<double>(truth.size())) <= 1);
        // Back to the label: no beats, and none the next time either.
        TriggerText(again.WaveWnd(), QStringLiteral("按信号名称判断类型"));
        QTRY_VERIFY(!again.Analysing());
        QCOMPARE(again.BeatOverlay()->Beats().Count(), size_t{0});
        // This reload in the same window shows that going back to the label is remembered too, and
        // not only the ECG choice.
        again.LoadWaveFile(path);
        QTRY_VERIFY(!again.Analysing());
        QCOMPARE(again.BeatOverlay()->Beats().Count(), size_t{0});
    }
};

int main(int argc, char** argv) {
    // Setting TZ to UTC makes local-time texts such as 10:20:37 match the expectations regardless
    // of the machine's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    QApplication app(argc, argv);
    ReviewOtherFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "review_other_files_test.moc"
