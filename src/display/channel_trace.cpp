/*
 * Keeps one live channel as a ring of recent samples and a ring of pixel columns, each holding the
 * first, lowest, highest and last value of one slot of the time grid. Add stores a sample and
 * sorts it into its column; SetGeometry builds the columns again from the kept samples; Range and
 * BuildTrace read only columns whose grid number falls in the view ending at nowSec.
 */
#include "display/channel_trace.h"

#include <algorithm>
#include <cmath>

namespace somatrix {

// Both sample rings get their full size here, so Add never allocates.
CChannelTrace::CChannelTrace() : m_sampleSec(kKeptSamples), m_sampleValue(kKeptSamples) {}

void CChannelTrace::SetGeometry(int width, int height, double spanSec) {
    width = std::clamp(width, 0, kMaxWidth);
    // Unchanged geometry returns early, so the kept samples are not sorted again.
    if (width == m_nWidth && height == m_nHeight && spanSec == m_fSpanSec) {
        return;
    }
    m_nWidth = width;
    m_nHeight = std::max(height, 0);
    // A span of zero or less falls back to 10 s.
    m_fSpanSec = spanSec > 0 ? spanSec : 10;
    // One column more than the width, so the column filling at the right edge never overwrites
    // the leftmost one in view.
    m_columns.assign(static_cast<size_t>(m_nWidth) + 1, CColumn{});
    // Width 1000 over 10 s gives 0.01 s a column; width 0 leaves one column spanning the whole
    // span.
    m_fColumnSec = m_nWidth > 0 ? m_fSpanSec / m_nWidth : m_fSpanSec;
    // Index of the oldest kept sample: after 3 adds m_nNext and m_nKept are 3, so first is 0; once
    // the ring is full, first equals m_nNext.
    const size_t first = (m_nNext + kKeptSamples - m_nKept) % kKeptSamples;
    for (size_t k = 0; k < m_nKept; ++k) {
        const size_t i = (first + k) % kKeptSamples;
        Sort(m_sampleSec[i], m_sampleValue[i]);
    }
}

void CChannelTrace::Add(double sec, double value) {
    m_sampleSec[m_nNext] = sec;
    m_sampleValue[m_nNext] = static_cast<float>(value);
    m_nNext = (m_nNext + 1) % kKeptSamples;
    m_nKept = std::min(m_nKept + 1, kKeptSamples);
    Sort(sec, value);
}

void CChannelTrace::Clear() {
    // The sample rings are not zeroed; only the m_nKept entries before m_nNext are ever read.
    m_nNext = m_nKept = 0;
    std::fill(m_columns.begin(), m_columns.end(), CColumn{});
}

int64_t CChannelTrace::ColumnNumber(double sec) const {
    // floor rather than truncation, so negative times get negative numbers: -0.005 s at 0.01 s a
    // column is column -1.
    return static_cast<int64_t>(std::floor(sec / m_fColumnSec));
}

void CChannelTrace::Sort(double sec, double value) {
    if (m_columns.empty()) {
        return;
    }
    const int64_t number = ColumnNumber(sec);
    const auto count = static_cast<int64_t>(m_columns.size());
    // The double modulo keeps negative numbers in range: column -1 with 1001 slots lands in slot
    // 1000.
    CColumn& c = m_columns[static_cast<size_t>(((number % count) + count) % count)];
    const auto v = static_cast<float>(value);
    if (c.m_nNumber != number) {
        if (c.m_nNumber > number) {
            return;  // older than what the column holds now: out of view
        }
        // A newer column number takes over the slot and starts it from this one sample.
        c = {number, v, v, v, v};
        return;
    }
    c.m_fLow = std::min(c.m_fLow, v);
    c.m_fHigh = std::max(c.m_fHigh, v);
    c.m_fLast = v;
}

void CChannelTrace::SetLocked(bool locked, double nowSec) {
    // Locking with nothing in view falls back to 0 to 1; locking again while locked keeps the
    // earlier range.
    if (locked && !m_bLocked && !Range(nowSec, &m_fLockedLo, &m_fLockedHi)) {
        m_fLockedLo = 0;
        m_fLockedHi = 1;
    }
    m_bLocked = locked;
}

bool CChannelTrace::Range(double nowSec, double* lo, double* hi) const {
    if (m_bLocked) {
        *lo = m_fLockedLo;
        *hi = m_fLockedHi;
        return true;
    }
    if (m_columns.empty()) {
        return false;
    }
    const int64_t right = ColumnNumber(nowSec);
    const auto count = static_cast<int64_t>(m_columns.size());
    float low = INFINITY, high = -INFINITY;
    // Only slots whose stored number matches are in view; slots left from an earlier pass round
    // the ring are ignored.
    for (int64_t n = right - m_nWidth + 1; n <= right; ++n) {
        const CColumn& c = m_columns[static_cast<size_t>(((n % count) + count) % count)];
        if (c.m_nNumber == n) {
            low = std::min(low, c.m_fLow);
            high = std::max(high, c.m_fHigh);
        }
    }
    // Low still above high means no column in view held a sample.
    if (low > high) {
        return false;
    }
    // A tenth of the swing (at least one unit) above and below, so the trace never touches the
    // plot's edges.
    const double margin = std::max(0.1 * (high - low), 1.0);
    *lo = low - margin;
    *hi = high + margin;
    return true;
}

int CChannelTrace::PixelY(double value, double lo, double hi) const {
    const double share = (value - lo) / (hi - lo);
    const double y = (1.0 - share) * (m_nHeight - 1);
    // Clamped to one pixel beyond either edge, from -1 to the height.
    return static_cast<int>(std::lround(std::clamp(y, -1.0, static_cast<double>(m_nHeight))));
}

void CChannelTrace::BuildTrace(double nowSec, std::vector<CPlotPoint>& out) const {
    out.clear();
    double lo = 0, hi = 1;
    if (m_columns.empty() || !Range(nowSec, &lo, &hi)) {
        return;
    }
    const int64_t right = ColumnNumber(nowSec);
    const auto count = static_cast<int64_t>(m_columns.size());
    int lastFilled = -1;
    for (int x = 0; x < m_nWidth; ++x) {
        const int64_t n = right - (m_nWidth - 1) + x;
        const CColumn& c = m_columns[static_cast<size_t>(((n % count) + count) % count)];
        if (c.m_nNumber != n) {
            continue;
        }
        // A run of empty columns longer than m_fJoinSec breaks the trace: at 0.01 s a column and
        // the default 0.1 s, about eleven empty columns add the break point {-1, 0}.
        if (lastFilled >= 0 && (x - lastFilled - 1) * m_fColumnSec > m_fJoinSec) {
            out.push_back({-1, 0});
        }
        lastFilled = x;
        out.push_back({x, PixelY(c.m_fFirst, lo, hi)});
        // Low and high are added only when they differ, so a flat column costs two points.
        if (c.m_fLow != c.m_fHigh) {
            out.push_back({x, PixelY(c.m_fLow, lo, hi)});
            out.push_back({x, PixelY(c.m_fHigh, lo, hi)});
        }
        out.push_back({x, PixelY(c.m_fLast, lo, hi)});
    }
}

int CChannelTrace::ColumnOf(double sec, double nowSec) const {
    // Counted in whole columns back from the right edge, which is x = width - 1.
    const int64_t x = ColumnNumber(sec) - ColumnNumber(nowSec) + (m_nWidth - 1);
    return x >= 0 && x < m_nWidth ? static_cast<int>(x) : -1;
}

}  // namespace somatrix
