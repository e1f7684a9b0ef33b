#pragma once
// Sums of a recording's samples in blocks, made once, so that the statistics of any stretch
// (a view of the whole month, a dragged selection) cost a few thousand blocks instead of every
// sample. The results are those of ComputeRangeStats: raw sums are exact in integers and the
// spread is taken from them without loss (128-bit arithmetic). Full values of up to 24 bits
// (a BDF signal's) are summed as they are. Framework-free; built on any
// thread, then read-only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/range_stats.h"

namespace somatrix {

// Sums of squares of a long day of 24-bit values pass 64 bits; GCC and Clang have 128-bit integers.
__extension__ typedef unsigned __int128 CWideSum;

class CRangeSums {
public:
    static constexpr size_t kBlock = 256;

    // `samples` must stay valid for later queries (the stretches' partial blocks are read).
    void Build(const uint16_t* samples, size_t count);
    // Over the full values (their step and offset are not kept: Stats takes them).
    void Build(const CFullSamples& samples, size_t count);
    void Clear();
    bool Empty() const { return m_samples.m_pHigh == nullptr; }
    size_t Count() const { return m_nCount; }

    // As ComputeRangeStats(samples, begin, end, sampleRate, scale, offset), end <= Count(), with
    // value = full value * scale + offset.
    CRangeStats Stats(size_t begin, size_t end, double sampleRate, double scale = 1.0,
                      double offset = 0.0) const;

private:
    template <bool kFine>
    void BuildBlocks();

    CFullSamples m_samples;
    size_t m_nCount = 0;
    // m_sum[k], m_squares[k]: the sums over the first k whole blocks.
    std::vector<uint64_t> m_sum;
    std::vector<CWideSum> m_squares;
    std::vector<uint32_t> m_low;  // per whole block
    std::vector<uint32_t> m_high;
    std::vector<uint32_t> m_coarseLow;  // per kBlock whole blocks
    std::vector<uint32_t> m_coarseHigh;
};

}  // namespace somatrix
