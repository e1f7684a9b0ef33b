// Review of a recording with several signals (made by the tests' own EDF writer): the signals
// stacked on one time axis, each row named for the accessibility bus and with its own value
// ruler, zoom acting on all rows, beat ticks on the pulse row, the two cursors on two signals
// giving the time between an R peak and the foot of the pulse, and the chooser's order kept for
// the file.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "review/edf_test_writer.h"
#include "ui/review/ruler_wnd.h"
#include "ui/review/signal_stack_dialog.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"

using namespace somatrix;

namespace {

// In whole milliseconds, so that a sample falls exactly on a beat.
constexpr long kBeatMs = 800;       // between beats
constexpr long kFirstBeatMs = 300;  // the first R peak
constexpr long kTransitMs = 180;    // R peak to the foot of the pulse
constexpr int kSeconds = 30;

// Seconds since the last beat (delayed by `delayMs`), -1 before the first.
double SinceBeat(double t, long delayMs) {
    const long d = std::lround(t * 1000) - kFirstBeatMs - delayMs;
    return d < 0 ? -1.0 : static_cast<double>(d % kBeatMs) / 1000.0;
}

// ECG in mV: an R spike and a T wave a beat.
double Ecg(double t) {
    const double d = SinceBeat(t, 0);
    if (d < 0) {
        return 0.0;
    }
    const double r = d > 0.4 ? d - kBeatMs / 1000.0 : d;
    return 1.2 * std::exp(-0.5 * (r / 0.01) * (r / 0.01)) +
           0.2 * std::exp(-0.5 * ((d - 0.28) / 0.04) * ((d - 0.28) / 0.04));
}

// Pulse wave: flat until the foot, a quick rise and a slow fall.
double Pulse(double t) {
    const double d = SinceBeat(t, kTransitMs);
    if (d < 0) {
        return 1000.0;
    }
    const double x = d / 0.12;
    return 1000.0 + 2000.0 * x * x * std::exp(2.0 * (1.0 - x));
}

test::CTestSignal Signal(const char* label, const char* unit, double physMin, double physMax,
                         long digMin, long digMax, long rate) {
    test::CTestSignal s;
    s.m_strLabel = label;
    s.m_strUnit = unit;
    s.m_fPhysMin = physMin;
    s.m_fPhysMax = physMax;
    s.m_nDigMin = digMin;
    s.m_nDigMax = digMax;
    s.m_nSamplesPerRecord = rate;
    return s;
}

// ECG 500/s (mV), pulse 100/s (counts), heart sound 1000/s, breathing 25/s.
void WriteFourSignals(const std::string& path) {
    test::CTestEdf edf;
    edf.m_strReserved = "EDF+C";
    edf.m_nAnnotationBytes = 60;
    edf.m_signals = {Signal("ECG", "mV", -3.2768, 3.2767, -32768, 32767, 500),
                     Signal("Pulse", "", 0, 4095, 0, 4095, 100),
                     Signal("Heart sound", "", -2048, 2047, -2048, 2047, 1000),
                     Signal("Resp", "", -2048, 2047, -2048, 2047, 25)};
    for (int r = 0; r < kSeconds; ++r) {
        const auto at = [r](int i, int rate) { return r + static_cast<double>(i) / rate; };
        std::vector<std::vector<long>> record(4);
        for (int i = 0; i < 500; ++i) {
            record[0].push_back(std::lround(Ecg(at(i, 500)) * 10000));
        }
        for (int i = 0; i < 100; ++i) {
            record[1].push_back(std::lround(Pulse(at(i, 100))));
        }
        for (int i = 0; i < 1000; ++i) {
            const double d = SinceBeat(at(i, 1000), 20);
            record[2].push_back(d >= 0 && d < 0.08 ? std::lround(800 * std::sin(2 * M_PI * 50 * d))
                                                   : 0);
        }
        for (int i = 0; i < 25; ++i) {
            record[3].push_back(std::lround(1000 * std::sin(2 * M_PI * 0.25 * at(i, 25))));
        }
        edf.m_records.push_back(record);
        edf.m_annotations.push_back(test::CTestEdf::Tal(std::to_string(r)));
    }
    edf.Save(path);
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

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

}  // namespace

class ReviewStackTest : public QObject {
    Q_OBJECT

private slots:
    void fourSignalsStackAndTheCursorsTimeAPulseByHand() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("four.edf"));
        WriteFourSignals(QFile::encodeName(path).toStdString());

        CWaveDispWnd disp;
        disp.resize(1100, 760);
        disp.show();
        disp.LoadWaveFile(path);
        CWaveDataWnd* wave = disp.WaveWnd();
        QCOMPARE(wave->RowCount(), size_t{4});
        const QStringList names = {QStringLiteral("信号 1：ECG"), QStringLiteral("信号 2：Pulse"),
                                   QStringLiteral("信号 3：Heart sound"),
                                   QStringLiteral("信号 4：Resp")};
        int lastTop = -1;
        for (int k = 0; k < names.size(); ++k) {
            QWidget* row = Named(&disp, names[k]);
            QVERIFY2(row != nullptr, qPrintable(names[k]));
            QVERIFY(row->y() > lastTop);  // top to bottom in the chosen order
            lastTop = row->y();
            // Each row has its value ruler beside it, level with it.
            CRulerWnd* ruler = disp.RowRuler(static_cast<size_t>(k));
            QVERIFY(ruler != nullptr && ruler->isVisible());
            QCOMPARE(ruler->y(), wave->y() + row->y());
            QCOMPARE(ruler->height(), row->height());
        }
        // The ECG row's ruler reads millivolts: its top label lies above the 1.2 mV R peak.
        QVERIFY(disp.RowRuler(0)->ValueLabels().front().toDouble() > 1.2);

