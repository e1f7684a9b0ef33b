#pragma once
// The statistics of the review selection (of the view while nothing is selected), shown beside
// the boxes of the review bar: duration, extremes, mean, standard deviation, beats, mean heart
// rate, SDNN and RMSSD, and for a recording of several signals the mean and SD of the timing
// between them (pulse transit time or delay to the first heart sound). Ctrl+C in review mode copies
// them as text. Filled by the review display.
#include <QStringList>
#include <QWidget>

#include "analysis/selection_stats.h"

class QLabel;

namespace somatrix {

class CSelectionStatsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CSelectionStatsPanel(QWidget* parent);

    // `ofSelection` names the stretch (the selection or the view); values carry `decimals`
    // places and `unit` (empty for raw counts).
    void SetStats(const CSelectionStats& stats, bool ofSelection, int decimals,
                  const QString& unit);
    void Clear();

    // Four short rows (beside the bar's boxes) or two long ones (under them, on a narrow bar).
    void SetRowCount(int rows);
    int RowCount() const { return m_nRows; }
    // The width four rows of typical figures need, and the height of `rows` rows.
    int WidthForFourRows() const;
    int HeightFor(int rows) const;

    // One "name<TAB>value" line per statistic, as the clipboard gets it.
    QString CopyText() const { return m_strCopy; }
    void CopyToClipboard() const;
    const CSelectionStats& Stats() const { return m_stats; }

private:
    void Show();

    QLabel* m_pText;
    int m_nRows = 4;
    bool m_bHasStats = false;
    QStringList m_rows;  // the four rows of the last statistics, caption first
    CSelectionStats m_stats;
    QString m_strCopy;
};

}  // namespace somatrix
