// A session file read by other programs: MNE-Python and biosig's save2gdf see every signal at
// its own rate, the values the sensors sent, and the annotations. Skipped (with the reason) where
// a tool is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "protocol/frame.h"
#include "recording/session_recorder.h"

namespace somatrix {
namespace {

// One millisecond in nanoseconds; the session loop below advances the clock in steps of 12 of
// these.
constexpr int64_t kMs = 1'000'000;
// Length of the written session; the biosig check expects each signal to hold rate times this many
// samples, e.g. 250 × 12 = 3000 for ECG.
constexpr double kSeconds = 12;

// Steady time is whatever the test sets, and wall time is a fixed offset plus that, so both move
// together; it starts at one second.
class CManualClock : public CRecordingClock {
public:
    int64_t SteadyNs() const override { return m_nNowNs; }
    int64_t WallNs() const override { return 1'800'000'000'000'000'000 + m_nNowNs; }
    int64_t m_nNowNs = 1'000'000'000;
};

// Each waveform holds a level for two seconds, then steps to the next of four.
int EcgLevel(double sec) {
    // The level changes every two seconds and cycles through four values: at 5.0 s, 5 / 2 gives 2
    // and 2 % 4 gives 2, so the level is 600; at 8.0 s, 4 % 4 gives 0, so it is back to 400.
    return 400 + 100 * (static_cast<int>(sec / 2) % 4);
}
int SoundLevel(double sec) {
    return 100 + 20 * (static_cast<int>(sec / 2) % 4);
}
int PlethLevel(double sec) {
    return 200 + 50 * (static_cast<int>(sec / 2) % 4);
}
constexpr int kSpo2 = 97;

// ECG 250/s, heart sound 2000/s in blocks of 50, oximeter pleth 50/s with its SpO2 reading.
void WriteSession(const std::string& path) {
    CManualClock clock;
    CSessionRecorder recorder(clock);
    std::string error;
    ASSERT_TRUE(recorder.Open(path,
                              {{type::kEcg, "ECG", "20CE0001", "2020-01-01"},
                               {type::kHeartSound, "HS", "20B10002", "2020-01-02"},
                               {type::kBloodOxygen, "SPO2", "20C70003", "2020-01-03"}},
                              error))
        << error;
    const int64_t start = clock.m_nNowNs;
    int64_t ecg = 0, sound = 0, pleth = 0;
    // Each 12 ms tick, every sensor catches up on the samples whose time has already passed, so
    // the recorder gets bursts rather than a steady trickle.
    for (int64_t now = start; now < start + static_cast<int64_t>(kSeconds * 1e9); now += 12 * kMs) {
        clock.m_nNowNs = now;
        auto sec = [&](int64_t n, double rate) { return static_cast<double>(n) / rate; };
        // Sample n is fed once n / 250 s is strictly before the elapsed time. At 12 ms elapsed,
        // samples 0, 1 and 2 are fed, and sample 3, due at exactly 12 ms, waits for the next tick.
        for (; sec(ecg, 250) * 1e9 < static_cast<double>(now - start); ++ecg) {
            recorder.AddSample(0, EcgLevel(sec(ecg, 250)), -1, -1);
        }
        // A 50-sample block goes in only when the time of the sample after it has passed, so a
        // block is never fed before its last sample exists.
        for (; sec(sound + 50, 2000) * 1e9 < static_cast<double>(now - start); sound += 50) {
            int block[50];
            for (int i = 0; i < 50; ++i) {
                block[i] = SoundLevel(sec(sound + i, 2000));
            }
            recorder.AddBlock(1, block, 50);
        }
        for (; sec(pleth, 50) * 1e9 < static_cast<double>(now - start); ++pleth) {
            // Every pleth sample carries the constant SpO2 reading, which the readers must show as
            // its own signal at 2 per second.
            recorder.AddSample(2, PlethLevel(sec(pleth, 50)), kSpo2, 70);
        }
        recorder.Tick();
    }
    // Onsets are given in seconds from the start and are added after all samples; both readers
    // must report them at 3.0 and 7.5.
    recorder.AddAnnotationAt(3.0, "标记 1");
    recorder.AddAnnotationAt(7.5, "标记 2");
    ASSERT_TRUE(recorder.Close(&error)) << error;
}

// Merged output is read until EOF; if popen fails, the result is empty, and the callers treat that
// as a missing tool or a failed run.
std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Only checks that the path exists, not that the program can run.
bool Exists(const std::string& program) {
    return std::filesystem::exists(program);
}

// The checks: for each signal its rate and, in the middle of every two-second step, its value.
struct CExpected {
    const char* m_pLabel;
    double m_fRate;
    int (*m_level)(double);
};
int Spo2Level(double) {
    return kSpo2;
}
// Labels are as the readers report them. The checks at odd seconds fall in the middle of each
// two-second level, so a small time offset cannot land a check on a step edge.
const CExpected kSignals[] = {{"ECG", 250, EcgLevel},
                              {"Heart sound", 2000, SoundLevel},
                              {"Pleth", 50, PlethLevel},
                              {"SpO2", 2, Spo2Level}};

class SessionInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs apart; each test gets a freshly written session
        // that TearDown deletes.
        m_path = (std::filesystem::temp_directory_path() /
                  ("somatrix_interop_" + std::to_string(::getpid()) + ".edf"))
                     .string();
        WriteSession(m_path);
    }
    void TearDown() override { std::filesystem::remove(m_path); }
    std::string m_path;
};

