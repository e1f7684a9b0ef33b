// A session through the real serial code when things go wrong: one of three sensors is unplugged
// for five seconds and comes back, and the recorder is killed outright in the middle of a session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "analysis/signal_timing.h"
#include "analysis/source_beats.h"
#include "served_bus.h"
#include "session_truth.h"

extern char** environ;

namespace somatrix {
namespace {

using namespace somatrix::testing;
using Clock = std::chrono::steady_clock;

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("somatrix_e2e_" + name + "_" + std::to_string(::getpid())))
        .string();
}

// The "no data" stretches of signal `k`, in seconds.
std::vector<std::pair<double, double>> GapsOf(CReviewSource& source, size_t k) {
    source.SelectSignal(k);
    const double rate = source.Signals()[k].m_fRate;
    std::vector<std::pair<double, double>> gaps;
    for (const CSampleGap& gap : source.Gaps()) {
        gaps.emplace_back(gap.m_nStart / rate, gap.m_nEnd / rate);
    }
    return gaps;
}

TEST(SessionEndToEnd, OneOfThreeUnpluggedForFiveSecondsLeavesTheOthersWholeAndAligned) {
    constexpr uint64_t kSeed = 21;
    constexpr double kUnplugSec = 16;  // on the simulator's clock: the recording is under way
    // The pulse sensor that comes back is built now, so that its subject's time is the others'.
    CServedBus ecg(kSeed), sound(kSeed), pulse(kSeed), pulseAgain(kSeed);
    CSensorConfig fast, slow, pulseConfig;
    fast.m_fClockPpm = 4000;
    slow.m_fClockPpm = -2000;
    pulseConfig.m_fClockPpm = 1500;
    pulseConfig.m_nDeviceNumber = 0x20CA0007;
    ecg.Bus().AddSensor(type::kEcg, fast);
    sound.Bus().AddSensor(type::kHeartSound, slow);
    pulse.Bus().AddSensor(type::kPulse, pulseConfig);
    pulseAgain.Bus().AddSensor(type::kPulse, pulseConfig);
    CFaultPlan unplug;
    unplug.m_nDisconnectAfterNs = static_cast<uint64_t>(kUnplugSec * 1e9);
    pulse.Bus().SetFaults(unplug);
    const std::string pulsePort = TempPath("ttyCA");
    ::setenv("SOMATRIX_PORTS", pulsePort.c_str(), 1);
    for (CServedBus* served : {&ecg, &sound, &pulse, &pulseAgain}) {
        served->SetBursts(10);
    }
    const Clock::time_point begin = Clock::now();
    ASSERT_TRUE(ecg.Start());
    ASSERT_TRUE(sound.Start());
    ASSERT_TRUE(pulse.Start(pulsePort));
    std::thread plug([&] {
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(21'000));
        pulseAgain.Start(pulsePort);  // the old port's name, as the same bridge gets it back
    });
    const std::string edf = TempPath("unplug") + ".edf";
    const CCliRun run = RunCli("record --port " + ecg.Path() + " --sensor CE --port " +
                               sound.Path() + " --sensor B1 --port " + pulsePort +
                               " --sensor CA --seconds 24 --reconnect --stats --edf " + edf);
    plug.join();
    ::unsetenv("SOMATRIX_PORTS");
    for (CServedBus* served : {&ecg, &sound, &pulse, &pulseAgain}) {
        served->Stop();
    }
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("CA reconnected on " + pulsePort), std::string::npos)
        << run.m_strErr;
    // The search for the pulse sensor held up neither of the others.
    EXPECT_NE(run.m_strOut.find("stat CE gaps 0\n"), std::string::npos) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("stat B1 gaps 0\n"), std::string::npos) << run.m_strOut;

    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(edf, source).m_result, ESourceLoad::kLoaded);
    std::filesystem::remove(edf);
    const size_t ecgSignal = SignalAt(source, 250), pulseSignal = SignalAt(source, 100),
                 soundSignal = SignalAt(source, 2000);
    ASSERT_LT(std::max({ecgSignal, pulseSignal, soundSignal}), source.SignalCount());
    source.SelectSignal(ecgSignal);
    const double end = static_cast<double>(source.SampleCount()) / 250;
    const std::vector<double> rPeaks = DetectSourceBeats(source, EBeatSource::Ecg);
    ASSERT_GE(rPeaks.size(), 15u);
    CPhysiology subject(kSeed);
    const CTruthBeats truth(subject, rPeaks);
    const double unplugAt = kUnplugSec - truth.m_fOffset;  // on the file's axis

    // "No data" in the pulse signal from the unplug to the return, in no other signal (but
    // while the sensors start and stop, at the very ends).
    auto inside = [&](const std::vector<std::pair<double, double>>& gaps) {
        std::vector<std::pair<double, double>> kept;
        for (const auto& gap : gaps) {
            if (gap.first > 1.0 && gap.second < end - 1.0) {
                kept.push_back(gap);
            }
        }
        return kept;
    };
    EXPECT_TRUE(inside(GapsOf(source, ecgSignal)).empty());
    EXPECT_TRUE(inside(GapsOf(source, soundSignal)).empty());
    const std::vector<std::pair<double, double>> away = inside(GapsOf(source, pulseSignal));
    ASSERT_EQ(away.size(), 1u);
    EXPECT_NEAR(away[0].first, unplugAt, 0.3);
    EXPECT_GE(away[0].second - away[0].first, 5.0);
    EXPECT_LT(away[0].second - away[0].first, 8.0);

    // The pulse transit time of every beat, before and after the return, against the truth.
    const std::vector<double> pulseValues = Physical(source, pulseSignal);
    const std::vector<CBeatDelay> ptt =
        PulseTransitTimes(rPeaks, {pulseValues.data(), pulseValues.size(), 100, 0.0});
    std::vector<double> errors;
    size_t afterReturn = 0;
    for (const CBeatDelay& d : ptt) {
        const double r = truth.Nearest(d.m_fBeatSec + truth.m_fOffset);
        ASSERT_LT(std::fabs(r - d.m_fBeatSec - truth.m_fOffset), 0.01);
        errors.push_back(std::fabs(d.m_fMs - 1000 * subject.PulseTransitSec(r)));
        afterReturn += d.m_fBeatSec > away[0].second ? 1 : 0;
    }
    EXPECT_GE(afterReturn, 5u);
    ASSERT_GE(errors.size(), 15u);
    EXPECT_LE(Quantile(errors, 0.5), 2.0);
    EXPECT_LE(Quantile(errors, 0.95), 5.0);
    EXPECT_LE(Quantile(errors, 1.0), 10.0);

    // The heart sound stayed with the ECG all along: the onset of S1, beat by beat.
    const std::vector<double> soundValues = Physical(source, soundSignal);
    const CHeartSoundDelays sounds =
        HeartSoundTimes(rPeaks, {soundValues.data(), soundValues.size(), 2000, 0.0});
    std::vector<double> s1Errors;
    for (const CBeatDelay& d : sounds.m_first) {
        const double r = truth.Nearest(d.m_fBeatSec + truth.m_fOffset);
        s1Errors.push_back(std::fabs(d.m_fMs - 1000 * subject.FirstSoundSec(r)));
    }
    ASSERT_GE(s1Errors.size(), 15u);
    EXPECT_LE(Quantile(s1Errors, 0.5), 2.0);
    EXPECT_LE(Quantile(s1Errors, 0.95), 5.0);
    EXPECT_LE(Quantile(s1Errors, 1.0), 10.0);
}

