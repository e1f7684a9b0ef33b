#pragma once
// The true time of every sample of one sensor. A sensor's own clock runs a little fast or slow
// (0.5 % is common), and its frames reach us in USB bursts, so neither its nominal rate nor the
// arrival of a burst tells when a sample was taken. Each batch that arrives together gives one
// point (number of its last sample, arrival time); the last sample of a batch is the one taken
// just before it left, so the points that lie lowest in time (the lower envelope) are those
// that waited least. The clock fits a line under all points of a sliding window that touches
// that envelope where the window's mass is, which a burst or a stall (points late, never early)
// cannot pull.
//
// Times are nanoseconds on the arrivals' own monotonic clock, so that the clocks of several
// sensors read on one computer share one axis. Framework-free; one per sensor, on the thread
// that receives its bytes.
#include <cstdint>
#include <deque>

namespace somatrix {

class CSampleClock {
public:
    // `nominalRate`: samples per second the sensor is built for; the fit's slope starts there.
    explicit CSampleClock(double nominalRate);

    // `count` samples arrived together at `arrivalNs`.
    void Add(int64_t arrivalNs, uint32_t count);
    // The link was lost and is back (or another device took over): the sample count starts
    // again at 0. The rate learned so far is kept; the offset is found anew.
    void Restart();

    // When sample `index` (counted since the last restart) was taken, in arrival nanoseconds.
    // Before any arrival: 0.
    int64_t SampleNs(int64_t index) const;
    // Samples per second as the computer's clock sees them.
    double Rate() const;
    // Samples that have arrived since the last restart.
    int64_t Samples() const { return m_nSamples; }
    // How many seconds of arrivals the current fit rests on.
    double FitSpanSec() const;

private:
    struct CPoint {
        double m_fIndex = 0;  // the batch's last sample
        double m_fSec = 0;    // its arrival, seconds after m_nOriginNs
    };
    void Refit() const;

    double m_fNominalRate;
    int64_t m_nOriginNs = 0;
    bool m_bHaveOrigin = false;
    int64_t m_nSamples = 0;
    std::deque<CPoint> m_points;
    mutable int64_t m_nAddedSinceFit = 0;

    // The fit: t(index) = m_fOffsetSec + index * m_fSecPerSample, seconds after m_nOriginNs.
    mutable bool m_bDirty = false;
    mutable double m_fOffsetSec = 0;
    mutable double m_fSecPerSample;
    mutable double m_fSpanSec = 0;
    // The slope learned before a restart, kept while the new link has too few points.
    double m_fLearnedSecPerSample;
    bool m_bLearned = false;
};

}  // namespace somatrix
