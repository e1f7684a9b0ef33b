#include "recording/sample_clock.h"

#include <cmath>
#include <vector>

namespace somatrix {
namespace {

// Arrivals older than this leave the fit: long enough that the envelope has many low points,
// short enough that a crystal warming up (a slow change of rate) is followed.
constexpr double kWindowSec = 60.0;
// Below this span the slope is not fitted (a second of bursts cannot tell 0.4 % from 0): the
// learned or nominal slope is kept and only the offset is found.
constexpr double kMinFitSpanSec = 2.0;
// A fitted rate further than this from the nominal one is not a clock error but a fault (a
// stall across the whole window, say): the fit keeps the slope it had.
constexpr double kMaxRateError = 0.02;
// Refitting walks the window; once it holds this many points, it is refitted every this many
// batches (a quarter to a half second of arrivals) instead of at every query.
constexpr size_t kRefitEvery = 32;
// Arrivals closer than this are one batch (the samples of one receive event, decoded one after
// the other).
constexpr double kSameBatchSec = 0.0005;

}  // namespace

CSampleClock::CSampleClock(double nominalRate)
    : m_fNominalRate(nominalRate > 0 ? nominalRate : 1.0),
      m_fSecPerSample(1.0 / m_fNominalRate),
      m_fLearnedSecPerSample(1.0 / m_fNominalRate) {}

void CSampleClock::Add(int64_t arrivalNs, uint32_t count) {
    if (count == 0) {
        return;
    }
    if (!m_bHaveOrigin) {
        m_nOriginNs = arrivalNs;
        m_bHaveOrigin = true;
    }
    m_nSamples += count;
    const double sec = static_cast<double>(arrivalNs - m_nOriginNs) * 1e-9;
    if (!m_points.empty() && sec - m_points.back().m_fSec < kSameBatchSec) {
        // Samples handed over one by one from one batch: the batch's last sample is its point.
        m_points.back() = {static_cast<double>(m_nSamples - 1), sec};
        m_bDirty = m_bDirty || m_points.size() < 2 * kRefitEvery;
        return;
    }
    m_points.push_back({static_cast<double>(m_nSamples - 1), sec});
    while (m_points.size() > 2 && m_points.front().m_fSec < sec - kWindowSec) {
        m_points.pop_front();
    }
    ++m_nAddedSinceFit;
    if (m_points.size() < 2 * kRefitEvery || m_nAddedSinceFit >= static_cast<int64_t>(kRefitEvery)) {
        m_bDirty = true;
    }
}

void CSampleClock::Restart() {
    Refit();
    if (m_fSpanSec >= kMinFitSpanSec) {
        m_fLearnedSecPerSample = m_fSecPerSample;
        m_bLearned = true;
    }
    m_points.clear();
    m_nSamples = 0;
    m_nAddedSinceFit = 0;
    m_bDirty = false;
    m_fSpanSec = 0;
    m_fOffsetSec = 0;
    m_fSecPerSample = m_fLearnedSecPerSample;
}

void CSampleClock::Refit() const {
    if (!m_bDirty || m_points.empty()) {
        return;
    }
    m_bDirty = false;
    m_nAddedSinceFit = 0;
    m_fSpanSec = m_points.back().m_fSec - m_points.front().m_fSec;
    const double nominal = m_bLearned ? m_fLearnedSecPerSample : 1.0 / m_fNominalRate;

    auto underAll = [&](double slope) {
        double offset = INFINITY;
        for (const CPoint& p : m_points) {
            offset = std::min(offset, p.m_fSec - slope * p.m_fIndex);
        }
        return offset;
    };
    if (m_fSpanSec < kMinFitSpanSec || m_points.size() < 8) {
        m_fSecPerSample = nominal;
        m_fOffsetSec = underAll(nominal);
        return;
    }

    // The lower convex hull (indices only grow, so a monotone chain in one pass).
    std::vector<CPoint> hull;
    hull.reserve(64);
    double indexSum = 0;
    for (const CPoint& p : m_points) {
        indexSum += p.m_fIndex;
        while (hull.size() >= 2) {
            const CPoint& a = hull[hull.size() - 2];
            const CPoint& b = hull.back();
            const double cross = (b.m_fIndex - a.m_fIndex) * (p.m_fSec - a.m_fSec) -
                                 (b.m_fSec - a.m_fSec) * (p.m_fIndex - a.m_fIndex);
            if (cross > 0) {
                break;
            }
            hull.pop_back();
        }
        hull.push_back(p);
    }
    // The supporting line at the mean index: of all lines under every point, the one that
    // leaves the least total delay above it.
    const double meanIndex = indexSum / static_cast<double>(m_points.size());
    size_t edge = 0;
    while (edge + 2 < hull.size() && hull[edge + 1].m_fIndex < meanIndex) {
        ++edge;
    }
    const CPoint& a = hull[edge];
    const CPoint& b = hull[std::min(edge + 1, hull.size() - 1)];
    double slope = nominal;
    if (b.m_fIndex > a.m_fIndex) {
        slope = (b.m_fSec - a.m_fSec) / (b.m_fIndex - a.m_fIndex);
    }
    const double nominalSlope = 1.0 / m_fNominalRate;
    if (std::fabs(slope - nominalSlope) > kMaxRateError * nominalSlope) {
        m_fSecPerSample = nominal;
        m_fOffsetSec = underAll(nominal);
        return;
    }
    m_fSecPerSample = slope;
    m_fOffsetSec = a.m_fSec - slope * a.m_fIndex;
}

int64_t CSampleClock::SampleNs(int64_t index) const {
    if (!m_bHaveOrigin) {
        return 0;
    }
    Refit();
    const double sec = m_fOffsetSec + m_fSecPerSample * static_cast<double>(index);
    return m_nOriginNs + std::llround(sec * 1e9);
}

double CSampleClock::Rate() const {
    Refit();
    return 1.0 / m_fSecPerSample;
}

double CSampleClock::FitSpanSec() const {
    Refit();
    return m_fSpanSec;
}

}  // namespace somatrix
