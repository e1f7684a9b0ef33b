#pragma once
// The timing of a whole recording opened for review, beat by beat on the recording's time axis:
// the pulse transit time where it holds an ECG and a pulse, else the delay from the R peak to the
// first heart sound where it holds an ECG and a heart sound. The R peaks are the ECG's stored
// beats ("R" annotations) or those detected in it; a beat whose event falls in "no data" has no
// delay, and the strip of the delays breaks where the ECG has none. Reads every signal of the
// source without changing which is shown, so it runs beside the window on a thread of its own.
// Framework-free.
#include <functional>
#include <vector>

#include "analysis/signal_timing.h"
#include "review/overlay_columns.h"
#include "review/review_source.h"

namespace somatrix {

enum class ETimingKind { kNone, kPulseTransit, kFirstSound };

struct CRecordingTiming {
    ETimingKind m_nKind = ETimingKind::kNone;
    std::vector<CBeatDelay> m_delays;  // ascending by beat, seconds from the recording's start
    CTimeGaps m_gaps;                  // the ECG's stretches without data
};

// Asked every so often whether to go on; false stops the work (the timing is then empty).
using CTimingKeepGoing = std::function<bool()>;

// `storedBeats`: the "R" annotations as the caller read them (BeatAnnotations), for a caller on
// another thread than the one that edits them; null: read from the source here.
CRecordingTiming TimeRecording(const CReviewSource& source, const CTimingKeepGoing& keepGoing = {},
                               const std::vector<double>* storedBeats = nullptr);

// Mean and SD of the delays of the beats in [fromSec, toSec).
CDelaySummary TimingWithin(const CRecordingTiming& timing, double fromSec, double toSec);
// The delays of the beats in [fromSec, toSec).
std::vector<CBeatDelay> DelaysWithin(const std::vector<CBeatDelay>& delays, double fromSec,
                                     double toSec);

// The strip's points on the axis of a signal at `sampleRate` (one per timed beat, in ms): a
// point is not joined to the one before when "no data" or an untimed beat lies between.
std::vector<CRatePoint> TimingPoints(const CRecordingTiming& timing, double sampleRate);

}  // namespace somatrix
