#include "ui/review/ruler_wnd.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "review/ruler_labels.h"
#include "review/value_labels.h"
#include "ui/review/edf_texts.h"
#include "ui/review/review_colors.h"
#include "ui/review/review_texts.h"
#include "ui/review/wave_disp_wnd.h"

namespace somatrix {

namespace {
// Free pixels between two time labels.
constexpr int32_t kLabelGap = 6;
}  // namespace

CRulerWnd::CRulerWnd(CWaveDispWnd* parent) : QWidget(parent), m_pParent(parent) {
    setAccessibleName(review::TimeRulerName());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CRulerWnd::SetVertical(bool vertical) {
    m_bVertical = vertical;
    setAccessibleName(vertical ? review::ValueRulerName() : review::TimeRulerName());
}

void CRulerWnd::SetRange(int64_t start, int64_t end) {
    m_nRangeStart = start;
    m_nRangeEnd = end;
    update();
}

void CRulerWnd::SetValues(int32_t top, int32_t bottom) {
    m_nTopValue = top;
    m_nBottomValue = bottom;
    update();
}

void CRulerWnd::SetValueScale(double scale, double offset, const QString& unit) {
    m_fScale = scale;
    m_fOffset = offset;
    m_strUnit = unit;
    // The narrow ruler has no room for the unit beside its numbers: it names it on request.
    const QString text = unit.isEmpty() ? QString() : review::ValueRulerUnit().arg(unit);
    setToolTip(text);
    setAccessibleDescription(text);
    update();
}

QStringList CRulerWnd::ValueLabels() const {
    QStringList labels;
    const double step = m_fScale * static_cast<double>(m_nTopValue - m_nBottomValue) / kValueMarks;
    for (const CRulerMark& mark : ValueMarks(m_nTopValue, m_nBottomValue, height())) {
        labels << QString::fromStdString(
            PhysicalLabel(m_fOffset + m_fScale * static_cast<double>(mark.m_nValue), step));
    }
    return labels;
}

QStringList CRulerWnd::TimeLabels() const {
    QStringList labels;
    if (m_pParent == nullptr) {
        return labels;
    }
    // A view of an EDF recording a minute or longer tells hours and minutes; seconds alone
    // would repeat. Review files keep their "SS.mmm".
    const CReviewSource& source = m_pParent->Source();
    const auto clampIndex = [&](int64_t s) {
        return static_cast<uint32_t>(std::clamp<int64_t>(s, 0, source.SampleCount()));
    };
    const double seconds = source.Empty() || source.Format() != ESourceFormat::kEdf
                               ? 0.0
                               : source.SampleSeconds(clampIndex(m_nRangeEnd)) -
                                     source.SampleSeconds(clampIndex(m_nRangeStart));
    for (const CRulerMark& mark : TimeMarks(m_nRangeStart, m_nRangeEnd, width())) {
        labels << (mark.m_nValue < 0
                       ? QString()
                       : QString::fromStdString(TimeLabelForView(
                             m_pParent->FormatSampleTime(mark.m_nValue).toStdString(), seconds)));
    }
    return labels;
}

void CRulerWnd::Reset() {
    SetRange(1, 1400);
    SetValues(1300, 0);
    SetValueScale(1.0, 0.0, QString());
}

void CRulerWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), review::kRulerBackground);
    painter.setPen(review::kRulerInk);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (m_bVertical) {
        // Physical values in the signal's unit (a review file's counts are their own values).
        const QStringList labels = ValueLabels();
        const std::vector<CRulerMark> marks = ValueMarks(m_nTopValue, m_nBottomValue, height());
        // A short ruler (a stacked row) labels every second, third ... mark, so that no two
        // labels overlap, and none cut by its top edge; a tall one labels them all.
        const int spacing = metrics.height() + 2;
        const size_t stride =
            marks.size() < 2 || marks[1].m_nPos - marks[0].m_nPos >= spacing
                ? 1
                : static_cast<size_t>(spacing / std::max(1, marks[1].m_nPos - marks[0].m_nPos) + 1);
        for (size_t i = 0; i < marks.size(); ++i) {
            painter.drawLine(1, marks[i].m_nPos, 5, marks[i].m_nPos);
            if (i % stride != 0 || (stride > 1 && marks[i].m_nPos < 6)) {
                continue;
            }
            // Text top at y - 6, as the marks' labels sit centred on their ticks.
            painter.drawText(
                8, marks[i].m_nPos - 6 + metrics.ascent(),
                i < static_cast<size_t>(labels.size()) ? labels[static_cast<int>(i)] : QString());
        }
        return;
    }
    const QStringList labels = TimeLabels();
    const std::vector<CRulerMark> marks = TimeMarks(m_nRangeStart, m_nRangeEnd, width());
    std::vector<int32_t> widths;
    for (size_t i = 0; i < marks.size(); ++i) {
        widths.push_back(i < static_cast<size_t>(labels.size())
                             ? metrics.horizontalAdvance(labels[qsizetype(i)])
                             : 0);
    }
    // Each label starts 10 pixels left of its tick; on a narrow ruler only every second (third,
    // ...) one is written, so that no two run together.
    const std::vector<bool> shown = TimeLabelsShown(marks, widths, -10, kLabelGap);
    for (size_t i = 0; i < marks.size(); ++i) {
        painter.drawLine(marks[i].m_nPos, 1, marks[i].m_nPos, 5);
        if (shown[i] && i < static_cast<size_t>(labels.size()) && !labels[qsizetype(i)].isEmpty()) {
            painter.drawText(marks[i].m_nPos - 10, 10 + metrics.ascent(), labels[qsizetype(i)]);
        }
    }
}

}  // namespace somatrix
