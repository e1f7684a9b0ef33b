#pragma once
// The review wave window: paints the off-screen image of the view, the inverted selection and
// the cursor line, and forwards mouse, wheel and context-menu commands to its CWaveView. Reports
// every view, scale and selection change to the review display, its parent.
//
// With several signals stacked the window paints one row each, on the time axis of the first
// (the shown signal, whose samples the view, selection and annotations count in); every other
// row has a view of its own that follows that axis in its own samples (wave_data_rows.cpp).
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <vector>

#include "review/cursor_pair.h"
#include "review/stacked_rows.h"
#include "review/wave_view.h"
#include "ui/review/mark_ticks.h"

class QLabel;
class QMenu;

namespace somatrix {

class CWaveDispWnd;

// What a stacked row shows: one signal of the source, its samples valid until the next load,
// cut or choice.
struct CStackRowSignal {
    size_t m_nSignal = 0;
    const uint16_t* m_pSamples = nullptr;
    uint32_t m_nCount = 0;
    std::vector<CSampleGap> m_gaps;
    double m_fRate = 0.0;
    double m_fScale = 1.0;
    double m_fOffset = 0.0;
    QString m_strLabel;
    QString m_strUnit;
};

class CWaveDataWnd : public QWidget {
    Q_OBJECT
public:
    explicit CWaveDataWnd(CWaveDispWnd* parent);

    // New samples after a load or a cut: view and selection reset, scales follow the data.
    void SetData(const uint16_t* samples, uint32_t count, CPyramidSeed seed = {});
    // Annotation ticks, drawn as labelled vertical lines over the trace.
    void SetMarks(CMarkTicks marks);
    const CMarkTicks& Marks() const { return m_marks; }
    // Stretches without data, left empty by the trace (set before SetData).
    void SetGaps(std::vector<CSampleGap> gaps) { m_view.SetGaps(std::move(gaps)); }
    // The overview's pan: a new view at the same scale.
    void SetView(int64_t start, int64_t end);
    // One of the context menu's commands (ids of menu 312).
    void OnCommand(int id);
    // Menu 312 as it pops up now (grid item checked while the grid is on); owned by the caller.
    QMenu* CreateContextMenu();
    // Items the display adds at the menu's end as it pops up (what the shown signal is).
    void SetMenuExtension(std::function<void(QMenu*)> extend) { m_extendMenu = std::move(extend); }

    // What a sample means: the rate and the physical scale (value = raw * scale + offset) that
    // the cursors' readout uses.
    void SetValueScale(double sampleRate, double scale, double offset);
    // Shows or hides the two measurement cursors (key C, menu item 32900).
    void ToggleCursors();
    const CCursorPair& Cursors() const { return m_cursors; }
    // Moves cursor 0 or 1 to sample s, as a drag does.
    void PlaceCursor(int which, int64_t s);
    QLabel* CursorReadout() const { return m_pReadout; }

    const CWaveView& View() const { return m_view; }
    const QImage& Image() const { return m_image; }

    // Stacked signals: rows[0] is the signal handed to SetData (call after it); fewer than two
    // rows show that one signal alone, as ever. `bottom` pixels stay free under the rows for
    // the heart-rate strip.
    void SetRows(std::vector<CStackRowSignal> rows, int bottom);
    // 0 while one signal is shown alone.
    size_t RowCount() const { return m_rows.size(); }
    int RowsBottom() const { return m_nRowsBottom; }
    // The strips under the rows grew or shrank (the timing strip appears once it is known).
    void SetRowsBottom(int bottom);
    const CStackRowSignal& RowSignal(size_t k) const { return m_rows[k].m_signal; }
    // Row k's view (row 0's is View()).
    const CWaveView& RowView(size_t k) const { return k == 0 ? m_view : m_rows[k].m_view; }
    CRowBand RowBand(size_t k) const { return k < m_bands.size() ? m_bands[k] : CRowBand{}; }
    // Beat ticks of row k >= 1 (row 0's are the beat overlay's), samples of its signal.
    void SetRowBeats(size_t k, std::vector<int64_t> beats);
    const std::vector<int64_t>& RowBeats(size_t k) const { return m_rows[k].m_beats; }
    // Puts cursor 0 or 1 on row `row` at that row's sample s, as a click on the row does.
    void PlaceCursorOnRow(int which, size_t row, int64_t s);
    // The accessible stand-in of row k ("信号 N：<label>"), laid over its band.
    QWidget* RowWidget(size_t k) const { return m_rows[k].m_pAccess; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Render();
    void ReportView();
    // Repaints the columns [left - 3, right + 3] over the full height.
    void UpdateColumns(int left, int right);
    int SelLeftPixel() const;
    int SelRightPixel() const;
    // Cursors (wave_data_cursors.cpp).
    void PaintCursors(QPainter& painter);
    bool PressCursor(int x, int y);
    bool DragCursor(int x);
    bool ReleaseCursor();
    void UpdateReadout();
    // Rows (wave_data_rows.cpp).
    struct CRow {
        CStackRowSignal m_signal;
        CWaveView m_view;  // row 0 uses m_view instead
        std::vector<int64_t> m_beats;
        std::vector<int64_t> m_beatsOnAxis;  // the same beats in the axis row's samples
        std::vector<int64_t> m_beatColumns;
        QWidget* m_pAccess = nullptr;
    };
    bool Stacked() const { return m_rows.size() > 1; }
    // Bands, view sizes and the rows' stand-ins after a resize or new rows.
    void LayoutRows();
    // Every row's view follows the axis view, then renders into its band.
    void RenderRows();
    void PaintRows(QPainter& painter);
    // The row under pixel row y (0 when not stacked).
    size_t RowAt(int y) const;
    // Row k's sample under pixel column x, and the column of its sample s (-1000 outside).
    int64_t RowSampleAtPixel(size_t k, int x) const;
    int RowPixelOfSample(size_t k, int64_t s) const;
    CCursorSignal CursorSignalOf(size_t k) const;

    CWaveDispWnd* m_pParent;
    CWaveView m_view;
    QImage m_image;  // the size of the window, made again on every resize
    std::vector<CColumnSpan> m_columns;
    CCursorPair m_cursors;
    std::function<void(QMenu*)> m_extendMenu;
    QLabel* m_pReadout = nullptr;
    double m_dSampleRate = 200.0;
    double m_dScale = 1.0;
    double m_dOffset = 0.0;
    CMarkTicks m_marks;
    std::vector<int64_t> m_markSamples;  // ascending, one per tick
    std::vector<int64_t> m_markColumns;  // per pixel column, the first tick in it or -1
    std::vector<CRow> m_rows;
    std::vector<CRowBand> m_bands;
    int m_nRowsBottom = 0;
};

}  // namespace somatrix
