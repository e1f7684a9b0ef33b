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
#include "served_bus.h"
#include "session_truth.h"

namespace somatrix {
namespace {

using namespace somatrix::testing;

TEST(SessionEndToEnd, TwoClocksInBurstsKeepThePulseTransitTimeOfEveryBeat) {
    constexpr uint64_t kSeed = 12;
    // One subject behind both ports: its time 0 is one moment on both buses.
    CRealClock subjectClock;
    CServedBus ecg(kSeed, &subjectClock), pulse(kSeed, &subjectClock);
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
    const CCliRun run = RunCli("record --port " + ecg.Path() + " --sensor CE --port " +
                               pulse.Path() + " --sensor CA --seconds 30 --edf " + edf);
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

    CPhysiology subject(kSeed);
    const CTruthBeats truth(subject, rPeaks);
    std::vector<double> errors;
    for (const CBeatDelay& d : ptt) {
        const double r = truth.Nearest(d.m_fBeatSec + truth.m_fOffset);
        ASSERT_LT(std::fabs(r - d.m_fBeatSec - truth.m_fOffset), 0.01);
        errors.push_back(std::fabs(d.m_fMs - 1000 * subject.PulseTransitSec(r)));
    }
    EXPECT_LE(Quantile(errors, 0.5), 2.0);
    EXPECT_LE(Quantile(errors, 0.95), 5.0);
    EXPECT_LE(Quantile(errors, 1.0), 10.0);
}

}  // namespace
}  // namespace somatrix
