// The paint pacer hands a window exactly the pixels asked for, in one paint: overlapping strips
// of consecutive samples grow one rectangle, strips apart stay apart (a page restart repaints
// both ends of the plot, not everything between).
#include <QPaintEvent>
#include <QtTest>

#include "ui/monitor/paint_pacer.h"

using namespace somatrix;

class CRecordingWidget : public QWidget {
public:
    CRecordingWidget() : m_pacer(this) {}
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
        for (const QRect& rc : {QRect(0, 0, 8, 100), QRect(3, 0, 8, 100), QRect(100, 40, 10, 10),
                                QRect(102, 42, 4, 4), QRect(20, 60, 200, 5)}) {
            invalidate(rc);  // the page restarts, and other things apart, inside and across
        }
        QTRY_VERIFY(w.m_nPaints > 0);
        QTest::qWait(50);
        QCOMPARE(w.m_nPaints, 1);
        QCOMPARE(w.m_painted, asked);
        QVERIFY(!w.m_painted.contains(QPoint(300, 10)));
    }
};

QTEST_MAIN(PaintPacerTest)
#include "paint_pacer_test.moc"
