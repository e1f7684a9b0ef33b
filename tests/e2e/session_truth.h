#pragma once
// Reading a session's file back and scoring it against the simulated subject: the signals as
// physical values ("no data" as NaN), and the subject's R peaks put onto the file's axis.
#include <algorithm>
#include <cmath>
#include <vector>

#include "physiology.h"
#include "review/source_load.h"

namespace somatrix::testing {

// The first signal sampled at `rate` (SignalCount() when none is).
inline size_t SignalAt(const CReviewSource& source, double rate) {
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        if (source.Signals()[k].m_fRate == rate) {
            return k;
        }
    }
    return source.SignalCount();
}

inline std::vector<double> Physical(CReviewSource& source, size_t k) {
    source.SelectSignal(k);
    std::vector<double> values(source.SampleCount());
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = source.Physical(source.Samples()[i]);
    }
    for (const CSampleGap& gap : source.Gaps()) {
        std::fill(values.begin() + gap.m_nStart, values.begin() + gap.m_nEnd, NAN);
    }
    return values;
}

// The subject's true R peaks, and the offset that puts the file's detected ones onto them (the
// file's time 0 lies somewhere on the simulator's clock).
class CTruthBeats {
public:
    CTruthBeats(const CPhysiology& subject, const std::vector<double>& rPeaks)
        : m_truth(subject.BeatTimes(200)) {
        double bestFit = INFINITY;
        for (double r : m_truth) {
            double fit = 0;
            for (size_t i = 0; i < 10; ++i) {
                const double t = rPeaks[i] + r - rPeaks[0];
                fit += std::fabs(Nearest(t) - t);
            }
            if (fit < bestFit) {
                bestFit = fit;
                m_fOffset = r - rPeaks[0];
            }
        }
    }
    // The true R peak nearest `t` on the simulator's clock.
    double Nearest(double t) const {
        const auto it = std::lower_bound(m_truth.begin(), m_truth.end(), t);
        double best = it == m_truth.end() ? INFINITY : *it;
        if (it != m_truth.begin() && t - *(it - 1) < best - t) {
            best = *(it - 1);
        }
        return best;
    }
    double m_fOffset = 0;  // simulator time = file time + offset

private:
    std::vector<double> m_truth;
};

inline double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace somatrix::testing
