/*
 * Plots one live channel by feeding samples into a CChannelTrace, which maps time and value to
 * columns and rows, and by repainting through a CPaintPacer. Each change (new samples, a lock, a
 * refresh) invalidates the pacer. Each paint asks the trace for the points at the session's
 * current time, draws runs of points broken at gaps, overlays the session's markers, and records
 * how long the oldest unpainted change waited. m_markers refers to the session's own vector, so
 * that vector must outlive the plot.
 */
#include "ui/session/channel_plot.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <chrono>

namespace somatrix {

namespace {
// Caps the stored latencies; once the cap is reached, paints are still counted but their delays
// are not kept.
constexpr size_t kMaxLatencies = 100000;
}  // namespace

CChannelPlot::CChannelPlot(std::function<double()> now, const std::vector<CSessionMarker>& markers,
                           QWidget* parent)
    : QWidget(parent), m_now(std::move(now)), m_markers(markers), m_pacer(this) {
    // Every paint fills the whole rectangle black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(60);
    setFocusPolicy(Qt::StrongFocus);
}

// A whole batch is added before one invalidation, so a burst asks for a single repaint.
void CChannelPlot::AddSamples(const double* sec, const double* values, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        m_trace.Add(sec[i], values[i]);
    }
    m_pacer.InvalidateAll();
}

void CChannelPlot::SetRate(double rate) {
    // Three sample periods (at least a tenth of a second): a late burst is not "no data".
    m_trace.SetJoinSec(rate > 0 ? std::max(0.1, 3.0 / rate) : 2.0);
}

void CChannelPlot::SetLocked(bool locked) {
    m_trace.SetLocked(locked, m_now());
    m_pacer.InvalidateAll();
}

void CChannelPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The plot's full width spans kSpanSec (10 s).
    m_trace.SetGeometry(width(), height(), kSpanSec);
}

void CChannelPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const double now = m_now();
    m_trace.BuildTrace(now, m_points);
    m_nLastColumns = m_trace.Width();
    painter.setPen(QPen(QColor(0x5f, 0xd3, 0x8d), 1));
    QPolygon run;
    // A run of two or more points is drawn as a polyline, a run of one as a single point, and an
    // empty run draws nothing.
    auto flush = [&] {
        if (run.size() > 1) {
            painter.drawPolyline(run);
        } else if (run.size() == 1) {
            painter.drawPoint(run.first());
        }
        run.clear();
    };
    for (const CPlotPoint& p : m_points) {
        // A negative x marks a break: the run so far is drawn and a new one starts, so gaps in the
        // data are not bridged.
        if (p.m_nX < 0) {
            flush();
        } else {
            run.append(QPoint(p.m_nX, p.m_nY));
        }
    }
    flush();
    // The markers: a flag at the top of a line across the plot, as on every other channel.
    painter.setPen(QPen(QColor(0xf5, 0xc2, 0x42), 1, Qt::DashLine));
    for (const CSessionMarker& marker : m_markers) {
        const int x = m_trace.ColumnOf(marker.m_fSec, now);
        // A negative column means the marker lies outside the visible span.
        if (x < 0) {
            continue;
        }
        painter.drawLine(x, 0, x, height());
        painter.fillRect(QRect(x, 0, 8, 6), QColor(0xf5, 0xc2, 0x42));
    }
    // A delay is recorded only when the pacer reports a pending change (a non-negative time), and
    // it is read before Painted() below.
    const qint64 oldest = m_pacer.OldestUnpaintedNs();
    if (oldest >= 0 && m_latencyMs.size() < kMaxLatencies) {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        const qint64 nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
        m_latencyMs.push_back(static_cast<float>(nowNs - oldest) / 1e6f);
    }
    ++m_nPaints;
    m_pacer.Painted();
}

}  // namespace somatrix
