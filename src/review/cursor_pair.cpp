/*
 * Keeps two cursors, A and B, as sample indices, each on a row that has its own sample count, and
 * turns them into a readout. Toggle places them at a third and two thirds of the view, or hides
 * them. SetCount puts both back on the axis row with its count and hides them. Grab chooses the
 * cursor near a pixel, and DragTo moves it. Every position passes through Clamp into [0, row count
 * - 1]. Readout turns the indices into times, values, their differences and a rate.
 */
#include "review/cursor_pair.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace somatrix {

void CCursorPair::Toggle(int64_t viewStart, int64_t viewEnd) {
    // Toggle hides the cursors when they are shown, and also when there is nothing to show them
    // on.
    if (m_bVisible || m_nCount <= 0) {
        Hide();
        return;
    }
    const int64_t span = viewEnd > viewStart ? viewEnd - viewStart : 0;
    // Both start on the row of the axis, whose samples the view counts.
    m_nRow[0] = m_nRow[1] = 0;
    m_nRowCount[0] = m_nRowCount[1] = m_nCount;
    // For the view 300 to 900 the span is 600, so A lands on 500 and B on 700.
    m_nSampleA = Clamp(0, viewStart + span / 3);
    m_nSampleB = Clamp(1, viewStart + span * 2 / 3);
    m_bVisible = true;
}

void CCursorPair::Hide() {
    m_bVisible = false;
    m_nDragging = -1;
}

void CCursorPair::SetCount(int64_t count) {
    m_nCount = count > 0 ? count : 0;
    m_nRow[0] = m_nRow[1] = 0;
    m_nRowCount[0] = m_nRowCount[1] = m_nCount;
    m_nSampleA = Clamp(0, m_nSampleA);
    m_nSampleB = Clamp(1, m_nSampleB);
    Hide();
}

void CCursorPair::PlaceOnRow(int which, int row, int64_t count, int64_t s) {
    const int k = which == 0 ? 0 : 1;
    m_nRow[k] = row < 0 ? 0 : row;
    m_nRowCount[k] = count > 0 ? count : 0;
    Place(k, s);
}

int64_t CCursorPair::Clamp(int which, int64_t s) const {
    const int64_t count = m_nRowCount[which == 0 ? 0 : 1];
    // With a count of 0, s becomes -1 and is then raised to 0.
    if (s >= count) {
        s = count - 1;
    }
    return s < 0 ? 0 : s;
}

int CCursorPair::Grab(int32_t x, int32_t pixelA, int32_t pixelB) {
    m_nDragging = -1;
    if (!m_bVisible) {
        return -1;
    }
    const int32_t da = std::abs(x - pixelA);
    const int32_t db = std::abs(x - pixelB);
    // A tie goes to A. When both cursors are more than kGrabPixels away, no cursor is grabbed and
    // DragTo does nothing.
    if (da <= kGrabPixels && da <= db) {
        m_nDragging = 0;
    } else if (db <= kGrabPixels) {
        m_nDragging = 1;
    }
    return m_nDragging;
}

bool CCursorPair::DragTo(int64_t s) {
    if (m_nDragging < 0) {
        return false;
    }
    Place(m_nDragging, s);
    return true;
}

void CCursorPair::Place(int which, int64_t s) {
    (which == 0 ? m_nSampleA : m_nSampleB) = Clamp(which, s);
}

CCursorReadout CCursorPair::Readout(const uint16_t* samples, double sampleRate, double scale,
                                    double offset) const {
    const CCursorSignal signal{samples, sampleRate, scale, offset};
    return Readout(signal, signal);
}

CCursorReadout CCursorPair::Readout(const CCursorSignal& a, const CCursorSignal& b) const {
    CCursorReadout r;
    const auto usable = [](const CCursorSignal& s, int64_t count) {
        return s.m_pSamples != nullptr && count > 0 && s.m_fRate > 0.0;
    };
    // A NaN rate marks a readout with no usable signal. The other fields keep their defaults.
    if (!usable(a, m_nRowCount[0]) || !usable(b, m_nRowCount[1])) {
        r.m_dBpm = std::numeric_limits<double>::quiet_NaN();
        return r;
    }
    r.m_dTimeA = double(m_nSampleA) / a.m_fRate;
    r.m_dTimeB = double(m_nSampleB) / b.m_fRate;
    r.m_dValueA = a.m_pSamples[m_nSampleA] * a.m_fScale + a.m_fOffset;
    r.m_dValueB = b.m_pSamples[m_nSampleB] * b.m_fScale + b.m_fOffset;
    // On one row the difference is counted in samples, exactly as before rows existed.
    r.m_dDeltaMs = a.m_fRate == b.m_fRate ? double(m_nSampleB - m_nSampleA) * 1000.0 / a.m_fRate
                                          : (r.m_dTimeB - r.m_dTimeA) * 1000.0;
    r.m_dDeltaValue = r.m_dValueB - r.m_dValueA;
    // The rate comes from the interval between the cursors: 800 ms gives 75 per minute, and an
    // interval of zero gives NaN.
    r.m_dBpm = r.m_dDeltaMs == 0.0 ? std::numeric_limits<double>::quiet_NaN()
                                   : 60000.0 / std::fabs(r.m_dDeltaMs);
    return r;
}

}  // namespace somatrix
