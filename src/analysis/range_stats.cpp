/*
 * Computes duration, extremes, mean and sample standard deviation over a stretch by walking its
 * samples directly, leaving out those in gaps. Both public overloads feed one template, which
 * works in raw values and applies scale and offset only at the end. Full samples without a low
 * part take the 16-bit path.
 */
#include "analysis/range_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "analysis/data_gaps.h"

namespace somatrix {

namespace {

// Over the samples `at(i)` gives (16-bit display values, or full values of up to 24 bits).
template <typename Value, typename At>
CRangeStats RangeStatsOf(At at, bool empty, size_t begin, size_t end, double sampleRate,
                         double scale, double offset, const std::vector<CSampleGap>* gaps) {
    CRangeStats stats;
    if (empty || end <= begin) {
        return stats;
    }
    // Duration covers the whole range, gaps included.
    stats.m_dDurationSec = sampleRate > 0.0 ? double(end - begin) / sampleRate : 0.0;
    // The stretches with data inside [begin, end).
    std::vector<std::pair<int64_t, int64_t>> runs;
    if (gaps == nullptr || gaps->empty()) {
        runs.emplace_back(int64_t(begin), int64_t(end));
    } else {
        // Runs up to `end` are clipped to start at `begin`. Gap [50, 60) with range [40, 100)
        // leaves [40, 50) and [60, 100), which is 50 samples.
        for (auto [a, b] : DataRuns(*gaps, int64_t(end))) {
            a = std::max(a, int64_t(begin));
            if (b > a) {
                runs.emplace_back(a, b);
            }
        }
    }
    size_t n = 0;
    // Raw sums are exact in 64 bits (2^24 * 2^39 samples); the spread is taken about the mean
    // in a second pass so that a large offset costs no precision.
    uint64_t sum = 0;
    // lo starts at the largest value so that the first sample replaces it.
    Value lo = std::numeric_limits<Value>::max();
    Value hi = 0;
    for (const auto& [a, b] : runs) {
        n += size_t(b - a);
        for (int64_t i = a; i < b; ++i) {
            const Value v = at(i);
            sum += v;
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    }
    stats.m_nSamples = n;
    // A range that is all gap keeps its duration but gives NaN values and zero samples.
    if (n == 0) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        stats.m_dMin = stats.m_dMax = stats.m_dMean = stats.m_dStdDev = none;
        return stats;
    }
    const double rawMean = double(sum) / double(n);
    // The second pass sums squared distances from the mean already found.
    double squares = 0.0;
    for (const auto& [a, b] : runs) {
        for (int64_t i = a; i < b; ++i) {
            const double d = double(at(i)) - rawMean;
            squares += d * d;
        }
    }
    // The n - 1 divisor gives the sample deviation; a single sample gives 0.
    const double rawStdDev = n > 1 ? std::sqrt(squares / double(n - 1)) : 0.0;
    const double x = lo * scale + offset;
    const double y = hi * scale + offset;
    // A negative scale turns the raw minimum into the larger value, hence the comparison; the
    // deviation uses the absolute scale.
    stats.m_dMin = x < y ? x : y;
    stats.m_dMax = x < y ? y : x;
    stats.m_dMean = rawMean * scale + offset;
    stats.m_dStdDev = rawStdDev * std::fabs(scale);
    return stats;
}

}  // namespace

CRangeStats ComputeRangeStats(const uint16_t* samples, size_t begin, size_t end, double sampleRate,
                              double scale, double offset, const std::vector<CSampleGap>* gaps) {
    // A null pointer reads as empty and gives zeros.
    return RangeStatsOf<uint16_t>([samples](int64_t i) { return samples[i]; }, samples == nullptr,
                                  begin, end, sampleRate, scale, offset, gaps);
}

CRangeStats ComputeRangeStats(const CFullSamples& samples, size_t begin, size_t end,
                              double sampleRate, const std::vector<CSampleGap>* gaps) {
    if (samples.m_pLow == nullptr) {
        return ComputeRangeStats(samples.m_pHigh, begin, end, sampleRate, samples.m_fStep,
                                 samples.m_fOffset, gaps);
    }
    return RangeStatsOf<uint32_t>([&samples](int64_t i) { return samples.Full(size_t(i)); },
                                  samples.m_pHigh == nullptr, begin, end, sampleRate,
                                  samples.m_fStep, samples.m_fOffset, gaps);
}

}  // namespace somatrix
