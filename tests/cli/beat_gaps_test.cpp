// A simulated ECG recorded with a pause, an unplugged sensor and a pause again (4, 8 and 13 s
// without data): no beat inside the gaps, the beats after them found, and the figures those of
// the stretches with data. The truth is the simulator's; the figures are summed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/data_gaps.h"
#include "analysis/rhythm.h"
#include "analysis/selection_stats.h"
#include "analysis/source_beats.h"
#include "beat_recording.h"
#include "cli/cli_fixture.h"
#include "review/source_load.h"

namespace somatrix {
namespace {

constexpr double kSeconds = 120;
const std::vector<std::pair<double, double>> kGaps = {{20, 24}, {50, 58}, {80, 93}};

struct CFigures {
    size_t m_nBeats = 0;
    double m_dSdnn = 0, m_dRmssd = 0, m_dHrMax = 0;
};

bool InAnyGap(double t) {
    return std::any_of(kGaps.begin(), kGaps.end(),
                       [&](const auto& g) { return t >= g.first && t < g.second; });
}

// The true beats with data, and their figures from the intervals inside each stretch of data.
CFigures TrueFigures(const std::vector<double>& truth) {
    std::vector<std::vector<double>> stretches(kGaps.size() + 1);
    CFigures f;
    for (double t : truth) {
        if (!InAnyGap(t)) {
            ++f.m_nBeats;
            const auto k = std::count_if(kGaps.begin(), kGaps.end(),
                                         [&](const auto& g) { return t >= g.second; });
            stretches[size_t(k)].push_back(t);
        }
    }
    std::vector<double> rr;     // ms
    std::vector<double> diffs;  // successive differences within a stretch
    for (const std::vector<double>& beats : stretches) {
        for (size_t i = 1; i < beats.size(); ++i) {
            rr.push_back(1000.0 * (beats[i] - beats[i - 1]));
            if (i > 1) {
                diffs.push_back(rr.back() - rr[rr.size() - 2]);
            }
        }
    }
    double mean = 0;
    for (double v : rr) {
        mean += v / double(rr.size());
    }
    double squares = 0, diffSquares = 0;
    for (double v : rr) {
        squares += (v - mean) * (v - mean);
    }
    for (double d : diffs) {
        diffSquares += d * d;
    }
    f.m_dSdnn = std::sqrt(squares / double(rr.size() - 1));
    f.m_dRmssd = std::sqrt(diffSquares / double(diffs.size()));
    f.m_dHrMax = 60000.0 / *std::min_element(rr.begin(), rr.end());
    return f;
}

void ExpectFigures(const CFigures& truth, size_t beats, double sdnn, double rmssd, double hrMax) {
    // A beat cut in half by the edge of a gap may go either way; R peaks are found to a sample.
    EXPECT_NEAR(double(beats), double(truth.m_nBeats), 2.0);
    EXPECT_NEAR(sdnn, truth.m_dSdnn, 1.5);
    EXPECT_NEAR(rmssd, truth.m_dRmssd, 1.5);
    EXPECT_NEAR(hrMax, truth.m_dHrMax, 1.0);
}

class BeatGapsTest : public test::CCliTest {
protected:
    BeatGapsTest() : CCliTest("somatrix_beat_gaps") {}
};

TEST_F(BeatGapsTest, PausesAndUnplugsHoldNoBeatAndBreakEveryFigure) {
    CSimConditions clean;
    clean.m_fNoiseMv = 0.05;
    clean.m_fWanderMv = 0.2;
    const std::string file = Path("gaps.edf");
    CSimBeatRecording truth;
    std::string error;
    ASSERT_TRUE(RecordEcgWithGaps(file, 1, clean, kSeconds, kGaps, truth, error)) << error;
    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(file, source).m_result, ESourceLoad::kLoaded);
    ASSERT_EQ(source.SampleRate(), 250u);
    // The file holds the three gaps (and "no data" filling its last second).
    ASSERT_GE(source.Gaps().size(), kGaps.size());
    for (size_t k = 0; k < kGaps.size(); ++k) {
        EXPECT_EQ(source.Gaps()[k],
                  (CSampleGap{uint32_t(kGaps[k].first * 250), uint32_t(kGaps[k].second * 250)}));
    }

    const std::vector<double> beats = SourceBeats(source);
    const auto near = [](const std::vector<double>& in, double t) {
        return std::any_of(in.begin(), in.end(),
                           [&](double x) { return std::abs(x - t) <= 0.075; });
    };
    std::vector<double> madeUp;
    for (double b : beats) {
        if (InAnyGap(b) || !near(truth.m_beatsSec, b)) {
            madeUp.push_back(b);
        }
    }
    EXPECT_EQ(madeUp, std::vector<double>{}) << "beats with no true beat near them";
    // Every true beat with data is found, the first ones after each gap too.
    for (double t : truth.m_beatsSec) {
        const bool bClear = std::none_of(kGaps.begin(), kGaps.end(), [&](const auto& g) {
            return t > g.first - 0.25 && t < g.second + 0.25;
        });
        if (bClear && t > 0.5 && t < kSeconds - 0.5) {
            EXPECT_TRUE(near(beats, t)) << "the true beat at " << t << " s is missing";
        }
    }

    const CFigures want = TrueFigures(truth.m_beatsSec);
    // The review's statistics of the whole recording.
    CSelectionInput input;
    input.m_pSamples = source.Samples();
    input.m_nEnd = source.SampleCount();
    input.m_dSampleRate = source.SampleRate();
    input.m_pBeatTimes = &beats;
    input.m_pGaps = &source.Gaps();
    const CSelectionStats stats = ComputeSelectionStats(input);
    {
        SCOPED_TRACE("selection statistics");
        ExpectFigures(want, stats.m_nBeats, stats.m_dSdnnMs, stats.m_dRmssdMs, stats.m_dHrMax);
    }
    // The rate series has no point for an interval across a gap.
    const std::vector<std::pair<double, double>> series =
        HeartRateSeries(beats, GapTimes(source.Gaps(), 250));
    for (const auto& g : kGaps) {
        const auto after =
            std::lower_bound(series.begin(), series.end(), std::make_pair(g.second, 0.0));
        ASSERT_NE(after, series.begin());
        EXPECT_TRUE(CrossesGap(GapTimes(source.Gaps(), 250), (after - 1)->first, after->first));
        EXPECT_GT(after->first, g.second + 0.3);  // from the second beat after the gap on
    }

    // somatrix-cli beats prints the same.
    const test::CRun run = RunCli("beats " + file);
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    std::istringstream out(run.m_strOut);
    std::string name;
    double value = 0;
    std::vector<double> printed;
    CFigures cli;
    while (out >> name >> value) {
        if (name == "beat") {
            printed.push_back(value);
        } else if (name == "beats") {
            cli.m_nBeats = size_t(value);
        } else if (name == "hr_max") {
            cli.m_dHrMax = value;
        } else if (name == "sdnn_ms") {
            cli.m_dSdnn = value;
        } else if (name == "rmssd_ms") {
            cli.m_dRmssd = value;
        }
    }
    EXPECT_EQ(printed.size(), beats.size());
    EXPECT_TRUE(std::none_of(printed.begin(), printed.end(), InAnyGap));
    SCOPED_TRACE("somatrix-cli beats");
    ExpectFigures(want, cli.m_nBeats, cli.m_dSdnn, cli.m_dRmssd, cli.m_dHrMax);
}

}  // namespace
}  // namespace somatrix
