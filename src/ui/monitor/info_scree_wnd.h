#pragma once
// The numeric information panel inside the operation panel: the selected sensor's name and its
// current values, laid out per sensor type, with the running extremes on demand. State and
// layout live in CInfoPanel; this window forwards to it, paces its repaints and paints the
// texts. Its accessible description carries the rows it shows, one a line. For the ECG and
// pulse sensors it also detects the beats in the samples it is handed and shows the heart rate.
// The values change with every sample: the texts are laid out once a frame, only when they or
// the size changed, and only the rectangles of the texts that changed are repainted.
#include <QElapsedTimer>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/live_beats.h"
#include "display/info_panel.h"
#include "ui/monitor/info_text_cache.h"
#include "ui/monitor/paint_pacer.h"

namespace somatrix {

// One text as painted: where, in which font, and the box it covers.
struct CPaintedText {
    QString m_strText;
    QFont m_font;
    QRect m_rc;
    bool m_bHeader = false;
    int m_nAscent = 0;  // of the font: the baseline lies this far below the top
    int m_nRow = -1;    // as CInfoItem's
    // The text shaped once (kept by the cache for as long as the text is shown again), drawn by
    // every paint: its runs have their baseline m_fGlyphBaseline below their origin.
    QList<QGlyphRun> m_glyphs;
    qreal m_fGlyphBaseline = 0;
    // Whether a paint of the one draws the same pixels as of the other.
    bool SameAs(const CPaintedText& other) const;
};

namespace ids {
inline constexpr int kInfoPanelWindow = 1102;
}  // namespace ids

class CInfoScreeWnd : public QWidget {
    Q_OBJECT
public:
    explicit CInfoScreeWnd(QWidget* parent = nullptr);
    ~CInfoScreeWnd() override;

    void SetValues(int v1, int v2, int v3, int v4);
    // A blood-pressure result or end frame's values: the only values drawn as result rows.
    void SetResultValues(int v1, int v2, int v3, int v4);
    void SetMaxMin(bool on, int max1, int min1, int max2, int min2);
    void SetSensor(uint8_t type, const QString& name);
    void SetMeasuring(bool measuring);
    void SetAmplitude(int amplitude);
    // A sample of the selected sensor, for the heart-rate row.
    void AddBeatSample(int value);

    const CInfoPanel& Panel() const { return m_panel; }
    const CPaintPacer& Pacer() const { return m_pacer; }
    // The panel's two fonts: "宋体", or an installed CJK face where it is missing.
    static QFont PanelFont(int pixelHeight, int averageWidth);
    // The texts as the next paint draws them. A row whose texts would run into each other or
    // past the panel's edges is drawn in a smaller size of its font until it fits.
    const std::vector<CPaintedText>& PaintedTexts();
    // What the layouts cost so far: texts measured and shaped, rows fitted (not found in the
    // cache).
    const CInfoTextCache& TextCache() const { return m_cache; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateHeartRate();
    // The panel's state changed: its texts are laid out again at the next frame.
    void Changed();
    // Brings the placed texts up to date with the panel's state and size, adding the pixels
    // that changed to m_changed; the accessible description follows.
    void Relayout();
    std::vector<CPaintedText> PlaceRow(const std::vector<const CInfoItem*>& items);
    // m_changed, emptied.
    QRegion TakeChanged();

    CInfoPanel m_panel;
    CPaintPacer m_pacer;
    CInfoTextCache m_cache;
    std::vector<CInfoItem> m_items;     // the panel's items that m_texts were placed from
    std::vector<CPaintedText> m_texts;  // as painted, row by row
    QSize m_laidOut;                    // the size m_texts were placed for; invalid: none yet
    bool m_bStale = true;               // the panel's state changed since
    QRegion m_changed;                  // pixels to repaint for what Relayout found
    std::array<int, 5> m_lastExtremes = {0, -1, -1, -1, -1};  // as SetMaxMin last had them
    CLiveBeats m_beats;
    QElapsedTimer m_clock;
    QTimer m_rateTimer;  // lapses the rate when the beats stop
};

}  // namespace somatrix
