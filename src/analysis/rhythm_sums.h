#pragma once
// Running sums over a recording's classified RR intervals, made once, so that the rate and the
// variability of any stretch cost the same for a minute as for a month: counts, sums and
// squares of the normal intervals and of the differences of adjacent normal pairs, and the
// extremes of the normal intervals in blocks. Framework-free; built on any thread, then
// read-only.
#include <cstddef>
#include <vector>

#include "analysis/rhythm.h"

namespace somatrix {

class CRhythmSums {
public:
    static constexpr size_t kBlock = 64;

    void Build(const std::vector<CRrInterval>& intervals);
    size_t Count() const { return m_ms.size(); }

    // As ComputeRhythm gives them for the normal ones among the intervals [first, last), a pair
    // counted when both of its intervals lie inside (m_nBeats left 0).
    CRhythmStats Stats(size_t first, size_t last) const;

private:
    std::vector<double> m_ms;  // every interval; NaN where not normal
    // Prefix sums over the intervals [0, k): normal count, sum and squares of (ms - kReference),
    // and the adjacent normal pairs ending before k with their squared differences.
    std::vector<size_t> m_count;
    std::vector<double> m_sum;
    std::vector<double> m_squares;
    std::vector<size_t> m_pairs;
    std::vector<double> m_pairSquares;
    std::vector<double> m_blockLow;  // shortest normal interval of each block; +inf for none
    std::vector<double> m_blockHigh;
};

}  // namespace somatrix
