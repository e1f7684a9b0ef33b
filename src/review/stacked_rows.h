#pragma once
// The stacked rows of the review wave window: several signals of one recording, each at its own
// rate, shown on one time axis. The axis is the shown signal's sample index (what the overview,
// the time ruler, the selection and the annotations count in); each row maps the same seconds
// to its own samples, so a row at 500 per second and one at 100 per second show the same
// stretch of time one above the other. Which signals stack, and in what order, is the user's
// choice, remembered per file as "<number> <label>" entries. Framework-free.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace somatrix {

// Rows a file opens with when nothing is remembered for it.
inline constexpr size_t kDefaultStackRows = 4;
// Rows the chooser allows at most (each keeps a readable height at 768 pixels).
inline constexpr size_t kMaxStackRows = 6;

// Rows [m_nTop, m_nTop + m_nHeight) of the window that a row paints in.
struct CRowBand {
    int32_t m_nTop = 0;
    int32_t m_nHeight = 0;
    bool operator==(const CRowBand&) const = default;
};

// `rows` equal bands over `height` pixels less `bottom` kept free at the foot, one pixel apart.
std::vector<CRowBand> StackBands(size_t rows, int32_t height, int32_t bottom);
// The band that holds pixel row y, or the nearest band; -1 without bands.
int RowAtY(const std::vector<CRowBand>& bands, int32_t y);

// Where a row's view starts (in its own samples, fractional) and how many of its samples a
// pixel column holds, for its columns to fall where the axis row's fall in time.
struct CRowFollow {
    double m_fStart = 0.0;
    double m_fXScale = 1.0;
};

// One time axis for rows of different rates: `axisRate` is the shown signal's.
class CStackAxis {
public:
    explicit CStackAxis(double axisRate = 1.0) : m_fAxisRate(axisRate > 0 ? axisRate : 1.0) {}

    double AxisRate() const { return m_fAxisRate; }
    // Seconds from the start of the axis position `axisSample` (fractional for pixel columns).
    double SecondsOf(double axisSample) const { return axisSample / m_fAxisRate; }
    // The row's sample at `seconds` (the one that starts at or before it), kept in [0, count).
    static int64_t RowSampleAt(double seconds, double rowRate, int64_t rowCount);
    // The row's view under the axis view that starts at `axisStart` with `axisXScale` samples a
    // pixel.
    CRowFollow Follow(int64_t axisStart, double axisXScale, double rowRate) const;
    // The axis position of a row's sample (for placing its column), fractional.
    double AxisOf(int64_t rowSample, double rowRate) const {
        return rowRate > 0 ? static_cast<double>(rowSample) / rowRate * m_fAxisRate : 0.0;
    }

private:
    double m_fAxisRate;
};

// The remembered entry of signal `k` and the choice read back: entries whose number is out of
// range or whose label no longer matches are dropped, and so are repeats.
std::string StackEntry(size_t k, const std::string& label);
std::vector<size_t> StackFromEntries(const std::vector<std::string>& entries,
                                     const std::vector<std::string>& labels);
// The first kDefaultStackRows signals in the file's order.
std::vector<size_t> DefaultStack(size_t signalCount);

}  // namespace somatrix
