/*
 * Holds one wave view's state: the samples, the shown window, the pixel scales, the selection and
 * the drag. It converts between pixels and samples. SetData resets everything, builds the pyramid
 * and derives the value range. Resize and UpdateXScale keep the scales in step with the window
 * size, while the zoom, wheel, SetView and FollowView calls move the window. The button handlers
 * build a selection, and Geometry and TraceColumns hand the state to the trace builder. SetData
 * sets the scales only for sizes a Resize has already given.
 */
#include "review/wave_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace somatrix {

namespace {

// A wheel or menu step never narrows the view below this many samples.
constexpr int64_t kMinSpan = 10;

}  // namespace

void CWaveView::SetData(const uint16_t* samples, uint32_t count, CPyramidSeed seed) {
    if (samples == nullptr) {
        count = 0;
    }
    m_pSamples = samples;
    m_nSampleCount = count;
    m_nViewStart = 0;
    m_nViewEnd = count;
    m_fStartFraction = 0.0;
    m_nSelStart = m_nSelEnd = 0;
    m_bDragging = false;
    m_pyramid.Build(samples, count, std::move(seed));
    // An empty recording shows nothing, so it keeps no value range from the one before.
    const CValueRange whole = m_pyramid.Whole();
    m_nMaxValue = whole.m_nMax;
    m_nMinValue = whole.m_nMin;
    const int32_t pad =
        static_cast<int32_t>(std::trunc(static_cast<double>(m_nMaxValue - m_nMinValue) * 1.2)) / 10;
    m_nTopValue = m_nMaxValue + pad;
    m_nBottomValue = m_nMinValue - pad;
    // Before any Resize the y scale is left alone; Resize computes it.
    if (m_nHeight > 0) {
        m_fYScale = static_cast<double>(m_nTopValue - m_nBottomValue) / m_nHeight;
        if (m_fYScale == 0.0) {
            m_fYScale = 1.0;
        }
    }
    if (m_nWidth > 0) {
        UpdateXScale();
    }
}

void CWaveView::Resize(int32_t width, int32_t height) {
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    if (width <= 0 || height <= 0) {
        return;
    }
    m_fYScale = static_cast<double>(m_nTopValue - m_nBottomValue) / height;
    if (m_fYScale == 0.0) {
        m_fYScale = 1.0;
    }
    UpdateXScale();
}

void CWaveView::UpdateXScale() {
    // Samples per pixel: 10000 samples over 500 pixels gives 20; an empty view falls back to 1.
    m_fXScale = m_nWidth > 0 ? static_cast<double>(m_nViewEnd - m_nViewStart) / m_nWidth : 0.0;
    if (m_fXScale <= 0.0) {
        m_fXScale = 1.0;
    }
}

bool CWaveView::ApplyView(int64_t start, int64_t end) {
    m_fStartFraction = 0.0;
    const int64_t count = m_nSampleCount;
    // Start lies inside the recording and end never before start.
    start = std::clamp<int64_t>(start, 0, count);
    end = std::clamp<int64_t>(end, start, count);
    const int64_t minSpan = std::min(kMinSpan, count);
    if (end - start < minSpan) {
        // Widened to the minimum span, pushed left at the recording's end: count 100, start 95 and
        // end 97 become 90..100.
        end = std::min(count, start + minSpan);
        start = end - minSpan;
    }
    m_nViewStart = start;
    m_nViewEnd = end;
    return true;
}

bool CWaveView::ZoomIn() {
    if (m_nSampleCount == 0) {
        return false;
    }
    if (m_nSelStart != m_nSelEnd) {
        // The selection is shown exactly, even one sample wide.
        m_fStartFraction = 0.0;
        // Set directly rather than through ApplyView, so kMinSpan does not apply to a selection.
        m_nViewStart = SelLow();
        m_nViewEnd = SelHigh();
    } else {
        const int64_t span = m_nViewEnd - m_nViewStart;
        int64_t start = 0;
        int64_t end = 0;
        // An anchor of 0 takes the edge-trim branch.
        if (m_nZoomAnchor != 0) {
            // Centred on the wheel's sample, even when that lies outside the current view.
            const auto k = static_cast<int64_t>(static_cast<double>(span) * 0.8 * 0.5);
            start = std::max<int64_t>(m_nZoomAnchor - k, 0);
            end = std::min<int64_t>(m_nZoomAnchor + k, m_nSampleCount);
        } else {
            // Trims 10% from each edge: a span of 1000 gives k = 100.
            const auto k = static_cast<int64_t>(static_cast<double>(span) * 0.2 * 0.5);
            start = std::min<int64_t>(m_nViewStart + k, m_nSampleCount);
            end = std::max<int64_t>(m_nViewEnd - k, 0);
        }
        if (end <= start) {
            // Trimming crossed over, so the view stays as it was.
            return false;
        }
        ApplyView(start, end);
    }
    UpdateXScale();
    return true;
}

bool CWaveView::ZoomOut() {
    if (m_nSampleCount == 0) {
        return false;
    }
    const auto k =
        static_cast<int64_t>(static_cast<double>(m_nViewEnd - m_nViewStart) * 0.25 * 0.5);
    ApplyView(std::max<int64_t>(m_nViewStart - k, 0),
              std::min<int64_t>(m_nViewEnd + k, m_nSampleCount));
    UpdateXScale();
    return true;
}

