#pragma once
// Paints a strip of per-beat values along the review wave window (the heart rate, the timing
// between signals): per pixel column the range of the values ending in it, joined to the previous
// column unless the band breaks there, scaled to the values in view, with the strip's label and
// its extremes at the left.
#include <QColor>
#include <QLine>
#include <QPainter>
#include <QString>
#include <utility>
#include <vector>

#include "review/overlay_columns.h"

namespace somatrix {

// `columns` as CRateBand::Columns gives them; at least `minSpan` top to bottom so that steady
// values stay flat. Returns the lowest and highest value shown (rounded outwards).
std::pair<int, int> PaintBand(QPainter& painter, const QRect& area,
                              const std::vector<CRateColumn>& columns, double minSpan,
                              const QColor& line, const QColor& ink, const QString& label,
                              std::vector<QLine>& scratch);

}  // namespace somatrix
