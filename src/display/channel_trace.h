#pragma once
// State and arithmetic of one channel of the live session window: the channel's samples on the
// session's time axis (seconds), the pixel columns of the last `span` seconds, the value scale
// (automatic from what is in view, or locked) and the trace to paint.
//
// Every sample updates its pixel column's first, lowest, highest and last value as it arrives,
// so a paint walks columns, never samples, however fast the sensor runs (the heart sound's 2,000
// a second as the respiration's 50). The recent samples are kept as well, so that a new width or
// span can sort them into columns again. Columns without samples break the trace ("no data").
// Used on the GUI thread only; nothing is allocated per sample or per paint once it has run.
#include <cstdint>
#include <vector>

#include "display/live_wave.h"

namespace somatrix {

class CChannelTrace {
public:
    // Enough for 20 s of the fastest sensor (the heart sound's 2,000 samples a second).
    static constexpr size_t kKeptSamples = 40000;
    static constexpr int kMaxWidth = 8192;

    CChannelTrace();

    // The plot's size in pixels and the seconds its width shows; the columns are sorted anew.
    void SetGeometry(int width, int height, double spanSec);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    double SpanSec() const { return m_fSpanSec; }

    // One sample taken at `sec` on the session's axis.
    void Add(double sec, double value);
    // Forgets every sample (a new session).
    void Clear();
    // The longest pause between samples that the trace still joins across (a slow sensor's
    // samples leave columns empty between them); a longer one is "no data". 0.1 s unless set.
    void SetJoinSec(double sec) { m_fJoinSec = sec; }

    // Automatic scale (the range of what is in view), or locked to the range in view now.
    void SetLocked(bool locked, double nowSec);
    bool Locked() const { return m_bLocked; }
    // The value range mapped to the plot's height at `nowSec`; false when nothing is in view
    // and the scale is automatic.
    bool Range(double nowSec, double* lo, double* hi) const;

    // The trace of the plot whose right edge is `nowSec`: up to four points a column (first,
    // lowest, highest, last), runs of columns with samples separated by a point with m_nX -1.
    // `out` is reused between paints.
    void BuildTrace(double nowSec, std::vector<CPlotPoint>& out) const;
    // The column of moment `sec` on the plot whose right edge is `nowSec`; -1 when outside.
    int ColumnOf(double sec, double nowSec) const;

private:
    struct CColumn {
        int64_t m_nNumber = -1;  // which column of the time grid it holds
        float m_fFirst = 0, m_fLow = 0, m_fHigh = 0, m_fLast = 0;
    };
    int64_t ColumnNumber(double sec) const;
    void Sort(double sec, double value);
    int PixelY(double value, double lo, double hi) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_fSpanSec = 10;
    double m_fColumnSec = 1;
    std::vector<CColumn> m_columns;   // the time grid's columns, by number modulo their count
    std::vector<double> m_sampleSec;  // the kept samples, a ring
    std::vector<float> m_sampleValue;
    size_t m_nNext = 0;
    size_t m_nKept = 0;
    double m_fJoinSec = 0.1;
    bool m_bLocked = false;
    double m_fLockedLo = 0, m_fLockedHi = 1;
};

}  // namespace somatrix
