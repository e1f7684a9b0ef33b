#pragma once
// The pulse transit time of each beat while an ECG and a pulse sensor measure together: R peaks
// from the same beat detector as a recording's analysis, the foot of the pulse wave from the
// same intersecting-tangent rule (PulseFootAfter), so the live figure and the file's agree.
//
// A beat is judged once the next R peak has come (its interval bounds the search, as in the
// file) and the pulse has arrived far enough past it. Both signals' sample indices are mapped to
// seconds on the session's one axis by their sensors' clock fits, given with every call since the
// fits keep learning. Framework-free; one per session, on the thread that receives the samples.
#include <cstdint>
#include <deque>
#include <vector>

#include "analysis/beat_detector.h"
#include "analysis/signal_timing.h"

namespace somatrix {

// Sample index (counted since the sensor's last restart) to seconds: a straight line, as the
// sensor clock's fit is.
struct CLinearTime {
    double m_fSec0 = 0;  // the time of sample 0
    double m_fRate = 1;  // samples per second
    double SecOf(double index) const { return m_fSec0 + index / m_fRate; }
};

class CLiveTransit {
public:
    // Beats waiting for their pulse beyond this are given up (the pulse stalled or went away).
    static constexpr size_t kMaxPending = 8;
    // Pulse kept for beats the detector has yet to report.
    static constexpr double kKeepSec = 4.0;

    explicit CLiveTransit(double ecgRate);

    // The ECG's or the pulse's sample count starts again (a start, a reconnection): what was
    // pending on that signal is forgotten.
    void RestartEcg();
    void RestartPulse();

    void AddEcg(double value, const CLinearTime& ecgTime);
    void AddPulse(double value) { m_pulse.push_back(value); }

    // Appends to `out` the beats that can now be judged, oldest first.
    void Poll(const CLinearTime& pulseTime, std::vector<CBeatDelay>& out);

    size_t PendingBeats() const { return m_pending.size(); }

private:
    double m_fEcgRate;
    CBeatDetector m_detector;
    int64_t m_nEcgSamples = 0;
    std::deque<double> m_pending;  // R peaks (seconds) not judged yet
    std::vector<double> m_pulse;   // pulse samples from index m_nPulseFirst on
    int64_t m_nPulseFirst = 0;
};

}  // namespace somatrix
