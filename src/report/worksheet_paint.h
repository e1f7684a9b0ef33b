#pragma once
// What the pages of the printed worksheet share: the page's units, the ink, the fonts, the
// header with the student's fields, the page number; and the pages beside the recording's own
// (the aligned strip of a recording of several signals, the lesson's questions). Internal to the
// worksheet; Qt GUI only.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <cmath>
#include <vector>

#include "report/number_format.h"
#include "report/worksheet.h"

class QPagedPaintDevice;

namespace somatrix::worksheet_paint {

// The page is laid out in units of a tenth of a millimetre over the printable width.
inline constexpr int kWidth = 1900;
inline constexpr int kRulerWidth = 130;
// Where a page's own content starts under the header.
inline constexpr int kHeaderBottom = 280;
inline const QColor kInk(0, 0, 0);

inline QFont Font(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

inline QString Number(double value, int decimals, const QString& unit) {
    const QString text = review::FormatNumber(value, decimals);
    return unit.isEmpty() || !std::isfinite(value) ? text : text + QLatin1Char(' ') + unit;
}

// "脉搏传导时间" or "第一心音延迟".
QString TimingName(ETimingKind kind);
// Labels `label: value` with the value on a line, as a form to fill in by hand when empty.
void DrawField(QPainter& p, int x, int y, int width, const QString& label, const QString& value);
// The title and the student's fields, down to y = 200.
void DrawHeader(QPainter& p, const CWorksheetFields& fields, const QString& title);
void DrawPageNumber(QPainter& p, int height, int page, int pages);

// All signals of `r` aligned over its zoomed strip, and its timing per beat with mean and SD.
void PaintLanesPage(QPainter& p, int height, const CWorksheetFields& fields,
                    const CWorksheetRecording& r, const QString& title, int page, int pages);
// The pages of the lesson: its title and aim, the student's fields, the figures of the
// recordings, and each question with ruled space to answer. Starts a new page first when
// `pagesBefore` > 0.
int LessonPageCount(QPainter& p, int height, const CLessonTemplate& lesson,
                    const std::vector<const CWorksheetRecording*>& recordings);
void PaintLessonPages(QPainter& p, QPagedPaintDevice& device, int height,
                      const CWorksheetFields& fields, const CLessonTemplate& lesson,
                      const std::vector<const CWorksheetRecording*>& recordings, int pagesBefore,
                      int pages);

}  // namespace somatrix::worksheet_paint
