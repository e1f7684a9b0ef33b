#include "analysis/signal_timing.h"

#include <algorithm>

#include "analysis/rhythm.h"

namespace somatrix {
namespace {

// The samples [first, last) of `signal` that cover [fromSec, toSec], or false when the span
// leaves the signal or crosses "no data".
bool Span(const CAxisSignal& signal, double fromSec, double toSec, size_t* first, size_t* last) {
    const double a = std::ceil((fromSec - signal.m_fStartSec) * signal.m_fRate);
    const double b = std::floor((toSec - signal.m_fStartSec) * signal.m_fRate) + 1;
    if (a < 0 || b > static_cast<double>(signal.m_nCount) || b - a < 3) {
        return false;
    }
    *first = static_cast<size_t>(a);
    *last = static_cast<size_t>(b);
    for (size_t i = *first; i < *last; ++i) {
        if (std::isnan(signal.m_pValues[i])) {
            return false;
        }
    }
    return true;
}

double NextBeatOr(const std::vector<double>& beats, size_t k, double otherwise) {
    return k + 1 < beats.size() ? beats[k + 1] : otherwise;
}

}  // namespace

double PulseFootAfter(const CAxisSignal& pulse, double r, double rr) {
    const double end = r + PulseFootReachSec(rr);
    size_t first = 0, last = 0;
    if (!Span(pulse, r + 0.06, end, &first, &last)) {
        return NAN;
    }
    // The steepest upstroke, as a chord over about 10 ms so that noise does not choose it.
    const auto h = static_cast<size_t>(std::max(1.0, std::round(0.010 * pulse.m_fRate)));
    const double* v = pulse.m_pValues;
    double bestSlope = 0;
    size_t best = last;
    for (size_t i = first; i + h < last; ++i) {
        const double slope = (v[i + h] - v[i]) * pulse.m_fRate / static_cast<double>(h);
        if (slope > bestSlope) {
            bestSlope = slope;
            best = i;
        }
    }
    if (best == last) {
        return NAN;
    }
    const double tangentSec = pulse.TimeOf(static_cast<double>(best) + 0.5 * static_cast<double>(h));
    const double tangentValue = 0.5 * (v[best] + v[best + h]);
    // The trough before the upstroke: the lowest value of the 250 ms before it, after the R peak.
    size_t troughFirst = 0, troughLast = 0;
    if (!Span(pulse, std::max(r, tangentSec - 0.25), tangentSec, &troughFirst, &troughLast)) {
        return NAN;
    }
    const double trough = *std::min_element(v + troughFirst, v + troughLast);
    const double foot = tangentSec - (tangentValue - trough) / bestSlope;
    return foot > r && foot <= tangentSec ? foot : NAN;
}

namespace {

// The vibrations' envelope over [first, last): their distance from the stretch's mean, averaged
// over about 8 ms around each sample.
std::vector<double> Envelope(const CAxisSignal& sound, size_t first, size_t last) {
    const double* v = sound.m_pValues;
    double mean = 0;
    for (size_t i = first; i < last; ++i) {
        mean += v[i];
    }
    mean /= static_cast<double>(last - first);
    const size_t n = last - first;
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + std::fabs(v[first + i] - mean);
    }
    const auto half = static_cast<size_t>(std::max(1.0, std::round(0.004 * sound.m_fRate)));
    std::vector<double> envelope(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= half ? i - half : 0;
        const size_t b = std::min(n, i + half + 1);
        envelope[i] = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
    }
    return envelope;
}

// Where the sound that peaks within envelope [from, to) begins: walking back from its peak to
// where the envelope has fallen to a tenth of its rise above the floor and stays there for
// `quietSamples` (longer than the pause between two lobes of the vibration, so that the walk
// does not stop between them). NaN when nothing rises.
double SoundOnset(const std::vector<double>& envelope, size_t from, size_t to, double floor,
                  size_t quietSamples) {
    if (from >= to || to > envelope.size()) {
        return NAN;
    }
    const auto peak = static_cast<size_t>(
        std::max_element(envelope.begin() + static_cast<std::ptrdiff_t>(from),
                         envelope.begin() + static_cast<std::ptrdiff_t>(to)) -
        envelope.begin());
    const double height = envelope[peak] - floor;
    if (height <= 2.0 * floor || height <= 0) {
        return NAN;  // no sound stands clearly above the quiet
    }
    const double threshold = floor + 0.1 * height;
    size_t onset = peak;  // the earliest sample above the threshold so far
    for (size_t i = peak; i > 0 && onset - (i - 1) <= quietSamples; --i) {
        if (envelope[i - 1] > threshold) {
            onset = i - 1;
        }
    }
    if (onset < quietSamples) {
        return NAN;  // the swell may have begun before the stretch looked at
    }
    // Between samples onset-1 (below) and onset (above).
    const double w = (threshold - envelope[onset - 1]) / (envelope[onset] - envelope[onset - 1]);
    return static_cast<double>(onset - 1) + w;
}

double Percentile(std::vector<double> values, double share) {
    const auto k = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k),
                     values.end());
    return values[k];
}

}  // namespace