TEST(SessionEndToEnd, AKilledRecorderLosesAtMostASecondOfAnySignal) {
    CServedBus ecg(4), pulse(4);
    CSensorConfig fast;
    fast.m_fClockPpm = 4000;
    ecg.Bus().AddSensor(type::kEcg, fast);
    pulse.Bus().AddSensor(type::kPulse);
    ecg.SetBursts(10);
    pulse.SetBursts(10);
    ASSERT_TRUE(ecg.Start());
    ASSERT_TRUE(pulse.Start());
    const std::string edf = TempPath("killed") + ".edf";
    std::filesystem::remove(edf);
    const std::vector<std::string> words = {
        SOMATRIX_CLI, "record",   "--port", ecg.Path(),  "--sensor", "CE",    "--port",
        pulse.Path(), "--sensor", "CA",     "--seconds", "60",       "--edf", edf};
    std::vector<char*> argv;
    for (const std::string& w : words) {
        argv.push_back(const_cast<char*>(w.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, SOMATRIX_CLI, &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);

    // The file appears when the recording's time axis starts; the kill comes 6 s later.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(edf) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Clock::time_point opened = Clock::now();
    ASSERT_TRUE(std::filesystem::exists(edf));
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    const double recordedSec = std::chrono::duration<double>(Clock::now() - opened).count();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ecg.Stop();
    pulse.Stop();
    ASSERT_TRUE(WIFSIGNALED(status));

    CReviewSource source;
    const CSourceLoadOutcome loaded = LoadReviewSource(edf, source);
    ASSERT_EQ(loaded.m_result, ESourceLoad::kLoaded);
    EXPECT_TRUE(loaded.m_bRepaired);
    for (double rate : {250.0, 100.0}) {
        const size_t k = SignalAt(source, rate);
        ASSERT_LT(k, source.SignalCount());
        const std::vector<double> values = Physical(source, k);
        size_t last = values.size();
        while (last > 0 && std::isnan(values[last - 1])) {
            --last;
        }
        EXPECT_GE(static_cast<double>(last) / rate, recordedSec - 1.0) << rate;
    }
    std::filesystem::remove(edf);
}

}  // namespace
}  // namespace somatrix
