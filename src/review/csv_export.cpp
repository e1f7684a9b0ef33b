#include "review/csv_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "review/file_replace.h"

namespace somatrix {

namespace {

struct CFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Decimals that write every value of a signal finer than its 16-bit display to the step: all of
// a step that is a short decimal fraction (0.03125 takes 5), else three digits of it. -1 for a
// signal without low bits, whose values keep ten significant digits.
int StepDecimals(const CFullSamples& samples) {
    const double step = std::fabs(samples.m_fStep);
    if (samples.m_pLow == nullptr || !(step > 0) || !std::isfinite(step)) {
        return -1;
    }
    for (int d = 0; d <= 9; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled) {
            return d;
        }
    }
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step))) + 2, 0, 15);
}

}  // namespace

bool WriteCsvFile(const std::string& path, const CReviewSource& source, uint32_t first,
                  uint32_t last, std::string& error) {
    last = std::min(last, source.SampleCount());
    first = std::min(first, last);
    const std::string temporary = path + ".part";
    bool ok = false;
    {
        std::unique_ptr<std::FILE, CFileCloser> f(std::fopen(temporary.c_str(), "wb"));
        if (!f) {
            error = "cannot create " + path;
            return false;
        }
        ok = std::fputs("time_s,value\n", f.get()) >= 0;
        const std::vector<CSampleGap>& gaps = source.Gaps();
        size_t gap = 0;
        const CFullSamples samples = source.FullSamples();
        const int valueDecimals = StepDecimals(samples);
        // As many decimals as tell every sample's time apart: milliseconds up to 1000 samples a
        // second, microseconds at a million.
        const double rate = source.SampleRate();
        const int decimals =
            std::clamp(static_cast<int>(std::ceil(std::log10(std::max(rate, 1.0)) - 1e-9)), 3, 9);
        for (uint32_t i = first; i < last && ok; ++i) {
            while (gap < gaps.size() && gaps[gap].m_nEnd <= i) {
                ++gap;
            }
            const double t = source.SampleSeconds(i);
            if (gap < gaps.size() && gaps[gap].m_nStart <= i) {
                ok = std::fprintf(f.get(), "%.*f,\n", decimals, t) > 0;
            } else if (valueDecimals < 0) {
                ok = std::fprintf(f.get(), "%.*f,%.10g\n", decimals, t, samples.Physical(i)) > 0;
            } else {
                ok = std::fprintf(f.get(), "%.*f,%.*f\n", decimals, t, valueDecimals,
                                  samples.Physical(i)) > 0;
            }
        }
        ok = ok && std::fflush(f.get()) == 0;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return ReplaceWithTemporary(temporary, path, error);
}

}  // namespace somatrix
