/*
 * Keeps the review wave window's beat list and its analysis together and draws them through child
 * widgets laid over that window: CBeatTicks marks the pixel columns that hold beats, CRateStrip
 * paints the heart-rate band or the detection's progress, and a CTimingStrip sits above the rate
 * strip. Loading runs LoadStored and then, when it returns a detector, a detection whose result
 * arrives through Detected; LoadSource runs both in turn on the calling thread. Edits, cuts,
 * stored loads and clearing go through BeatsChanged, which analyses the beats again before the
 * layers repaint, while Detected takes its analysis as given. An event filter on the wave window
 * places the layers on resize and turns Ctrl+left clicks into beat toggles.
 */
#include "ui/review/beat_overlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/source_beats.h"
#include "review/overlay_columns.h"
#include "ui/review/band_painter.h"
#include "ui/review/beat_texts.h"
#include "ui/review/timing_strip.h"
#include "ui/review/wave_data_wnd.h"

namespace somatrix {

namespace {

const QColor kTick(255, 96, 96);
// An alpha of 170 out of 255 leaves the trace under the strip faintly visible.
const QColor kStripBackground(0, 0, 0, 170);
const QColor kStripLine(255, 200, 64);
const QColor kStripInk(220, 220, 220);

// Maps the pixel columns of a widget `width` pixels wide over the view, from the view's first
// sample and its scale, in the form the column helpers take.
CColumnMapping MappingOf(const CWaveView& view, int width) {
    return {view.ViewStart(), view.XScale(), width};
}

// Ticks above the trace at every column that holds a beat.
class CBeatTicks : public QWidget {
public:
    CBeatTicks(CBeatOverlay& overlay, QWidget* parent) : QWidget(parent), m_overlay(overlay) {
        // Clicks pass through to the wave window, where the overlay's event filter handles
        // Ctrl+click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(review::BeatTicksName());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const CWaveView& view = m_overlay.Wave()->View();
        const CBeatList& beats = m_overlay.Beats();
        // m_first is refilled on each paint, and the buffer is reused between paints.
        FirstInColumns(MappingOf(view, width()), beats.Samples(), m_first);
        QPainter painter(this);
        // Two pixels a tick: a run of columns fills one pixel further.
        for (const auto& [first, end] : ColumnRuns(m_first)) {
            // Starting at y 1 with the height less 2 leaves a one-pixel margin above and below
            // each tick.
            painter.fillRect(first, 1, end - first + 1, height() - 2, kTick);
        }
        // The +1 counts a beat on the view's last sample as in view; last - first is then the
        // number of beats in view.
        const auto [first, last] = beats.Within(view.ViewStart(), view.ViewEnd() + 1);
        const QString description = review::BeatTicksDescription(static_cast<int>(last - first),
                                                                 static_cast<int>(beats.Count()));
        // The description is set only when its text changes, so repaints with the same text raise
        // no change.
        if (description != accessibleDescription()) {
            setAccessibleDescription(description);
        }
    }

private:
    CBeatOverlay& m_overlay;
    std::vector<int64_t> m_first;
};

// The heart rate over the view's time, scaled to the rates it shows: per pixel column the
// range of the rates that end in it, joined to the previous column unless "no data" lies
// between.
class CRateStrip : public QWidget {
public:
    CRateStrip(CBeatOverlay& overlay, QWidget* parent) : QWidget(parent), m_overlay(overlay) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(review::RateStripName());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kStripBackground);
        painter.setFont(font());
        painter.setPen(kStripInk);
        QString description;
        if (m_overlay.Detecting()) {
            // Progress is a fraction; 0.457 floors to 45 percent.
            const int percent = static_cast<int>(std::floor(m_overlay.Progress() * 100));
            description = review::BeatsDetecting(percent);
            painter.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             description);
        } else if (!m_overlay.Analysis().m_band.Columns(
                       MappingOf(m_overlay.Wave()->View(), width()), m_columns)) {
            // Reached when the band gives no columns for this view. The label is shown with dashes
            // instead of a band.
            painter.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             review::RateStripLabel() + QStringLiteral("  --"));
            description = review::RateStripEmpty();
        } else {
            description = PaintBand(painter);
        }
        if (description != accessibleDescription()) {
            setAccessibleDescription(description);
        }
    }

