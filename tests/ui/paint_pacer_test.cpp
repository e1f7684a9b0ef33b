// The paint pacer hands a window exactly the pixels it was asked for, once a frame: overlapping
// strips of consecutive samples grow one rectangle, and strips apart stay apart (a page restart
// repaints both ends of the plot, not everything between).
#include <QPaintEvent>
#include <QtTest>

#include "ui/monitor/paint_pacer.h"

using namespace somatrix;

namespace {

class CRecordingWidget : public QWidget {
public:
    CRecordingWidget() : m_pacer(this) { setAttribute(Qt::WA_OpaquePaintEvent); }
    CPaintPacer m_pacer;
    QRegion m_painted;
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        m_pacer.Painted();
        m_painted += event->region();
        ++m_nPaints;
    }
};

}  // namespace

class PaintPacerTest : public QObject {
    Q_OBJECT
private slots:
    void HandsOverTheUnionOfWhatWasAsked() {
        CRecordingWidget w;
        w.resize(600, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        w.m_painted = QRegion();
        w.m_nPaints = 0;

        QRegion asked;
        auto invalidate = [&](const QRect& rc) {
            w.m_pacer.Invalidate(rc);
            asked += rc;
        };
        for (int x = 500; x < 590; x += 2) {
            invalidate(QRect(x, 0, 8, 100));  // samples at the end of a page
        }
        invalidate(QRect(0, 0, 8, 100));  // the page restarts
        invalidate(QRect(3, 0, 8, 100));
        invalidate(QRect(100, 40, 10, 10));  // and something else apart, inside and across
        invalidate(QRect(102, 42, 4, 4));
        invalidate(QRect(20, 60, 200, 5));
        QTRY_VERIFY(w.m_nPaints > 0);
        QTest::qWait(50);
        QCOMPARE(w.m_nPaints, 1);
        QCOMPARE(w.m_painted, asked);
        QVERIFY(!w.m_painted.contains(QPoint(300, 10)));
        QVERIFY(!w.m_pacer.HasPending());
    }
};

QTEST_MAIN(PaintPacerTest)
#include "paint_pacer_test.moc"
