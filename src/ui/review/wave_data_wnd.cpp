/*
 * Keeps an off-screen RGB32 image the size of the window, drawn by Render from the CWaveView or,
 * when stacked, row by row. paintEvent copies only the damaged area from it, then draws the
 * inverted selection, the selection's left line, the annotation ticks and labels, the row
 * decorations and the cursors on top. A mouse press goes first to the measurement cursors and
 * otherwise starts a selection in the view; moves and releases keep the same order. Wheel and menu
 * commands change the view, render it again and report start, end and scales to the parent
 * display. SetData drops any stacked rows before loading new samples.
 */
#include "ui/review/wave_data_wnd.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "review/overlay_columns.h"
#include "ui/review/review_colors.h"
#include "ui/review/review_texts.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/review/wave_image.h"

namespace somatrix {

// Click focus means key C reaches keyPressEvent only after the window is clicked. The opaque
// attribute holds because paintEvent covers its whole area from the image or a fill.
CWaveDataWnd::CWaveDataWnd(CWaveDispWnd* parent) : QWidget(parent), m_pParent(parent) {
    setAccessibleName(review::WaveName());
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWaveDataWnd::SetData(const uint16_t* samples, uint32_t count, CPyramidSeed seed) {
    // New samples end any stacking: the rows' samples may be gone (the display stacks again).
    for (CRow& row : m_rows) {
        delete row.m_pAccess;
    }
    m_rows.clear();
    LayoutRows();
    m_view.SetData(samples, count, std::move(seed));
    m_cursors.SetCount(count);
    UpdateReadout();
    Render();
    if (m_pParent != nullptr) {
        m_pParent->SetValueRange(m_view.TopValue(), m_view.BottomValue());
    }
    ReportView();
}

void CWaveDataWnd::SetView(int64_t start, int64_t end) {
    m_view.SetView(start, end);
    Render();
}

void CWaveDataWnd::Render() {
    // The image is null before the first resize or while the window has no size; paintEvent then
    // fills the background instead.
    if (m_image.isNull()) {
        return;
    }
    if (Stacked()) {
        RenderRows();
    } else {
        RenderWaveImage(m_image, m_view, ETracePath::kColumns, m_columns);
    }
    update();
}

void CWaveDataWnd::ReportView() {
    if (m_pParent != nullptr) {
        m_pParent->SetViewInfo(m_view.ViewStart(), m_view.ViewEnd(), m_view.YScale(),
                               m_view.XScale());
    }
}

int CWaveDataWnd::SelLeftPixel() const {
    return m_view.PixelOfSample(m_view.SelLow());
}
int CWaveDataWnd::SelRightPixel() const {
    return m_view.PixelOfSample(m_view.SelHigh());
}

void CWaveDataWnd::UpdateColumns(int left, int right) {
    // The rectangle spans left - 3 to right + 3. For example, left 10 and right 20 give x 7 and
    // width 17, which covers columns 7 to 23.
    update(QRect(left - 3, 0, right - left + 7, height()));
}

void CWaveDataWnd::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_image.isNull()) {
        painter.fillRect(area, review::kWaveBackground);
        return;
    }
    painter.drawImage(area.topLeft(), m_image, area);
    const int a = SelLeftPixel();
    const int b = SelRightPixel();
    // The selection from a to b, clipped to the damaged area, is copied and inverted. When a
    // equals b the rectangle is empty and nothing is inverted.
    const QRect inverted = QRect(a, 0, b - a, height()).intersected(area);
    if (!inverted.isEmpty()) {
        QImage part = m_image.copy(inverted);
        part.invertPixels();
        painter.drawImage(inverted.topLeft(), part);
    }
    painter.setPen(review::kWaveCursor);
    painter.drawLine(a, 0, a, height() - 1);
    // One tick per column that holds any; a label where it does not run into the one before.
    FirstInColumns({m_view.ViewStart(), m_view.XScale(), width()}, m_markSamples, m_markColumns);
    for (const auto& [first, end] : ColumnRuns(m_markColumns)) {
        painter.fillRect(first, 0, end - first, height(), review::kMarkTick);
    }
    painter.setPen(review::kMarkTick);
    const QFontMetrics metrics = painter.fontMetrics();
    int labelFrom = 0;  // first column a label may start in
    for (size_t x = 0; x < m_markColumns.size(); ++x) {
        if (m_markColumns[x] < 0) {
            continue;
        }
        const int column = static_cast<int>(x);
        // labelFrom is the end of the last label plus 4 pixels. A label at column 100 that is 30
        // pixels wide sets it to 137. A tick at column 120 (123 < 137) then gets no label, while
        // one at 134 does.
        if (column + 3 >= labelFrom) {
            const QString& text = m_marks[static_cast<size_t>(m_markColumns[x])].m_strText;
            painter.drawText(column + 3, 12, text);
            labelFrom = column + 3 + metrics.horizontalAdvance(text) + 4;
        }
    }
    // Cursors are painted last so they lie over rows and ticks.
    PaintRows(painter);
    PaintCursors(painter);
}

