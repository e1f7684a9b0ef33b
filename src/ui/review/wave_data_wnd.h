#pragma once
// The review wave window: paints the off-screen image of the view, the inverted selection and
// the cursor line, and forwards mouse, wheel and context-menu commands to its CWaveView. Reports
// every view, scale and selection change to the review display, its parent.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <vector>

#include "review/cursor_pair.h"
#include "review/wave_view.h"
#include "ui/review/mark_ticks.h"

class QLabel;
class QMenu;

namespace somatrix {

class CWaveDispWnd;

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
    bool PressCursor(int x);
    bool DragCursor(int x);
    bool ReleaseCursor();
    void UpdateReadout();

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
};

}  // namespace somatrix
