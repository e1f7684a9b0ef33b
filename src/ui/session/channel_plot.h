#pragma once
// One channel's live plot in the session window: the sensor's trace on the session's time axis
// with the last seconds in view, its scale automatic or locked, and the session's markers as
// flags. The column arithmetic lives in CChannelTrace; this window forwards, paces its repaints
// with the live plot's CPaintPacer and paints what the model says. GUI thread.
#include <QWidget>
#include <functional>
#include <vector>

#include "display/channel_trace.h"
#include "session/live_session.h"
#include "ui/monitor/paint_pacer.h"

namespace somatrix {

class CChannelPlot : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSpanSec = 10;

    // `now` gives the session's time (seconds) at the right edge; `markers` are the session's.
    CChannelPlot(std::function<double()> now, const std::vector<CSessionMarker>& markers,
                 QWidget* parent = nullptr);

    void AddSamples(const double* sec, const double* values, size_t n);
    void SetLocked(bool locked);
    // Samples per second of the channel's sensor (0: readings now and then).
    void SetRate(double rate);
    // A marker was added: the flags are drawn again.
    void Refresh() { m_pacer.InvalidateAll(); }
    const CChannelTrace& Trace() const { return m_trace; }
    const CPaintPacer& Pacer() const { return m_pacer; }
    // The most columns a paint has walked (never more than the plot is wide).
    int LastPaintColumns() const { return m_nLastColumns; }
    // For measuring the window at work: paints so far, and each paint's delay (ms) from the
    // oldest change it shows to its end.
    long long Paints() const { return m_nPaints; }
    const std::vector<float>& PaintLatenciesMs() const { return m_latencyMs; }
    void ResetStats() {
        m_nPaints = 0;
        m_latencyMs.clear();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<double()> m_now;
    const std::vector<CSessionMarker>& m_markers;
    CChannelTrace m_trace;
    CPaintPacer m_pacer;
    std::vector<CPlotPoint> m_points;  // reused by every paint
    int m_nLastColumns = 0;
    long long m_nPaints = 0;
    std::vector<float> m_latencyMs;
};

}  // namespace somatrix
