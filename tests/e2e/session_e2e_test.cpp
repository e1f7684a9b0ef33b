// Two sensors on two ports, one clock 0.4 % fast and one 0.2 % slow, sending in USB bursts,
// recorded as one session through the real serial code: the pulse transit time read from the
// file, beat by beat, is the simulated subject's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "analysis/signal_timing.h"
#include "analysis/source_beats.h"
#include "physiology.h"
#include "review/source_load.h"
#include "served_bus.h"

namespace somatrix {
namespace {

using testing::CServedBus;
using testing::RunCli;

std::vector<double> Physical(CReviewSource& source, size_t k) {
    source.SelectSignal(k);
    std::vector<double> values(source.SampleCount());
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = source.Physical(source.Samples()[i]);
    }
    for (const CSampleGap& gap : source.Gaps()) {
        std::fill(values.begin() + gap.m_nStart, values.begin() + gap.m_nEnd, NAN);
    }
    return values;
}

TEST(SessionEndToEnd, TwoClocksInBurstsKeepThePulseTransitTimeOfEveryBeat) {
    constexpr uint64_t kSeed = 12;
    CServedBus ecg(kSeed), pulse(kSeed);
    CSensorConfig fast, slow;
    fast.m_fClockPpm = 4000;
    slow.m_fClockPpm = -2000;
    ecg.Bus().AddSensor(type::kEcg, fast);
    pulse.Bus().AddSensor(type::kPulse, slow);
    ecg.SetBursts(10);
    pulse.SetBursts(10);
    ASSERT_TRUE(ecg.Start());
    ASSERT_TRUE(pulse.Start());
    const std::string edf = (std::filesystem::temp_directory_path() /
                             ("somatrix_e2e_session_" + std::to_string(::getpid()) + ".edf"))
                                .string();
    const testing::CCliRun run =
        RunCli("record --port " + ecg.Path() + " --sensor CE --port " + pulse.Path() +
               " --sensor CA --seconds 30 --edf " + edf);
    ecg.Stop();
    pulse.Stop();
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "wrote " + edf + "\n");

    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(edf, source).m_result, ESourceLoad::kLoaded);
    std::filesystem::remove(edf);
    ASSERT_EQ(source.SignalCount(), 2u);
    source.SelectSignal(0);
    const std::vector<double> rPeaks = DetectSourceBeats(source, EBeatSource::Ecg);
    const std::vector<double> pulseValues = Physical(source, 1);
    const std::vector<CBeatDelay> ptt = PulseTransitTimes(
        rPeaks, {pulseValues.data(), pulseValues.size(), source.Signals()[1].m_fRate, 0.0});
    ASSERT_GE(ptt.size(), 25u);

    // The file's time 0 lies somewhere on the simulator's clock: the offset that puts the
    // detected R peaks on the subject's own.
    CPhysiology subject(kSeed);
    const std::vector<double> truth = subject.BeatTimes(120);
    auto nearest = [&](double t) {
        const auto it = std::lower_bound(truth.begin(), truth.end(), t);
        double best = it == truth.end() ? INFINITY : *it;
        if (it != truth.begin() && t - *(it - 1) < best - t) {
            best = *(it - 1);
        }
        return best;
    };
    double offset = 0, bestFit = INFINITY;
    for (double r : truth) {
        double fit = 0;
        for (size_t i = 0; i < 10; ++i) {
            fit += std::fabs(nearest(rPeaks[i] + r - rPeaks[0]) - (rPeaks[i] + r - rPeaks[0]));
        }
        if (fit < bestFit) {
            bestFit = fit;
            offset = r - rPeaks[0];
        }
    }
    std::vector<double> errors;
    for (const CBeatDelay& d : ptt) {
        const double r = nearest(d.m_fBeatSec + offset);
        ASSERT_LT(std::fabs(r - d.m_fBeatSec - offset), 0.01);
        errors.push_back(std::fabs(d.m_fMs - 1000 * subject.PulseTransitSec(r)));
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_LE(errors[errors.size() / 2], 2.0);
    EXPECT_LE(errors[errors.size() * 95 / 100], 5.0);
    EXPECT_LE(errors.back(), 10.0);
}

}  // namespace
}  // namespace somatrix
