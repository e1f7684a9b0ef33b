#pragma once
// Collects a window's invalid rectangles and hands them to QWidget::update at most once per
// screen refresh (see CPaintPacing): a burst of samples becomes one paint. All live windows share
// one frame clock, so the plot and the information panel are updated together and their window
// is composed once per frame, not once for each of them.
#include <QRegion>
#include <functional>

class QWidget;

namespace somatrix {

class CPaintPacer {
public:
    explicit CPaintPacer(QWidget* widget);
    ~CPaintPacer();
    CPaintPacer(const CPaintPacer&) = delete;
    CPaintPacer& operator=(const CPaintPacer&) = delete;

    void Invalidate(const QRect& rect);
    void InvalidateAll();

    // For a window that learns what changed on screen only by laying itself out: Changed() asks
    // for the next frame, and the collector, called then, gives the region to update. Many
    // changes between two frames thus cost one layout.
    void SetCollector(std::function<QRegion()> collect) { m_collect = std::move(collect); }
    void Changed();
    // Whether changes wait for their update (a paint now would not show them yet).
    bool HasPending() const { return m_nPendingNs >= 0; }

    // Steady-clock time in nanoseconds of the oldest change that the next paint shows (handed to
    // update() and not painted yet), -1 for none; the display benchmark measures its age.
    qint64 OldestUnpaintedNs() const { return m_nFlushedNs; }
    // The window painted: everything handed to update() so far is on screen.
    void Painted() { m_nFlushedNs = -1; }

    // Hands the pending rectangles to the window (the frame clock calls it).
    void Flush();

private:
    // What Flush hands over: m_pending and m_run.
    QRegion Pending() const;

    QWidget* m_pWidget;
    std::function<QRegion()> m_collect;
    QRegion m_pending;
    // The rectangle the latest invalidations grew: a plot asks for an overlapping strip with
    // every sample, and growing one rectangle costs no region union (which allocates) each time.
    QRect m_run;
    qint64 m_nPendingNs = -1;  // oldest change still waiting for the frame clock
    qint64 m_nFlushedNs = -1;  // oldest change handed to update()
};

}  // namespace somatrix