        // A zoom acts on every row: the pulse row shows the ECG's stretch of time.
        QWheelEvent wheel(QPointF(300, 40), wave->mapToGlobal(QPointF(300, 40)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(wave, &wheel);
        QApplication::sendEvent(wave, &wheel);
        const CWaveView& axis = wave->View();
        QVERIFY(axis.ViewEnd() - axis.ViewStart() < 15000);
        QCOMPARE(wave->RowView(1).ViewStart(), axis.ViewStart() / 5);
        QCOMPARE(wave->RowView(2).ViewStart(), axis.ViewStart() * 2);

        // Beat ticks on the pulse row, found off the window's thread: one a beat.
        QTRY_VERIFY(!disp.RowBeatsRunning());
        QTRY_VERIFY(wave->RowBeats(1).size() >= 34 && wave->RowBeats(1).size() <= 38);

        // Cursor A on the R peak at 2.700 s, cursor B taken on the pulse row by its line.
        QTest::keyClick(wave, Qt::Key_C);
        QVERIFY(wave->Cursors().Visible());
        wave->PlaceCursor(0, 1350);
        const int bx = wave->RowView(0).PixelOfSample(wave->Cursors().Sample(1));
        const CRowBand pulseBand = wave->RowBand(1);
        const QPoint onPulse(bx + 1, pulseBand.m_nTop + pulseBand.m_nHeight / 2);
        Mouse(wave, QEvent::MouseButtonPress, onPulse, Qt::LeftButton, Qt::LeftButton);
        Mouse(wave, QEvent::MouseButtonRelease, onPulse, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(wave->Cursors().Row(1), 1);
        QCOMPARE(wave->Cursors().Row(0), 0);
        // The foot of that beat: 2.880 s is pulse sample 288.
        wave->PlaceCursorOnRow(1, 1, 288);
        const QString readout = wave->CursorReadout()->accessibleDescription();
        QVERIFY2(readout.contains(QStringLiteral("游标A  ECG  2.700 s  1.200 mV")),
                 qPrintable(readout));
        QVERIFY2(readout.contains(QStringLiteral("游标B  Pulse  2.880 s  1000")),
                 qPrintable(readout));
        QVERIFY2(readout.contains(QStringLiteral("Δt 180 ms")), qPrintable(readout));
        QVERIFY(!readout.contains(QStringLiteral("Δ值")));
    }

    void theChosenOrderIsKeptForTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("order.edf"));
        WriteFourSignals(QFile::encodeName(path).toStdString());
        {
            CWaveDispWnd disp;
            disp.resize(1000, 700);
            disp.show();
            disp.LoadWaveFile(path);
            // The chooser: pulse ticked and moved to the top, the ECG below it, the rest off.
            CSignalStackDialog dialog(&disp, disp.Source(), disp.SignalStack());
            QListWidget* list = dialog.List();
            QCOMPARE(list->count(), 4);
            list->item(2)->setCheckState(Qt::Unchecked);
            list->item(3)->setCheckState(Qt::Unchecked);
            list->setCurrentRow(1);
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("上移")) {
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
            QCOMPARE(dialog.Stack(), (std::vector<size_t>{1, 0}));
            disp.SetSignalStack(dialog.Stack());
            QCOMPARE(disp.WaveWnd()->RowCount(), size_t{2});
            QVERIFY(Named(&disp, QStringLiteral("信号 1：Pulse")) != nullptr);
            QVERIFY(Named(&disp, QStringLiteral("信号 2：ECG")) != nullptr);
            QCOMPARE(disp.Source().SelectedSignal(), size_t{1});
            QVERIFY(disp.RowRuler(2) == nullptr);
            // A cut of the first second takes it from both rows: 100 pulse, 500 ECG samples.
            disp.CutSelection(0, 100);
            QCOMPARE(disp.WaveWnd()->RowCount(), size_t{2});
            QCOMPARE(disp.WaveWnd()->RowSignal(0).m_nCount, 2900u);
            QCOMPARE(disp.WaveWnd()->RowSignal(1).m_nCount, 14500u);
            QTRY_VERIFY(!disp.Analysing() && !disp.RowBeatsRunning());
        }
        CWaveDispWnd again;
        again.resize(1000, 700);
        again.show();
        again.LoadWaveFile(path);
        QCOMPARE(again.SignalStack(), (std::vector<size_t>{1, 0}));
        QVERIFY(Named(&again, QStringLiteral("信号 1：Pulse")) != nullptr);
        QVERIFY(Named(&again, QStringLiteral("信号 3：Heart sound")) == nullptr);
        QTRY_VERIFY(!again.Analysing());
    }
};

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    QApplication app(argc, argv);
    ReviewStackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "review_stack_test.moc"