std::vector<CBeatDelay> PulseTransitTimes(const std::vector<double>& rPeaksSec,
                                          const CAxisSignal& pulse) {
    std::vector<CBeatDelay> delays;
    for (size_t k = 0; k < rPeaksSec.size(); ++k) {
        const double r = rPeaksSec[k];
        const double foot =
            PulseFootAfter(pulse, r, NextBeatOr(rPeaksSec, k, r + kLastBeatRrSec) - r);
        if (!std::isnan(foot)) {
            delays.push_back({r, 1000.0 * (foot - r)});
        }
    }
    return delays;
}

CHeartSoundDelays HeartSoundTimes(const std::vector<double>& rPeaksSec, const CAxisSignal& sound) {
    CHeartSoundDelays delays;
    for (size_t k = 0; k < rPeaksSec.size(); ++k) {
        const double r = rPeaksSec[k];
        const double rr = NextBeatOr(rPeaksSec, k, r + 1.0) - r;
        if (rr < 0.25 || rr > 3.0) {
            continue;
        }
        // From a little before the R peak (so that an early S1's swell is seen whole) to just
        // before the next one.
        const double from = r - 0.05;
        size_t first = 0, last = 0;
        if (!Span(sound, from, r + 0.95 * rr, &first, &last)) {
            continue;
        }
        const std::vector<double> envelope = Envelope(sound, first, last);
        // The sounds take less than half of a beat: the quiet is what most of it holds.
        const double floor = Percentile(envelope, 0.3);
        auto index = [&](double sec) {
            const double i = (sec - sound.TimeOf(static_cast<double>(first))) * sound.m_fRate;
            return static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(envelope.size())));
        };
        auto delayMs = [&](double onset) {
            return 1000.0 * (sound.TimeOf(static_cast<double>(first) + onset) - r);
        };
        const auto quiet = static_cast<size_t>(std::round(0.015 * sound.m_fRate));
        const double s1 = SoundOnset(envelope, index(r), index(r + 0.15), floor, quiet);
        if (!std::isnan(s1)) {
            delays.m_first.push_back({r, delayMs(s1)});
        }
        const double s2 =
            SoundOnset(envelope, index(r + 0.2), index(r + 0.95 * rr), floor, quiet);
        if (!std::isnan(s2)) {
            delays.m_second.push_back({r, delayMs(s2)});
        }
    }
    return delays;
}

