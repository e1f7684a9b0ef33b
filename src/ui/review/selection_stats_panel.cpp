/*
 * Turns one CSelectionStats into text in two forms. SetStats formats each figure with its name,
 * sorts the figures into four row groups, and keeps both a tab-separated copy text and the four
 * joined rows. Show lays those rows out as four lines, or folds them into two when SetRowCount
 * chose another count. Clear drops everything, so Show and CopyToClipboard do nothing until
 * SetStats runs again. WidthForFourRows and HeightFor let the owner size the bar from the label's
 * font.
 */
#include "ui/review/selection_stats_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QVBoxLayout>
#include <utility>

#include "report/number_format.h"
#include "ui/review/review_texts.h"

namespace somatrix {

CSelectionStatsPanel::CSelectionStatsPanel(QWidget* parent) : QWidget(parent) {
    setAccessibleName(review::StatsName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    m_pText = new QLabel(this);
    m_pText->setAccessibleName(review::StatsName());
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Four short rows fit the bar's height.
    QFont font = m_pText->font();
    font.setPixelSize(11);
    m_pText->setFont(font);
    layout->addWidget(m_pText);
    // Ends with Clear, so the panel starts with m_bHasStats false and an empty label.
    Clear();
}

// Resetting m_bHasStats keeps a later SetRowCount from painting old figures again, and the empty
// m_strCopy makes CopyToClipboard leave the clipboard alone.
void CSelectionStatsPanel::Clear() {
    m_stats = CSelectionStats();
    m_bHasStats = false;
    m_rows.clear();
    m_strCopy.clear();
    m_pText->clear();
    setAccessibleDescription(QString());
}

void CSelectionStatsPanel::SetStats(const CSelectionStats& stats, bool ofSelection, int decimals,
                                    const QString& unit) {
    using namespace review;
    m_stats = stats;
    const CRangeStats& r = stats.m_range;
    // The unit gets a leading space, or nothing for raw counts; for example -1.234 in "mV" reads
    // "-1.234 mV".
    const QString u = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    // Each item with the row it shows on.
    struct CItem {
        QString m_strName;
        QString m_strValue;
        int m_nRow;
    };
    // Row 0 holds the duration, row 1 the amplitude figures, row 2 the beats and heart rate, and
    // row 3 SDNN and RMSSD. The mean and SD carry one decimal more than the extremes, so with
    // decimals 3 the minimum reads "-1.234" and the mean "-0.1234".
    QList<CItem> items = {
        {StatDuration(), FormatNumber(r.m_dDurationSec, 3) + QLatin1Char(' ') + UnitSeconds(), 0},
        {StatMin(), FormatNumber(r.m_dMin, decimals) + u, 1},
        {StatMax(), FormatNumber(r.m_dMax, decimals) + u, 1},
        {StatMean(), FormatNumber(r.m_dMean, decimals + 1) + u, 1},
        {StatStdDev(), FormatNumber(r.m_dStdDev, decimals + 1) + u, 1},
        {StatBeats(), QString::number(stats.m_nBeats), 2},
        {StatHrMean(), FormatNumber(stats.m_dHrMean, 1) + QLatin1Char(' ') + UnitBpm(), 2},
        {StatSdnn(), FormatNumber(stats.m_dSdnnMs, 1) + QLatin1Char(' ') + UnitMs(), 3},
        {StatRmssd(), FormatNumber(stats.m_dRmssdMs, 1) + QLatin1Char(' ') + UnitMs(), 3},
    };
    // The timing figures join row 2 after the heart rate, and only when the recording has a timing
    // kind; firstSound picks their names.
    if (stats.m_nTimingKind != ETimingKind::kNone) {
        const bool firstSound = stats.m_nTimingKind == ETimingKind::kFirstSound;
        items.append({StatTimingMean(firstSound),
                      FormatNumber(stats.m_timing.m_fMeanMs, 1) + QLatin1Char(' ') + UnitMs(), 2});
        items.append({StatTimingSd(firstSound),
                      FormatNumber(stats.m_timing.m_fSdMs, 1) + QLatin1Char(' ') + UnitMs(), 2});
    }
    QStringList copy;
    // Indexed by each item's m_nRow, so every item's row must stay between 0 and 3.
    QStringList rows[4];
    for (const CItem& item : items) {
        copy << item.m_strName + QLatin1Char('\t') + item.m_strValue;
        rows[item.m_nRow] << item.m_strName + QLatin1Char(' ') + item.m_strValue;
    }
    const QString caption = ofSelection ? StatsOfSelection() : StatsOfView();
    // The copy text is the caption line, then one "name<TAB>value" line per item in list order,
    // ending with a newline.
    m_strCopy = caption + QLatin1Char('\n') + copy.join(QLatin1Char('\n')) + QLatin1Char('\n');
    m_rows.clear();
    // Only row 0 carries the caption, two spaces before its first item, as between items.
    m_rows << caption + QStringLiteral("  ") + rows[0].join(QStringLiteral("  "));
    for (int row = 1; row < 4; ++row) {
        m_rows << rows[row].join(QStringLiteral("  "));
    }
    m_bHasStats = true;
    Show();
}

void CSelectionStatsPanel::Show() {
    if (!m_bHasStats) {
        return;
    }
    const QString gap = QStringLiteral("    ");
    // Any count other than 4 folds the rows into two lines: rows 0 and 1 joined by four spaces,
    // then rows 2 and 3. SetStats always leaves four entries in m_rows for this.
    const QString shown = m_nRows == 4 ? m_rows.join(QLatin1Char('\n'))
                                       : m_rows[0] + gap + m_rows[1] + QLatin1Char('\n') +
                                             m_rows[2] + gap + m_rows[3];
    m_pText->setText(shown);
    setToolTip(shown);
    setAccessibleDescription(shown);
}

// Repaints only when the count really changes.
void CSelectionStatsPanel::SetRowCount(int rows) {
    if (rows != m_nRows) {
        m_nRows = rows;
        Show();
    }
}

// Measures a sample row of fixed figures rather than the current statistics, so the width stays
// the same whatever the values are; 4 pixels go on top of the margins.
int CSelectionStatsPanel::WidthForFourRows() const {
    // The longest row holds the extremes, mean and deviation of a signal in millivolts.
    using namespace review;
    const QString row =
        StatMin() + QStringLiteral(" -1.234 mV  ") + StatMax() + QStringLiteral(" -1.234 mV  ") +
        StatMean() + QStringLiteral(" -0.1234 mV  ") + StatStdDev() + QStringLiteral(" 0.1234 mV");
    const QMargins margins = layout()->contentsMargins();
    return m_pText->fontMetrics().horizontalAdvance(row) + margins.left() + margins.right() + 4;
}

int CSelectionStatsPanel::HeightFor(int rows) const {
    // For example, a line spacing of 14 pixels gives 4 * 14 + 4 = 60 for four rows.
    return rows * m_pText->fontMetrics().lineSpacing() + 4;
}

void CSelectionStatsPanel::CopyToClipboard() const {
    // Empty before any SetStats and after Clear; the clipboard is then left as it was.
    if (!m_strCopy.isEmpty()) {
        QGuiApplication::clipboard()->setText(m_strCopy);
    }
}

}  // namespace somatrix