TEST_F(SessionInteropTest, MneReadsRatesValuesAndAnnotations) {
    // The `&& echo ok` prints "ok" only when `import mne` succeeds, so a python3 without MNE also
    // skips.
    if (!Exists("/usr/bin/python3") ||
        Output("/usr/bin/python3 -c 'import mne' 2>&1 && echo ok").find("ok") ==
            std::string::npos) {
        GTEST_SKIP() << "MNE-Python is not installed (pip install mne)";
    }
    const std::string script = m_path + ".py";
    // The script prints lines split by '|'. Each rate is samples per record over the record
    // length, and every channel's value is taken at index t × the recording's single sfreq.
    std::ofstream(script) << R"(import sys, mne
raw = mne.io.read_raw_edf(sys.argv[1], preload=True, verbose='ERROR')
extras = raw._raw_extras[0]
for name, n in zip(raw.ch_names, extras['n_samps']):
    print('rate', name, n / extras['record_length'][0], sep='|')
for t in [1, 3, 5, 7, 9, 11]:
    for name in raw.ch_names:
        value = raw.get_data(picks=[name])[0][int(t * raw.info['sfreq'])]
        print('value', name, t, value, sep='|')
for a in raw.annotations:
    print('annotation', a['onset'], a['description'], sep='|')
)";
    const std::string out = Output("/usr/bin/python3 " + script + " " + m_path + " 2>&1");
    std::filesystem::remove(script);
    std::map<std::string, double> rates;
    std::map<std::pair<std::string, int>, double> values;
    std::vector<std::pair<double, std::string>> annotations;
    std::istringstream lines(out);
    // Only lines of a known kind and field count are kept, so warnings mixed in from stderr are
    // ignored.
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');) {
            f.push_back(part);
        }
        if (f.size() == 3 && f[0] == "rate") {
            rates[f[1]] = std::stod(f[2]);
        } else if (f.size() == 4 && f[0] == "value") {
            values[{f[1], std::stoi(f[2])}] = std::stod(f[3]);
        } else if (f.size() == 3 && f[0] == "annotation") {
            annotations.emplace_back(std::stod(f[1]), f[2]);
        }
    }
    // No rate lines means the script failed; its whole output is printed to show why.
    ASSERT_FALSE(rates.empty()) << out;
    for (const CExpected& e : kSignals) {
        // operator[] yields 0 for a label MNE did not report, so a missing channel fails this
        // check instead of throwing.
        EXPECT_EQ(rates[e.m_pLabel], e.m_fRate) << e.m_pLabel;
        for (int t : {1, 3, 5, 7, 9, 11}) {
            // MNE takes unitless EDF values as they are.
            const double value = values[{e.m_pLabel, t}];
            EXPECT_NEAR(value, e.m_level(t), 0.05) << e.m_pLabel << " " << t;
        }
    }
    ASSERT_GE(annotations.size(), 2u) << out;
    EXPECT_NEAR(annotations[0].first, 3.0, 1e-6);
    EXPECT_EQ(annotations[0].second, "标记 1");
    EXPECT_NEAR(annotations[1].first, 7.5, 1e-6);
    EXPECT_EQ(annotations[1].second, "标记 2");
}

