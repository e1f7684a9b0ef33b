#pragma once
// How whole the stream of one measurement is, from the Start request to its end: data frames
// received and per second, frames dropped for a wrong checksum, bytes given up to resynchronise,
// bytes the receive ring had to drop, and gaps.
//
// A gap is a silence in the arrival of data frames received whole: an interval between two of
// them longer than three frame periods and at least 100 ms (receive events reach the hub in
// batches whose spacing is the system's, a busy window taking them every few tens of
// milliseconds, and a counter of that would hide the device's own stalls). The rule's limits
// follow from what a receiver can see:
// - one silence is one gap, however many stalls of the line it holds (a stalled frame that was
//   lost or corrupted lengthens the silence before the next whole frame);
// - a stall before the first data frame is not seen: nothing tells it from the device's own
//   start-up time;
// - a reconnection (the device lost and back) is one gap;
// - a time the hub was not listening is no silence: while it handles a receive event (its log
//   written to a busy disk, say) or while the program does not run at all (a busy computer), it
//   hears nothing, and the bytes that came meanwhile are only late.
// The frame period is learnt from the stream as the shortest mean time per frame since the Start
// request over at least eight frames. Frames cannot arrive before the device has made them, so no
// stall or burst can make that mean shorter than the device's own period: a period learnt this
// way only shortens towards the true one, and an interval once counted stays a gap. While it is
// being learnt, the intervals of the first frames are judged again each time it shortens, so a
// stall among them is counted too.
// Owned by the hub and fed from its receive path; one thread; allocates nothing.
#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/frame_scanner.h"

namespace somatrix {

struct CIntegrityStats {
    uint64_t m_nFrames = 0;           // data frames received
    uint64_t m_nFramesPerSecond = 0;  // data frames in the last whole second
    uint64_t m_nChecksumErrors = 0;
    uint64_t m_nSkippedBytes = 0;
    uint64_t m_nDroppedBytes = 0;
    uint64_t m_nGaps = 0;
    bool operator==(const CIntegrityStats&) const = default;
};

class CIntegrityCounters {
public:
    // Intervals a mean period is taken over before it is trusted.
    static constexpr uint64_t kLearnIntervals = 8;
    // Intervals at the start of a measurement that are judged again as the period is learnt.
    static constexpr size_t kHeldIntervals = 32;
    static constexpr uint64_t kGapPeriods = 3;
    static constexpr int64_t kMinGapNs = 100000000;

    // The Start request: counting begins from the scanner's and the ring's totals at `nowNs`.
    void Begin(const CScanStats& scan, uint64_t ringDropped, int64_t nowNs);
    // After each receive event: the scanner's and the ring's totals.
    void Update(const CScanStats& scan, uint64_t ringDropped);
    // One data frame arrived at `nowNs` (the time of its receive event).
    void OnDataFrame(int64_t nowNs);
    // The hub could not hear anything from `fromNs` to `toNs`. Stretches may overlap.
    void NotListening(int64_t fromNs, int64_t toNs);
    // The device came back after a lost link and was asked to start again at `nowNs`: the break
    // is one gap, and arrivals are timed afresh from that request.
    void OnReconnected(int64_t nowNs);
    // The end of the measurement, with the scanner's and the ring's final totals (the receive
    // event that ends it may hold faults of its own): the figures then stay as they are until
    // the next Begin.
    void End(const CScanStats& scan, uint64_t ringDropped);

    bool IsCounting() const { return m_bCounting; }
    // The figures, with the rate of the last whole second before `nowNs`.
    CIntegrityStats Snapshot(int64_t nowNs) const;

private:
    bool IsGap(int64_t intervalNs) const;
    void LearnPeriod(int64_t nowNs);
    // Counts the held intervals that the period, now shorter, makes gaps.
    void JudgeHeldAgain();

    bool m_bCounting = false;
    CScanStats m_scanBase;
    uint64_t m_nRingBase = 0;
    CIntegrityStats m_stats;
    int64_t m_nBeginNs = 0;
    // Arrivals per whole second since Begin: the current second and the one before.
    int64_t m_nSecond = 0;
    uint64_t m_nThisSecond = 0;
    uint64_t m_nLastSecond = 0;
    // Arrivals of the current run (from the Start request, or from the one after a reconnection).
    int64_t m_nRunStartNs = 0;
    uint64_t m_nRunFrames = 0;
    int64_t m_nLastNs = 0;
    // Not listening since the last data frame's receive event began, and up to when.
    int64_t m_nDeafNs = 0;
    int64_t m_nDeafUntilNs = 0;
    int64_t m_nPeriodNs = 0;
    // Intervals of the first frames not counted as gaps (yet), and how many were seen.
    std::array<int64_t, kHeldIntervals> m_held{};
    size_t m_nHeld = 0;
    uint64_t m_nIntervals = 0;
};

}  // namespace somatrix
