/*
 * Reduces beats, annotation ticks and the heart-rate band to one entry per pixel column.
 * CColumnMapping gives each column's first sample, and both FirstInColumns and CRateBand::Columns
 * walk the columns left to right, using a binary search to jump to the first item at or past the
 * next column's start. Their cost therefore follows the width, not the item count.
 * CRateBand::Build turns beats and classified intervals into rate points, SetPoints stores each
 * kBlock-point block's min and max, and Extremes combines those blocks with single points at both
 * ends. ColumnRuns merges neighbouring filled columns into runs.
 */
#include "review/overlay_columns.h"

#include <algorithm>
#include <cmath>

namespace somatrix {

namespace {

// Index of the first point at or after sample s.
size_t PointAt(const std::vector<CRatePoint>& points, int64_t s) {
    // Needs points ascending by m_nSample; returns points.size() when every point lies before s.
    return static_cast<size_t>(
        std::lower_bound(points.begin(), points.end(), s,
                         [](const CRatePoint& p, int64_t v) { return p.m_nSample < v; }) -
        points.begin());
}

}  // namespace

int64_t CColumnMapping::FirstSampleOf(int32_t x) const {
    // Rounding up makes this the exact column boundary: with viewStart 1000 and xScale 2.5, x = 3
    // gives 1000 + ceil(7.5) = 1008, and trunc(8 / 2.5) = 3 while 1007 gives trunc(2.8) = 2.
    // Passing x = width gives the first sample past the view.
    return m_nViewStart + static_cast<int64_t>(std::ceil(static_cast<double>(x) * m_fXScale));
}

void FirstInColumns(const CColumnMapping& mapping, const std::vector<int64_t>& sorted,
                    std::vector<int64_t>& firstIndex) {
    // Every column starts as -1, and a negative width gives an empty result.
    firstIndex.assign(static_cast<size_t>(std::max(mapping.m_nWidth, 0)), -1);
    // A zero or negative scale would put every column at viewStart, so every column stays empty.
    if (sorted.empty() || mapping.m_fXScale <= 0) {
        return;
    }
    auto at = std::lower_bound(sorted.begin(), sorted.end(), mapping.FirstSampleOf(0));
    for (int32_t x = 0; x < mapping.m_nWidth && at != sorted.end(); ++x) {
        const int64_t next = mapping.FirstSampleOf(x + 1);
        // `at` is already at or after column x's first sample, so being below the next column's
        // start places it in x; otherwise x is empty and `at` waits for a later column.
        if (*at < next) {
            firstIndex[static_cast<size_t>(x)] = at - sorted.begin();
            at = std::lower_bound(at, sorted.end(), next);
        }
    }
}

std::vector<std::pair<int32_t, int32_t>> ColumnRuns(const std::vector<int64_t>& firstIndex) {
    std::vector<std::pair<int32_t, int32_t>> runs;
    // For example, {-1, 4, 7, -1, 9} gives the runs (1, 3) and (4, 5).
    for (size_t x = 0; x < firstIndex.size(); ++x) {
        if (firstIndex[x] < 0) {
            continue;
        }
        const auto column = static_cast<int32_t>(x);
        if (!runs.empty() && runs.back().second == column) {
            runs.back().second = column + 1;
        } else {
            runs.emplace_back(column, column + 1);
        }
    }
    return runs;
}

void CRateBand::Build(const std::vector<int64_t>& beats, const std::vector<CRrInterval>& intervals,
                      const std::vector<bool>& crossesGap) {
    std::vector<CRatePoint> points;
    bool broken = false;
    // Both bounds are needed because interval i ends at beat i + 1.
    for (size_t i = 0; i < intervals.size() && i + 1 < beats.size(); ++i) {
        // A gap-crossing interval gives no point, and it marks the next kept point unjoined.
        // Skipped abnormal intervals do not clear that mark. A short or empty crossesGap counts as
        // no crossing.
        if (i < crossesGap.size() && crossesGap[i]) {
            broken = true;
            continue;
        }
        if (!intervals[i].m_bNormal) {
            continue;  // an ectopic or missed beat is bridged, as the statistics leave it out
        }
        // The point sits at the beat that ends the interval; for example, 800 ms gives 60000 / 800
        // = 75 bpm.
        points.push_back({beats[i + 1], static_cast<float>(60000.0 / intervals[i].m_dMs), !broken});
        broken = false;
    }
    SetPoints(std::move(points));
}

void CRateBand::SetPoints(std::vector<CRatePoint> points) {
    m_points = std::move(points);
    // Rounds up, so 130 points make 3 blocks and the last block holds 2; with no points the loop
    // below never runs.
    const size_t blocks = (m_points.size() + kBlock - 1) / kBlock;
    m_blockLow.assign(blocks, 0);
    m_blockHigh.assign(blocks, 0);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t first = b * kBlock;
        const size_t last = std::min(m_points.size(), first + kBlock);
        float low = m_points[first].m_fBpm, high = low;
        for (size_t i = first + 1; i < last; ++i) {
            low = std::min(low, m_points[i].m_fBpm);
            high = std::max(high, m_points[i].m_fBpm);
        }
        m_blockLow[b] = low;
        m_blockHigh[b] = high;
    }
}

