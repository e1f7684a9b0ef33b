/*
 * Builds the table that sets two recordings' statistics side by side. CompareValue picks one row's
 * value out of a CSelectionStats, and CompareRecordings walks every row in enum order, takes that
 * value for both sides and stores second minus first. Timing rows get a NaN difference when the
 * two recordings timed different kinds.
 */
#include "analysis/recording_comparison.h"

#include <cmath>
#include <limits>

namespace somatrix {

// Only the two value rows test the sample count; every other row passes its stored field through
// unchanged, NaN included.
double CompareValue(const CSelectionStats& stats, ECompareRow row) {
    const CRangeStats& r = stats.m_range;
    const bool hasValues = r.m_nSamples > 0;
    const double none = std::numeric_limits<double>::quiet_NaN();
    switch (row) {
        case ECompareRow::Duration:
            return r.m_dDurationSec;
        case ECompareRow::HrMean:
            return stats.m_dHrMean;
        case ECompareRow::HrMin:
            return stats.m_dHrMin;
        case ECompareRow::HrMax:
            return stats.m_dHrMax;
        case ECompareRow::Sdnn:
            return stats.m_dSdnnMs;
        case ECompareRow::Rmssd:
            return stats.m_dRmssdMs;
        case ECompareRow::ValueMean:
            return hasValues ? r.m_dMean : none;
        case ECompareRow::ValueRange:
            return hasValues ? r.m_dMax - r.m_dMin : none;
        case ECompareRow::TimingMean:
            return stats.m_timing.m_fMeanMs;
        case ECompareRow::TimingSd:
            return stats.m_timing.m_fSdMs;
    }
    // Reached only for a row value outside the enumerators, such as an int cast past TimingSd.
    return none;
}

std::array<CCompareLine, kCompareRows> CompareRecordings(const CSelectionStats& first,
                                                         const CSelectionStats& second) {
    std::array<CCompareLine, kCompareRows> lines{};
    // The cast to ECompareRow relies on the enumerators being numbered 0 to 9 in declaration
    // order, with kCompareRows equal to their count.
    for (int i = 0; i < kCompareRows; ++i) {
        const auto row = static_cast<ECompareRow>(i);
        const double a = CompareValue(first, row);
        const double b = CompareValue(second, row);
        // Pulse transit times are no heart-sound delays: timings of two kinds have no difference.
        const bool bTiming = row == ECompareRow::TimingMean || row == ECompareRow::TimingSd;
        if (bTiming && first.m_nTimingKind != second.m_nTimingKind) {
            lines[size_t(i)] = {row, a, b, NAN};
            continue;
        }
        // NaN propagates, so a row without beats on one side has no difference.
        lines[size_t(i)] = {row, a, b, b - a};
    }
    return lines;
}

}  // namespace somatrix
