// The worksheet of a recording as the recorder leaves it: the device number from the EDF+
// header, the counters note on a line of its own instead of among the markers, and a zoomed
// strip of a few beats. The recording's samples and header are written here with EDFlib directly.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "edflib.h"
#include "recording/edf_annotations.h"
#include "report/worksheet.h"
#include "report/worksheet_source.h"
#include "review/review_source.h"
#include "review/source_load.h"

using namespace somatrix;

namespace {

const char* const kCounters = "帧 4000 · 校验错 2 · 跳过 5 字节 · 丢弃 0 字节 · 间断 1";

// 20 s of ECG at 200 samples a second with a beat every 0.8 s from 0.5 s, a marker at 3 s and
// the counters note near the end; the header names sensor, device number and production date.
bool WriteRecording(const QString& path) {
    const int h =
        edfopen_file_writeonly(QFile::encodeName(path).constData(), EDFLIB_FILETYPE_EDFPLUS, 1);
    if (h < 0) {
        return false;
    }
    edf_set_samplefrequency(h, 0, 200);
    edf_set_digital_minimum(h, 0, -32768);
    edf_set_digital_maximum(h, 0, 32767);
    edf_set_physical_minimum(h, 0, -5.0);
    edf_set_physical_maximum(h, 0, 5.0);
    edf_set_label(h, 0, "ECG");
    edf_set_physical_dimension(h, 0, "mV");
    edf_set_equipment(h, "ECG_0A1B2C3D_2025-03-01");
    std::vector<double> second(200);
    for (int s = 0; s < 20; ++s) {
        for (int i = 0; i < 200; ++i) {
            const double t = s + i / 200.0;
            const double sinceBeat = std::fmod(t - 0.5 + 0.8, 0.8);
            second[size_t(i)] = sinceBeat < 0.02 ? 1.2 : 0.0;
        }
        if (edfwrite_physical_samples(h, second.data()) != 0) {
            return false;
        }
    }
    if (edfclose_file(h) != 0) {
        return false;
    }
    // EDFlib shortens annotations to 40 bytes; the recorder places them itself, as here.
    std::string error;
    return PlaceAnnotations(QFile::encodeName(path).toStdString(),
                            {{3.0, -1.0, "标记 1"}, {19.0, -1.0, kCounters}}, error);
}

}  // namespace

class CWorksheetPageTest : public QObject {
    Q_OBJECT
private slots:
    void RecordingPageHasDeviceCountersAndZoom() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ecg.edf"));
        QVERIFY(WriteRecording(path));
        CReviewSource source;
        QCOMPARE(LoadReviewSource(QFile::encodeName(path).toStdString(), source).m_result,
                 ESourceLoad::kLoaded);
        std::vector<double> beats;
        for (double t = 0.5; t < 20.0; t += 0.8) {
            beats.push_back(t);
        }
        CWorksheetRange range;
        range.m_nViewStart = 300;  // 1.5 s: the first beat after it is at 2.1 s
        range.m_nViewEnd = 2300;
        const CWorksheetRecording page = WorksheetOfSource(source, path, beats, range);
        QCOMPARE(page.m_strDevice, QStringLiteral("0A1B2C3D"));
        QCOMPARE(page.m_strLinkQuality, QString::fromUtf8(kCounters));
        QCOMPARE(page.m_markers.size(), size_t(1));
        QCOMPARE(page.m_markers[0].m_strText, QStringLiteral("标记 1"));
        // Four seconds from 0.3 s before that beat.
        QCOMPARE(page.m_nZoomStart, int64_t(360));
        QCOMPARE(page.m_nZoomEnd, int64_t(1160));
        // Near the end the strip keeps its length and ends with the recording.
        range.m_nViewStart = 3800;
        range.m_nViewEnd = 4000;
        const CWorksheetRecording last = WorksheetOfSource(source, path, beats, range);
        QCOMPARE(last.m_nZoomStart, int64_t(3200));
        QCOMPARE(last.m_nZoomEnd, int64_t(4000));
        // A file that is not such a recording names no device.
        QCOMPARE(DeviceNumberOfEdf(QStringLiteral(SOMATRIX_TEST_DATA "/sim_review_3min.dat")),
                 QString());

        // The printed page says all three.
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        QString error;
        QVERIFY2(WriteWorksheetPdf(pdf, {}, {&page}, &error), qPrintable(error));
        const QString reader = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (reader.isEmpty()) {
            QSKIP("pdftotext (poppler-utils) is needed to read the page's text");
        }
        QProcess text;
        text.start(reader, {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        // The reader gives some ideographs as their radicals' compatibility forms and drops
        // some digits of the subset fonts, so the checks read around the figures in the
        // compatibility-normalized text (where "：" reads ":").
        const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .normalized(QString::NormalizationForm_KC);
        QVERIFY2(printed.contains(QStringLiteral("设备编号:0A")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("链路质量:帧")));
        QVERIFY(printed.contains(QStringLiteral("放大(")));
        QCOMPARE(printed.count(QStringLiteral("校验错")), 1);
    }
};

QTEST_MAIN(CWorksheetPageTest)
#include "worksheet_page_test.moc"