private:
    // The free PaintBand needs the somatrix:: qualifier because this member of the same name hides
    // it. The rounded range it returns becomes the accessible description.
    QString PaintBand(QPainter& painter) {
        // At least 10 per minute top to bottom, so that steady rates stay flat.
        const auto [lo, hi] = somatrix::PaintBand(painter, rect(), m_columns, 10.0, kStripLine,
                                                  kStripInk, review::RateStripLabel(), m_lines);
        return review::RateStripDescription(lo, hi);
    }

    CBeatOverlay& m_overlay;
    // Column buffer filled by the band's Columns on each paint and reused between paints, as is
    // m_lines, the scratch buffer PaintBand draws from.
    std::vector<CRateColumn> m_columns;
    std::vector<QLine> m_lines;
};

}  // namespace

// Parented to the wave window, so the overlay and its three layers go when the window does.
CBeatOverlay::CBeatOverlay(CWaveDataWnd* wave)
    : QObject(wave),
      m_pWave(wave),
      m_pTicks(new CBeatTicks(*this, wave)),
      m_pStrip(new CRateStrip(*this, wave)),
      m_pTiming(new CTimingStrip(wave)) {
    wave->installEventFilter(this);
    // Ticks and rate strip stay hidden until there are beats or a detection to show; the timing
    // strip is not hidden here.
    m_pTicks->hide();
    m_pStrip->hide();
    // Gives the layers their first geometry; later resizes reach Place through the event filter.
    Place();
}

void CBeatOverlay::LoadSource(const CReviewSource& source) {
    // LoadStored returns no kind when the beats are already in place (stored, or none for this
    // signal). Only a kind means detection is still needed.
    const std::optional<EBeatSource> kind = LoadStored(source);
    if (!kind) {
        return;
    }
    const double rate = source.SampleRate();
    std::vector<int64_t> samples;
    for (double t : DetectSourceBeats(source, *kind)) {
        // Detected times in seconds become rounded sample indices; at 500 Hz, 1.2345 s is 617.25
        // and rounds to 617.
        samples.push_back(std::llround(t * rate));
    }
    CBeatAnalysis analysis;
    AnalyseBeats(std::move(samples), rate, source.Gaps(), analysis);
    Detected(source, std::move(analysis));
}

std::optional<EBeatSource> CBeatOverlay::LoadStored(const CReviewSource& source) {
    // Cleared first, so the Clear and stored paths finish with no progress showing.
    m_bDetecting = false;
    const std::optional<EBeatSource> kind = BeatSourceOf(source, source.SelectedSignal());
    if (!kind || source.Empty()) {
        Clear();
        return std::nullopt;
    }
    // Kept for later BeatsChanged calls, which analyse with these gaps.
    m_gaps = source.Gaps();
    const double rate = static_cast<double>(source.SampleRate());
    // Corrected beats kept as "R" annotations stand instead of a new detection.
    std::vector<int64_t> samples;
    // Only ECG signals read stored annotations; other beat sources always return a detector.
    if (*kind == EBeatSource::Ecg) {
        for (double t : BeatAnnotations(source)) {
            samples.push_back(std::llround(t * rate));
        }
    }
    const bool bStored = !samples.empty();
    // Set runs even with no stored beats. It records the samples, rate and beat source that
    // Detected later reads back through m_beats.Source().
    m_beats.Set(std::move(samples), source.Samples(), source.SampleCount(), rate, *kind,
                source.Gaps());
    if (bStored) {
        BeatsChanged();
        return std::nullopt;
    }
    // The old band is dropped so that the strip shows only progress while the ticks are hidden.
    m_analysis = CBeatAnalysis{};
    m_bDetecting = true;
    m_dProgress = 0;
    m_pTicks->hide();
    m_pStrip->show();
    Refresh();
    return kind;
}