TEST_F(SessionInteropTest, BiosigReadsRatesValuesAndAnnotations) {
    if (!Exists("/usr/bin/save2gdf")) {
        GTEST_SKIP() << "biosig's save2gdf is not installed (apt-get install biosig-tools)";
    }
    // The ASCII export: a header naming each signal's file, label and rate, one value a line.
    const std::string header = m_path + ".txt";
    // The header names each signal's value file; the per-signal files are written beside it and
    // deleted below.
    Output("/usr/bin/save2gdf -f=ASCII " + m_path + " " + header + " 2>&1");
    std::istringstream text(ReadFile(header));
    std::map<std::string, std::pair<std::string, double>> signals;  // label: file, rate
    std::string file, label;
    // Matches "Key = value" lines and drops a trailing '#' comment. Filename and Label are
    // remembered until the next SamplingRate line, which records the signal, so the lines must
    // come in that order.
    const std::regex field(R"(^(\w+)\s*=\s*(.*?)\s*(#.*)?$)");
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, field)) {
            continue;
        }
        if (m[1] == "Filename") {
            file = m[2];
        } else if (m[1] == "Label") {
            label = m[2];
        } else if (m[1] == "SamplingRate") {
            signals[label] = {file, std::stod(m[2])};
        }
    }
    for (const CExpected& e : kSignals) {
        ASSERT_EQ(signals.count(e.m_pLabel), 1u) << e.m_pLabel;
        const auto& [values, rate] = signals[e.m_pLabel];
        EXPECT_EQ(rate, e.m_fRate) << e.m_pLabel;
        std::vector<double> samples;
        std::istringstream lines(ReadFile(values));
        for (std::string line; std::getline(lines, line);) {
            samples.push_back(std::stod(line));
        }
        EXPECT_EQ(samples.size(), static_cast<size_t>(e.m_fRate * kSeconds)) << e.m_pLabel;
        for (int t : {1, 3, 5, 7, 9, 11}) {
            // Index of the sample at t seconds, e.g. ECG at 3 s gives 750, whose level is 500.
            const auto k = static_cast<size_t>(t * e.m_fRate);
            ASSERT_LT(k, samples.size());
            EXPECT_NEAR(samples[k], e.m_level(t), 0.05) << e.m_pLabel << " " << t;
        }
    }
    for (const auto& [name, signal] : signals) {
        std::filesystem::remove(signal.first);
    }
    std::filesystem::remove(header);

    const std::string json = Output("/usr/bin/save2gdf -JSON " + m_path + " 2>&1");
    // POS and Description are taken from the same event object, because [^}]* cannot cross into
    // the next one; POS is compared in seconds.
    const std::regex event(R"re("POS"\s*:\s*([0-9.]+),[^}]*"Description"\s*:\s*"([^"]*)")re");
    std::vector<std::pair<double, std::string>> annotations;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), event);
         it != std::sregex_iterator(); ++it) {
        annotations.emplace_back(std::stod((*it)[1]), (*it)[2]);
    }
    // Exactly two here, unlike the MNE check, which allows further annotations after the two
    // marks.
    ASSERT_EQ(annotations.size(), 2u) << json;
    EXPECT_NEAR(annotations[0].first, 3.0, 1e-6);
    EXPECT_EQ(annotations[0].second, "标记 1");
    EXPECT_NEAR(annotations[1].first, 7.5, 1e-6);
    EXPECT_EQ(annotations[1].second, "标记 2");
}

}  // namespace
}  // namespace somatrix
