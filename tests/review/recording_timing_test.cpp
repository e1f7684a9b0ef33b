// The timing between the signals of a recording opened for review: an ECG and a fingertip pulse
// written here with a known transit time per beat, two seconds without data in the middle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "analysis/recording_timing.h"
#include "analysis/selection_stats.h"
#include "review/ptt_recording.h"
#include "review/source_load.h"

namespace somatrix {
namespace {

using test::CBeat;
using test::kGapFrom;
using test::kGapTo;
using test::Truth;
using test::WritePttRecording;

TEST(RecordingTiming, PulseTransitPerBeatStripAndSelectionStatistics) {
    const std::vector<CBeat> truth = Truth();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("somatrix_recording_timing_" + std::to_string(::getpid()) + ".edf"))
                                 .string();
    WritePttRecording(path, truth);
    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(path, source).m_result, ESourceLoad::kLoaded);
    std::filesystem::remove(path);
    source.SelectSignal(1);  // the pulse is shown: the timing reads every signal whatever is

    const CRecordingTiming timing = TimeRecording(source);
    ASSERT_EQ(timing.m_nKind, ETimingKind::kPulseTransit);
    // Every beat a second or more from the recording's ends and from the gap is timed, at its
    // own transit time.
    size_t matched = 0;
    for (const CBeat& b : truth) {
        const bool settled = b.m_fR > 2.0 && (b.m_fR < kGapFrom - 1 || b.m_fR > kGapTo + 2);
        const auto it = std::find_if(
            timing.m_delays.begin(), timing.m_delays.end(),
            [&](const CBeatDelay& d) { return std::fabs(d.m_fBeatSec - b.m_fR) < 0.006; });
        if (it == timing.m_delays.end()) {
            EXPECT_FALSE(settled) << "beat at " << b.m_fR << " s not timed";
            continue;
        }
        EXPECT_NEAR(it->m_fMs, b.m_fPttMs, 1.0) << "beat at " << b.m_fR << " s";
        ++matched;
    }
    EXPECT_EQ(matched, timing.m_delays.size());  // no beat where there is none

    // The strip: one point per timed beat at its R peak on the shown signal's axis, broken
    // across the gap and nowhere else.
    const std::vector<CRatePoint> points = TimingPoints(timing, 100.0);
    ASSERT_EQ(points.size(), timing.m_delays.size());
    size_t breaks = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_EQ(points[i].m_nSample, std::llround(timing.m_delays[i].m_fBeatSec * 100));
        if (!points[i].m_bJoined) {
            ++breaks;
            EXPECT_LT(timing.m_delays[i - 1].m_fBeatSec, kGapFrom);
            EXPECT_GT(timing.m_delays[i].m_fBeatSec, kGapTo);
        }
    }
    EXPECT_EQ(breaks, 1u);

    // The selection's statistics: mean and SD of the truth's transit times in [5 s, 15 s).
    double sum = 0, squares = 0;
    size_t n = 0;
    for (const CBeat& b : truth) {
        if (b.m_fR >= 5 && b.m_fR < 15) {
            sum += b.m_fPttMs;
            ++n;
        }
    }
    const double mean = sum / double(n);
    for (const CBeat& b : truth) {
        if (b.m_fR >= 5 && b.m_fR < 15) {
            squares += (b.m_fPttMs - mean) * (b.m_fPttMs - mean);
        }
    }
    CSelectionInput input;
    input.m_pSamples = source.Samples();
    input.m_nBegin = 500;
    input.m_nEnd = 1500;
    input.m_dSampleRate = source.SampleRate();
    input.m_pTiming = &timing;
    const CSelectionStats stats = ComputeSelectionStats(input);
    EXPECT_EQ(stats.m_nTimingKind, ETimingKind::kPulseTransit);
    EXPECT_EQ(stats.m_timing.m_nBeats, n);
    EXPECT_NEAR(stats.m_timing.m_fMeanMs, mean, 0.5);
    EXPECT_NEAR(stats.m_timing.m_fSdMs, std::sqrt(squares / double(n - 1)), 0.5);
}

}  // namespace
}  // namespace somatrix
