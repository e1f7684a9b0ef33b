#pragma once
// Statistics of one stretch of samples (the review selection or view, a compared recording):
// duration, extremes, mean and standard deviation, in physical units value = raw * scale + offset
// where the source gives a scale (raw counts otherwise). Samples without data (a pause, an
// unplugged sensor) hold the value before them; they count in the duration but in no value.
// Framework-free; any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "review/review_source.h"

namespace somatrix {

struct CRangeStats {
    double m_dDurationSec = 0.0;  // the stretch's samples / sampleRate, gaps included
    // Over the samples with data; NaN when a stretch holds nothing but "no data".
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    double m_dMean = 0.0;
    double m_dStdDev = 0.0;  // sample standard deviation (n - 1); 0 for fewer than two samples
    size_t m_nSamples = 0;   // samples with data
};

// Samples [begin, end) of `samples`; an empty or reversed range gives zero samples and zeros.
// The caller keeps end within the array. A negative scale turns the raw extremes round. `gaps`
// (ascending, may be null) are the samples without data, left out of the values.
CRangeStats ComputeRangeStats(const uint16_t* samples, size_t begin, size_t end, double sampleRate,
                              double scale = 1.0, double offset = 0.0,
                              const std::vector<CSampleGap>* gaps = nullptr);
// The same at full precision: values Full(i) * m_fStep + m_fOffset.
CRangeStats ComputeRangeStats(const CFullSamples& samples, size_t begin, size_t end,
                              double sampleRate, const std::vector<CSampleGap>* gaps = nullptr);

}  // namespace somatrix