std::vector<double> BreathPeaks(const CAxisSignal& respiration) {
    std::vector<double> peaks;
    const size_t n = respiration.m_nCount;
    const auto half = static_cast<size_t>(std::max(1.0, std::round(0.25 * respiration.m_fRate)));
    if (n < 2 * half + 1) {
        return peaks;
    }
    // Smoothed over half a second; a window that touches "no data" gives none.
    std::vector<double> smooth(n, NAN);
    double sum = 0;
    size_t missing = 0;
    const double* v = respiration.m_pValues;
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(v[i])) {
            ++missing;
        } else {
            sum += v[i];
        }
        if (i >= 2 * half + 1) {
            const double out = v[i - 2 * half - 1];
            if (std::isnan(out)) {
                --missing;
            } else {
                sum -= out;
            }
        }
        if (i >= 2 * half && missing == 0) {
            smooth[i - half] = sum / static_cast<double>(2 * half + 1);
        }
    }
    std::vector<double> known;
    for (double s : smooth) {
        if (!std::isnan(s)) {
            known.push_back(s);
        }
    }
    if (known.size() < 2) {
        return peaks;
    }
    const double swing = 0.25 * (Percentile(known, 0.9) - Percentile(known, 0.1));
    if (swing <= 0) {
        return peaks;
    }
    // Hysteresis: a peak counts once the signal has fallen a quarter breath below it, and the
    // next is looked for once it has risen a quarter breath above the trough.
    bool bRising = false;
    double extreme = NAN;
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s = smooth[i];
        if (std::isnan(s)) {
            bRising = false;
            extreme = NAN;
            continue;
        }
        if (std::isnan(extreme)) {
            extreme = s;
            at = i;
            continue;
        }
        if (bRising) {
            if (s > extreme) {
                extreme = s;
                at = i;
            } else if (s < extreme - swing) {
                const double t = respiration.TimeOf(static_cast<double>(at));
                if (!peaks.empty() && t - peaks.back() < 1.5) {
                    continue;  // a ripple on the same breath
                }
                peaks.push_back(t);
                bRising = false;
                extreme = s;
            }
        } else if (s < extreme) {
            extreme = s;
        } else if (s > extreme + swing) {
            bRising = true;
            extreme = s;
            at = i;
        }
    }
    return peaks;
}

CSinusArrhythmia SinusArrhythmia(const std::vector<double>& rPeaksSec,
                                 const CAxisSignal& respiration) {
    CSinusArrhythmia rsa;
    const std::vector<double> breaths = BreathPeaks(respiration);
    const std::vector<CRrInterval> intervals = ClassifyRr(rPeaksSec);
    double sum = 0;
    size_t next = 0;
    for (size_t b = 0; b + 1 < breaths.size(); ++b) {
        double lowest = INFINITY, highest = -INFINITY;
        size_t count = 0;
        while (next < intervals.size() && intervals[next].m_dEndSec <= breaths[b]) {
            ++next;
        }
        for (size_t i = next; i < intervals.size() && intervals[i].m_dEndSec <= breaths[b + 1];
             ++i) {
            if (intervals[i].m_bNormal) {
                const double bpm = 60000.0 / intervals[i].m_dMs;
                lowest = std::min(lowest, bpm);
                highest = std::max(highest, bpm);
                ++count;
            }
        }
        if (count >= 2) {
            sum += highest - lowest;
            ++rsa.m_nBreaths;
        }
    }
    if (rsa.m_nBreaths > 0) {
        rsa.m_fBpm = sum / static_cast<double>(rsa.m_nBreaths);
    }
    return rsa;
}

CDelaySummary Summarise(const std::vector<CBeatDelay>& delays) {
    CDelaySummary summary;
    summary.m_nBeats = delays.size();
    if (delays.empty()) {
        return summary;
    }
    double sum = 0;
    for (const CBeatDelay& d : delays) {
        sum += d.m_fMs;
    }
    summary.m_fMeanMs = sum / static_cast<double>(delays.size());
    if (delays.size() >= 2) {
        double squares = 0;
        for (const CBeatDelay& d : delays) {
            squares += (d.m_fMs - summary.m_fMeanMs) * (d.m_fMs - summary.m_fMeanMs);
        }
        summary.m_fSdMs = std::sqrt(squares / static_cast<double>(delays.size() - 1));
    }
    return summary;
}

}  // namespace somatrix
