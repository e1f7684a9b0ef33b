// A simulated ECG recorded with a pause and an unplugged sensor, opened in review and compared:
// the beat list holds no beat in the stretches without data and takes none there by Ctrl+click,
// the comparison's figures are those of the stretches with data, and its plot leaves the gaps
// empty. The truth is the simulator's; the figures are summed here.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "beat_recording.h"
#include "ui/review/beat_overlay.h"
#include "ui/review/compare_wnd.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"

using namespace somatrix;

namespace {

const std::vector<std::pair<double, double>> kGaps = {{20, 24}, {50, 58}, {80, 93}};
constexpr double kSeconds = 120;

bool InAnyGap(double t) {
    return std::any_of(kGaps.begin(), kGaps.end(),
                       [&](const auto& g) { return t >= g.first && t < g.second; });
}

void CtrlClick(QWidget* w, int x) {
    const QPointF p(x, 200);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
}

}  // namespace

class ReviewGapsTest : public QObject {
    Q_OBJECT

private slots:
    void gapsHoldNoBeatAndBreakTheFiguresAndThePlot() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gaps.edf"));
        CSimConditions clean;
        clean.m_fNoiseMv = 0.05;
        clean.m_fWanderMv = 0.2;
        CSimBeatRecording truth;
        std::string error;
        QVERIFY2(RecordEcgWithGaps(path.toStdString(), 1, clean, kSeconds, kGaps, truth, error),
                 error.c_str());

        CWaveDispWnd disp;
        disp.resize(1204, 700);
        disp.show();
        disp.LoadWaveFile(path);
        const CBeatList& beats = disp.BeatOverlay()->Beats();
        QVERIFY(beats.Count() > 100);
        for (int64_t b : beats.Samples()) {
            QVERIFY2(!InAnyGap(double(b) / 250.0), qPrintable(QString::number(b)));
        }
        // Ctrl+click in the middle of the unplug adds nothing.
        CWaveDataWnd* wave = disp.WaveWnd();
        disp.SetView(int64_t(48 * 250), int64_t(60 * 250));
        const size_t before = beats.Count();
        CtrlClick(wave, wave->View().PixelOfSample(54 * 250));
        QCOMPARE(beats.Count(), before);
        QVERIFY(!beats.Edited());

        // The comparison: its figures from the intervals within each stretch with data.
        std::vector<double> rr;
        double previous = -1;
        for (double t : truth.m_beatsSec) {
            if (InAnyGap(t)) {
                previous = -1;
                continue;
            }
            if (previous >= 0) {
                rr.push_back(1000.0 * (t - previous));
            }
            previous = t;
        }
        double mean = 0, squares = 0;
        for (double v : rr) {
            mean += v / double(rr.size());
        }
        for (double v : rr) {
            squares += (v - mean) * (v - mean);
        }
        const double sdnn = std::sqrt(squares / double(rr.size() - 1));
        const double hrMax = 60000.0 / *std::min_element(rr.begin(), rr.end());

        CCompareWnd compare;
        compare.resize(1000, 700);
        compare.show();
        QString message;
        QVERIFY(compare.LoadRecording(0, path, &message));
        const auto cell = [&](int row) { return compare.Table()->item(row, 0)->text().toDouble(); };
        QVERIFY2(std::abs(cell(4) - sdnn) < 2.0, qPrintable(QString::number(cell(4))));
        QVERIFY2(std::abs(cell(3) - hrMax) < 2.0, qPrintable(QString::number(cell(3))));

        // The plot of the whole recording leaves the columns of the gaps empty.
        compare.SetTimeRange(0, kSeconds);
        const QImage image = compare.Plot(0)->grab().toImage();
        // The plot's frame: 60 pixels of value ruler on the left, 8 on the right.
        const int left = 60;
        const int width = image.width() - 68;
        const auto inked = [&](double t) {
            const int x = left + int(t / kSeconds * width);
            int n = 0;
            for (int y = 6; y < image.height() - 40; ++y) {
                const QColor c = image.pixelColor(x, y);
                n += c.blue() > 100 && c.red() < 80 ? 1 : 0;  // the trace's blue
            }
            return n;
        };
        QVERIFY(inked(10) > 0);
        QVERIFY(inked(30) > 0);
        QCOMPARE(inked(22), 0);
        QCOMPARE(inked(54), 0);
        QCOMPARE(inked(86), 0);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ReviewGapsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "review_gaps_test.moc"
