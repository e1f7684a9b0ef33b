// The worksheet's pages beside a recording's own: the aligned strip of a recording of several
// signals with its timing per beat, and the lesson's questions with room for the answers.
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <algorithm>

#include "report/report_texts.h"
#include "report/worksheet_paint.h"

namespace somatrix::worksheet_paint {

namespace {

// kRule is the grey used for the ruled answer and notes lines and for the lines under timing rows.
const QColor kRule(150, 150, 150);
// The aligned strip: one lane a signal, as tall as four fit with the timing table under them.
constexpr int kLaneHeight = 280;
// kLaneGap is the space left below each lane, counted in the shared height when there are more
// than four lanes.
constexpr int kLaneGap = 70;
// The timing table: two columns of rows.
constexpr int kTimingRowsPerColumn = 12;
// kRowHeight is the height of the timing header and of each beat row.
constexpr int kRowHeight = 44;
// A question: its text, then this many ruled lines this far apart.
constexpr int kAnswerLines = 4;
constexpr int kAnswerSpacing = 75;
// kFooter keeps a clear band at the page's bottom for the page number, which DrawPageNumber draws
// in the last 50 units.
constexpr int kFooter = 80;

// Caption draws into a box 50 high and returns 60, the height its callers advance. LayOutLesson
// adds 60 itself instead of using the return value, so the two must change together.
int Caption(QPainter& p, int top, const QString& text) {
    p.setPen(kInk);
    p.setFont(Font(38, true));
    p.drawText(QRect(0, top, kWidth, 50), Qt::AlignLeft | Qt::AlignVCenter, text);
    return 60;
}

// The height `text` takes wrapped over the page's width at `font`, drawn when `paint`.
int Paragraph(QPainter& p, int top, const QString& text, const QFont& font, bool paint,
              int indent = 20) {
    // The font is set before measuring because boundingRect measures with the painter's current
    // font.
    p.setFont(font);
    // The room is 100000 high, so only the width limits the wrapping and the measured height is
    // the text's full height.
    const QRect room(indent, top, kWidth - indent, 100000);
    const QRect used = p.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    if (paint) {
        p.setPen(kInk);
        // The text is drawn into exactly the measured height, so the returned value is the space
        // the painted text takes.
        p.drawText(QRect(indent, top, kWidth - indent, used.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    return used.height();
}

// One line of figures a recording: its beats, heart rate and timing.
QString FiguresOf(const CWorksheetRecording& r, int index) {
    const CSelectionStats& s = r.m_stats;
    // Recordings are numbered from 1. A name with no file part, such as an empty name, shows the
    // Unknown text instead.
    QString line = report::LessonRecording().arg(index + 1).arg(
        QFileInfo(r.m_strName).fileName().isEmpty() ? report::Unknown()
                                                    : QFileInfo(r.m_strName).fileName());
    line += report::LessonBeats().arg(s.m_nBeats).arg(Number(s.m_dHrMean, 1, QString()));
    if (s.m_nTimingKind != ETimingKind::kNone) {
        line += report::LessonTiming().arg(
            TimingName(s.m_nTimingKind), Number(s.m_timing.m_fMeanMs, 1, QString()),
            Number(s.m_timing.m_fSdMs, 1, QString()), QString::number(s.m_timing.m_nBeats));
    }
    return line;
}

// Lays the lesson out from the top of its first page: painted when `device` is given, else
// only counted. Returns the number of pages.
int LayOutLesson(QPainter& p, QPagedPaintDevice* device, int height, const CWorksheetFields& fields,
                 const CLessonTemplate& lesson,
                 const std::vector<const CWorksheetRecording*>& recordings, int pagesBefore,
                 int pages) {
    // Both runs go through the same steps and the same Paragraph measurements, so the counting
    // run's page breaks match those of the painting run.
    const bool paint = device != nullptr;
    const QString title =
        lesson.m_strTitle.empty() ? report::Title() : QString::fromStdString(lesson.m_strTitle);
    int page = 1;
    if (paint) {
        // The lesson begins on a new page only after earlier pages, so a worksheet that holds only
        // the lesson does not start with a blank page.
        if (pagesBefore > 0) {
            device->newPage();
        }
        DrawHeader(p, fields, title);
    }
    // The content starts below the header, whose fields sit at y = 120 with a height of 60.
    int y = 230;
    if (!lesson.m_strAim.empty()) {
        y += Paragraph(p, y,
                       report::LessonAim() + QStringLiteral("：") +
                           QString::fromStdString(lesson.m_strAim),
                       Font(38), paint, 0) +
             30;
    }
    if (!recordings.empty()) {
        if (paint) {
            Caption(p, y, report::LessonFigures());
        }
        // y advances even when nothing is painted, so the counting run's heights match.
        y += 60;
        for (size_t i = 0; i < recordings.size(); ++i) {
            y += Paragraph(p, y, FiguresOf(*recordings[i], int(i)), Font(34), paint) + 10;
        }
        y += 20;
    }
    if (paint) {
        Caption(p, y, report::LessonQuestions());
    }
    y += 60;
    for (size_t i = 0; i < lesson.m_questions.size(); ++i) {
        const QString text =
            QStringLiteral("%1. ").arg(i + 1) + QString::fromStdString(lesson.m_questions[i]);
        // Each question is measured before it is painted. For text 50 high the block is 50 + 4 *
        // 75 + 30 = 380, and this block must fit above the footer band.
        const int textHeight = Paragraph(p, y, text, Font(36), false);
        const int block = textHeight + kAnswerLines * kAnswerSpacing + 30;
        // A break happens only when y > 400. A question that starts near the top, including one at
        // y = 110 after a break, is never moved again, so a block taller than the page overflows
        // instead of making empty pages.
        if (y + block > height - kFooter && y > 400) {
            if (paint) {
                // The finished page gets its number before the new page starts. Continuation pages
                // carry only the title at 44 px, without the student's fields, so y restarts at
                // 110.
                DrawPageNumber(p, height, pagesBefore + page, pages);
                device->newPage();
                p.setPen(kInk);
                p.setFont(Font(44, true));
                p.drawText(QRect(0, 0, kWidth, 70), Qt::AlignCenter, title);
            }
            ++page;
            y = 110;
        }
        y += Paragraph(p, y, text, Font(36), paint);
        for (int line = 1; line <= kAnswerLines; ++line) {
            if (paint) {
                p.setPen(QPen(kRule, 2));
                p.drawLine(20, y + line * kAnswerSpacing, kWidth, y + line * kAnswerSpacing);
            }
        }
        y += kAnswerLines * kAnswerSpacing + 30;
    }
    if (paint) {
        DrawPageNumber(p, height, pagesBefore + page, pages);
    }
    // Both modes return the same count, because y and page advance the same way in each.
    return page;
}

}  // namespace

QString TimingName(ETimingKind kind) {
    // Every kind other than kFirstSound, kNone included, gets the pulse-transit name.
    // PaintLanesPage and FiguresOf check for kNone before calling.
    return kind == ETimingKind::kFirstSound ? report::FirstSoundName() : report::PulseTransitName();
}

void DrawField(QPainter& p, int x, int y, int width, const QString& label, const QString& value) {
    p.setFont(Font(42));
    // The label box is the label's width with its colon, plus 8. The value starts 10 further
    // right, over a line that stops 30 short of the field's width.
    const int labelWidth = p.fontMetrics().horizontalAdvance(label + QStringLiteral("：")) + 8;
    p.drawText(QRect(x, y, labelWidth, 60), Qt::AlignLeft | Qt::AlignBottom,
               label + QStringLiteral("："));
    p.drawLine(x + labelWidth, y + 60, x + width - 30, y + 60);
    p.drawText(QRect(x + labelWidth + 10, y, width - labelWidth - 40, 58),
               Qt::AlignLeft | Qt::AlignBottom, value);
}

void DrawHeader(QPainter& p, const CWorksheetFields& fields, const QString& title) {
    p.setPen(kInk);
    // A lesson's long title shrinks to fit the width.
    int size = 70;
    p.setFont(Font(size, true));
    // The size drops by 4 from 70 while the title is too wide: 70, 66, …, 38, 34. The smallest
    // size is therefore 34, and a title still too wide at that size is elided.
    while (size > 36 && p.fontMetrics().horizontalAdvance(title) > kWidth) {
        size -= 4;
        p.setFont(Font(size, true));
    }
    p.drawText(QRect(0, 0, kWidth, 90), Qt::AlignCenter,
               p.fontMetrics().elidedText(title, Qt::ElideRight, kWidth));
    // The three fields share the width equally at 633 units each, and the remainder of 1 is left
    // unused.
    const int third = kWidth / 3;
    DrawField(p, 0, 120, third, report::StudentField(), fields.m_strStudent);
    DrawField(p, third, 120, third, report::ClassField(), fields.m_strClass);
    DrawField(p, 2 * third, 120, third, report::DateField(), fields.m_strDate);
}

void DrawPageNumber(QPainter& p, int height, int page, int pages) {
    p.setPen(kInk);
    p.setFont(Font(30));
    p.drawText(QRect(0, height - 50, kWidth, 50), Qt::AlignCenter,
               report::PageText().arg(page).arg(pages));
}

void PaintLanesPage(QPainter& p, int height, const CWorksheetFields& fields,
                    const CWorksheetRecording& r, const QString& title, int page, int pages) {
    DrawHeader(p, fields, title);
    p.setFont(Font(38));
    p.drawText(QRect(0, 210, kWidth, 60), Qt::AlignLeft | Qt::AlignVCenter,
               report::RecordingField() + QStringLiteral("：") + QFileInfo(r.m_strName).fileName());
    p.setPen(QPen(kInk, 3));
    p.drawLine(0, kHeaderBottom, kWidth, kHeaderBottom);
    // A rate that is not positive falls back to 1, so the zoom's sample indices are read as
    // seconds instead of dividing by zero.
    const double rate = r.m_dSampleRate > 0.0 ? r.m_dSampleRate : 1.0;
    const double t0 = double(r.m_nZoomStart) / rate;
    // t1 lies at least 1 ms after t0, so the wave panel always gets a non-empty time span.
    const double t1 = std::max(double(r.m_nZoomEnd) / rate, t0 + 1e-3);
    int y = kHeaderBottom + 20;
    y += Caption(
        p, y, report::LanesCaption().arg(review::FormatNumber(t0, 2), review::FormatNumber(t1, 2)));
    // Four lanes fit with the table; more share the same room.
    const int lanes = int(r.m_lanes.size());
    // More than four lanes share the room of four lanes with their gaps. For five lanes this is 4
    // * 350 / 5 - 70 = 210 per lane.
    const int laneHeight =
        lanes <= 4 ? kLaneHeight : (4 * (kLaneHeight + kLaneGap)) / lanes - kLaneGap;
    for (const CWorksheetRecording& lane : r.m_lanes) {
        p.setPen(kInk);
        p.setFont(Font(32, true));
        p.drawText(
            QRect(kRulerWidth, y, kWidth - kRulerWidth, 40), Qt::AlignLeft | Qt::AlignVCenter,
            lane.m_strName + (lane.m_strUnit.isEmpty()
                                  ? QString()
                                  : QStringLiteral("（") + lane.m_strUnit + QStringLiteral("）")));
        // The lane's name takes a 40-high row, and the plot fills the rest of the lane's height.
        const QRect plot(kRulerWidth, y + 40, kWidth - kRulerWidth, laneHeight - 40);
        PaintWavePanel(p, plot, lane, t0, t1, 26);
        y += laneHeight + kLaneGap;
    }
    // The timing per beat, and its mean and SD.
    const CSelectionStats& s = r.m_stats;
    // Without a timing kind the page ends after the lanes: no table, no summary and no ruled
    // notes.
    if (s.m_nTimingKind == ETimingKind::kNone) {
        DrawPageNumber(p, height, page, pages);
        return;
    }
    const QString name = TimingName(s.m_nTimingKind);
    y += Caption(p, y, report::TimingCaption().arg(name));
    // At most 24 beats are listed, 12 per column. The rest are only counted in the summary.
    const int shown = std::min<int>(int(r.m_timing.size()), 2 * kTimingRowsPerColumn);
    const int half = kWidth / 2;
    p.setFont(Font(32, true));
    for (int column = 0; column < (shown > kTimingRowsPerColumn ? 2 : 1); ++column) {
        p.drawText(QRect(column * half + 20, y, 200, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   report::TimingBeat());
        p.drawText(QRect(column * half + 220, y, 360, kRowHeight),
                   Qt::AlignRight | Qt::AlignVCenter, report::TimingRPeak());
        p.drawText(QRect(column * half + 580, y, 300, kRowHeight),
                   Qt::AlignRight | Qt::AlignVCenter, report::TimingMs());
    }
    p.setFont(Font(32));
    for (int i = 0; i < shown; ++i) {
        // Beat i goes into column i / 12, at row i % 12 under the header. For i = 13 that is
        // column 1, row 2.
        const int x = (i / kTimingRowsPerColumn) * half;
        const int rowY = y + (1 + i % kTimingRowsPerColumn) * kRowHeight;
        const CBeatDelay& d = r.m_timing[size_t(i)];
        p.setPen(kInk);
        p.drawText(QRect(x + 20, rowY, 200, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(i + 1));
        p.drawText(QRect(x + 220, rowY, 360, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   review::FormatNumber(d.m_fBeatSec, 3));
        p.drawText(QRect(x + 580, rowY, 300, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   review::FormatNumber(d.m_fMs, 1));
        p.setPen(QPen(kRule, 1));
        p.drawLine(x + 20, rowY + kRowHeight, x + 880, rowY + kRowHeight);
    }
    // The step covers the header and the first column, which is always the taller one, plus 10.
    y += (1 + std::min(shown, kTimingRowsPerColumn)) * kRowHeight + 10;
    p.setPen(kInk);
    p.setFont(Font(34));
    QString summary = report::TimingSummary().arg(
        Number(s.m_timing.m_fMeanMs, 1, QStringLiteral("ms")),
        Number(s.m_timing.m_fSdMs, 1, QStringLiteral("ms")), QString::number(s.m_timing.m_nBeats));
    // With 30 delays, 24 are listed and the note reports 6 more.
    if (int(r.m_timing.size()) > shown) {
        summary += QStringLiteral("    ") + report::MoreBeats().arg(int(r.m_timing.size()) - shown);
    }
    p.drawText(QRect(20, y, kWidth - 20, 50), Qt::AlignLeft | Qt::AlignVCenter, summary);
    // The rest of the page is ruled for the student's own notes and answers.
    y += 80;
    // Notes are ruled only when the caption (60) and at least one line spacing fit above the
    // footer band.
    if (y + 60 + kAnswerSpacing < height - kFooter) {
        y += Caption(p, y, report::NotesCaption());
        p.setPen(QPen(kRule, 2));
        for (int line = y + kAnswerSpacing; line < height - kFooter; line += kAnswerSpacing) {
            p.drawLine(20, line, kWidth, line);
        }
    }
    DrawPageNumber(p, height, page, pages);
}

int LessonPageCount(QPainter& p, int height, const CLessonTemplate& lesson,
                    const std::vector<const CWorksheetRecording*>& recordings) {
    // The count matches the painted pages only when the same height, lesson and recordings are
    // passed to PaintLessonPages.
    return LayOutLesson(p, nullptr, height, {}, lesson, recordings, 0, 0);
}

void PaintLessonPages(QPainter& p, QPagedPaintDevice& device, int height,
                      const CWorksheetFields& fields, const CLessonTemplate& lesson,
                      const std::vector<const CWorksheetRecording*>& recordings, int pagesBefore,
                      int pages) {
    // The page count is discarded here. Callers get it from LessonPageCount.
    LayOutLesson(p, &device, height, fields, lesson, recordings, pagesBefore, pages);
}

}  // namespace somatrix::worksheet_paint
