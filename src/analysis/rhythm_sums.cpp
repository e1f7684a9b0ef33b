/*
 * Build turns classified intervals into prefix sums and per-block extremes. Stats answers any
 * range [first, last) by subtracting two prefix entries. For the extremes it reads whole blocks,
 * and only the partial blocks at either end interval by interval. Stats reads the vectors that
 * Build sized, so Build must run first.
 */
#include "analysis/rhythm_sums.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace somatrix {

namespace {
// Sums are taken about a typical interval, so that squares stay small and lose nothing to the
// subtraction of two large prefix sums.
constexpr double kReference = 800.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

void CRhythmSums::Build(const std::vector<CRrInterval>& intervals) {
    const size_t n = intervals.size();
    // The prefix vectors have n + 1 entries, entry k covering intervals [0, k). m_ms keeps NaN for
    // intervals that are not normal.
    m_ms.assign(n, NAN);
    m_count.assign(n + 1, 0);
    m_sum.assign(n + 1, 0.0);
    m_squares.assign(n + 1, 0.0);
    m_pairs.assign(n + 1, 0);
    m_pairSquares.assign(n + 1, 0.0);
    // There are ceil(n / 64) blocks; n = 130 gives 3. A block without a normal interval keeps +inf
    // / -inf, which leaves min and max untouched.
    m_blockLow.assign((n + kBlock - 1) / kBlock, kInf);
    m_blockHigh.assign(m_blockLow.size(), -kInf);
    for (size_t i = 0; i < n; ++i) {
        const bool normal = intervals[i].m_bNormal;
        const double ms = intervals[i].m_dMs;
        const double x = ms - kReference;
        m_count[i + 1] = m_count[i] + (normal ? 1 : 0);
        m_sum[i + 1] = m_sum[i] + (normal ? x : 0.0);
        m_squares[i + 1] = m_squares[i] + (normal ? x * x : 0.0);
        // A pair is counted at the index of its second interval, so m_pairs[k] counts the pairs
        // whose second interval lies before k.
        const bool pair = normal && i > 0 && intervals[i - 1].m_bNormal;
        const double d = pair ? ms - intervals[i - 1].m_dMs : 0.0;
        m_pairs[i + 1] = m_pairs[i] + (pair ? 1 : 0);
        m_pairSquares[i + 1] = m_pairSquares[i] + d * d;
        if (normal) {
            m_ms[i] = ms;
            m_blockLow[i / kBlock] = std::min(m_blockLow[i / kBlock], ms);
            m_blockHigh[i / kBlock] = std::max(m_blockHigh[i / kBlock], ms);
        }
    }
}

CRhythmStats CRhythmSums::Stats(size_t first, size_t last) const {
    CRhythmStats stats;
    // last is clamped to the interval count; an empty or inverted range leaves everything NaN.
    last = std::min(last, m_ms.size());
    if (first >= last) {
        return stats;
    }
    const size_t n = m_count[last] - m_count[first];
    if (n == 0) {
        return stats;
    }
    double shortest = kInf, longest = -kInf;
    auto take = [&](size_t i) {
        if (!std::isnan(m_ms[i])) {
            shortest = std::min(shortest, m_ms[i]);
            longest = std::max(longest, m_ms[i]);
        }
    };
    size_t i = first;
    // For first = 10 and last = 200, intervals 10..63 are taken one by one, blocks 1 and 2
    // (64..191) from the block extremes, and 192..199 one by one.
    for (; i < last && i % kBlock != 0; ++i) {
        take(i);
    }
    for (; i + kBlock <= last; i += kBlock) {
        shortest = std::min(shortest, m_blockLow[i / kBlock]);
        longest = std::max(longest, m_blockHigh[i / kBlock]);
    }
    for (; i < last; ++i) {
        take(i);
    }
    const double sum = m_sum[last] - m_sum[first];
    // The sums are of ms - 800, so the mean adds the reference back: a sum of -400 over 8
    // intervals gives 750 ms.
    const double mean = kReference + sum / static_cast<double>(n);
    stats.m_dHrMean = 60000.0 / mean;
    stats.m_dHrMin = 60000.0 / longest;
    stats.m_dHrMax = 60000.0 / shortest;
    if (n >= 2) {
        const double squares = m_squares[last] - m_squares[first];
        // This is the sum of squares about the mean, Σx² − (Σx)² / n, clamped at 0 against
        // rounding.
        const double spread = std::max(0.0, squares - sum * sum / static_cast<double>(n));
        stats.m_dSdnnMs = std::sqrt(spread / static_cast<double>(n - 1));
    }
    // Pairs ending at first + 1 .. last - 1 lie wholly inside.
    const size_t pairs = m_pairs[last] - m_pairs[first + 1];
    if (pairs > 0) {
        stats.m_dRmssdMs = std::sqrt((m_pairSquares[last] - m_pairSquares[first + 1]) /
                                     static_cast<double>(pairs));
    }
    return stats;
}

}  // namespace somatrix
