#pragma once
// Sums of a recording's samples in blocks, made once, so that the statistics of any stretch
// (a view of the whole month, a dragged selection) cost a few thousand blocks instead of every
// sample. The results are those of ComputeRangeStats: raw sums are exact in integers and the
// spread is taken from them without loss (128-bit arithmetic). Framework-free; built on any
// thread, then read-only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/range_stats.h"

namespace somatrix {

class CRangeSums {
public:
    static constexpr size_t kBlock = 256;

    // `samples` must stay valid for later queries (the stretches' partial blocks are read).
    void Build(const uint16_t* samples, size_t count);
    void Clear();
    bool Empty() const { return m_pSamples == nullptr; }
    size_t Count() const { return m_nCount; }

    // As ComputeRangeStats(samples, begin, end, sampleRate, scale, offset), end <= Count().
    CRangeStats Stats(size_t begin, size_t end, double sampleRate, double scale = 1.0,
                      double offset = 0.0) const;

private:
    const uint16_t* m_pSamples = nullptr;
    size_t m_nCount = 0;
    // m_sum[k], m_squares[k]: the sums over the first k whole blocks.
    std::vector<uint64_t> m_sum;
    std::vector<uint64_t> m_squares;
    std::vector<uint16_t> m_low;  // per whole block
    std::vector<uint16_t> m_high;
    std::vector<uint16_t> m_coarseLow;  // per kBlock whole blocks
    std::vector<uint16_t> m_coarseHigh;
};

}  // namespace somatrix
