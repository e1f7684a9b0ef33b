#include "recording/axis_resampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace somatrix {
namespace {

constexpr double kNoData = std::numeric_limits<double>::quiet_NaN();
// Samples further apart than this many of the sensor's periods have no data between them: one
// or two lost frames are bridged, an unplug is not.
constexpr double kMaxGapPeriods = 3.5;

}  // namespace

CAxisResampler::CAxisResampler(double axisRate, int64_t axisStartNs, double nominalRate)
    : m_fAxisRate(axisRate > 0 ? axisRate : 1.0),
      m_nAxisStartNs(axisStartNs),
      m_fMaxGapNs(kMaxGapPeriods * 1e9 / (nominalRate > 0 ? nominalRate : 1.0)) {}

double CAxisResampler::AxisNs(int64_t k) const {
    return static_cast<double>(k) * 1e9 / m_fAxisRate;
}

bool CAxisResampler::FollowsPrevious(const CInput& input) const {
    return m_bHavePrevious && m_previous.m_nEpoch == input.m_nEpoch &&
           m_previous.m_nIndex + 1 == input.m_nIndex;
}

void CAxisResampler::Add(int64_t index, double value) {
    m_inputs.push_back({kNoData, index, m_nEpoch, value});
}

// Samples of the clock's current epoch take its latest fit; earlier epochs keep the times they
// had when their link ended.
void CAxisResampler::Time(const CSampleClock& clock) {
    for (auto it = m_inputs.rbegin(); it != m_inputs.rend() && it->m_nEpoch == m_nEpoch; ++it) {
        it->m_fNs = static_cast<double>(clock.SampleNs(it->m_nIndex) - m_nAxisStartNs);
    }
}

void CAxisResampler::Restart(const CSampleClock& clock) {
    Time(clock);
    ++m_nEpoch;
}

size_t CAxisResampler::Emit(int64_t untilNs, const CSampleClock& clock, std::vector<double>& out) {
    Time(clock);
    const double until = static_cast<double>(untilNs - m_nAxisStartNs);
    const double halfGap = 0.5 * m_fMaxGapNs / kMaxGapPeriods;  // half a sensor period
    size_t appended = 0;
    for (;; ++m_nNext, ++appended) {
        const double t = AxisNs(m_nNext);
        if (t > until) {
            break;
        }
        while (m_inputs.size() >= 2 && m_inputs[1].m_fNs <= t) {
            m_previous = m_inputs.front();
            m_bHavePrevious = true;
            m_inputs.pop_front();
        }
        if (m_inputs.empty()) {
            out.push_back(kNoData);
            continue;
        }
        const CInput& a = m_inputs.front();
        if (t < a.m_fNs) {
            if (FollowsPrevious(a)) {
                // The fit moved its samples later since the previous one was placed: the
                // stream had no gap there, only the times changed.
                const CInput& p = m_previous;
                const double span = a.m_fNs - p.m_fNs;
                const double w = span > 0 ? std::clamp((t - p.m_fNs) / span, 0.0, 1.0) : 1.0;
                out.push_back(p.m_fValue + w * (a.m_fValue - p.m_fValue));
                continue;
            }
            // Before the sensor's first sample, or just after a gap's end.
            out.push_back(a.m_fNs - t <= halfGap ? a.m_fValue : kNoData);
            continue;
        }
        if (m_inputs.size() == 1) {
            if (until - a.m_fNs <= m_fMaxGapNs) {
                break;  // the next sample may still come
            }
            out.push_back(t - a.m_fNs <= halfGap ? a.m_fValue : kNoData);
            continue;
        }
        const CInput& b = m_inputs[1];
        const double span = b.m_fNs - a.m_fNs;
        if (span > m_fMaxGapNs) {
            out.push_back(t - a.m_fNs <= halfGap ? a.m_fValue : kNoData);
        } else if (span <= 0) {
            out.push_back(b.m_fValue);
        } else {
            const double w = (t - a.m_fNs) / span;
            out.push_back(a.m_fValue + w * (b.m_fValue - a.m_fValue));
        }
    }
    return appended;
}

}  // namespace somatrix
