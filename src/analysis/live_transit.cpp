#include "analysis/live_transit.h"

#include <algorithm>
#include <cmath>

namespace somatrix {

CLiveTransit::CLiveTransit(double ecgRate)
    : m_fEcgRate(ecgRate), m_detector(EBeatSource::Ecg, ecgRate) {}

void CLiveTransit::RestartEcg() {
    m_detector = CBeatDetector(EBeatSource::Ecg, m_fEcgRate);
    m_nEcgSamples = 0;
    m_pending.clear();
}

void CLiveTransit::RestartPulse() {
    m_pulse.clear();
    m_nPulseFirst = 0;
    m_pending.clear();
}

void CLiveTransit::AddEcg(double value, const CLinearTime& ecgTime) {
    int64_t beat = 0;
    ++m_nEcgSamples;
    if (!m_detector.AddSample(value, &beat)) {
        return;
    }
    m_pending.push_back(ecgTime.SecOf(static_cast<double>(beat)));
    if (m_pending.size() > kMaxPending) {
        m_pending.pop_front();
    }
}

void CLiveTransit::Poll(const CLinearTime& pulseTime, std::vector<CBeatDelay>& out) {
    if (m_pulse.empty()) {
        return;
    }
    const double pulseEnd = pulseTime.SecOf(
        static_cast<double>(m_nPulseFirst + static_cast<int64_t>(m_pulse.size()) - 1));
    while (!m_pending.empty()) {
        const double r = m_pending.front();
        double rr = kLastBeatRrSec;
        if (m_pending.size() > 1) {
            rr = m_pending[1] - r;
        } else if (pulseEnd < r + kLastBeatRrSec) {
            break;  // the next R peak may still come and bound this beat
        }
        if (pulseEnd < r + PulseFootReachSec(rr)) {
            break;  // the pulse has not arrived that far yet
        }
        m_pending.pop_front();
        const CAxisSignal pulse{m_pulse.data(), m_pulse.size(), pulseTime.m_fRate,
                                pulseTime.SecOf(static_cast<double>(m_nPulseFirst))};
        const double foot = PulseFootAfter(pulse, r, rr);
        if (!std::isnan(foot)) {
            out.push_back({r, 1000.0 * (foot - r)});
        }
    }
    // What no pending or future beat can reach any more: everything before the oldest pending R
    // peak, and before the last few seconds, since the detector reports a beat late (its first
    // beats at the end of its learning period, a missed one when it searches back).
    const double keepFrom =
        std::min(m_pending.empty() ? pulseEnd : m_pending.front(), pulseEnd - kKeepSec);
    const double index = std::floor((keepFrom - pulseTime.m_fSec0) * pulseTime.m_fRate) - 1;
    const int64_t drop = std::min<int64_t>(static_cast<int64_t>(m_pulse.size()),
                                           static_cast<int64_t>(index) - m_nPulseFirst);
    // Drops in chunks so the samples move rarely.
    if (drop > 0 && static_cast<size_t>(drop) * 2 > m_pulse.size()) {
        m_pulse.erase(m_pulse.begin(), m_pulse.begin() + drop);
        m_nPulseFirst += drop;
    }
}

}  // namespace somatrix
