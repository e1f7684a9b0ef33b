#pragma once
// Places one sensor's samples on a recording's one time axis. The recording keeps every signal
// at a fixed rate from a common start, as EDF+ needs; a sensor whose clock runs 0.4 % fast
// delivers 0.4 % more samples than that. Each axis sample is read from the sensor's samples
// around its time (their true times from the sensor's `CSampleClock`) by linear interpolation,
// so an event keeps its true time in every signal.
//
// The samples wait a while before they are placed (the caller chooses how long by the time it
// passes to `Emit`): the clock's fit gets better with every burst, and a stalled line delivers
// its backlog late. Where no sample lies near an axis time (before the sensor's first sample,
// an unplug), the axis gets "no data" (NaN). Framework-free; one per signal, on the recording's
// thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "recording/sample_clock.h"

namespace somatrix {

class CAxisResampler {
public:
    // `axisRate`: samples per second on the axis; `axisStartNs`: the axis's time 0 on the
    // arrivals' clock; `nominalRate`: the sensor's own rate (how far apart its samples lie).
    CAxisResampler(double axisRate, int64_t axisStartNs, double nominalRate);

    // The next sample of the sensor (its index as the sensor's clock counts it).
    void Add(int64_t index, double value);
    // The sensor's count restarted (a reconnection): samples already added keep their times,
    // later ones are counted from 0 on the clock's new anchor.
    void Restart(const CSampleClock& clock);

    // Appends to `out` the axis samples from the next unplaced one up to `untilNs`; NaN where
    // there is no data. Returns how many it appended.
    size_t Emit(int64_t untilNs, const CSampleClock& clock, std::vector<double>& out);
    // Axis samples placed so far.
    int64_t Placed() const { return m_nNext; }
    double AxisRate() const { return m_fAxisRate; }

private:
    struct CInput {
        double m_fNs = 0;       // taken at, relative to the axis start; NaN until timed
        int64_t m_nIndex = 0;   // on the clock's count of its epoch
        int m_nEpoch = 0;       // restarts before it
        double m_fValue = 0;
    };
    double AxisNs(int64_t k) const;
    void Time(const CSampleClock& clock);
    // Whether `input` is the sample after the last one passed (the stream went on unbroken).
    bool FollowsPrevious(const CInput& input) const;

    double m_fAxisRate;
    int64_t m_nAxisStartNs;
    double m_fMaxGapNs;  // two samples further apart than this have no data between them
    std::deque<CInput> m_inputs;
    CInput m_previous;  // the last sample passed on the axis
    bool m_bHavePrevious = false;
    int m_nEpoch = 0;
    int64_t m_nNext = 0;
};

}  // namespace somatrix
