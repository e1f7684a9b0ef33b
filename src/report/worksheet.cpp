/*
 * Paints the review's worksheet onto any paged device, in a window kWidth units wide whose height
 * follows the page's proportions. PaintWorksheet counts every page first, then gives each
 * recording a page from PaintPage: a fixed top-to-bottom layout of header, identity line, view
 * plot with heart-rate strip, zoom strip, statistics, link quality, markers and, on the second
 * recording's page, the comparison table. A recording with two or more lanes gets a further page,
 * and lesson pages come last. PaintWavePanel scales, rules and traces a time span, drawing one
 * min/max stroke per pixel column and breaking the trace at gaps. WriteWorksheetPdf paints into a
 * ".part" file and renames it over the target.
 */
#include "report/worksheet.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "analysis/recording_comparison.h"
#include "report/number_format.h"
#include "report/report_texts.h"
#include "report/worksheet_paint.h"

namespace somatrix {

namespace {

using namespace worksheet_paint;

// Heights of the view's plot and of the zoomed strip under the heart-rate strip.
constexpr int kPlotHeight = 400;
constexpr int kZoomHeight = 260;
const QColor kTrace(0, 60, 160);
const QColor kGrid(200, 200, 200);
const QColor kHeartRate(190, 30, 30);

// A step of 1, 2 or 5 times a power of ten that gives at most `ticks` intervals over `span`.
double NiceStep(double span, int ticks) {
    // A zero, negative or NaN span falls back to a step of 1, which keeps log10 away from values
    // it cannot take.
    if (!(span > 0.0)) {
        return 1.0;
    }
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Takes the first candidate at or above the raw step, so there are never more than `ticks`
    // intervals. For example, a span of 7.3 s over 10 ticks gives a raw step of 0.73 and a power
    // of 0.1; 0.1, 0.2 and 0.5 are too small, so the step is 1.0.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) {
            return m * power;
        }
    }
    // Only reached when floating rounding leaves even 10 times the power a hair below the raw
    // step.
    return 10.0 * power;
}

int DecimalsOf(double step) {
    // For example, a step of 0.2 gives ceil(0.699) = 1 decimal and 0.05 gives 2. The 1e-9 keeps
    // 0.1, whose negated log may land a hair above 1, at 1 decimal instead of 2.
    return step >= 1.0 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
}

// A value range: m_dLow maps to the plot's bottom edge and m_dHigh to its top edge, so the two
// must differ.
struct CValueAxis {
    double m_dLow;
    double m_dHigh;
};

// Horizontal grid and value labels left of `plot`.
void DrawValueRuler(QPainter& p, const QRect& plot, const CValueAxis& axis, int font = 30) {
    const double step = NiceStep(axis.m_dHigh - axis.m_dLow, 5);
    const int decimals = DecimalsOf(step);
    // Tick length and label room scale with the font; at 30 pixels the tick is 12 units and the
    // room is 130.
    const int tick = font * 2 / 5;
    const int room = font * 13 / 3;
    p.setFont(Font(font));
    // Starts at the first multiple of the step at or above the low end. The 1e-6 slack keeps the
    // top line when repeated addition lands just past the high end.
    for (double v = std::ceil(axis.m_dLow / step) * step; v <= axis.m_dHigh + step * 1e-6;
         v += step) {
        const int y =
            plot.bottom() - int((v - axis.m_dLow) / (axis.m_dHigh - axis.m_dLow) * plot.height());
        p.setPen(QPen(kGrid, 1));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(kInk);
        p.drawLine(plot.left() - tick, y, plot.left(), y);
        // Each label ends tick + 6 units left of the plot and is centred on its grid line in a box
        // two font sizes tall.
        p.drawText(QRect(plot.left() - room, y - font, room - tick - 6, 2 * font),
                   Qt::AlignRight | Qt::AlignVCenter, review::FormatNumber(v, decimals));
    }
}

