// Recordings of the simulated sensors through the program's receive path, read back through
// EDFlib: the file holds exactly what the live plot received, at the simulator's rate, with its
// annotations, across a pause; and a recording killed part-way is repaired from its journal.
#include <edflib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "protocol/oper_core.h"
#include "recording/edf_recorder.h"
#include "recording/edf_repair.h"
#include "sim_bus.h"
#include "sim_ports.h"

namespace somatrix {
namespace {

namespace fs = std::filesystem;

// Makes the recorder's steady and wall clocks both read the virtual clock, so every recording time
// follows simulated time; the wall clock only adds a fixed offset, so an interval measured on
// either clock is the same.
class CSimRecordingClock : public CRecordingClock {
public:
    explicit CSimRecordingClock(CVirtualClock& clock) : m_clock(clock) {}
    int64_t SteadyNs() const override { return static_cast<int64_t>(m_clock.NowNs()); }
    int64_t WallNs() const override {
        return 1'797'000'000'000'000'000 + static_cast<int64_t>(m_clock.NowNs());
    }

private:
    CVirtualClock& m_clock;
};

// The panel and plot as far as a recording sees them: every sample goes to the plot and to
// the recorder.
class CRecordingTee : public CMonitorSink {
public:
    explicit CRecordingTee(CEdfRecorder& recorder) : m_recorder(recorder) {}
    // m_plot keeps every sample, paused or not, while the recorder decides for itself what it
    // writes; the tests later cut the pause out of m_plot themselves.
    void AddSample(int a, int b, int c) override {
        m_plot.push_back({a, b, c});
        m_recorder.AddSample(a, b, c);
    }
    // Panel and result values go only to the recorder; the plot takes none.
    void SetValues(int a, int b, int c, int d) override { m_recorder.SetValues(a, b, c, d); }
    void SetResultValues(int a, int b, int c, int d) override {
        m_recorder.SetResultValues(a, b, c, d);
    }
    // One entry per AddSample call, its three values in call order, so a test can index them by
    // signal number.
    std::vector<std::array<int, 3>> m_plot;

private:
    CEdfRecorder& m_recorder;
};

// One whole simulated setup. Members are built in declaration order, so each part exists before
// the parts that refer to it: the clock before the recording clock, the recorder before the tee,
// the ports and link before the core.
struct CSimRecording {
    CVirtualClock clock;
    CSimRecordingClock recordingClock{clock};
    CEdfRecorder recorder{recordingClock};
    CSimBus bus{31};
    CSimPortList ports{clock};
    CSimSerialLink link{ports, 3};
    CRecordingTee tee{recorder};
    COperCore core{tee};

