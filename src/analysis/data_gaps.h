#pragma once
// Stretches of a recording without data: a paused recording, an unplugged sensor (EDF+ stores
// them as its "no data" value; review holds them as CReviewSource::Gaps()). Nothing measured
// from beats reaches across one: no beat lies inside a gap, the beat detector starts afresh
// after it, and the time from the last beat before a gap to the first beat after it is no RR
// interval, so it gives no rate, no variability and no line of a rate plot.
//
// To tell whether the interval between two beats spans "no data", ask CrossesGap with the two
// beats (as sample indices with the signal's sample gaps, or as seconds with GapTimes).
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/beat_detector.h"
#include "review/review_source.h"

namespace somatrix {

// A stretch without data in seconds from the recording's first sample: [m_dFromSec, m_dToSec).
struct CTimeGap {
    double m_dFromSec = 0;
    double m_dToSec = 0;
};
using CTimeGaps = std::vector<CTimeGap>;  // ascending, disjoint

// The sample gaps of a signal at `sampleRate` as times: sample s lies at s / sampleRate, as the
// beat times of review and of SourceBeats do.
CTimeGaps GapTimes(const std::vector<CSampleGap>& gaps, double sampleRate);

// True when a sample without data lies in [fromSample, toSample] (a time without data in
// [fromSec, toSec)): for two beats, the interval between them crosses "no data" and is no RR
// interval. `gaps` ascending.
bool CrossesGap(const std::vector<CSampleGap>& gaps, int64_t fromSample, int64_t toSample);
bool CrossesGap(const CTimeGaps& gaps, double fromSec, double toSec);
// True when the sample (the time) holds no data.
bool InGap(const std::vector<CSampleGap>& gaps, int64_t sample);
bool InGap(const CTimeGaps& gaps, double sec);

// The stretches with data of a signal of `count` samples: [start, end) ranges between the gaps,
// ascending, none empty.
std::vector<std::pair<int64_t, int64_t>> DataRuns(const std::vector<CSampleGap>& gaps,
                                                  int64_t count);

// Beat detection over a signal with gaps: each stretch with data gets a detector that starts
// afresh, learning as at the start of a recording, so that a flat held stretch teaches it
// nothing and the first beats after a gap are found. `value(i)` is sample i's value. Returns
// beat sample indices, ascending, none inside a gap.
template <typename Value>
std::vector<int64_t> DetectBeatsBetweenGaps(int64_t count, const std::vector<CSampleGap>& gaps,
                                            double sampleRate, EBeatSource source, Value value) {
    std::vector<int64_t> beats;
    CBeatDetector detector(source, sampleRate);
    std::vector<int64_t> found;
    int64_t beat = 0;
    for (const auto& [start, end] : DataRuns(gaps, count)) {
        detector.Reset();
        found.clear();
        for (int64_t i = start; i < end; ++i) {
            if (detector.AddSample(value(i), &beat)) {
                found.push_back(beat);
            }
        }
        detector.Finish(found);
        for (int64_t b : found) {
            beats.push_back(start + b);
        }
    }
    return beats;
}

}  // namespace somatrix
