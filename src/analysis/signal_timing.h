#pragma once
// Timing between the signals of one recording, beat by beat, from the ECG's R peaks:
// - pulse transit time: R peak to the foot of the pulse wave at the fingertip, the foot found by
//   the intersecting-tangent method (the tangent at the steepest upstroke meets the horizontal
//   through the trough before it);
// - R peak to the onset of the first heart sound (the valves close as the ventricles contract)
//   and to the onset of the second (the aortic valve closes);
// - respiratory sinus arrhythmia: how far the heart rate swings with each breath.
// All signals lie on the recording's one time axis. Framework-free; the command line, the live
// panels, review and the worksheet call the same functions.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace somatrix {

// One signal on the recording's axis: `m_pValues[i]` at `m_fStartSec + i / m_fRate`; NaN is
// "no data".
struct CAxisSignal {
    const double* m_pValues = nullptr;
    size_t m_nCount = 0;
    double m_fRate = 1;
    double m_fStartSec = 0;

    double TimeOf(double index) const { return m_fStartSec + index / m_fRate; }
};

struct CBeatDelay {
    double m_fBeatSec = 0;  // the R peak
    double m_fMs = 0;       // from the R peak to the event
};

struct CDelaySummary {  // NaN where no beat was measured
    size_t m_nBeats = 0;
    double m_fMeanMs = NAN;
    double m_fSdMs = NAN;
};

// The interval taken for the last R peak, which has no next one.
inline constexpr double kLastBeatRrSec = 2.0;

// The foot of the pulse wave after the R peak at `rSec` whose beat lasts `rrSec` (seconds on the
// pulse's axis), or NaN. The pulse must cover up to rSec + PulseFootReachSec(rrSec).
double PulseFootAfter(const CAxisSignal& pulse, double rSec, double rrSec);
inline double PulseFootReachSec(double rrSec) {
    return std::min(0.45, 0.9 * rrSec);
}

// The foot of the pulse wave that follows each R peak (between 60 and 450 ms after it, and
// before the next R peak). Beats whose pulse is missing, flat or crossed by "no data" are left
// out.
std::vector<CBeatDelay> PulseTransitTimes(const std::vector<double>& rPeaksSec,
                                          const CAxisSignal& pulse);

struct CHeartSoundDelays {
    std::vector<CBeatDelay> m_first;   // R to the onset of S1
    std::vector<CBeatDelay> m_second;  // R to the onset of S2
};
// The onsets of the heart sounds after each R peak: S1 within 150 ms of it, S2 in the second
// third to the end of the interval. A sound is heard where its vibrations rise clearly above
// the quiet between the sounds; its onset is where that swell begins.
CHeartSoundDelays HeartSoundTimes(const std::vector<double>& rPeaksSec, const CAxisSignal& sound);

struct CSinusArrhythmia {
    size_t m_nBreaths = 0;  // breaths that held at least two normal intervals
    double m_fBpm = NAN;    // mean over those breaths of the highest minus the lowest rate
};
// The breaths are the inhalation peaks of the respiration signal; each breath, from one peak to
// the next, contributes the swing of the heart rate (from its normal RR intervals) within it.
CSinusArrhythmia SinusArrhythmia(const std::vector<double>& rPeaksSec,
                                 const CAxisSignal& respiration);
// The inhalation peaks of a respiration signal (seconds): maxima of the signal smoothed over
// half a second, at least 1.5 s apart, each rising above the troughs on both sides by a quarter
// of the signal's typical breath.
std::vector<double> BreathPeaks(const CAxisSignal& respiration);

CDelaySummary Summarise(const std::vector<CBeatDelay>& delays);

}  // namespace somatrix
