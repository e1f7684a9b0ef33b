/*
 * An overlay on the wave window that draws the recording's timing as a band. SetTiming turns the
 * timing into points and shows the strip only when there is a timing kind. paintEvent maps those
 * points to pixel columns for the wave's current view start and scale, and paints the band. It
 * paints "--" instead when Columns returns false, and keeps the accessible description in step
 * with what is drawn.
 */
#include "ui/review/timing_strip.h"

#include <QPainter>

#include "ui/review/band_painter.h"
#include "ui/review/beat_texts.h"
#include "ui/review/wave_data_wnd.h"

namespace somatrix {

namespace {

// Black at alpha 170, so the wave stays visible under the strip.
const QColor kBackground(0, 0, 0, 170);
const QColor kLine(96, 220, 255);
const QColor kInk(220, 220, 220);

}  // namespace

CTimingStrip::CTimingStrip(CWaveDataWnd* wave) : QWidget(wave), m_pWave(wave) {
    // Mouse events pass through to the wave window below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(review::TimingStripName());
    hide();
}

void CTimingStrip::SetTiming(const CRecordingTiming& timing, double sampleRate) {
    m_nKind = timing.m_nKind;
    m_band.SetPoints(TimingPoints(timing, sampleRate));
    setVisible(m_nKind != ETimingKind::kNone);
    update();
}

void CTimingStrip::Clear() {
    m_nKind = ETimingKind::kNone;
    m_band.Clear();
    hide();
}

void CTimingStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painter.setFont(font());
    const QString label = review::TimingStripLabel(m_nKind == ETimingKind::kFirstSound);
    const CWaveView& view = m_pWave->View();
    QString description;
    // m_columns is a member buffer that each paint fills anew for the current view and width.
    if (!m_band.Columns({view.ViewStart(), view.XScale(), width()}, m_columns)) {
        painter.setPen(kInk);
        painter.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         label + QStringLiteral("  --"));
        description = label + QStringLiteral(": --");
    } else {
        // At least 20 ms top to bottom, so that a steady timing stays flat.
        const auto [lo, hi] =
            PaintBand(painter, rect(), m_columns, 20.0, kLine, kInk, label, m_lines);
        description = review::TimingStripDescription(m_nKind == ETimingKind::kFirstSound, lo, hi);
    }
    // Set only when the text changed, as every paint computes it afresh.
    if (description != accessibleDescription()) {
        setAccessibleDescription(description);
    }
}

}  // namespace somatrix
