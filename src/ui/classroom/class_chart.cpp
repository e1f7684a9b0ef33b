#include "ui/classroom/class_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/classroom/class_texts.h"

namespace somatrix {

CChartRange ChartRange(const std::vector<CChartPoint>& points) {
    if (points.empty()) {
        return {};
    }
    double low = points.front().m_fFirst;
    double high = low;
    for (const CChartPoint& point : points) {
        low = std::min({low, point.m_fFirst, point.m_fLatest});
        high = std::max({high, point.m_fFirst, point.m_fLatest});
    }
    CChartRange range;
    range.m_fMin = std::floor((low - 10) / 10) * 10;
    range.m_fMax = std::ceil((high + 10) / 10) * 10;
    range.m_fMin = std::max(0.0, range.m_fMin);
    return range;
}

CClassChart::CClassChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("classChart"));
    setAccessibleName(QString::fromUtf8(texts::kChartCaption));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 180);
    Describe();
}

void CClassChart::SetPoints(std::vector<CChartPoint> points) {
    if (points == m_points) {
        return;
    }
    m_points = std::move(points);
    Describe();
    update();
}

bool CClassChart::Mean(double& first, double& latest) const {
    if (m_points.empty()) {
        return false;
    }
    first = latest = 0;
    for (const CChartPoint& point : m_points) {
        first += point.m_fFirst;
        latest += point.m_fLatest;
    }
    first /= static_cast<double>(m_points.size());
    latest /= static_cast<double>(m_points.size());
    return true;
}

void CClassChart::Describe() {
    // Screen readers (and tests) read the mean and the number of stations drawn.
    double first = 0;
    double latest = 0;
    setAccessibleDescription(Mean(first, latest)
                                 ? QString::fromUtf8(texts::kChartDescription)
                                       .arg(first, 0, 'f', 1)
                                       .arg(latest, 0, 'f', 1)
                                       .arg(m_points.size())
                                 : QString::fromUtf8(texts::kChartEmpty));
}

void CClassChart::paintEvent(QPaintEvent*) {
    ++m_nPaints;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QColor ink = palette().color(QPalette::Text);
    // The plot's square-ish area, with room for the tick labels and both axis titles.
    const QRect plot = rect().adjusted(line * 3 + metrics.horizontalAdvance(QStringLiteral("000")),
                                       line, -line, -line * 3);
    if (plot.width() < 40 || plot.height() < 40) {
        return;
    }
    const CChartRange range = ChartRange(m_points);
    const double span = range.m_fMax - range.m_fMin;
    auto x = [&](double v) { return plot.left() + (v - range.m_fMin) / span * plot.width(); };
    auto y = [&](double v) { return plot.bottom() - (v - range.m_fMin) / span * plot.height(); };

    // Grid and ticks every 10 (or 20 when crowded).
    const double step = plot.height() / (span / 10) < line * 1.5 ? 20 : 10;
    QColor grid = ink;
    grid.setAlpha(40);
    for (double v = range.m_fMin; v <= range.m_fMax + 0.5; v += step) {
        painter.setPen(grid);
        painter.drawLine(QPointF(x(v), plot.top()), QPointF(x(v), plot.bottom()));
        painter.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
        painter.setPen(ink);
        const QString label = QString::number(v, 'f', 0);
        painter.drawText(QRectF(x(v) - 30, plot.bottom() + 2, 60, line), Qt::AlignCenter, label);
        painter.drawText(QRectF(plot.left() - 64, y(v) - line / 2.0, 60, line),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.setPen(ink);
    painter.drawRect(plot);
    painter.drawText(QRect(plot.left(), plot.bottom() + line + 4, plot.width(), line),
                     Qt::AlignCenter, QString::fromUtf8(texts::kChartXAxis));
    painter.save();
    painter.translate(line / 2.0, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter,
                     QString::fromUtf8(texts::kChartYAxis));
    painter.restore();

    // Where both recordings gave the same rate.
    QPen same(grid.darker(), 1, Qt::DashLine);
    same.setColor(QColor(ink.red(), ink.green(), ink.blue(), 90));
    painter.setPen(same);
    painter.drawLine(QPointF(x(range.m_fMin), y(range.m_fMin)),
                     QPointF(x(range.m_fMax), y(range.m_fMax)));

    if (m_points.empty()) {
        painter.setPen(ink);
        painter.drawText(plot.adjusted(line, line, -line, -line), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromUtf8(texts::kChartEmpty));
        return;
    }
    const QColor dot(0x1f, 0x6f, 0xc0);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    const double radius = std::max(3.0, line / 4.0);
    for (const CChartPoint& point : m_points) {
        const QPointF at(x(point.m_fFirst), y(point.m_fLatest));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(at, radius, radius);
        painter.setPen(ink);
        painter.drawText(at + QPointF(radius + 2, -2), point.m_strStation);
    }
    double first = 0;
    double latest = 0;
    Mean(first, latest);
    const QPointF mean(x(first), y(latest));
    const QColor meanColour(0xc0, 0x30, 0x10);
    painter.setPen(QPen(meanColour, 1, Qt::DotLine));
    painter.drawLine(QPointF(plot.left(), mean.y()), QPointF(plot.right(), mean.y()));
    painter.drawLine(QPointF(mean.x(), plot.top()), QPointF(mean.x(), plot.bottom()));
    QPainterPath diamond;
    const double d = radius * 2.2;
    diamond.moveTo(mean + QPointF(0, -d));
    diamond.lineTo(mean + QPointF(d, 0));
    diamond.lineTo(mean + QPointF(0, d));
    diamond.lineTo(mean + QPointF(-d, 0));
    diamond.closeSubpath();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(meanColour);
    painter.drawPath(diamond);
    painter.setFont(font());
    painter.setPen(meanColour);
    painter.drawText(mean + QPointF(d + 3, d + line),
                     QStringLiteral("%1 %2 / %3")
                         .arg(QString::fromUtf8(texts::kChartMean))
                         .arg(first, 0, 'f', 1)
                         .arg(latest, 0, 'f', 1));
}

}  // namespace somatrix
