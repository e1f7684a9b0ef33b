/*
 * Precomputes, for each block of kBlock samples, prefix sums of values and of squares plus the
 * block's minimum and maximum, and the extremes of each group of kBlock blocks. Stats then answers
 * any range from these tables plus the samples of the partial blocks at its ends. Build must run
 * before Stats and keeps the sample pointers, so the arrays must outlive the tables. Stats takes
 * no gaps and counts every sample.
 */
#include "analysis/range_sums.h"

#include <algorithm>
#include <cmath>

namespace somatrix {

namespace {
// Products of a count and a sum of squares pass 64 bits.
using CWide = CWideSum;
}  // namespace

void CRangeSums::Build(const uint16_t* samples, size_t count) {
    Build(CFullSamples{samples, nullptr, 0, 1.0, 0.0}, count);
}

void CRangeSums::Build(const CFullSamples& samples, size_t count) {
    // Clearing first means a null high part leaves empty tables, which Stats answers with zeros.
    Clear();
    if (samples.m_pHigh == nullptr) {
        return;
    }
    m_samples = samples;
    m_nCount = count;
    if (samples.m_pLow != nullptr) {
        BuildBlocks<true>();
    } else {
        BuildBlocks<false>();
    }
}

template <bool kFine>
void CRangeSums::BuildBlocks() {
    // Samples past the last whole block are in no table, so Stats reads them one by one. m_sum[b]
    // is the sum of the first b blocks, hence blocks + 1 entries.
    const size_t blocks = m_nCount / kBlock;
    m_sum.resize(blocks + 1);
    m_squares.resize(blocks + 1);
    m_low.resize(blocks);
    m_high.resize(blocks);
    m_sum[0] = 0;
    m_squares[0] = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t first = b * kBlock;
        uint64_t sum = 0, squares = 0;  // a block of 24-bit squares stays within 64 bits
        uint32_t lo = 0xFFFFFFFF, hi = 0;
        for (size_t i = first; i < first + kBlock; ++i) {
            const uint64_t v = kFine ? m_samples.Full(i) : m_samples.m_pHigh[i];
            sum += v;
            squares += v * v;
            lo = std::min(lo, static_cast<uint32_t>(v));
            hi = std::max(hi, static_cast<uint32_t>(v));
        }
        m_sum[b + 1] = m_sum[b] + sum;
        m_squares[b + 1] = m_squares[b] + squares;
        m_low[b] = lo;
        m_high[b] = hi;
    }
    // Blocks past the last whole group of kBlock appear only in the per-block tables.
    const size_t coarse = blocks / kBlock;
    m_coarseLow.resize(coarse);
    m_coarseHigh.resize(coarse);
    for (size_t c = 0; c < coarse; ++c) {
        const auto first = static_cast<std::ptrdiff_t>(c * kBlock);
        const auto last = first + static_cast<std::ptrdiff_t>(kBlock);
        m_coarseLow[c] = *std::min_element(m_low.begin() + first, m_low.begin() + last);
        m_coarseHigh[c] = *std::max_element(m_high.begin() + first, m_high.begin() + last);
    }
}

void CRangeSums::Clear() {
    m_samples = {};
    m_nCount = 0;
    m_sum.clear();
    m_squares.clear();
    m_low.clear();
    m_high.clear();
    m_coarseLow.clear();
    m_coarseHigh.clear();
}

CRangeStats CRangeSums::Stats(size_t begin, size_t end, double sampleRate, double scale,
                              double offset) const {
    CRangeStats stats;
    // Only `end` is clamped, so a `begin` at or past the count gives zeros.
    end = std::min(end, m_nCount);
    if (m_samples.m_pHigh == nullptr || end <= begin) {
        return stats;
    }
    const size_t n = end - begin;
    stats.m_nSamples = n;
    stats.m_dDurationSec = sampleRate > 0.0 ? double(n) / sampleRate : 0.0;
    uint64_t sum = 0;
    CWide squares = 0;
    // Seeding the extremes with a sample of the range avoids a sentinel.
    uint32_t lo = m_samples.Full(begin), hi = lo;
    auto add = [&](size_t i) {
        const uint64_t v = m_samples.Full(i);
        sum += v;
        squares += v * v;
        lo = std::min(lo, static_cast<uint32_t>(v));
        hi = std::max(hi, static_cast<uint32_t>(v));
    };
    // begin rounds up and end rounds down to block edges. With kBlock above 5, begin = kBlock + 1
    // and end = 3 * kBlock + 5, samples kBlock + 1 to 2 * kBlock - 1 and the five from 3 * kBlock
    // are read, and block 2 comes from the tables.
    const size_t firstBlock = (begin + kBlock - 1) / kBlock;
    const size_t lastBlock = end / kBlock;  // blocks [firstBlock, lastBlock) lie whole inside
    // With no whole block inside the range, every sample is read.
    if (firstBlock >= lastBlock) {
        for (size_t i = begin; i < end; ++i) {
            add(i);
        }
    } else {
        for (size_t i = begin; i < firstBlock * kBlock; ++i) {
            add(i);
        }
        sum += m_sum[lastBlock] - m_sum[firstBlock];
        squares += m_squares[lastBlock] - m_squares[firstBlock];
        size_t b = firstBlock;
        // Single blocks run up to a group boundary, then whole groups, then the remaining blocks,
        // so each block is counted once.
        for (; b < lastBlock && b % kBlock != 0; ++b) {
            lo = std::min(lo, m_low[b]);
            hi = std::max(hi, m_high[b]);
        }
        for (; b + kBlock <= lastBlock; b += kBlock) {
            lo = std::min(lo, m_coarseLow[b / kBlock]);
            hi = std::max(hi, m_coarseHigh[b / kBlock]);
        }
        for (; b < lastBlock; ++b) {
            lo = std::min(lo, m_low[b]);
            hi = std::max(hi, m_high[b]);
        }
        for (size_t i = lastBlock * kBlock; i < end; ++i) {
            add(i);
        }
    }
    const double rawMean = double(sum) / double(n);
    double rawStdDev = 0.0;
    if (n > 1) {
        // n * sum(v^2) - sum(v)^2 = n * sum((v - mean)^2), exact in 128 bits.
        const CWide spread = squares * n - CWide{sum} * sum;
        // Dividing by n(n - 1) turns the n-scaled spread into the sample variance.
        rawStdDev = std::sqrt(static_cast<double>(spread) / (double(n) * double(n - 1)));
    }
    // A negative scale swaps the raw extremes, hence the comparison.
    const double a = lo * scale + offset;
    const double b = hi * scale + offset;
    stats.m_dMin = a < b ? a : b;
    stats.m_dMax = a < b ? b : a;
    stats.m_dMean = rawMean * scale + offset;
    stats.m_dStdDev = rawStdDev * std::fabs(scale);
    return stats;
}

}  // namespace somatrix
