/*
 * Draws a band of vertical low-to-high bars, one per pixel column, into `area`. A segment joins
 * each bar to the previous one with a value when the column is marked as joined. The scale comes
 * from the range of the visible columns. The top value, ceiled, is labelled in the upper half and
 * the bottom value, floored, in the lower half, and both are returned. All lines go into the
 * caller's scratch vector and are drawn with one drawLines call.
 */
#include "ui/review/band_painter.h"

#include <algorithm>
#include <cmath>

namespace somatrix {

std::pair<int, int> PaintBand(QPainter& painter, const QRect& area,
                              const std::vector<CRateColumn>& columns, double minSpan,
                              const QColor& line, const QColor& ink, const QString& label,
                              std::vector<QLine>& scratch) {
    float low = 1e9f, high = -1e9f;
    // Only the inner columns set the range. The first and last stand outside the view and must not
    // stretch the scale.
    for (size_t i = 1; i + 1 < columns.size(); ++i) {
        if (columns[i].m_bValue) {
            low = std::min(low, columns[i].m_fLow);
            high = std::max(high, columns[i].m_fHigh);
        }
    }
    const int lo = static_cast<int>(std::floor(low));
    const int hi = static_cast<int>(std::ceil(high));
    const double mid = 0.5 * (low + high);
    // The span is at least minSpan, otherwise 1.2 times the range: low 60 and high 80 with minSpan
    // 10 give span 24, top 82 and bottom 58.
    const double span = std::max(minSpan, 1.2 * (high - low));
    const double top = mid + span / 2, bottom = mid - span / 2;
    const double h = area.height() - 8;
    // Values map into the area with a 4 px margin: at height 48, h is 40 and value 70 becomes top
    // + 4 + 12/24*40 = top + 24.
    auto y = [&](double value) {
        return area.top() + static_cast<int>(std::lround(4 + (top - value) / (top - bottom) * h));
    };
    scratch.clear();
    int previous = -1;  // index of the last column with a value
    for (size_t i = 0; i < columns.size(); ++i) {
        const CRateColumn& c = columns[i];
        if (!c.m_bValue) {
            continue;
        }
        // Index 0 and the last stand for the points just outside the view.
        const int x = i == 0 ? -2 : static_cast<int>(i) - 1 + (i + 1 == columns.size());
        if (previous >= 0 && c.m_bJoined) {
            const CRateColumn& p = columns[static_cast<size_t>(previous)];
            const int px = previous == 0 ? -2 : previous - 1;
            const float pMid = 0.5f * (p.m_fLow + p.m_fHigh);
            const float cMid = 0.5f * (c.m_fLow + c.m_fHigh);
            // Each end is clamped to the other bar's range, so separated bars join at their
            // nearest ends: bars 60–70 and 75–80 join from 70 to 75.
            scratch.emplace_back(px, y(std::clamp(cMid, p.m_fLow, p.m_fHigh)), x,
                                 y(std::clamp(pMid, c.m_fLow, c.m_fHigh)));
        }
        scratch.emplace_back(x, y(c.m_fHigh), x, y(c.m_fLow));
        previous = static_cast<int>(i);
    }
    painter.setPen(QPen(line, 2));
    painter.drawLines(scratch.data(), static_cast<int>(scratch.size()));
    painter.setPen(ink);
    painter.drawText(QRect(area.left() + 6, area.top() + 2, 240, area.height() / 2 - 2),
                     Qt::AlignLeft | Qt::AlignTop, label + QStringLiteral("  %1").arg(hi));
    painter.drawText(
        QRect(area.left() + 6, area.top() + area.height() / 2, 240, area.height() / 2 - 2),
        Qt::AlignLeft | Qt::AlignBottom, QString::number(lo));
    return {lo, hi};
}

}  // namespace somatrix
