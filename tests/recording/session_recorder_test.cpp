// A session of an ECG running 0.4 % fast and a pulse sensor running 0.2 % slow, both arriving in
// bursts, recorded into one file and read back through EDFlib: one time axis, "no data" only
// where a sensor was away, annotations in place.
#include <edflib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "protocol/frame.h"
#include "recording/session_recorder.h"

namespace somatrix {
namespace {

// Nanoseconds in one millisecond; burst lengths, sensor epochs and the delivery delay are all
// built from it.
constexpr int64_t kMs = 1'000'000;

// A clock that moves only when a test writes m_nNowNs. Its wall time is the steady time plus a
// fixed offset, so the two never drift apart and any misplacement in the file comes from the
// recorder.
class CManualClock : public CRecordingClock {
public:
    int64_t SteadyNs() const override { return m_nNowNs; }
    int64_t WallNs() const override { return 1'800'000'000'000'000'000 + m_nNowNs; }
    // Starts one second in, so the recording's start is not at zero.
    int64_t m_nNowNs = 1'000'000'000;
};

// Events (a 40 ms triangle 600 counts high on a baseline of 100) at these times after the
// recording's start, in both signals.
double Wave(double sec, const std::vector<double>& events) {
    double v = 100;
    // events must be sorted ascending: lower_bound skips to the first event less than 20 ms before
    // sec, and the loop stops at the first one 20 ms after it. At sec 1.010 with an event at 1.0
    // the value is 100 + 600 × 0.5 = 400.
    for (auto it = std::lower_bound(events.begin(), events.end(), sec - 0.020);
         it != events.end() && *it < sec + 0.020; ++it) {
        // The maximum keeps overlapping triangles from adding up; events 0.77 s apart never
        // overlap anyway.
        v = std::max(v, 100 + 600 * (1.0 - std::fabs(sec - *it) / 0.020));
    }
    return v;
}

struct CLine {  // one sensor: its true rate and the next sample it takes
    size_t m_nSensor;
    // The rate the sensor really samples at, not its nominal one: 250 × 1.004 = 251 Hz for the
    // ECG.
    double m_fRate;
    // Index of the next sample since m_nEpochNs; that sample is taken at the epoch plus this index
    // over m_fRate.
    int64_t m_nNext = 0;
    int64_t m_nEpochNs = 0;  // when sample 0 of this link was taken
    bool m_bPresent = true;
};

// Reads a whole signal as digital values. -32768 is read as no data, and every other value gets
// 32767 added, so the values compare with Wave's counts and with Centre's baseline of 100.
std::vector<double> ReadSignal(int handle, int signal, long long samples) {
    std::vector<int> digital(static_cast<size_t>(samples));
    // Rewinds the signal so the read begins at its first sample.
    edfseek(handle, signal, 0, EDFSEEK_SET);
    const int n =
        edfread_digital_samples(handle, signal, static_cast<int>(samples), digital.data());
    // A failed read returns a negative count and yields an empty vector, which Centre then reports
    // as NaN for every event.
    std::vector<double> out(static_cast<size_t>(std::max(0, n)));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = digital[i] == -32768 ? NAN : static_cast<double>(digital[i] + 32767);
    }
    return out;
}

// The centre of the triangle around `event` (seconds), or NaN where the signal has no data.
double Centre(const std::vector<double>& v, double rate, double event) {
    // The centroid of the baseline-free samples within 30 ms of the event: a sample index weighted
    // by height, divided by rate to give seconds. A triangle symmetric about sample 250 at 250 Hz
    // gives 1.0. One missing or out-of-range sample in the window makes the whole event NaN.
    double sum = 0, weighted = 0;
    for (auto k = static_cast<int64_t>((event - 0.03) * rate);
         k <= static_cast<int64_t>((event + 0.03) * rate); ++k) {
        if (k < 0 || k >= static_cast<int64_t>(v.size()) || std::isnan(v[k])) {
            return NAN;
        }
        sum += v[k] - 100;
        weighted += (v[k] - 100) * static_cast<double>(k);
    }
    // A window with nothing above the baseline has no centre and also gives NaN.
    return sum > 0 ? weighted / sum / rate : NAN;
}

// What happens to a session of an ECG 0.4 % fast and a pulse sensor 0.2 % slow, both arriving
// in bursts of 10 to 16 ms: the pulse sensor is away for a while, the recording may pause, and a
// mark may be made (times in seconds; negative: never).
struct CFeedPlan {
    double m_fSeconds;
    double m_fAwayFrom, m_fAwayTo;
    double m_fPauseFrom, m_fPauseTo;
    double m_fMarkAt;
    // Seeds the burst lengths, so each run of a plan delivers the same bursts.
    uint64_t m_nSeed;
};

// Feeds the events (one every 0.77 s) to `recorder` by `plan`; returns their times.
std::vector<double> Feed(CSessionRecorder& recorder, CManualClock& clock, const CFeedPlan& plan) {
    const int64_t start = clock.m_nNowNs;
    std::vector<double> events;
    // Events run from 1 s to a second before the end, so each triangle lies wholly inside the
    // recorded time.
    for (double t = 1.0; t < plan.m_fSeconds - 1; t += 0.77) {
        events.push_back(t);
    }
    // The ECG samples at 251 Hz (nominal 250) and the pulse sensor at 99.8 Hz (nominal 100).
    std::vector<CLine> lines = {{0, 250 * 1.004}, {1, 100 * 0.998}};
    // The sensors' first samples are taken 20 ms and 55 ms after the start, not together with it.
    lines[0].m_nEpochNs = start + 20 * kMs;
    lines[1].m_nEpochNs = start + 55 * kMs;
    std::mt19937_64 random(plan.m_nSeed);
    std::uniform_int_distribution<int64_t> burst(10 * kMs, 16 * kMs);
    // A negative mark time counts as already marked, so no annotation is ever added.
    bool bMarked = plan.m_fMarkAt < 0;
    // Each pass is one burst: flush moves on by 10 to 16 ms, and every sample taken up to flush is
    // delivered, with the clock set 1 ms later as its arrival time.
    for (int64_t flush = start; flush < start + static_cast<int64_t>(plan.m_fSeconds * 1e9);) {
        flush += burst(random);
        clock.m_nNowNs = flush + kMs;
        const double sec = static_cast<double>(flush - start) / 1e9;
        CLine& pulse = lines[1];
        // Each transition calls BeginGap or EndGap once. On return the pulse starts again from
        // sample 0 with its epoch at the return, so the recorder cannot place it by its old count.
        if (pulse.m_bPresent && sec >= plan.m_fAwayFrom && sec < plan.m_fAwayTo) {
            pulse.m_bPresent = false;
            recorder.BeginGap(1);
        } else if (!pulse.m_bPresent && sec >= plan.m_fAwayTo) {
            pulse.m_bPresent = true;
            recorder.EndGap(1);
            pulse.m_nNext = 0;
            pulse.m_nEpochNs = flush;
        }
        // Pause and Resume are called only on a change of state, which is checked through
        // IsPaused.
        if (sec >= plan.m_fPauseFrom && sec < plan.m_fPauseTo && !recorder.IsPaused()) {
            recorder.Pause();
        } else if (sec >= plan.m_fPauseTo && recorder.IsPaused()) {
            recorder.Resume();
        }
        for (CLine& line : lines) {
            while (line.m_bPresent) {
                // Example: the ECG's sample 251 is taken 1 s after its epoch, which the recorder
                // sees as 251 samples arriving in what its clock calls one second.
                const int64_t taken =
                    line.m_nEpochNs +
                    static_cast<int64_t>(static_cast<double>(line.m_nNext) * 1e9 / line.m_fRate);
                if (taken > flush) {
                    break;
                }
                // The value comes from the true time the sample was taken, so a sample the
                // recorder misplaces shows up as a shifted triangle centre.
                const double v = Wave(static_cast<double>(taken - start) / 1e9, events);
                recorder.AddSample(line.m_nSensor, static_cast<int>(std::lround(v)), -1, -1);
                ++line.m_nNext;
            }
        }
        if (!bMarked && sec >= plan.m_fMarkAt) {
            recorder.AddAnnotation("标记 1");
            bMarked = true;
        }
        // Tick runs once per burst, after that burst's samples, gap changes, pause changes and
        // mark.
        recorder.Tick();
    }
    return events;
}

TEST(SessionRecorderTest, TwoSensorsOnOneAxisWithAnUnplugAPauseAndMarks) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "session_recorder_test.edf").string();
    CManualClock clock;
    CSessionRecorder recorder(clock);
    std::string error;
    ASSERT_TRUE(recorder.Open(path,
                              {{type::kEcg, "ECG", "20CE0001", "2020-01-01"},
                               {type::kPulse, "PULSE", "20CA0002", "2020-01-02"}},
                              error))
        << error;
    // 60 s, pulse away from 20 s to 25 s, paused from 40 s to 42 s, a mark at 30 s, seed 3.
    const std::vector<double> events = Feed(recorder, clock, {60, 20, 25, 40, 42, 30, 3});
    ASSERT_TRUE(recorder.Close(&error)) << error;

    edf_hdr_struct hdr{};
    ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
    ASSERT_EQ(hdr.edfsignals, 2);
    EXPECT_EQ(hdr.datarecord_duration, 5'000'000);  // half a second, in 100 ns
    // 250 Hz × 0.5 s here and 100 Hz × 0.5 s below: the file holds the nominal rates, not the
    // sensors' drifting ones.
    EXPECT_EQ(hdr.signalparam[0].smp_in_datarecord, 125);
    EXPECT_EQ(hdr.signalparam[1].smp_in_datarecord, 50);
    // 60 s makes 120 half-second records, allowing one either way for where the start and end
    // fall, so the paused 2 s stay on the time axis.
    EXPECT_GE(hdr.datarecords_in_file, 119);
    EXPECT_LE(hdr.datarecords_in_file, 121);
    const std::vector<double> ecg = ReadSignal(hdr.handle, 0, hdr.signalparam[0].smp_in_file);
    const std::vector<double> pulse = ReadSignal(hdr.handle, 1, hdr.signalparam[1].smp_in_file);
    std::vector<std::string> texts;
    for (long long i = 0; i < hdr.annotations_in_file; ++i) {
        edf_annotation_struct a{};
        edf_get_annotation(hdr.handle, static_cast<int>(i), &a);
        texts.push_back(a.annotation);
    }
    edfclose_file(hdr.handle);
    std::filesystem::remove(path);

    int aligned = 0;
    double worstMs = 0;
    for (double e : events) {
        const double a = Centre(ecg, 250, e), b = Centre(pulse, 100, e);
        // An event counts as affected when it lies within 0.1 s of the away or pause window.
        const bool bPulseAway = e > 19.9 && e < 25.1;
        const bool bPaused = e > 39.9 && e < 42.1;
        // The ECG has no data only while paused; the pulse also has none while it was away.
        EXPECT_EQ(std::isnan(a), bPaused) << e;
        EXPECT_EQ(std::isnan(b), bPulseAway || bPaused) << e;
        if (!std::isnan(a) && !std::isnan(b)) {
            // worstMs keeps the largest gap between the two signals' centres for any single event.
            worstMs = std::max(worstMs, 1000 * std::fabs(a - b));
            // Against the truth too: the whole file keeps the computer's time.
            EXPECT_NEAR(a, e, 0.005) << e;
            ++aligned;
        }
    }
    // About 76 events fall between 1 s and 59 s. Seven lie in the away window and three in the
    // pause, which leaves 66.
    EXPECT_GE(aligned, 60);
    EXPECT_LE(worstMs, 5.0);
    // Compared in file order, which follows Feed: away at 20 s, back at 25 s, the mark at 30 s,
    // the pause at 40 s and the resume at 42 s.
    const std::vector<std::string> expected = {"断开 PULSE", "重新连接 PULSE", "标记 1", "暂停",
                                               "继续"};
    EXPECT_EQ(texts, expected);
}