    // Puts every sensor on the bus behind the simulated port, then initialises the core and scans
    // on the virtual clock, so the catalogue that Start selects from is filled.
    CSimRecording() {
        bus.AddAllSensors();
        ports.AddPort(kSimPortName, bus);
        core.SetSerialLink(&link);
        core.Initialise("");
        core.Scan(ports, clock);
    }
    // The core's pointer to the link is cleared before the members are destroyed.
    ~CSimRecording() { core.SetSerialLink(nullptr); }
    // A GUI timer of 10 ms pumping the link; the recorder ticks with it.
    void Run(uint64_t ms) {
        // Runs in whole 10 ms steps, rounding up: Run(105) takes 11 steps, i = 0 to 100, which is
        // 110 ms.
        for (uint64_t i = 0; i < ms; i += 10) {
            clock.AdvanceMs(10);
            link.Pump();
            recorder.Tick();
        }
    }
    // Opens the file before OnStart sends the start request, so no data frame can be received
    // while the recorder is still closed.
    void Start(uint8_t t, const std::string& path) {
        core.SelectDevice(core.GetCatalogue().IndexOfType(t));
        std::string error;
        // A failed open is a fatal failure that returns from Start itself, before OnStart.
        ASSERT_TRUE(recorder.Open(path, {t, "S", "", ""}, error)) << error;
        core.OnStart();
    }
};

// Opens the file read-only with all annotations; open says whether EDFlib accepted it, and only
// then is the handle closed.
struct CReadBack {
    edf_hdr_struct hdr{};
    bool open = false;
    explicit CReadBack(const std::string& path) {
        open = edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS) == 0;
    }
    ~CReadBack() {
        if (open) {
            edfclose_file(hdr.handle);
        }
    }
    // Sized by the signal's sample count and read from the signal's current position, which is the
    // start on a fresh handle, so each signal is read once.
    std::vector<int> Digital(int k) {
        std::vector<int> v(static_cast<size_t>(hdr.signalparam[k].smp_in_file));
        edfread_digital_samples(hdr.handle, k, static_cast<int>(v.size()), v.data());
        return v;
    }
    std::vector<std::pair<double, std::string>> Annotations() {
        std::vector<std::pair<double, std::string>> out;
        for (int n = 0; n < hdr.annotations_in_file; ++n) {
            edf_annotation_struct a{};
            edf_get_annotation(hdr.handle, n, &a);
            // Onsets come in EDFLIB_TIME_DIMENSION units; dividing gives seconds from the file's
            // start.
            out.emplace_back(static_cast<double>(a.onset) / EDFLIB_TIME_DIMENSION, a.annotation);
        }
        return out;
    }
};

// Each test gets its own directory, named by process id, emptied before and removed after, so
// files left by an earlier run cannot change a result.
class SimRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("somatrix_simrec_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(SimRecordingTest, FileHoldsWhatThePlotReceivedAtTheSimulatorsRate) {
    struct CCase {
        uint8_t m_nType;
        int m_nRate;     // the simulator's frames per second
        int m_nSignals;  // waveform signals
    };
    // Sensors of differing rates and signal counts; the test expects one data record per second,
    // so samples per record equal the frame rate.
    for (const CCase c : {CCase{type::kEcg, 250, 1}, CCase{type::kGastro, 20, 2},
                          CCase{type::kBloodOxygen, 50, 1}, CCase{type::kEmg, 1000, 1}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.m_nType});
        CSimRecording sim;
        const std::string path = (m_dir / "r.edf").string();
        // Frames sent during the scan come before this count and are skipped when looking for the
        // first data frame.
        const size_t before = sim.bus.SentFrames().size();
        sim.Start(c.m_nType, path);
        sim.Run(4000);
        // The plot sizes at Pause and at Resume bound the samples the file must not contain.
        const size_t paused = sim.tee.m_plot.size();
        const uint64_t pauseNs = sim.clock.NowNs();
        sim.recorder.Pause();
        sim.Run(3000);
        const size_t resumed = sim.tee.m_plot.size();
        const uint64_t resumeNs = sim.clock.NowNs();
        sim.recorder.Resume();
        sim.Run(1000);
        const uint64_t markNs = sim.clock.NowNs();
        sim.recorder.AddAnnotation("标记 1");
        sim.Run(2500);
        sim.core.OnStop();
        sim.Run(100);
        ASSERT_TRUE(sim.recorder.Close());

        // The file starts with the first data frame (received at the next 10 ms pump).
        uint64_t firstNs = 0;
        for (size_t i = before; i < sim.bus.SentFrames().size() && firstNs == 0; ++i) {
            const CSentFrame& f = sim.bus.SentFrames()[i];
            if (f.Type() == c.m_nType && f.Command() == cmd::kStart) {
                // The frame is read at the next 10 ms pump: ready at 123.4 ms gives 130 ms, and
                // ready at exactly 120 ms also gives 130 ms, since the division truncates and one
                // step is added.
                firstNs = (f.m_nReadyNs / 10'000'000 + 1) * 10'000'000;
            }
        }
        // Seconds from the file's first sample, the origin of both sample indices and annotation
        // onsets.
        const auto since = [&](uint64_t ns) { return static_cast<double>(ns - firstNs) / 1e9; };
        CReadBack file(path);
        ASSERT_TRUE(file.open);
        EXPECT_EQ(file.hdr.signalparam[0].smp_in_datarecord, c.m_nRate);
        std::vector<std::array<int, 3>> kept(sim.tee.m_plot.begin(),
                                             sim.tee.m_plot.begin() + static_cast<long>(paused));
        kept.insert(kept.end(), sim.tee.m_plot.begin() + static_cast<long>(resumed),
                    sim.tee.m_plot.end());
        // The last record is completed with its last values after "数据结束".
        auto annotations = file.Annotations();
        const auto end = std::find_if(annotations.begin(), annotations.end(),
                                      [](const auto& a) { return a.second == "数据结束"; });
        ASSERT_NE(end, annotations.end());
        // The onset in seconds times the rate is the sample index where the fill begins: 9.1 s at
        // 250 per second is index 2275.
        const auto dataEnd = static_cast<size_t>(std::llround(end->first * c.m_nRate));
        annotations.erase(end);
        for (int k = 0; k < c.m_nSignals; ++k) {
            const std::vector<int> digital = file.Digital(k);
            std::vector<int> data;
            size_t firstAfterPause = 0;
            for (size_t i = 0; i < std::min(digital.size(), dataEnd); ++i) {
                // Samples of -32768 count as no data and are skipped; every other value is shifted
                // back by 32767 to the plot's raw value.
                if (digital[i] != -32768) {
                    // Once as many samples as were plotted before the pause have been kept, the
                    // next one kept is the first after the pause, and its index is noted.
                    if (data.size() == paused) {
                        firstAfterPause = i;
                    }
                    data.push_back(digital[i] + 32767);
                }
            }
            // Up to the data's end, everything but the pause is the plot's, in order.
            ASSERT_EQ(data.size(), kept.size());
            for (size_t i = 0; i < kept.size(); ++i) {
                ASSERT_EQ(data[i], kept[i][static_cast<size_t>(k)]) << i;
            }
            // The first sample after the pause sits at its true time: it arrived with the
            // first pump after Resume.
            EXPECT_NEAR(static_cast<double>(firstAfterPause), (since(resumeNs) + 0.01) * c.m_nRate,
                        0.02 * c.m_nRate + 1);
        }
        // The pause, the resume and the mark, in that order, each within 50 ms of its virtual
        // time.
        ASSERT_EQ(annotations.size(), 3u);
        EXPECT_EQ(annotations[0].second, "暂停");
        EXPECT_NEAR(annotations[0].first, since(pauseNs), 0.05);
        EXPECT_EQ(annotations[1].second, "继续");
        EXPECT_NEAR(annotations[1].first, since(resumeNs), 0.05);
        EXPECT_EQ(annotations[2].second, "标记 1");
        EXPECT_NEAR(annotations[2].first, since(markNs), 0.05);
    }
}