void CWaveDataWnd::SetMarks(CMarkTicks marks) {
    m_marks = std::move(marks);
    // Tick samples are worked out once here; each paint only maps them to columns.
    m_markSamples = MarkSamples(m_marks);
    update();
}

void CWaveDataWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    LayoutRows();
    // The rows are laid out before the new image is made and rendered, so every view has its new
    // size. An empty size gives a null image, which Render skips.
    m_image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    Render();
}

void CWaveDataWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int x = event->position().toPoint().x();
    // If no cursor took the press, the old selection's columns and the clicked spot are repainted
    // before ButtonDown starts the new selection.
    if (PressCursor(x, event->position().toPoint().y())) {
        return;
    }
    UpdateColumns(SelLeftPixel(), SelRightPixel());
    UpdateColumns(x - 2, x + 2);
    m_view.ButtonDown(x);
    if (m_pParent != nullptr) {
        m_pParent->SetSelection(m_view.SelStart(), m_view.SelEnd());
    }
}

void CWaveDataWnd::mouseMoveEvent(QMouseEvent* event) {
    if (DragCursor(event->position().toPoint().x())) {
        return;
    }
    const int oldLeft = SelLeftPixel();
    const int oldRight = SelRightPixel();
    // False means the selection did not change, so nothing is reported or repainted. Otherwise the
    // union of the old and new selection columns is repainted.
    if (!m_view.MouseMove(event->position().toPoint().x())) {
        return;
    }
    if (m_pParent != nullptr) {
        m_pParent->SetSelection(m_view.SelLow(), m_view.SelHigh());
    }
    UpdateColumns(std::min(oldLeft, SelLeftPixel()), std::max(oldRight, SelRightPixel()));
}

void CWaveDataWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (ReleaseCursor()) {
            return;
        }
        if (m_view.Dragging()) {
            m_view.ButtonUp();
            update();
        }
    } else if (event->button() == Qt::RightButton) {
        QMenu* menu = CreateContextMenu();
        // The menu deletes itself on close; popup returns at once.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPosition().toPoint());
    }
}

void CWaveDataWnd::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click starts no new selection.
}

void CWaveDataWnd::wheelEvent(QWheelEvent* event) {
    // Wheel returns true only when the view changed. The event is accepted either way, so it does
    // not pass to the parent.
    if (m_view.Wheel(event->position().toPoint().x(), event->angleDelta().y())) {
        Render();
        ReportView();
    }
    event->accept();
}

QMenu* CWaveDataWnd::CreateContextMenu() {
    auto* menu = new QMenu(this);
    const auto add = [&](int id, const QString& text) {
        // Each action carries its id as data and calls OnCommand with that id.
        QAction* action = menu->addAction(text, this, [this, id] { OnCommand(id); });
        action->setData(id);
        return action;
    };
    add(review::ids::kZoomInX, review::ZoomInX());
    add(review::ids::kZoomOutX, review::ZoomOutX());
    add(review::ids::kZoomInY, review::ZoomInY());
    add(review::ids::kZoomOutY, review::ZoomOutY());
    QAction* grid = add(review::ids::kGrid, review::ShowGrid());
    grid->setCheckable(true);
    grid->setChecked(m_view.GridOn());
    add(review::ids::kCut, review::CutText());
    menu->addSeparator();
    QAction* cursors = add(review::ids::kCursors, review::CursorsItem());
    cursors->setCheckable(true);
    cursors->setChecked(m_cursors.Visible());
    // The display's items are added last, after a separator, each time the menu is built.
    if (m_extendMenu) {
        menu->addSeparator();
        m_extendMenu(menu);
    }
    return menu;
}

void CWaveDataWnd::OnCommand(int id) {
    switch (id) {
        case review::ids::kZoomInX:
            if (m_view.ZoomIn()) {
                Render();
                ReportView();
            }
            break;
        case review::ids::kZoomOutX:
            if (m_view.ZoomOut()) {
                Render();
                ReportView();
            }
            break;
        case review::ids::kGrid:
            m_view.ToggleGrid();
            Render();
            break;
        case review::ids::kCut:
            // The ordered selection, so a leftward drag removes what it covers.
            if (m_pParent != nullptr) {
                m_pParent->CutSelection(m_view.SelLow(), m_view.SelHigh());
            }
            break;
        case review::ids::kCursors:
            ToggleCursors();
            break;
        default:  // the vertical zoom items do nothing
            break;
    }
}

}  // namespace somatrix
