#pragma once
// What the overlays of the review wave window can show at their pixel size: one entry per pixel
// column, as the trace takes one min/max per column from its pyramid. The beat ticks, the
// annotation ticks and the heart-rate band are reduced here, so a paint costs per column and not
// per beat, however long the recording; the widgets only paint the columns. Framework-free.
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/rhythm.h"

namespace somatrix {

// The columns of a view: column x holds the samples s with trunc((s - viewStart) / xScale) == x,
// as CWaveView::PixelOfSample places them.
struct CColumnMapping {
    int64_t m_nViewStart = 0;
    double m_fXScale = 1.0;  // samples per pixel (> 0)
    int32_t m_nWidth = 0;

    // The first sample that falls in column x (or later).
    int64_t FirstSampleOf(int32_t x) const;
};

// For every column 0..width-1, the index into `sorted` (ascending samples) of the first sample
// that falls in it, or -1 for none. A binary search per column: the cost does not follow the
// number of samples in view.
void FirstInColumns(const CColumnMapping& mapping, const std::vector<int64_t>& sorted,
                    std::vector<int64_t>& firstIndex);

// Runs [first, end) of neighbouring columns with an entry (firstIndex >= 0), so that a painter
// fills one rectangle per run instead of stroking a line per column.
std::vector<std::pair<int32_t, int32_t>> ColumnRuns(const std::vector<int64_t>& firstIndex);

// One point of the heart-rate band: the rate of one normal interval at the beat that ends it.
// `m_bJoined` is false when the stretch since the previous point crosses "no data": the band
// breaks there instead of bridging it.
struct CRatePoint {
    int64_t m_nSample = 0;
    float m_fBpm = 0;
    bool m_bJoined = true;
};

// One column of the band: the lowest and highest rate ending in it, and whether the line from
// the previous column with a value is drawn.
struct CRateColumn {
    float m_fLow = 0;
    float m_fHigh = 0;
    bool m_bValue = false;
    bool m_bJoined = false;
};

// The band's points with their extremes in blocks, made once for a set of beats, so that every
// column's extremes cost a few blocks at any zoom.
class CRateBand {
public:
    static constexpr size_t kBlock = 64;

    // `beats`: beat samples, ascending; `intervals`: ClassifyRr of their times, interval i from
    // beat i to beat i + 1; `crossesGap[i]` whether that interval crosses "no data" (empty:
    // none does). Only normal intervals that cross no gap give points.
    void Build(const std::vector<int64_t>& beats, const std::vector<CRrInterval>& intervals,
               const std::vector<bool>& crossesGap);
    void SetPoints(std::vector<CRatePoint> points);
    void Clear() { SetPoints({}); }

    const std::vector<CRatePoint>& Points() const { return m_points; }

    // Columns -1 .. width (index x + 1): the columns in view, and at each edge the nearest point
    // outside the view, so the line reaches both edges. Returns false when no point lies in view.
    bool Columns(const CColumnMapping& mapping, std::vector<CRateColumn>& columns) const;

private:
    // Extremes of the points [first, last).
    void Extremes(size_t first, size_t last, float& low, float& high) const;

    std::vector<CRatePoint> m_points;
    std::vector<float> m_blockLow;
    std::vector<float> m_blockHigh;
};

}  // namespace somatrix