TEST_F(SimRecordingTest, BloodPressureResultBecomesAnAnnotation) {
    CSimRecording sim;
    const std::string path = (m_dir / "bp.edf").string();
    sim.Start(type::kBloodPressure, path);
    sim.Run(45000);
    ASSERT_TRUE(sim.recorder.Close());
    std::string expected;
    // Each result frame overwrites the text, so the last result sent is the one expected, and the
    // file must hold exactly one result annotation.
    for (const CSentFrame& f : sim.bus.SentFrames()) {
        if (f.Command() == cmd::kCdResult) {
            char text[96];
            std::snprintf(text, sizeof text, "收缩压 %d mmHg 舒张压 %d mmHg 心率 %d", f.m_values[0],
                          f.m_values[1], f.m_values[2]);
            expected = text;
        }
    }
    ASSERT_FALSE(expected.empty());
    CReadBack file(path);
    ASSERT_TRUE(file.open);
    // EDF stores the physical dimension in eight characters, padded with spaces.
    EXPECT_STREQ(file.hdr.signalparam[0].physdimension, "mmHg    ");
    auto annotations = file.Annotations();
    std::erase_if(annotations, [](const auto& a) { return a.second == "数据结束"; });
    ASSERT_EQ(annotations.size(), 1u);
    EXPECT_EQ(annotations[0].second, expected);
}

TEST_F(SimRecordingTest, RecordingKilledPartWayIsRepairedFromItsJournal) {
    const std::string path = (m_dir / "killed.edf").string();
    const std::string plot = (m_dir / "plot.txt").string();
    // The pipe tells the parent that the child has written the plot and is idle with its recording
    // still open; the kill waits for it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Runs in the child only: the recording is made here and is never closed.
        CSimRecording sim;
        sim.Start(type::kEcg, path);
        sim.Run(3000);
        sim.recorder.AddAnnotation("标记 1");
        sim.Run(3000);
        sim.recorder.AddAnnotation("标记 2");
        sim.Run(3500);
        // The plot goes to a file because the child's memory is lost when it is killed.
        std::ofstream out(plot);
        for (const auto& s : sim.tee.m_plot) {
            out << s[0] << '\n';
        }
        out.close();
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        // The child never leaves this loop, so it never closes the recorder or returns into the
        // test framework; only the signal ends it.
        for (;;) {
            ::pause();  // killed here, the recording still open
        }
    }
    char byte = 0;
    // Blocks until the child's byte arrives; any other return fails the test before a kill.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child must have died from the signal rather than exited.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(path + ".journal"));
    {
        CReadBack unrepaired(path);
        EXPECT_FALSE(unrepaired.open);  // the header still counts -1 records
    }

    const CRepairOutcome outcome = RepairRecording(path);
    ASSERT_EQ(outcome.m_result, ERepairResult::kRepaired) << outcome.m_strError;
    EXPECT_FALSE(fs::exists(path + ".journal"));
    // 9.5 s of frames from the first one at about 0.1 s: nine whole seconds are kept.
    EXPECT_EQ(outcome.m_nRecords, 9);
    CReadBack file(path);
    ASSERT_TRUE(file.open);
    EXPECT_EQ(file.hdr.datarecords_in_file, 9);
    const std::vector<int> digital = file.Digital(0);
    std::ifstream in(plot);
    std::vector<int> received;
    for (int v; in >> v;) {
        received.push_back(v);
    }
    // Only whole records are kept, so the file may hold fewer samples than were received, but
    // those it holds must be the first received, in order.
    ASSERT_GE(received.size(), digital.size());
    for (size_t i = 0; i < digital.size(); ++i) {
        ASSERT_EQ(digital[i] + 32767, received[i]) << i;
    }
    const auto annotations = file.Annotations();
    ASSERT_EQ(annotations.size(), 2u);
    EXPECT_EQ(annotations[0].second, "标记 1");
    EXPECT_EQ(annotations[1].second, "标记 2");
    EXPECT_LT(annotations[0].first, annotations[1].first);
    // A second repair of the same file reports that none is needed.
    EXPECT_EQ(RepairRecording(path).m_result, ERepairResult::kNotNeeded);
}

}  // namespace
}  // namespace somatrix
