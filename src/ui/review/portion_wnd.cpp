/*
 * Paints the overview strip from its CPortionView model and feeds left-button presses and drags
 * into that model. The setters pass totals, view and selection to the model and repaint; SetMarks
 * also keeps the ticks' samples for reducing them to columns. Painting goes background, view box,
 * selection, then ticks on top. When the model accepts a drag, the parent wave window is given the
 * model's new view through SetView.
 */
#include "ui/review/portion_wnd.h"

#include <QMouseEvent>
#include <QPainter>

#include "review/overlay_columns.h"
#include "ui/review/review_colors.h"
#include "ui/review/review_texts.h"
#include "ui/review/wave_disp_wnd.h"

namespace somatrix {

CPortionWnd::CPortionWnd(CWaveDispWnd* parent) : QWidget(parent), m_pParent(parent) {
    setAccessibleName(review::OverviewName());
    // paintEvent fills the whole rectangle first, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPortionWnd::SetTotal(int64_t count) {
    m_model.SetTotal(count);
    update();
}

void CPortionWnd::SetView(int64_t start, int64_t end) {
    m_model.SetView(start, end);
    update();
}

void CPortionWnd::SetSelection(int64_t low, int64_t high) {
    m_model.SetSelection(low, high);
    update();
}

void CPortionWnd::SetMarks(CMarkTicks marks) {
    m_marks = std::move(marks);
    // The samples are taken once per SetMarks rather than on every paint.
    m_markSamples = MarkSamples(m_marks);
    update();
}

void CPortionWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int t = 0;
    const int b = height();
    painter.fillRect(rect(), review::kOverviewBackground);

    // The box covers columns left..right-1 and every row; its outline is stroked on those
    // edges, then the shadow runs along the bottom row and up the right column.
    const CPixelRange box = m_model.ViewBox(w);
    const int left = box.m_nLeft;
    const int right = box.m_nRight;
    if (right > left) {
        painter.fillRect(QRect(left, t, right - left, b - t), review::kViewBoxFill);
        painter.setPen(review::kViewBoxOutline);
        // A one-pixel pen's drawRect covers width+1 columns, hence the −1. Example: left 10, right
        // 20 fills columns 10..19, and the outline also spans 10..19.
        painter.drawRect(QRect(left, t, right - left - 1, b - t - 1));
        painter.setPen(review::kViewBoxShadow);
        painter.drawLine(left + 1, b - 1, right - 1, b - 1);
        painter.drawLine(right - 1, b - 1, right - 1, t);
    }

    if (m_model.HasSelection()) {
        const CPixelRange sel = m_model.SelectionBox(w);
        painter.setPen(review::kOverviewSelection);
        // A selection that maps to one column is drawn as a full-height line so it stays visible.
        if (sel.m_nLeft == sel.m_nRight) {
            painter.drawLine(sel.m_nLeft, t, sel.m_nLeft, b - 1);
        } else {
            // Filled between rows 1 and b−2 and columns left..right−1.
            const QRect r(QPoint(sel.m_nLeft, t + 1), QPoint(sel.m_nRight - 1, b - 2));
            painter.fillRect(r, review::kOverviewSelection);
        }
    }
    const int64_t total = m_model.Total();
    if (total > 0) {
        // One tick per column that holds any, however many annotations the recording has.
        const double perPixel = w > 0 ? static_cast<double>(total) / w : 1.0;
        FirstInColumns({0, perPixel, w}, m_markSamples, m_markColumns);
        for (const auto& [first, end] : ColumnRuns(m_markColumns)) {
            painter.fillRect(first, t, end - first, (b - t) / 3 + 1, review::kMarkTick);
        }
    }
}

void CPortionWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the model's width current, so presses and drags are converted with the width now
    // shown.
    m_model.SetWidth(width());
}

void CPortionWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        m_model.ButtonDown(p.x(), p.y());
    }
}

void CPortionWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint p = event->position().toPoint();
    // When Drag returns false, neither a repaint nor the wave window's SetView follows.
    if (!m_model.Drag(p.x(), p.y())) {
        return;
    }
    update();
    if (m_pParent != nullptr) {
        m_pParent->SetView(m_model.ViewStart(), m_model.ViewEnd());
    }
}

}  // namespace somatrix