TEST(SessionRecorderTest, LongFramesAreTimedFromTheirFirstByte) {
    // The ECG's frames carry one sample in 7 bytes, the heart sound's 50 in 55: at 115200 baud
    // each frame's last byte arrives 0.6 ms or 4.8 ms after its last sample was taken.
    const std::string path =
        (std::filesystem::temp_directory_path() / "session_recorder_line_test.edf").string();
    CManualClock clock;
    CSessionRecorder recorder(clock);
    std::string error;
    ASSERT_TRUE(recorder.Open(
        path, {{type::kEcg, "ECG", "", ""}, {type::kHeartSound, "HS", "", ""}}, error))
        << error;
    const int64_t start = clock.m_nNowNs;
    std::vector<double> events;
    for (double t = 1.0; t < 29.0; t += 0.77) {
        events.push_back(t);
    }
    struct CArrival {
        int64_t m_nNs;
        size_t m_nSensor;
        int64_t m_nFirst;  // first sample of the frame
    };
    std::vector<CArrival> arrivals;
    for (int64_t n = 0; n < 30 * 250; ++n) {
        // The ECG sends one frame per sample every 4 ms. 86,806 ns is ten bit times at 115200
        // baud, one byte, so each frame arrives 7 bytes (about 0.61 ms) after its sample.
        arrivals.push_back({start + n * 4'000'000 + 7 * 86'806, 0, n});
    }
    for (int64_t n = 0; n < 30 * 2000; n += 50) {
        // Heart-sound samples are 0.5 ms apart at 2000 Hz. A frame of samples n to n + 49 arrives
        // 55 bytes (about 4.77 ms) after its last sample.
        arrivals.push_back({start + (n + 49) * 500'000 + 55 * 86'806, 1, n});
    }
    // Sorting by arrival time interleaves the two streams as the recorder would receive them.
    std::sort(arrivals.begin(), arrivals.end(),
              [](const CArrival& a, const CArrival& b) { return a.m_nNs < b.m_nNs; });
    int64_t tick = start;
    for (const CArrival& a : arrivals) {
        clock.m_nNowNs = a.m_nNs;
        if (a.m_nSensor == 0) {
            // Sample n is truly taken n / 250 s after the start, so Wave gives its true value.
            const double sec = static_cast<double>(a.m_nFirst) / 250;
            recorder.AddSample(0, static_cast<int>(std::lround(Wave(sec, events))), -1, -1);
        } else {
            int block[50];
            for (int i = 0; i < 50; ++i) {
                block[i] = static_cast<int>(
                    std::lround(Wave(static_cast<double>(a.m_nFirst + i) / 2000, events)));
            }
            recorder.AddBlock(1, block, 50);
        }
        // Tick runs at the first arrival at or past each 100 ms mark.
        if (a.m_nNs >= tick) {
            recorder.Tick();
            tick += 100'000'000;
        }
    }
    ASSERT_TRUE(recorder.Close(&error)) << error;
    edf_hdr_struct hdr{};
    ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
    const std::vector<double> ecg = ReadSignal(hdr.handle, 0, hdr.signalparam[0].smp_in_file);
    const std::vector<double> sound = ReadSignal(hdr.handle, 1, hdr.signalparam[1].smp_in_file);
    edfclose_file(hdr.handle);
    std::filesystem::remove(path);
    size_t measured = 0;
    for (double e : events) {
        const double a = Centre(ecg, 250, e), b = Centre(sound, 2000, e);
        if (e > 3 && !std::isnan(a) && !std::isnan(b)) {
            // A frame stamped at its arrival would sit 0.61 ms or 4.77 ms late, both past this 0.5
            // ms bound. The recorder must therefore move each frame back by its length on the
            // line.
            EXPECT_NEAR(a, e, 0.0005) << e;
            EXPECT_NEAR(b, e, 0.0005) << e;
            ++measured;
        }
    }
    // There are 34 events between 3 s and 29 s.
    EXPECT_GE(measured, 30u);
}

// Takes the values by copy, so sorting leaves the caller's vector alone. The index is q × (n − 1)
// truncated: q 1.0 gives the largest value, and q 0.5 with 6001 values gives the 3001st. The
// vector must not be empty.
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

TEST(SessionRecorderTest, AnHourWithDriftingClocksAndAReconnectionStaysAligned) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "session_recorder_hour_test.edf").string();
    CManualClock clock;
    CSessionRecorder recorder(clock);
    std::string error;
    ASSERT_TRUE(recorder.Open(path,
                              {{type::kEcg, "ECG", "20CE0001", "2020-01-01"},
                               {type::kPulse, "PULSE", "20CA0002", "2020-01-02"}},
                              error))
        << error;
    constexpr double kHour = 3600, kAwayFrom = 1800, kAwayTo = 1805;
    // An hour with the pulse away from 1800 s to 1805 s, no pause and no mark, seed 5.
    const std::vector<double> events =
        Feed(recorder, clock, {kHour, kAwayFrom, kAwayTo, -1, -1, -1, 5});
    ASSERT_TRUE(recorder.Close(&error)) << error;

    edf_hdr_struct hdr{};
    ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
    const std::vector<double> ecg = ReadSignal(hdr.handle, 0, hdr.signalparam[0].smp_in_file);
    const std::vector<double> pulse = ReadSignal(hdr.handle, 1, hdr.signalparam[1].smp_in_file);
    edfclose_file(hdr.handle);
    std::filesystem::remove(path);

    // Delay between the signals, and of each against the truth, before and after the return.
    std::vector<double> before, after;
    for (double e : events) {
        const double a = Centre(ecg, 250, e), b = Centre(pulse, 100, e);
        // Every ECG event must have data; only pulse events near the away window lack it.
        const bool bAway = e > kAwayFrom - 0.1 && e < kAwayTo + 0.1;
        ASSERT_FALSE(std::isnan(a)) << e;
        ASSERT_EQ(std::isnan(b), bAway) << e;
        if (!bAway) {
            std::vector<double>& delays = e < kAwayFrom ? before : after;
            // Three delays per event: between the two signals, the ECG against the truth, and the
            // pulse against the truth.
            for (double ms : {a - b, a - e, b - e}) {
                delays.push_back(1000 * std::fabs(ms));
            }
        }
    }
    // About 2330 events follow the return, with three delays each.
    ASSERT_GT(after.size(), 6000u);
    for (const std::vector<double>* delays : {&before, &after}) {
        // The median, 95th percentile and maximum hold both before and after the return. Placed by
        // count alone, the ECG's 0.4 % would be 14.4 s off by the end of the hour, and the pulse's
        // 0.2 % would be 7.2 s off.
        EXPECT_LE(Quantile(*delays, 0.5), 2.0);
        EXPECT_LE(Quantile(*delays, 0.95), 5.0);
        EXPECT_LE(Quantile(*delays, 1.0), 10.0);
    }
}

}  // namespace
}  // namespace somatrix