// Vertical grid, ticks and second labels under `plot` for [t0, t1] seconds.
void DrawTimeRuler(QPainter& p, const QRect& plot, double t0, double t1, bool labels,
                   int font = 30) {
    const double step = NiceStep(t1 - t0, 10);
    const int decimals = DecimalsOf(step);
    const int tick = font * 2 / 5;
    p.setFont(Font(font));
    for (double t = std::ceil(t0 / step) * step; t <= t1 + step * 1e-6; t += step) {
        const int x = plot.left() + int((t - t0) / (t1 - t0) * plot.width());
        p.setPen(QPen(kGrid, 1));
        p.drawLine(x, plot.top(), x, plot.bottom());
        p.setPen(kInk);
        p.drawLine(x, plot.bottom(), x, plot.bottom() + tick);
        // The heart-rate strip passes false, so it shares the plot's grid lines without repeating
        // their numbers.
        if (labels) {
            p.drawText(QRect(x - 4 * font, plot.bottom() + tick + 2, 8 * font, font * 4 / 3),
                       Qt::AlignHCenter | Qt::AlignTop, review::FormatNumber(t, decimals));
        }
    }
}

// The smallest and largest of samples [a, b) that hold data; false when none does. `k` is the
// first gap that may end after `a`, carried on from one call to the next as `a` grows.
bool DataMinMax(const CWorksheetRecording& r, int64_t a, int64_t b, size_t& k, uint16_t& lo,
                uint16_t& hi) {
    // The gaps must be in ascending order and a gap's m_nEnd is exclusive, since `k` only moves
    // forward. For example, samples [0, 10) with a gap [3, 5) are scanned as runs [0, 3) and [5,
    // 10).
    const std::vector<CSampleGap>& gaps = r.m_gaps;
    bool any = false;
    while (a < b) {
        // Skips gaps that end at or before `a`; they cannot cover anything still to scan.
        while (k < gaps.size() && int64_t(gaps[k].m_nEnd) <= a) {
            ++k;
        }
        int64_t stop = b;
        if (k < gaps.size()) {
            // `a` lies inside a gap, so the scan jumps to the gap's end and looks again.
            if (int64_t(gaps[k].m_nStart) <= a) {
                a = gaps[k].m_nEnd;
                continue;
            }
            stop = std::min<int64_t>(b, gaps[k].m_nStart);
        }
        const auto [l, h] = std::minmax_element(r.m_pSamples + a, r.m_pSamples + stop);
        // The first data run sets both bounds; later runs only widen them. When false is returned,
        // `lo` and `hi` are left unchanged.
        lo = any ? std::min(lo, *l) : *l;
        hi = any ? std::max(hi, *h) : *h;
        any = true;
        a = stop;
    }
    return any;
}

// The view's trace: the smallest and largest value of each column, joined column to column; the
// line breaks where the recording holds no data.
void DrawTrace(QPainter& p, const QRect& plot, const CWorksheetRecording& r, int64_t v0, int64_t v1,
               const CValueAxis& axis) {
    const int64_t n = v1 - v0;
    const int columns = std::max(1, plot.width());
    const auto y = [&](uint16_t raw) {
        const double v = raw * r.m_dScale + r.m_dOffset;
        return plot.bottom() - (v - axis.m_dLow) / (axis.m_dHigh - axis.m_dLow) * plot.height();
    };
    QPainterPath path;
    bool bJoin = false;
    // One gap cursor serves every column, since the columns ask for ever later samples.
    size_t k = 0;
    uint16_t lo = 0;
    uint16_t hi = 0;
    // Fewer samples than columns: each sample is one point, and its single value is both bounds,
    // so `lo` alone is plotted.
    if (n <= columns) {
        for (int64_t i = 0; i < n; ++i) {
            if (!DataMinMax(r, v0 + i, v0 + i + 1, k, lo, hi)) {
                bJoin = false;
                continue;
            }
            // Divides by n − 1 so the first sample sits on the left edge and the last on the
            // right; the max keeps a single sample from dividing by zero.
            const QPointF point(
                plot.left() + double(i) * plot.width() / double(std::max<int64_t>(n - 1, 1)),
                y(lo));
            bJoin ? path.lineTo(point) : path.moveTo(point);
            bJoin = true;
        }
    } else {
        for (int c = 0; c < columns; ++c) {
            // Each column covers its share of the samples. For example, 1000 samples over 400
            // columns give column 0 samples [0, 2) and column 1 samples [2, 5).
            const int64_t a = v0 + n * c / columns;
            // Keeps at least one sample per column when integer division gives an empty share.
            const int64_t b = std::max(a + 1, v0 + n * (c + 1) / columns);
            if (!DataMinMax(r, a, b, k, lo, hi)) {
                bJoin = false;
                continue;
            }
            const double x = plot.left() + c;
            // Each column is a vertical stroke from its smallest to its largest value, joined from
            // the previous column's top. After a gap a new subpath begins instead.
            bJoin ? path.lineTo(x, y(lo)) : path.moveTo(x, y(lo));
            path.lineTo(x, y(hi));
            bJoin = true;
        }
    }
    p.setPen(QPen(kTrace, 2));
    p.drawPath(path);
}