bool CWaveView::Wheel(int32_t x, int32_t delta) {
    if (m_pSamples == nullptr || m_nSampleCount == 0) {
        return false;
    }
    // The anchor is stored before ZoomIn reads it; a zoom out ignores it.
    m_nZoomAnchor = SampleAtPixel(x);
    return delta > 0 ? ZoomIn() : ZoomOut();
}

void CWaveView::SetView(int64_t start, int64_t end) {
    if (m_nSampleCount == 0) {
        // An empty recording shows the empty view 0..0.
        m_nViewStart = m_nViewEnd = 0;
        return;
    }
    ApplyView(start, end);
}

void CWaveView::FollowView(double start, double xScale) {
    const auto count = static_cast<double>(m_nSampleCount);
    m_fStartFraction = 0.0;
    if (m_nSampleCount == 0 || !(xScale > 0.0) || !std::isfinite(start)) {
        m_nViewStart = m_nViewEnd = 0;
        return;
    }
    // Kept on a sample that exists; start 12.4 splits into view start 12 with fraction 0.4.
    start = std::clamp(start, 0.0, count - 1);
    const double whole = std::floor(start);
    m_nViewStart = static_cast<int64_t>(whole);
    m_fStartFraction = start - whole;
    // Taken from the axis as given, not derived from the view span by UpdateXScale.
    m_fXScale = xScale;
    // Rounded up to cover the last column: width 100, xScale 0.5 and start 12.4 give ceil(62.4) =
    // 63. The view then holds at least one sample and at most the recording.
    const double end = std::ceil(start + xScale * std::max(m_nWidth, 1));
    m_nViewEnd = static_cast<int64_t>(std::clamp(end, whole + 1, count));
}

void CWaveView::ButtonDown(int32_t x) {
    // A click starts an empty selection at the sample under the pointer.
    m_nSelStart = m_nSelEnd = SampleAtPixel(x);
    m_bDragging = true;
}

bool CWaveView::MouseMove(int32_t x) {
    if (!m_bDragging) {
        return false;
    }
    m_nSelEnd = SampleAtPixel(x);
    return true;
}

void CWaveView::ButtonUp() {
    if (!m_bDragging) {
        return;
    }
    m_bDragging = false;
    // After release, the selection always runs from low to high.
    if (m_nSelStart > m_nSelEnd) {
        std::swap(m_nSelStart, m_nSelEnd);
    }
}

int64_t CWaveView::SampleAtPixel(int32_t x) const {
    // The button held, Qt keeps reporting positions outside the window: the sample is clamped
    // so that a selection never leaves the recording.
    const double s =
        std::trunc(x * m_fXScale + static_cast<double>(m_nViewStart) + m_fStartFraction);
    // The upper bound is the count itself, one past the last sample, so a selection can reach the
    // recording's end.
    return static_cast<int64_t>(std::clamp(s, 0.0, static_cast<double>(m_nSampleCount)));
}

int32_t CWaveView::PixelOfSample(int64_t s) const {
    if (s < m_nViewStart) {
        // Samples left of the view all map to column 0.
        return 0;
    }
    const double x =
        std::trunc((static_cast<double>(s - m_nViewStart) - m_fStartFraction) / m_fXScale);
    // Samples far right of the view stop at width + 1, which also keeps the value within int32.
    return static_cast<int32_t>(std::min(x, static_cast<double>(m_nWidth) + 1.0));
}

CTraceGeometry CWaveView::Geometry() const {
    CTraceGeometry g;
    g.m_pSamples = m_pSamples;
    g.m_nViewStart = m_nViewStart;
    g.m_nViewEnd = m_nViewEnd;
    g.m_fXScale = m_fXScale;
    g.m_fYScale = m_fYScale;
    g.m_nTopValue = m_nTopValue;
    g.m_nWidth = m_nWidth;
    g.m_fStartFraction = m_fStartFraction;
    return g;
}

void CWaveView::TraceColumns(std::vector<CColumnSpan>& columns) const {
    BuildTraceColumns(Geometry(), m_pyramid, columns);
    // Without gaps, the columns stay as built.
    if (m_gaps.empty()) {
        return;
    }
    for (size_t x = 0; x < columns.size(); ++x) {
        const int64_t lo = SampleAtPixel(static_cast<int32_t>(x));
        // Each column covers at least one sample, even when several columns share a sample.
        const int64_t hi = std::max(lo + 1, SampleAtPixel(static_cast<int32_t>(x + 1)));
        // The last gap that starts at or before lo.
        const auto after = std::upper_bound(
            m_gaps.begin(), m_gaps.end(), lo,
            [](int64_t s, const CSampleGap& g) { return s < static_cast<int64_t>(g.m_nStart); });
        // upper_bound needs m_gaps ordered by m_nStart. A column is blanked only when a single gap
        // covers all of [lo, hi).
        if (after != m_gaps.begin() && static_cast<int64_t>((after - 1)->m_nEnd) >= hi) {
            columns[x] = CColumnSpan{};
        }
    }
}

}  // namespace somatrix