void CBeatOverlay::Detected(const CReviewSource& source, CBeatAnalysis analysis) {
    m_bDetecting = false;
    m_gaps = source.Gaps();
    // analysis.m_beats is copied here, before the move below empties analysis.
    m_beats.Set(analysis.m_beats, source.Samples(), source.SampleCount(),
                static_cast<double>(source.SampleRate()), m_beats.Source(), source.Gaps());
    // The given analysis is used as is, with no second run of AnalyseBeats.
    m_analysis = std::move(analysis);
    ShowBeats();
    emit BeatsDetected();
}

void CBeatOverlay::ShowProgress(double done) {
    // Progress is always stored, but the strip repaints only during a detection.
    m_dProgress = done;
    if (m_bDetecting) {
        m_pStrip->update();
    }
}

void CBeatOverlay::StoreInto(CReviewSource& source) const {
    std::vector<double> times;
    for (int64_t b : m_beats.Samples()) {
        // A negative sample index is clamped to 0 before the unsigned conversion.
        times.push_back(source.SampleSeconds(static_cast<uint32_t>(std::max<int64_t>(0, b))));
    }
    StoreBeatAnnotations(source, times);
}

void CBeatOverlay::Cut(int64_t start, int64_t end, const uint16_t* samples, uint32_t count,
                       std::vector<CSampleGap> gaps) {
    // The gaps are set first because SetSamples and BeatsChanged both read m_gaps.
    m_gaps = std::move(gaps);
    m_beats.Cut(start, end);
    m_beats.SetSamples(samples, count, m_gaps);
    BeatsChanged();
}

void CBeatOverlay::Clear() {
    m_bDetecting = false;
    m_beats.Clear();
    m_gaps.clear();
    // The timing comes back with the next analysis of a recording that holds it.
    m_pTiming->Clear();
    // With the list empty, ShowBeats then hides the ticks and the rate strip.
    BeatsChanged();
}

void CBeatOverlay::BeatsChanged() {
    AnalyseBeats(m_beats.Samples(), m_beats.Rate(), m_gaps, m_analysis);
    ShowBeats();
}

void CBeatOverlay::ShowBeats() {
    const bool bShown = m_beats.Count() > 0;
    m_pTicks->setVisible(bShown);
    m_pStrip->setVisible(bShown);
    Refresh();
}

void CBeatOverlay::Refresh() {
    m_pTicks->update();
    m_pStrip->update();
    m_pTiming->update();
}

// Stacks the layers from the bottom. With h 40, the strip sits at y 9 with height min(56, 31) =
// 31, and the timing strip gets height max(0, min(kHeight, 40-56-9)) = 0. This keeps every layer
// below the tick band and no height negative.
void CBeatOverlay::Place() {
    const int w = m_pWave->width();
    const int h = m_pWave->height();
    m_pTicks->setGeometry(0, 0, w, kTickBand);
    m_pStrip->setGeometry(0, std::max(kTickBand, h - kStripHeight), w,
                          std::min(kStripHeight, std::max(0, h - kTickBand)));
    const int timingTop = std::max(kTickBand, h - kStripHeight - CTimingStrip::kHeight);
    m_pTiming->setGeometry(
        0, timingTop, w,
        std::max(0, std::min(CTimingStrip::kHeight, h - kStripHeight - timingTop)));
}

bool CBeatOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pWave) {
        if (event->type() == QEvent::Resize) {
            Place();
        } else if ((event->type() == QEvent::MouseButtonPress ||
                    event->type() == QEvent::MouseButtonDblClick) &&
                   m_pWave->View().SampleCount() > 0 && !m_bDetecting) {
            // Reached only for presses and double-clicks on a non-empty view outside a detection.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                (mouse->modifiers() & Qt::ControlModifier) != 0) {
                const CWaveView& view = m_pWave->View();
                const int x = mouse->position().toPoint().x();
                const int64_t sample = view.SampleAtPixel(x);
                // The beat under the pointer: within 6 pixels, or 80 ms when zoomed in far.
                const int64_t tolerance =
                    std::max<int64_t>(std::abs(view.SampleAtPixel(x + 6) - sample),
                                      std::llround(0.08 * m_beats.Rate()));
                m_beats.Toggle(sample, tolerance);
                BeatsChanged();
                emit BeatsEdited();
                // Consuming the event keeps the wave window from also acting on the Ctrl+click.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace somatrix