void DrawPlot(QPainter& p, int top, const CWorksheetRecording& r) {
    // Clamps the view into the samples and keeps its end at or after its start.
    const int64_t v0 = std::clamp<int64_t>(r.m_nViewStart, 0, int64_t(r.m_nCount));
    const int64_t v1 = std::clamp<int64_t>(r.m_nViewEnd, v0, int64_t(r.m_nCount));
    const double t0 = double(v0) / r.m_dSampleRate;
    // Gives an empty view a 1 ms span so the time scaling never divides by zero.
    const double t1 = std::max(double(v1) / r.m_dSampleRate, t0 + 1e-3);
    p.setFont(Font(38, true));
    p.drawText(QRect(0, top, kWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
               report::PlotCaption().arg(review::FormatNumber(t0, 2), review::FormatNumber(t1, 2)) +
                   (r.m_strUnit.isEmpty() ? QString() : QStringLiteral("  ") + r.m_strUnit));
    const QRect plot(kRulerWidth, top + 60, kWidth - kRulerWidth, kPlotHeight);
    PaintWavePanel(p, plot, r, t0, t1, 30);
    p.setFont(Font(30));
    p.drawText(QRect(plot.right() - 300, plot.bottom() + 50, 300, 40), Qt::AlignRight,
               report::SecondsAxis());

    // The heart-rate strip under the plot, on the same time scale.
    const int stripTop = plot.bottom() + 100;
    p.setFont(Font(38, true));
    p.drawText(QRect(0, stripTop, kWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
               report::HeartRateCaption());
    const QRect strip(kRulerWidth, stripTop + 60, kWidth - kRulerWidth, 260);
    std::vector<QPointF> points;
    std::vector<bool> breaks;  // no line from the point before: a gap lies between
    // The gaps in seconds, to compare against the heart-rate points' times.
    const CTimeGaps gaps = GapTimes(r.m_gaps, r.m_dSampleRate);
    double lo = 1e9;
    double hi = -1e9;
    for (const auto& [t, bpm] : r.m_heartRate) {
        if (t >= t0 && t <= t1 && std::isfinite(bpm)) {
            // The first point always starts a subpath; a later one does too when a gap lies
            // between it and the previous point.
            breaks.push_back(points.empty() || CrossesGap(gaps, points.back().x(), t));
            lo = std::min(lo, bpm);
            hi = std::max(hi, bpm);
            points.emplace_back(t, bpm);
        }
    }
    // With no beats, the scale is 40 to 120. Otherwise the range is rounded out to tens with 10
    // more on each side; for example, 62 to 88 bpm gives an axis of 50 to 100.
    const CValueAxis rate = points.empty() ? CValueAxis{40.0, 120.0}
                                           : CValueAxis{std::floor(lo / 10.0) * 10.0 - 10.0,
                                                        std::ceil(hi / 10.0) * 10.0 + 10.0};
    DrawValueRuler(p, strip, rate);
    DrawTimeRuler(p, strip, t0, t1, false);
    if (points.empty()) {
        p.setFont(Font(36));
        p.drawText(strip, Qt::AlignCenter, report::NoBeats());
    } else {
        QPainterPath path;
        for (size_t i = 0; i < points.size(); ++i) {
            const QPointF at(strip.left() + (points[i].x() - t0) / (t1 - t0) * strip.width(),
                             strip.bottom() - (points[i].y() - rate.m_dLow) /
                                                  (rate.m_dHigh - rate.m_dLow) * strip.height());
            breaks[i] ? path.moveTo(at) : path.lineTo(at);
        }
        p.setPen(QPen(kHeartRate, 4));
        p.drawPath(path);
    }
    p.setPen(QPen(kInk, 2));
    p.drawRect(strip);
}

// A few beats across the page's width, to read the shape of each wave; returns the height used.
int DrawZoom(QPainter& p, int top, const CWorksheetRecording& r) {
    // An empty or inverted zoom range, or a sample rate that is not positive, draws nothing and
    // uses no height.
    if (r.m_nZoomEnd <= r.m_nZoomStart || !(r.m_dSampleRate > 0.0)) {
        return 0;
    }
    const double t0 = double(r.m_nZoomStart) / r.m_dSampleRate;
    const double t1 = double(r.m_nZoomEnd) / r.m_dSampleRate;
    const QRect plot(kRulerWidth, top + 60, kWidth - kRulerWidth, kZoomHeight);
    // For example, a plot 1800 units (180 mm) wide over 2 s prints at 90 mm/s.
    const double mmPerSecond = plot.width() / 10.0 / (t1 - t0);  // page units are 0.1 mm
    p.setPen(kInk);
    p.setFont(Font(38, true));
    p.drawText(QRect(0, top, kWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
               report::ZoomCaption().arg(review::FormatNumber(t0, 2), review::FormatNumber(t1, 2),
                                         review::FormatNumber(mmPerSecond, 0)));
    PaintWavePanel(p, plot, r, t0, t1, 30);
    // Caption row, strip, and room below it for the time labels.
    return 60 + kZoomHeight + 60;
}

// The link's counters at the end of the recording, on a line of their own.
int DrawLinkQuality(QPainter& p, int top, const CWorksheetRecording& r) {
    if (r.m_strLinkQuality.isEmpty()) {
        return 0;
    }
    p.setPen(kInk);
    p.setFont(Font(34));
    p.drawText(QRect(20, top, kWidth - 20, 50), Qt::AlignLeft | Qt::AlignVCenter,
               report::LinkQualityField() + QStringLiteral("：") + r.m_strLinkQuality);
    return 50;
}

// Returns the height used.
int DrawStats(QPainter& p, int top, const CWorksheetRecording& r) {
    const CSelectionStats& s = r.m_stats;
    // Value decimals come from the scale and offset; the mean and SD get one more, since they are
    // finer than any single sample.
    const int d = review::ValueDecimals(r.m_dScale, r.m_dOffset);
    QStringList items = {
        QStringLiteral("时长：") + Number(s.m_range.m_dDurationSec, 3, QStringLiteral("s")),
        QStringLiteral("最小值：") + Number(s.m_range.m_dMin, d, r.m_strUnit),
        QStringLiteral("最大值：") + Number(s.m_range.m_dMax, d, r.m_strUnit),
        QStringLiteral("平均值：") + Number(s.m_range.m_dMean, d + 1, r.m_strUnit),
        QStringLiteral("标准差：") + Number(s.m_range.m_dStdDev, d + 1, r.m_strUnit),
        QStringLiteral("心搏数：") + QString::number(s.m_nBeats),
        QStringLiteral("平均心率：") + Number(s.m_dHrMean, 1, QStringLiteral("次/分")),
        QStringLiteral("SDNN：") + Number(s.m_dSdnnMs, 1, QStringLiteral("ms")),
        QStringLiteral("RMSSD：") + Number(s.m_dRmssdMs, 1, QStringLiteral("ms")),
    };
    // The two timing rows appear only when the statistics carry a timing kind.
    if (s.m_nTimingKind != ETimingKind::kNone) {
        const QString name = TimingName(s.m_nTimingKind);
        items << name + QStringLiteral("：") + Number(s.m_timing.m_fMeanMs, 1, QStringLiteral("ms"))
              << name + QStringLiteral(" SD：") +
                     Number(s.m_timing.m_fSdMs, 1, QStringLiteral("ms"));
    }
    p.setPen(kInk);
    p.setFont(Font(38, true));
    p.drawText(
        QRect(0, top, kWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
        r.m_bStatsOfSelection ? report::StatsCaptionSelection() : report::StatsCaptionView());
    p.setFont(Font(34));
    const int column = kWidth / 3;
    for (int i = 0; i < int(items.size()); ++i) {
        // Items fill three columns row by row.
        p.drawText(QRect((i % 3) * column + 20, top + 60 + (i / 3) * 50, column - 20, 48),
                   Qt::AlignLeft | Qt::AlignVCenter, items[i]);
    }
    // Rows are rounded up; for example, 11 items take 4 rows, so the height is 60 + 200.
    return 60 + int((items.size() + 2) / 3) * 50;
}

int DrawMarkers(QPainter& p, int top, const CWorksheetRecording& r, int maxRows) {
    p.setFont(Font(38, true));
    p.drawText(QRect(0, top, kWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
               report::MarkersCaption());
    p.setFont(Font(32));
    int y = top + 60;
    if (r.m_markers.empty()) {
        p.drawText(QRect(20, y, kWidth, 44), Qt::AlignLeft | Qt::AlignVCenter, report::NoMarkers());
        return y + 44 - top;
    }
    // At most maxRows markers are listed; the returned height covers the caption, the rows and any
    // overflow line.
    const int shown = std::min<int>(int(r.m_markers.size()), maxRows);
    for (int i = 0; i < shown; ++i, y += 44) {
        const CWorksheetMarker& m = r.m_markers[size_t(i)];
        p.drawText(QRect(20, y, 300, 44), Qt::AlignLeft | Qt::AlignVCenter,
                   review::FormatNumber(m.m_dTimeSec, 3) + QStringLiteral(" s"));
        p.drawText(QRect(340, y, kWidth - 340, 44), Qt::AlignLeft | Qt::AlignVCenter, m.m_strText);
        p.setPen(QPen(kGrid, 1));
        p.drawLine(20, y + 44, kWidth, y + 44);
        p.setPen(kInk);
    }
    // A single extra line counts the markers left out.
    if (int(r.m_markers.size()) > shown) {
        p.drawText(QRect(20, y, kWidth, 44), Qt::AlignLeft | Qt::AlignVCenter,
                   report::MoreMarkers().arg(r.m_markers.size() - size_t(shown)));
        y += 44;
    }
    return y - top;
}

// The comparison's rows, a little tighter than the markers' so that all fit under them.
constexpr int kCompareRowHeight = 40;

// Whether the comparison's timing rows are delays to the first heart sound.
bool FirstSound(const CWorksheetRecording& a, const CWorksheetRecording& b) {
    // Uses the first recording's timing kind, and the second's only when the first has none.
    const ETimingKind kind = a.m_stats.m_nTimingKind != ETimingKind::kNone
                                 ? a.m_stats.m_nTimingKind
                                 : b.m_stats.m_nTimingKind;
    return kind == ETimingKind::kFirstSound;
}

void DrawComparison(QPainter& p, int top, const CWorksheetRecording& a,
                    const CWorksheetRecording& b) {
    p.setFont(Font(38, true));
    p.drawText(QRect(0, top, kWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
               report::CompareCaption());
    const int widths[4] = {640, 420, 420, 420};
    const auto row = [&](int y, const QStringList& cells, bool bold) {
        p.setFont(Font(32, bold));
        int x = 0;
        for (int i = 0; i < 4; ++i) {
            p.drawText(QRect(x + 14, y, widths[i] - 28, kCompareRowHeight),
                       (i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, cells[i]);
            x += widths[i];
        }
        p.drawLine(0, y + kCompareRowHeight, kWidth, y + kCompareRowHeight);
    };
    int y = top + 60;
    p.drawLine(0, y, kWidth, y);
    row(y,
        {report::CompareItem(), report::CompareFirst(), report::CompareSecond(),
         report::CompareDifference()},
        true);
    // Each line's m_row picks both its label from CompareRowName and its decimals.
    const auto lines = CompareRecordings(a.m_stats, b.m_stats);
    const int d = review::ValueDecimals(a.m_dScale, a.m_dOffset);
    for (const CCompareLine& line : lines) {
        y += kCompareRowHeight;
        const int row_ = int(line.m_row);
        // Row 0 (duration) gets 2 decimals. Rows 6 and 7 (values) get the first recording's value
        // decimals plus one. All other rows get 1.
        const int decimals = row_ == 0 ? 2 : row_ == 6 || row_ == 7 ? d + 1 : 1;
        row(y,
            {report::CompareRowName(row_, FirstSound(a, b)),
             review::FormatNumber(line.m_dFirst, decimals),
             review::FormatNumber(line.m_dSecond, decimals),
             review::FormatNumber(line.m_dDifference, decimals)},
            false);
    }
}

void PaintPage(QPainter& p, int height, const CWorksheetFields& fields,
               const CWorksheetRecording& r, const CWorksheetRecording* compareWith,
               const QString& title, int page, int pages) {
    // Fixed layout: the header sits above 210, the identity line spans 210 to 270, a rule is drawn
    // at 280 and the plot starts at 300.
    DrawHeader(p, fields, title);
    const auto orUnknown = [](const QString& s) { return s.isEmpty() ? report::Unknown() : s; };
    p.setFont(Font(38));
    const QString name = QFileInfo(r.m_strName).fileName();
    p.drawText(QRect(0, 210, kWidth, 60), Qt::AlignLeft | Qt::AlignVCenter,
               report::RecordingField() + QStringLiteral("：") + orUnknown(name) +
                   QStringLiteral("      ") + report::SensorField() + QStringLiteral("：") +
                   orUnknown(r.m_strSensor) + QStringLiteral("      ") + report::DeviceField() +
                   QStringLiteral("：") + orUnknown(r.m_strDevice));
    p.setPen(QPen(kInk, 3));
    p.drawLine(0, 280, kWidth, 280);
    p.setPen(kInk);
    DrawPlot(p, 300, r);
    // Skips what DrawPlot drew: caption 60, plot, 100 to the strip, strip caption 60, strip 260,
    // plus a 40 margin. It must change together with DrawPlot.
    int y = 300 + 60 + kPlotHeight + 100 + 60 + 260 + 40;
    y += DrawZoom(p, y, r) + 30;
    y += DrawStats(p, y, r) + 30;
    if (const int used = DrawLinkQuality(p, y, r); used > 0) {
        y += used + 20;
    }
    // With a comparison, only one marker row is listed so that the table fits beneath it.
    const int markerRows = compareWith != nullptr ? 1 : 12;
    y += DrawMarkers(p, y, r, markerRows) + 30;
    if (compareWith != nullptr) {
        // The other recording is passed first, so column 1 holds it and column 2 this page's
        // recording; the difference is this page's minus the other's.
        DrawComparison(p, y, *compareWith, r);
    }
    DrawPageNumber(p, height, page, pages);
}

}  // namespace

void PaintWavePanel(QPainter& p, const QRect& plot, const CWorksheetRecording& r, double t0,
                    double t1, int fontPixels) {
    // A sample rate that is not positive is treated as 1 so the time-to-sample conversion stays
    // finite.
    const double rate = r.m_dSampleRate > 0.0 ? r.m_dSampleRate : 1.0;
    if (!(t1 > t0)) {
        t1 = t0 + 1e-3;
    }
    const int64_t count = int64_t(r.m_nCount);
    // Floor and ceil widen the sample range to cover all of [t0, t1], clamped to the samples that
    // exist.
    const int64_t v0 = std::clamp<int64_t>(int64_t(std::floor(t0 * rate)), 0, count);
    const int64_t v1 = std::clamp<int64_t>(int64_t(std::ceil(t1 * rate)), v0, count);
    CValueAxis axis{0.0, 1.0};
    if (v1 > v0 && r.m_pSamples != nullptr) {
        const auto [lo, hi] = std::minmax_element(r.m_pSamples + v0, r.m_pSamples + v1);
        double a = *lo * r.m_dScale + r.m_dOffset;
        double b = *hi * r.m_dScale + r.m_dOffset;
        // A negative scale turns the largest raw value into the smallest physical one, so the
        // bounds are swapped.
        if (a > b) {
            std::swap(a, b);
        }
        // Adds 10% padding, and at least one count's step, so a flat signal still gets a nonzero
        // range. For example, a flat 1.0 with scale 0.01 gives an axis of 0.99 to 1.01.
        const double pad = std::max((b - a) * 0.1, std::fabs(r.m_dScale));
        axis = {a - pad, b + pad};
    }
    // Saved and restored so the caller's pen, brush, font and clipping come back unchanged.
    p.save();
    DrawValueRuler(p, plot, axis, fontPixels);
    DrawTimeRuler(p, plot, t0, t1, true, fontPixels);
    p.setClipRect(plot);
    if (v1 > v0 && r.m_pSamples != nullptr) {
        // The samples cover [v0 / rate, v1 / rate); a recording shorter than the shared time
        // scale fills only its part of the width.
        const double left = plot.left() + (double(v0) / rate - t0) / (t1 - t0) * plot.width();
        const double right = plot.left() + (double(v1) / rate - t0) / (t1 - t0) * plot.width();
        const QRect part(int(left), plot.top(), std::max(1, int(right - left)), plot.height());
        DrawTrace(p, part, r, v0, v1, axis);
    }
    p.setClipping(false);
    p.setPen(QPen(kInk, std::max(1, fontPixels / 15)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.restore();
}

int PaintWorksheet(QPagedPaintDevice& device, const CWorksheetFields& fields,
                   const std::vector<const CWorksheetRecording*>& recordings,
                   const CLessonTemplate* lesson) {
    QPainter painter(&device);
    const QRect viewport = painter.viewport();
    // A device with no drawable area gets nothing and reports zero pages.
    if (viewport.isEmpty()) {
        return 0;
    }
    // The printable width is kWidth units; the height follows the page's proportions.
    const int height = int(double(kWidth) * viewport.height() / viewport.width());
    painter.setWindow(0, 0, kWidth, height);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString title = lesson != nullptr && !lesson->m_strTitle.empty()
                              ? QString::fromStdString(lesson->m_strTitle)
                              : report::Title();
    // Pages are counted before any painting so each page can print its number out of the total.
    int pages = 0;
    for (const CWorksheetRecording* r : recordings) {
        pages += r->m_lanes.size() >= 2 ? 2 : 1;
    }
    if (lesson != nullptr) {
        pages += LessonPageCount(painter, height, *lesson, recordings);
    }
    int page = 0;
    for (size_t i = 0; i < recordings.size(); ++i) {
        // No new page before the first, so painting starts on the device's current page.
        if (page > 0) {
            device.newPage();
        }
        // With two recordings the second page carries the table of both.
        const CWorksheetRecording* other = i == 1 ? recordings[0] : nullptr;
        PaintPage(painter, height, fields, *recordings[i], other, title, ++page, pages);
        if (recordings[i]->m_lanes.size() >= 2) {
            device.newPage();
            PaintLanesPage(painter, height, fields, *recordings[i], title, ++page, pages);
        }
    }
    if (lesson != nullptr) {
        // Lesson pages continue numbering from the pages already painted.
        PaintLessonPages(painter, device, height, fields, *lesson, recordings, page, pages);
    }
    return pages;
}

bool WriteWorksheetPdf(const QString& path, const CWorksheetFields& fields,
                       const std::vector<const CWorksheetRecording*>& recordings, QString* error,
                       const CLessonTemplate* lesson, int* pages) {
    // Written beside the target first, so a failure never destroys an existing file.
    const QString partial = path + QStringLiteral(".part");
    {
        // The writer's scope ends before the checks below, so the PDF is finished before its size
        // is read.
        QPdfWriter writer(partial);
        writer.setResolution(300);
        writer.setTitle(report::Title());
        writer.setCreator(QStringLiteral("Somatrix"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        const int painted = PaintWorksheet(writer, fields, recordings, lesson);
        if (pages != nullptr) {
            *pages = painted;
        }
    }
    QFileInfo written(partial);
    // A missing or empty file counts as a failure, and the partial file is removed.
    if (!written.exists() || written.size() == 0) {
        QFile::remove(partial);
        if (error != nullptr) {
            *error = report::CannotWrite().arg(path);
        }
        return false;
    }
    std::error_code failed;
    // Renaming replaces an existing file at the target only once the new one is complete;
    // encodeName gives the names in the file system's local encoding.
    std::filesystem::rename(QFile::encodeName(partial).toStdString(),
                            QFile::encodeName(path).toStdString(), failed);
    if (failed) {
        QFile::remove(partial);
        if (error != nullptr) {
            *error = report::CannotWrite().arg(path);
        }
        return false;
    }
    return true;
}

}  // namespace somatrix