// Requires first < last, since m_points[first] seeds both results. It scans single points up to a
// block boundary, then whole blocks, then the tail. For first 10 and last 200, it takes points
// 10..63, blocks 1 and 2 (points 64..191), then points 192..199.
void CRateBand::Extremes(size_t first, size_t last, float& low, float& high) const {
    low = m_points[first].m_fBpm;
    high = low;
    size_t i = first;
    for (; i < last && i % kBlock != 0; ++i) {
        low = std::min(low, m_points[i].m_fBpm);
        high = std::max(high, m_points[i].m_fBpm);
    }
    for (; i + kBlock <= last; i += kBlock) {
        low = std::min(low, m_blockLow[i / kBlock]);
        high = std::max(high, m_blockHigh[i / kBlock]);
    }
    for (; i < last; ++i) {
        low = std::min(low, m_points[i].m_fBpm);
        high = std::max(high, m_points[i].m_fBpm);
    }
}

bool CRateBand::Columns(const CColumnMapping& mapping, std::vector<CRateColumn>& columns) const {
    const int32_t width = std::max(mapping.m_nWidth, 0);
    // Entry 0 is the left edge, entries 1..width are the columns, and entry width + 1 is the right
    // edge. Every entry starts without a value.
    columns.assign(static_cast<size_t>(width) + 2, CRateColumn{});
    if (m_points.empty() || width == 0 || mapping.m_fXScale <= 0) {
        return false;
    }
    const size_t inFirst = PointAt(m_points, mapping.FirstSampleOf(0));
    // The nearest point left of the view fills the left edge, so the line can start there. It is
    // never joined, since nothing is drawn before it.
    if (inFirst > 0) {
        const CRatePoint& p = m_points[inFirst - 1];
        columns.front() = {p.m_fBpm, p.m_fBpm, true, false};
    }
    bool any = false;
    size_t a = inFirst;
    for (int32_t x = 0; x < width && a < m_points.size(); ++x) {
        // The points [a, b) end in column x; b == a means the column is empty.
        const size_t b = PointAt(m_points, mapping.FirstSampleOf(x + 1));
        if (b > a) {
            CRateColumn& column = columns[static_cast<size_t>(x) + 1];
            Extremes(a, b, column.m_fLow, column.m_fHigh);
            column.m_bValue = true;
            // The first point of the column decides whether the line comes from the previous
            // value. Point 0 has no predecessor, so it is never joined.
            column.m_bJoined = a > 0 && m_points[a].m_bJoined;
            any = true;
            a = b;
        }
    }
    // Here `a` is the first point at or after the view's end, because empty trailing columns leave
    // it equal to that search. It fills the right edge.
    if (a < m_points.size()) {
        const CRatePoint& p = m_points[a];
        columns.back() = {p.m_fBpm, p.m_fBpm, true, a > 0 && p.m_bJoined};
    }
    return any;
}

}  // namespace somatrix
