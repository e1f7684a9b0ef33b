/*
 * Draws the class chart. ChartRange turns each axis's values into a range rounded to tens.
 * paintEvent maps every station's first and latest rates into the plot through those two ranges,
 * then draws the grid and ticks, the axis titles, the equal-rate diagonal, the points with the
 * names that fit, and the class mean as crosshairs, a diamond and a legend. SetPoints stores new
 * points only when they differ, refreshes the accessible description through Describe (which
 * relies on Mean) and schedules a repaint. paintEvent reads the same m_points and counts every
 * call.
 */
#include "ui/classroom/class_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/classroom/class_texts.h"

namespace somatrix {

// Example: rates 62 and 118 give floor(57/10)*10 = 50 and ceil(123/10)*10 = 130, and a lone 72
// gives 60..80. The minimum is clamped at 0, so a value of 3 gives 0..10 rather than -10..10. For
// non-negative values the maximum lies above the minimum, so the x and y mappings in paintEvent
// never divide by zero.
CChartRange ChartRange(const std::vector<double>& values) {
    if (values.empty()) {
        return {};
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    CChartRange range;
    range.m_fMin = std::max(0.0, std::floor((*low - 5) / 10) * 10);
    range.m_fMax = std::ceil((*high + 5) / 10) * 10;
    return range;
}

CClassChart::CClassChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("classChart"));
    setAccessibleName(QString::fromUtf8(texts::kChartCaption));
    // paintEvent fills the whole rect with the Base colour before drawing anything, so Qt is told
    // it need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 180);
    // Called here so the chart carries the empty-chart description before any points arrive.
    Describe();
}

void CClassChart::SetPoints(std::vector<CChartPoint> points) {
    // The defaulted operator== compares the names and both rates exactly, so an unchanged batch
    // costs neither a description update nor a repaint.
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
    // The outputs are only written once points are known to exist; with none they keep whatever
    // the caller passed in.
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
    setAccessibleDescription(Mean(first, latest) ? QString::fromUtf8(texts::kChartDescription)
                                                       .arg(first, 0, 'f', 1)
                                                       .arg(latest, 0, 'f', 1)
                                                       .arg(m_points.size())
                                                 : QString::fromUtf8(texts::kChartEmpty));
}

