// The wave window's stacked rows: one signal a row on the time axis of the first, each row
// rendered from its own view into its band of the window's image.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "review/overlay_columns.h"
#include "ui/review/review_colors.h"
#include "ui/review/review_texts.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_image.h"

namespace somatrix {

namespace {

const QColor kRowSeparator(89, 108, 123);
const QColor kRowLabel(230, 230, 230);
const QColor kRowBeatTick(255, 96, 96);
constexpr int kRowTickBand = 9;

}  // namespace

void CWaveDataWnd::SetRows(std::vector<CStackRowSignal> rows, int bottom) {
    if (rows.size() < 2 && m_rows.empty()) {
        return;  // one signal alone, as it already is
    }
    for (CRow& row : m_rows) {
        delete row.m_pAccess;
    }
    m_rows.clear();
    m_nRowsBottom = bottom;
    if (rows.size() > 1) {
        for (size_t k = 0; k < rows.size(); ++k) {
            CRow row;
            row.m_signal = std::move(rows[k]);
            if (k > 0) {
                // Each row its own pyramid: a pan of the axis costs every row a lookup only.
                row.m_view.SetGaps(row.m_signal.m_gaps);
                row.m_view.SetData(row.m_signal.m_pSamples, row.m_signal.m_nCount);
            }
            // Mouse and keys stay the window's: the stand-in only names the row and its place.
            row.m_pAccess = new QWidget(this);
            row.m_pAccess->setAttribute(Qt::WA_TransparentForMouseEvents);
            row.m_pAccess->setAccessibleName(
                review::RowName(static_cast<int>(k) + 1, row.m_signal.m_strLabel));
            row.m_pAccess->setAccessibleDescription(review::RowDescription(
                row.m_signal.m_strUnit, QString::number(row.m_signal.m_fRate)));
            row.m_pAccess->show();
            m_rows.push_back(std::move(row));
        }
    }
    // The cursors start again on the axis row.
    m_cursors.SetCount(m_view.SampleCount());
    LayoutRows();
    UpdateReadout();
    Render();
}

void CWaveDataWnd::SetRowsBottom(int bottom) {
    if (bottom == m_nRowsBottom || !Stacked()) {
        return;
    }
    m_nRowsBottom = bottom;
    LayoutRows();
    Render();
}

void CWaveDataWnd::LayoutRows() {
    if (!Stacked()) {
        m_bands.clear();
        m_view.Resize(width(), height());
        return;
    }
    m_bands = StackBands(m_rows.size(), height(), m_nRowsBottom);
    for (size_t k = 0; k < m_rows.size(); ++k) {
        const CRowBand band = RowBand(k);
        if (k == 0) {
            m_view.Resize(width(), band.m_nHeight);
        } else {
            m_rows[k].m_view.Resize(width(), band.m_nHeight);
        }
        m_rows[k].m_pAccess->setGeometry(0, band.m_nTop, width(), band.m_nHeight);
    }
}

void CWaveDataWnd::SetRowBeats(size_t k, std::vector<int64_t> beats) {
    if (k == 0 || k >= m_rows.size()) {
        return;
    }
    // Ticked by the axis row's columns, as the annotations are.
    CRow& row = m_rows[k];
    const CStackAxis axis(m_rows[0].m_signal.m_fRate);
    row.m_beatsOnAxis.clear();
    for (int64_t b : beats) {
        row.m_beatsOnAxis.push_back(
            static_cast<int64_t>(std::floor(axis.AxisOf(b, row.m_signal.m_fRate))));
    }
    row.m_beats = std::move(beats);
    update();
}

void CWaveDataWnd::RenderRows() {
    if (m_bands.empty()) {  // too low a window for any row
        m_image.fill(review::kWaveBackground);
        return;
    }
    m_image.fill(kRowSeparator);
    const CStackAxis axis(m_rows[0].m_signal.m_fRate);
    for (size_t k = 0; k < m_rows.size(); ++k) {
        const CRowBand band = RowBand(k);
        if (band.m_nHeight <= 0) {
            continue;
        }
        CWaveView& view = k == 0 ? m_view : m_rows[k].m_view;
        if (k > 0) {
            const CRowFollow follow =
                axis.Follow(m_view.ViewStart(), m_view.XScale(), m_rows[k].m_signal.m_fRate);
            view.FollowView(follow.m_fStart, follow.m_fXScale);
            if (view.GridOn() != m_view.GridOn()) {
                view.ToggleGrid();
            }
        }
        // The band as an image of its own over the window image's pixels: no copy.
        QImage part(m_image.scanLine(band.m_nTop), m_image.width(), band.m_nHeight,
                    m_image.bytesPerLine(), m_image.format());
        RenderWaveImage(part, view, ETracePath::kColumns, m_columns);
    }
    // What lies below the rows (behind the heart-rate strip) is the trace's background.
    const int below = m_bands.back().m_nTop + m_bands.back().m_nHeight;
    if (below < m_image.height()) {
        QPainter painter(&m_image);
        painter.fillRect(0, below, m_image.width(), m_image.height() - below,
                         review::kWaveBackground);
    }
}

void CWaveDataWnd::PaintRows(QPainter& painter) {
    if (!Stacked()) {
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    for (size_t k = 0; k < m_rows.size(); ++k) {
        CRow& row = m_rows[k];
        const CRowBand band = RowBand(k);
        // Beat ticks along the top of rows after the first (the overlay ticks the first).
        if (k > 0 && !row.m_beatsOnAxis.empty()) {
            FirstInColumns({m_view.ViewStart(), m_view.XScale(), width()}, row.m_beatsOnAxis,
                           row.m_beatColumns);
            for (const auto& [first, end] : ColumnRuns(row.m_beatColumns)) {
                painter.fillRect(first, band.m_nTop + 1, end - first + 1, kRowTickBand - 2,
                                 kRowBeatTick);
            }
        }
        // The row's label and unit at its top right, clear of the readout and the ticks.
        const QString text = row.m_signal.m_strUnit.isEmpty()
                                 ? row.m_signal.m_strLabel
                                 : row.m_signal.m_strLabel + QStringLiteral("  (") +
                                       row.m_signal.m_strUnit + QLatin1Char(')');
        const int textWidth = metrics.horizontalAdvance(text);
        const QRect box(width() - textWidth - 10, band.m_nTop + kRowTickBand + 1, textWidth + 6,
                        metrics.height() + 2);
        painter.fillRect(box, QColor(0, 0, 0, 160));
        painter.setPen(kRowLabel);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

size_t CWaveDataWnd::RowAt(int y) const {
    const int k = RowAtY(m_bands, y);
    return k < 0 ? 0 : static_cast<size_t>(k);
}

int64_t CWaveDataWnd::RowSampleAtPixel(size_t k, int x) const {
    if (k == 0 || k >= m_rows.size()) {
        return m_view.SampleAtPixel(x);
    }
    // The row's sample nearest the column's time, read from the view the row is drawn with.
    const CWaveView& view = m_rows[k].m_view;
    const double at =
        static_cast<double>(view.ViewStart()) + view.StartFraction() + x * view.XScale();
    const auto last = static_cast<double>(m_rows[k].m_signal.m_nCount) - 1;
    return static_cast<int64_t>(std::clamp(std::round(at), 0.0, std::max(last, 0.0)));
}

int CWaveDataWnd::RowPixelOfSample(size_t k, int64_t s) const {
    const CWaveView& view = RowView(k < m_rows.size() ? k : 0);
    const double from = static_cast<double>(s - view.ViewStart()) - view.StartFraction();
    if (from < 0 || s >= view.ViewEnd()) {
        return -1000;
    }
    return static_cast<int>(std::trunc(from / view.XScale()));
}

CCursorSignal CWaveDataWnd::CursorSignalOf(size_t k) const {
    if (k == 0 || k >= m_rows.size()) {
        return {m_view.Samples(), m_dSampleRate, m_dScale, m_dOffset};
    }
    const CStackRowSignal& signal = m_rows[k].m_signal;
    return {signal.m_pSamples, signal.m_fRate, signal.m_fScale, signal.m_fOffset};
}

void CWaveDataWnd::PlaceCursorOnRow(int which, size_t row, int64_t s) {
    if (row >= std::max<size_t>(m_rows.size(), 1)) {
        return;
    }
    const int64_t count = row == 0 ? m_view.SampleCount() : m_rows[row].m_signal.m_nCount;
    m_cursors.PlaceOnRow(which, static_cast<int>(row), count, s);
    UpdateReadout();
    update();
}

}  // namespace somatrix
