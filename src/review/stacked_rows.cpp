/*
 * Lays out and maps the stacked rows. StackBands splits the window into bands and RowAtY maps a
 * pixel row back to one. CStackAxis converts between the axis signal's samples and each row's own
 * samples through seconds. StackEntry and StackFromEntries write and read back the remembered row
 * choice, and DefaultStack supplies one when nothing is remembered.
 */
#include "review/stacked_rows.h"

#include <algorithm>
#include <cmath>

namespace somatrix {

std::vector<CRowBand> StackBands(size_t rows, int32_t height, int32_t bottom) {
    std::vector<CRowBand> bands;
    // A negative bottom counts as zero; height 100 with bottom 20 leaves 80 usable pixels.
    const int32_t usable = std::max(0, height - std::max(0, bottom));
    if (rows == 0 || usable <= 0) {
        return bands;
    }
    const auto n = static_cast<int32_t>(rows);
    // One pixel between rows; the last row takes what the division leaves over.
    const int32_t each = std::max(1, (usable - (n - 1)) / n);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t top = k * (each + 1);
        // When rows outnumber pixels, each is held at 1 and tops can pass the usable height; the
        // max keeps the last band at least one pixel high.
        const int32_t h = k + 1 == n ? std::max(1, usable - top) : each;
        bands.push_back({top, h});
    }
    return bands;
}

int RowAtY(const std::vector<CRowBand>& bands, int32_t y) {
    if (bands.empty()) {
        return -1;
    }
    for (size_t k = 0; k < bands.size(); ++k) {
        // Bands run top to bottom, so the first band whose bottom edge lies below y wins; a y
        // above every band gives 0.
        if (y < bands[k].m_nTop + bands[k].m_nHeight) {
            return static_cast<int>(k);
        }
    }
    // A y below every band maps to the last band.
    return static_cast<int>(bands.size()) - 1;
}

int64_t CStackAxis::RowSampleAt(double seconds, double rowRate, int64_t rowCount) {
    if (rowCount <= 0 || rowRate <= 0 || !std::isfinite(seconds)) {
        return 0;
    }
    // A hair of tolerance so that the time of sample s, computed back, gives s again.
    const double s = std::floor(seconds * rowRate + 1e-9);
    // Clamped into [0, rowCount - 1]; 2.5 seconds at 100 per second gives sample 250.
    return static_cast<int64_t>(std::clamp(s, 0.0, static_cast<double>(rowCount - 1)));
}

CRowFollow CStackAxis::Follow(int64_t axisStart, double axisXScale, double rowRate) const {
    if (!(rowRate > 0)) {
        // Without a usable row rate, the axis view is passed through unchanged.
        return {static_cast<double>(axisStart), axisXScale};
    }
    // Multiplied before dividing, so that whole numbers of samples stay whole.
    return {static_cast<double>(axisStart) * rowRate / m_fAxisRate,
            axisXScale * rowRate / m_fAxisRate};
}

std::string StackEntry(size_t k, const std::string& label) {
    return std::to_string(k) + ' ' + label;
}

std::vector<size_t> StackFromEntries(const std::vector<std::string>& entries,
                                     const std::vector<std::string>& labels) {
    std::vector<size_t> stack;
    for (const std::string& entry : entries) {
        const size_t space = entry.find(' ');
        // The number must be one to six characters long and come before the first space.
        if (space == 0 || space == std::string::npos || space > 6) {
            continue;
        }
        size_t k = 0;
        bool digits = true;
        for (size_t i = 0; i < space; ++i) {
            const char c = entry[i];
            digits = digits && c >= '0' && c <= '9';
            // Accumulates even past a non-digit; the digits flag throws such entries out
            // afterwards.
            k = k * 10 + static_cast<size_t>(c - '0');
        }
        // Rejected when the number is out of range, the label after the space differs, the signal
        // is already stacked, or kMaxStackRows are already taken.
        if (!digits || k >= labels.size() || entry.compare(space + 1, std::string::npos,
                                                           labels[k]) != 0 ||
            std::find(stack.begin(), stack.end(), k) != stack.end() ||
            stack.size() == kMaxStackRows) {
            continue;
        }
        stack.push_back(k);
    }
    return stack;
}

std::vector<size_t> DefaultStack(size_t signalCount) {
    std::vector<size_t> stack;
    for (size_t k = 0; k < std::min(signalCount, kDefaultStackRows); ++k) {
        stack.push_back(k);
    }
    return stack;
}

}  // namespace somatrix