void CClassChart::paintEvent(QPaintEvent*) {
    // Counted before the size check below, so a paint that gives up for lack of room still counts.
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
    // The left margin holds three lines for the rotated y title plus three digits of tick label;
    // the bottom margin holds three lines for the tick labels and the x title. Below 40 pixels in
    // either direction only the background is drawn.
    if (plot.width() < 40 || plot.height() < 40) {
        return;
    }
    std::vector<double> firsts;
    std::vector<double> latests;
    for (const CChartPoint& point : m_points) {
        firsts.push_back(point.m_fFirst);
        latests.push_back(point.m_fLatest);
    }
    const CChartRange across = ChartRange(firsts);
    const CChartRange down = ChartRange(latests);
    // Data-to-pixel mappings. y is flipped because screen y grows downward, so a higher latest
    // rate sits higher on the page.
    auto x = [&](double v) {
        return plot.left() + (v - across.m_fMin) / (across.m_fMax - across.m_fMin) * plot.width();
    };
    auto y = [&](double v) {
        return plot.bottom() - (v - down.m_fMin) / (down.m_fMax - down.m_fMin) * plot.height();
    };

    // Grid and ticks every 10 (or 20 when crowded).
    QColor grid = ink;
    grid.setAlpha(40);
    // Pixels divided by the number of tens in the range is the space one 10-step tick would get;
    // when that is less than the room a label needs, ticks go every 20. Example: 300 px over
    // 50..150 gives 30 px per ten, and if "0000" is 32 px wide the step becomes 20.
    const auto step = [&](const CChartRange& range, int pixels, int room) {
        return pixels / ((range.m_fMax - range.m_fMin) / 10) < room ? 20.0 : 10.0;
    };
    const double stepAcross =
        step(across, plot.width(), metrics.horizontalAdvance(QStringLiteral("0000")));
    // The half-unit slack keeps rounding error from dropping the tick at m_fMax. With a step of 20
    // over a span that is an odd number of tens, the top value gets no tick.
    for (double v = across.m_fMin; v <= across.m_fMax + 0.5; v += stepAcross) {
        painter.setPen(grid);
        painter.drawLine(QPointF(x(v), plot.top()), QPointF(x(v), plot.bottom()));
        painter.setPen(ink);
        painter.drawText(QRectF(x(v) - 30, plot.bottom() + 2, 60, line), Qt::AlignCenter,
                         QString::number(v, 'f', 0));
    }
    // Vertical labels need one and a half lines of height each rather than a text width.
    const double stepDown = step(down, plot.height(), line * 3 / 2);
    for (double v = down.m_fMin; v <= down.m_fMax + 0.5; v += stepDown) {
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
        painter.setPen(ink);
        painter.drawText(QRectF(plot.left() - 64, y(v) - line / 2.0, 60, line),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', 0));
    }
    painter.setPen(ink);
    painter.drawRect(plot);
    painter.drawText(QRect(plot.left(), plot.bottom() + line + 4, plot.width(), line),
                     Qt::AlignCenter, QString::fromUtf8(texts::kChartXAxis));
    painter.save();
    // The painter is rotated a quarter turn counter-clockwise about a point on the left edge,
    // level with the plot's middle, so the y title reads bottom to top and is centred on the
    // plot's height.
    painter.translate(line / 2.0, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), line), Qt::AlignCenter,
                     QString::fromUtf8(texts::kChartYAxis));
    painter.restore();

    // Where both recordings gave the same rate.
    QPen same(grid.darker(), 1, Qt::DashLine);
    same.setColor(QColor(ink.red(), ink.green(), ink.blue(), 90));
    painter.setPen(same);
    painter.save();
    painter.setClipRect(plot);
    // One range spans both axes, so the diagonal crosses the whole plot even when the two axes
    // have different ranges; the clip rect cuts off whatever falls outside.
    const double low = std::min(across.m_fMin, down.m_fMin);
    const double high = std::max(across.m_fMax, down.m_fMax);
    painter.drawLine(QPointF(x(low), y(low)), QPointF(x(high), y(high)));
    painter.restore();

    // An empty chart still gets its grid, axes and diagonal, with the empty text drawn on top.
    if (m_points.empty()) {
        painter.setPen(ink);
        painter.drawText(plot.adjusted(line, line, -line, -line),
                         Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(texts::kChartEmpty));
        return;
    }
    const QColor dot(0x1f, 0x6f, 0xc0);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    const double radius = std::max(3.0, line / 4.0);
    const QFontMetrics smallMetrics(small);
    std::vector<QRectF> taken;  // names written so far: a name that would cover one is left out
    for (const CChartPoint& point : m_points) {
        const QPointF at(x(point.m_fFirst), y(point.m_fLatest));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(at, radius, radius);
        // The box approximates where drawText puts the name: it starts just right of the dot, with
        // the baseline 2 px below the dot's centre.
        const QRectF label(
            at + QPointF(radius + 2, -smallMetrics.ascent() + 2),
            QSizeF(smallMetrics.horizontalAdvance(point.m_strStation), smallMetrics.height()));
        const bool free = std::none_of(taken.begin(), taken.end(), [&](const QRectF& other) {
            return other.intersects(label);
        });
        // Names are kept first-come in m_points order. A later station whose name would overlap an
        // earlier one, or stick out of the plot, is left unnamed, but its dot is still drawn.
        if (free && plot.contains(label.toAlignedRect())) {
            painter.setPen(ink);
            painter.drawText(at + QPointF(radius + 2, 2), point.m_strStation);
            taken.push_back(label);
        }
    }
    double first = 0;
    double latest = 0;
    // The return value is not needed because m_points is known to be non-empty here.
    Mean(first, latest);
    const QPointF mean(x(first), y(latest));
    const QColor meanColour(0xc0, 0x30, 0x10);
    // The crosshair lines through the mean are drawn before the diamond, so the diamond sits on
    // top of them.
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
    // The mean's legend in the corner where it covers no point of a class that trained.
    painter.setFont(font());
    const QString legend = QStringLiteral("◆ %1 %2 / %3")
                               .arg(QString::fromUtf8(texts::kChartMean))
                               .arg(first, 0, 'f', 1)
                               .arg(latest, 0, 'f', 1);
    // Anchored to the plot's bottom-right corner. The box is filled with the Base colour first so
    // grid lines and dots beneath it do not show through the text.
    const QRectF box(plot.right() - metrics.horizontalAdvance(legend) - line,
                     plot.bottom() - line * 2, metrics.horizontalAdvance(legend) + line / 2.0,
                     line * 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(box);
    painter.setPen(meanColour);
    painter.drawText(box, Qt::AlignCenter, legend);
}

}  // namespace somatrix
