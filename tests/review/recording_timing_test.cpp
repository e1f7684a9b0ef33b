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

namespace somatrix {
namespace {

// ECG and heart sound: bursts of 60 Hz vibration from 30, 40 or 50 ms after each R peak (S1) and
// 340 ms after it (S2); the timing is the delay to the first.
TEST(RecordingTiming, FirstHeartSoundDelayWhereTheRecordingHoldsNoPulse) {
    test::CTestEdf edf;
    edf.m_strReserved = "EDF+C";
    edf.m_strRecording = "Startdate 02-MAY-2021 X X Somatrix";
    edf.m_signals = {{"ECG", "mV", -5.0, 5.0, -32768, 32767, 250, "", ""},
                     {"Heart sound", "", -2.0, 2.0, -32768, 32767, 1000, "", ""}};
    edf.m_nAnnotationBytes = 60;
    const auto digital = [](double value, double range) {
        return std::lround(-32768 + (value + range) / (2 * range) * 65535);
    };
    const auto delayMs = [](int beat) { return 30.0 + 10.0 * (beat % 3); };
    for (int s = 0; s < 20; ++s) {
        std::vector<long> e(250), h(1000);
        for (int i = 0; i < 250; ++i) {
            const double since = std::fmod(s + i / 250.0 + 0.2, 0.8);  // R at 0.6 s, 1.4 s, ...
            e[size_t(i)] = digital(std::max(0.0, 1.5 * (1 - std::fabs(since) / 0.012)) +
                                       std::max(0.0, 1.5 * (1 - std::fabs(since - 0.8) / 0.012)),
                                   5.0);
        }
        for (int i = 0; i < 1000; ++i) {
            const double t = s + i / 1000.0;
            const int beat = int(std::floor((t - 0.6) / 0.8));
            const double since = t - (0.6 + 0.8 * beat);
            double v = 0;
            for (const double onset : {delayMs(beat) / 1000, 0.34}) {
                if (beat >= 0 && since >= onset && since < onset + 0.05) {
                    v = std::sin(2 * M_PI * 60 * (since - onset));
                }
            }
            h[size_t(i)] = digital(v, 2.0);
        }
        edf.m_records.push_back({e, h});
        edf.m_annotations.push_back(test::CTestEdf::Tal(std::to_string(s)));
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("somatrix_s1_timing_" + std::to_string(::getpid()) + ".edf"))
                                 .string();
    edf.Save(path);
    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(path, source).m_result, ESourceLoad::kLoaded);
    std::filesystem::remove(path);

    const CRecordingTiming timing = TimeRecording(source);
    ASSERT_EQ(timing.m_nKind, ETimingKind::kFirstSound);
    ASSERT_GE(timing.m_delays.size(), 20u);
    for (const CBeatDelay& d : timing.m_delays) {
        const int beat = int(std::lround((d.m_fBeatSec - 0.6) / 0.8));
        EXPECT_NEAR(d.m_fMs, delayMs(beat), 5.0) << "beat at " << d.m_fBeatSec << " s";
    }
}

}  // namespace
}  // namespace somatrix
