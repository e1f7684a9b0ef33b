// The wave window's two measurement cursors: painting, dragging, the key and the readout.
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "report/number_format.h"
#include "ui/review/review_texts.h"
#include "ui/review/wave_data_wnd.h"

namespace somatrix {

namespace {

// Index 0 is cursor A's colour and index 1 cursor B's; PaintCursors uses it for both the dashed
// line and the name.
const QColor kCursorColour[2] = {QColor(255, 64, 255), QColor(64, 200, 255)};

}  // namespace

// The rate, scale and offset are what CursorSignalOf hands the readout for row 0, the shown
// signal. The readout is rebuilt at once so its values follow the new scale.
void CWaveDataWnd::SetValueScale(double sampleRate, double scale, double offset) {
    m_dSampleRate = sampleRate;
    m_dScale = scale;
    m_dOffset = offset;
    UpdateReadout();
}

// The pair gets the current view's start and end, so cursors switched on can be placed inside what
// is shown. The readout is then shown or hidden to match.
void CWaveDataWnd::ToggleCursors() {
    m_cursors.Toggle(m_view.ViewStart(), m_view.ViewEnd());
    UpdateReadout();
    update();
}

void CWaveDataWnd::PlaceCursor(int which, int64_t s) {
    m_cursors.Place(which, s);
    UpdateReadout();
    update();
}

void CWaveDataWnd::keyPressEvent(QKeyEvent* event) {
    // Only a bare C toggles the cursors; with any modifier the key goes on to QWidget's own
    // handling.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::NoModifier) {
        ToggleCursors();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CWaveDataWnd::PaintCursors(QPainter& painter) {
    if (!m_cursors.Visible()) {
        return;
    }
    // RowPixelOfSample returns -1000 for a sample outside its row's view, so such a cursor is
    // skipped on that paint.
    for (int which = 0; which < 2; ++which) {
        const auto row = static_cast<size_t>(m_cursors.Row(which));
        const int x = RowPixelOfSample(row, m_cursors.Sample(which));
        if (x < 0) {
            continue;
        }
        const QString name = which == 0 ? QStringLiteral("A") : QStringLiteral("B");
        // The dashed line runs the full window height, across every stacked row.
        painter.setPen(QPen(kCursorColour[which], 1, Qt::DashLine));
        painter.drawLine(x, 0, x, height() - 1);
        painter.setPen(kCursorColour[which]);
        // Unstacked, the name sits at the bottom beside the line.
        if (!Stacked()) {
            painter.drawText(x + 3, height() - 6, name);
            continue;
        }
        // The line spans every row; solid and named on the row whose value it reads.
        const CRowBand band = RowBand(row);
        // A second, solid two-pixel line is drawn over only the band of the cursor's row.
        painter.setPen(QPen(kCursorColour[which], 2));
        painter.drawLine(x, band.m_nTop, x, band.m_nTop + band.m_nHeight - 1);
        painter.drawText(x + 4, band.m_nTop + band.m_nHeight - 6, name);
    }
}

// Returns true when a cursor took the press, so mousePressEvent starts no selection.
bool CWaveDataWnd::PressCursor(int x, int y) {
    if (!m_cursors.Visible()) {
        return false;
    }
    // A cursor outside the view cannot be grabbed: its column is then far away.
    const auto column = [this](int which) {
        return RowPixelOfSample(static_cast<size_t>(m_cursors.Row(which)),
                                m_cursors.Sample(which));
    };
    // Grab gets the press column and both cursors' columns; a negative result means neither cursor
    // was taken.
    const int which = m_cursors.Grab(x, column(0), column(1));
    if (which < 0) {
        return false;
    }
    if (Stacked()) {
        // Taken on another row, the cursor moves there: it reads that row's signal.
        const size_t row = RowAt(y);
        if (static_cast<int>(row) != m_cursors.Row(which)) {
            // The cursor is put at the sample of the new row under the press column.
            PlaceCursorOnRow(which, row, RowSampleAtPixel(row, x));
        }
    }
    return true;
}

bool CWaveDataWnd::DragCursor(int x) {
    const int which = m_cursors.Grabbed();
    // x is mapped into the samples of the row the cursor already sits on, so a drag never changes
    // its row. A false DragTo result leaves the readout and the paint untouched.
    if (which < 0 ||
        !m_cursors.DragTo(RowSampleAtPixel(static_cast<size_t>(m_cursors.Row(which)), x))) {
        return false;
    }
    UpdateReadout();
    update();
    return true;
}

bool CWaveDataWnd::ReleaseCursor() {
    // True only while a cursor drag is in progress, so mouseReleaseEvent then leaves the selection
    // drag alone.
    if (!m_cursors.Dragging()) {
        return false;
    }
    m_cursors.Release();
    return true;
}

void CWaveDataWnd::UpdateReadout() {
    // The label is made on first use as a child of the window, at its top left.
    if (m_pReadout == nullptr) {
        m_pReadout = new QLabel(this);
        m_pReadout->setAccessibleName(review::CursorReadoutName());
        m_pReadout->setStyleSheet(QStringLiteral(
            "QLabel { background: rgba(0, 0, 0, 200); color: white; border: 1px solid #808080;"
            " padding: 3px; }"));
        m_pReadout->move(6, 6);
    }
    // A hidden readout is also emptied, so its accessible text holds no stale values.
    if (!m_cursors.Visible()) {
        m_pReadout->hide();
        m_pReadout->clear();
        return;
    }
    // Unstacked, both rows are 0 and CursorSignalOf returns the window's own samples and scale.
    const auto rowA = static_cast<size_t>(m_cursors.Row(0));
    const auto rowB = static_cast<size_t>(m_cursors.Row(1));
    const CCursorSignal a = CursorSignalOf(rowA);
    const CCursorSignal b = CursorSignalOf(rowB);
    const CCursorReadout r = m_cursors.Readout(a, b);
    // Each signal's scale and offset decide how many decimals its values show.
    const int decimalsA = review::ValueDecimals(a.m_fScale, a.m_fOffset);
    const int decimalsB = review::ValueDecimals(b.m_fScale, b.m_fOffset);
    QString text;
    // Times show three decimals, Δt whole milliseconds and the rate one decimal.
    if (!Stacked()) {
        text = review::CursorLine(review::CursorName(0), review::FormatNumber(r.m_dTimeA, 3),
                                  review::FormatNumber(r.m_dValueA, decimalsA)) +
               QLatin1Char('\n') +
               review::CursorLine(review::CursorName(1), review::FormatNumber(r.m_dTimeB, 3),
                                  review::FormatNumber(r.m_dValueB, decimalsA)) +
               QLatin1Char('\n') +
               review::CursorDeltaLine(review::FormatNumber(r.m_dDeltaMs, 0),
                                       review::FormatNumber(r.m_dDeltaValue, decimalsA),
                                       review::FormatNumber(r.m_dBpm, 1));
    } else {
        // Each cursor names its signal; across signals Δt alone has a meaning.
        const auto line = [&](int which, size_t row, double seconds, double value, int decimals) {
            const CStackRowSignal& signal = m_rows[row].m_signal;
            return review::CursorRowLine(review::CursorName(which), signal.m_strLabel,
                                         review::FormatNumber(seconds, 3),
                                         review::FormatNumber(value, decimals), signal.m_strUnit);
        };
        // When both cursors read the same row, the delta line adds the value difference. Across
        // rows only Δt and the rate are shown.
        text = line(0, rowA, r.m_dTimeA, r.m_dValueA, decimalsA) + QLatin1Char('\n') +
               line(1, rowB, r.m_dTimeB, r.m_dValueB, decimalsB) + QLatin1Char('\n') +
               (rowA == rowB
                    ? review::CursorDeltaLine(review::FormatNumber(r.m_dDeltaMs, 0),
                                              review::FormatNumber(r.m_dDeltaValue, decimalsA),
                                              review::FormatNumber(r.m_dBpm, 1))
                    : review::CursorRowsDeltaLine(review::FormatNumber(r.m_dDeltaMs, 0),
                                                  review::FormatNumber(r.m_dBpm, 1)));
    }
    m_pReadout->setText(text);
    m_pReadout->setAccessibleDescription(text);
    m_pReadout->adjustSize();
    m_pReadout->show();
    m_pReadout->raise();
}

}  // namespace somatrix
