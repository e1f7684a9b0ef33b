// somatrix-cli record with several --port/--sensor pairs: a session of two to four sensors, each
// on its own port with its own hub, link and counters, recorded into one EDF+ file on one time
// axis. Start and stop act on all; with --reconnect an unplugged sensor is looked for once a
// second (by type and device number) while the others go on.
#ifdef SOMATRIX_WITH_PLATFORM

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "cli/class_publish.h"
#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/device_return.h"
#include "cli/trace_sink.h"
#include "display/integrity_text.h"
#include "platform/ms_comm.h"
#include "platform/program_folder.h"
#include "protocol/oper_core.h"
#include "recording/session_recorder.h"

namespace somatrix::cli {

namespace {

// The pause after each read pass; kListenPromiseNs (30 ms) covers this 12 ms pause and leaves room
// for a slow pass.
constexpr int kReadEveryMs = 12;
// The loop's promise to look at the ports again: the pause between passes, and a margin for a
// pass that takes a few milliseconds.
constexpr int64_t kListenPromiseNs = 30'000'000;

// The parsed command line. m_ports and m_sensors are parallel: entry k of each describes member k,
// and k is also the member's signal index in the recorder.
struct CSessionOptions {
    std::vector<std::string> m_ports;
    std::vector<uint8_t> m_sensors;
    long m_nSeconds = 0;
    std::string m_strEdf;
    std::vector<CMark> m_marks;
    ELogMode m_nLogMode = kLogNone;
    std::vector<std::string> m_logPaths;  // one per sensor, or one folder
    bool m_bStats = false;
    bool m_bReconnect = false;
    long m_nReconnectTimeout = 60;
    bool m_bTrace = false;
    CPublishOptions m_publish;
};

CSessionOptions ParseSessionOptions(const std::vector<std::string>& args) {
    CSessionOptions o;
    CArgReader reader(args);
    while (!reader.AtEnd()) {
        const std::string arg = reader.Next();
        if (arg == "--port") {
            o.m_ports.push_back(reader.Value(arg));
        } else if (arg == "--sensor") {
            o.m_sensors.push_back(ParseSensorCode(reader.Value(arg)));
        } else if (arg == "--seconds") {
            // The duration is bounded to 1 s through 24 h, so a parsed value of 0 can only mean
            // --seconds was never given.
            o.m_nSeconds = ParseNumber(arg, reader.Value(arg), 1, 24 * 3600);
        } else if (arg == "--edf") {
            o.m_strEdf = reader.Value(arg);
        } else if (arg == "--mark") {
            o.m_marks.push_back(ParseMark(reader.Value(arg)));
        } else if (arg == "--parsed" || arg == "--raw") {
            // Either option may repeat, and each occurrence adds one path, but the two modes
            // cannot be mixed.
            const ELogMode mode = arg == "--parsed" ? kLogParsed : kLogRaw;
            if (o.m_nLogMode != kLogNone && o.m_nLogMode != mode) {
                throw CUsageError("--parsed and --raw do not go together");
            }
            o.m_nLogMode = mode;
            o.m_logPaths.push_back(reader.Value(arg));
        } else if (arg == "--stats") {
            o.m_bStats = true;
        } else if (arg == "--trace") {
            o.m_bTrace = true;
        } else if (arg == "--reconnect") {
            o.m_bReconnect = true;
        } else if (arg == "--reconnect-timeout") {
            o.m_nReconnectTimeout = ParseNumber(arg, reader.Value(arg), 1, 24 * 3600);
        } else if (o.m_publish.Take(arg, reader)) {
        } else {
            throw CUsageError("unknown argument " + arg);
        }
    }
    // The counts must match and lie between two and four: three --port with two --sensor is
    // rejected, and so is a single pair.
    if (o.m_ports.size() != o.m_sensors.size() || o.m_ports.size() < 2 ||
        o.m_ports.size() > 4) {
        throw CUsageError("a session takes two to four --port NAME --sensor TT pairs");
    }
    if (o.m_nSeconds == 0 || o.m_strEdf.empty()) {
        throw CUsageError("a session needs --seconds S and --edf FILE");
    }
    // Each port is compared with every earlier one, so any duplicate name ends the command before
    // a device is touched.
    for (size_t i = 0; i < o.m_ports.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (o.m_ports[i] == o.m_ports[j]) {
                throw CUsageError("port " + o.m_ports[i] + " is named twice: one port carries "
                                  "one measurement");
            }
        }
    }
    CheckMarksWithin(o.m_marks, o.m_nSeconds);
    o.m_publish.Check();
    // Zero paths, one path, or exactly one path per port are accepted.
    if (!o.m_logPaths.empty() && o.m_logPaths.size() != 1 &&
        o.m_logPaths.size() != o.m_ports.size()) {
        throw CUsageError("--parsed and --raw take one file per sensor, or one folder");
    }
    return o;
}

// The log file of sensor `k`: the k-th path, or a file named after the sensor in the folder.
std::string LogPathOf(const CSessionOptions& o, size_t k) {
    // With one path per sensor, sensor k gets the k-th path. Otherwise the single path is used as
    // a folder, holding a file named by FormatTypeCode plus ".csv" for parsed logs or ".txt" for
    // raw logs.
    if (o.m_logPaths.size() == o.m_ports.size() &&
        !(o.m_logPaths.size() == 1 && std::filesystem::is_directory(o.m_logPaths[0]))) {
        return o.m_logPaths[k];
    }
    const std::string ext = o.m_nLogMode == kLogParsed ? ".csv" : ".txt";
    return (std::filesystem::path(o.m_logPaths[0]) / (FormatTypeCode(o.m_sensors[k]) + ext))
        .string();
}

// One sensor of the session: its hub's sink, its link's listener, and its reconnection.
class CMember : public CTraceSink, public CSerialLinkListener {
public:
    // m_core receives this object as its sink. m_return is built from the already constructed
    // m_core, and its callback reports the timeout and calls GiveUp. m_options refers to the
    // caller's options, which must outlive the member.
    CMember(size_t index, const CSessionOptions& options, CSessionRecorder& recorder)
        : CTraceSink(stdout, options.m_bTrace),
          m_nIndex(index),
          m_options(options),
          m_recorder(recorder),
          m_core(*this),
          m_return(m_core, options.m_ports[index], options.m_nReconnectTimeout, [this] {
              std::fprintf(stderr,
                           "somatrix-cli record: %s did not come back within %ld s; the others "
                           "go on\n",
                           FormatTypeCode(Type()).c_str(), m_options.m_nReconnectTimeout);
              GiveUp();
          }) {}

    COperCore& Core() { return m_core; }
    CMSComm& Link() { return m_link; }
    uint8_t Type() const { return m_options.m_sensors[m_nIndex]; }
    const std::string& Port() const { return m_options.m_ports[m_nIndex]; }
    // Set once any flags change reports measuring, and never cleared; at the end a false value
    // means "sent no data".
    bool m_bMeasured = false;
    // Set when the link is lost without the hub waiting for the device, or when the wait for its
    // return is given up.
    bool m_bLost = false;
    // Set once the recorder is open and cleared before it closes; while it is null, samples and
    // values go only to the recorder and the trace.
    CRecordPublisher* m_pPublisher = nullptr;

    // CMonitorSink: samples and readings go to the session's recording.
    void AddSample(int a, int b, int c) override {
        CTraceSink::AddSample(a, b, c);
        m_recorder.AddSample(m_nIndex, a, b, c);
        if (m_pPublisher != nullptr) {
            m_pPublisher->AddSample(m_nIndex, a);
        }
    }
    // Blocks go only to the recorder, not to the trace or the publisher.
    void AddSampleBlock(const int* samples, size_t n) override {
        m_recorder.AddBlock(m_nIndex, samples, n);
    }
    void SetValues(int a, int b, int c, int d) override {
        CTraceSink::SetValues(a, b, c, d);
        m_recorder.SetValues(m_nIndex, a, b, c, d);
        if (m_pPublisher != nullptr) {
            m_pPublisher->SetValues(m_nIndex, a, b, c, d);
        }
    }
    void SetResultValues(int a, int b, int c, int d) override {
        CTraceSink::SetResultValues(a, b, c, d);
        m_recorder.SetResultValues(m_nIndex, a, b, c, d);
    }
    // The link's wait and its restoration mark the start and end of a gap in this member's signal.
    void LinkWaitStarted(const std::string&) override { m_recorder.BeginGap(m_nIndex); }
    void LinkRestored(const std::string&) override { m_recorder.EndGap(m_nIndex); }
    void FlagsChanged(const CMeasurementFlags& flags) override {
        CTraceSink::FlagsChanged(flags);
        m_bMeasured = m_bMeasured || flags.m_bMeasuring;
        // The reconnection message is printed when a flags change reports measuring while m_return
        // says the device returned.
        if (flags.m_bMeasuring && m_return.Returned()) {
            std::fprintf(stderr,
                         "somatrix-cli record: %s reconnected on %s, measuring again %.3f s "
                         "after the loss\n",
                         FormatTypeCode(Type()).c_str(), m_core.GetDevicePort().m_strName.c_str(),
                         m_return.SecondsSinceLoss());
        }
    }

    // CSerialLinkListener.
    void OnComm(const uint8_t* data, size_t n) override { m_core.OnComm(data, n); }
    // The hub handles the loss first. Only if it then waits for the device does m_return start
    // looking for it; otherwise the member is marked lost at once.
    void OnLinkLost(const std::string& error) override {
        m_core.OnLinkLost(error);
        if (!m_core.IsWaitingForDevice()) {
            m_bLost = true;
            return;  // the others go on; this sensor's signal holds "no data" from here
        }
        std::fprintf(stderr, "somatrix-cli record: %s lost on %s (%s), waiting for the device\n",
                     FormatTypeCode(Type()).c_str(), Port().c_str(), error.c_str());
        m_return.Start();
    }
    // Once m_bLost is true it stays true; otherwise it takes whatever m_return.GiveUp reports.
    void GiveUp() { m_bLost = m_return.GiveUp() || m_bLost; }

private:
    size_t m_nIndex;
    const CSessionOptions& m_options;
    CSessionRecorder& m_recorder;
    COperCore m_core;
    CMSComm m_link;
    CDeviceReturn m_return;
};

int Fail(const std::string& reason) {
    std::fprintf(stderr, "somatrix-cli record: %s\n", reason.c_str());
    return 1;
}

bool PortExists(const std::string& port) {
#ifndef _WIN32
    // On POSIX a bare name such as ttyUSB0 is looked up as /dev/ttyUSB0, while a name with a slash
    // is taken as given. The error_code overload makes a failed lookup return false instead of
    // throwing.
    const std::string path = port.find('/') == std::string::npos ? "/dev/" + port : port;
    std::error_code missing;
    return std::filesystem::exists(path, missing);
#else
    (void)port;
    return true;
#endif
}

void PrintStats(uint8_t type, const CIntegrityStats& s) {
    const std::string tt = FormatTypeCode(type);
    std::printf(
        "stat %s frames %llu\nstat %s checksum_errors %llu\nstat %s skipped_bytes %llu\n"
        "stat %s dropped_bytes %llu\nstat %s gaps %llu\n",
        tt.c_str(), static_cast<unsigned long long>(s.m_nFrames), tt.c_str(),
        static_cast<unsigned long long>(s.m_nChecksumErrors), tt.c_str(),
        static_cast<unsigned long long>(s.m_nSkippedBytes), tt.c_str(),
        static_cast<unsigned long long>(s.m_nDroppedBytes), tt.c_str(),
        static_cast<unsigned long long>(s.m_nGaps));
}

}  // namespace

// More than one "--port" token sends record down the session path: "--port a --port b" gives true.
bool IsSessionRecord(const std::vector<std::string>& args) {
    size_t ports = 0;
    for (const std::string& arg : args) {
        ports += arg == "--port" ? 1 : 0;
    }
    return ports > 1;
}

int RunSessionRecord(const std::vector<std::string>& args) {
    const CSessionOptions o = ParseSessionOptions(args);
    int argc = 1;
    char name[] = "somatrix-cli";
    char* argv[] = {name, nullptr};
    // The Qt application supplies the event handling that the timers and processEvents below need.
    QCoreApplication app(argc, argv);

    CSystemRecordingClock clock;
    CSessionRecorder recorder(clock);
    std::vector<std::unique_ptr<CMember>> members;
    std::vector<CRecordingInfo> infos;
    // Shuts down only the members already in `members`; a member is added there only after all its
    // setup checks pass.
    auto shutdownAll = [&] {
        for (auto& m : members) {
            m->Core().Shutdown();
        }
    };
    for (size_t k = 0; k < o.m_ports.size(); ++k) {
        auto member = std::make_unique<CMember>(k, o, recorder);
        COperCore& core = member->Core();
        // Each hub is initialised and given its link before the catalogue lookup and the scan that
        // use it.
        core.Initialise(GetIniPath());
        core.SetSerialLink(&member->Link());
        core.SetAutoReconnect(o.m_bReconnect);
        member->Link().SetListener(member.get());
        const int index = core.GetCatalogue().IndexOfType(o.m_sensors[k]);
        if (index < 0) {
            throw CUsageError("no sensor in the catalogue has type code " +
                              FormatTypeCode(o.m_sensors[k]));
        }
        if (!PortExists(o.m_ports[k])) {
            shutdownAll();
            return Fail("port " + o.m_ports[k] + " does not exist");
        }
        // Only this member's port is scanned, at normal probe speed.
        ScanPorts(core, {o.m_ports[k]}, false);
        const _ZP_Device_Info& device = core.GetCatalogue().At(index);
        if (!core.GetDevicePort().IsKnown() || !device.m_bOnline) {
            shutdownAll();
            return Fail("sensor " + FormatTypeCode(o.m_sensors[k]) + " is not online on " +
                        o.m_ports[k]);
        }
        core.OnDeviceListSelect(core.ListPositionOf(index));
        if (o.m_nLogMode != kLogNone) {
            const std::string log = LogPathOf(o, k);
            std::error_code ignored;
            // An old log file is removed first so the log starts empty; a failed removal, such as
            // when no file exists, is ignored.
            std::filesystem::remove(log, ignored);
            if (!core.StartLogFile(o.m_nLogMode, log)) {
                shutdownAll();
                return 1;  // the hub has said why
            }
        }
        // Infos are pushed in member order, so recorder signal k belongs to member k.
        infos.push_back({o.m_sensors[k], device.m_szShortName, device.m_szDevNum, device.m_szDate});
        members.push_back(std::move(member));
    }

    std::string error;
    if (!recorder.Open(o.m_strEdf, infos, error)) {
        shutdownAll();
        return Fail(error);
    }
    CRecordPublisher publisher(o.m_publish, o.m_sensors);
    publisher.Start();
    publisher.SetState(EStationState::kRecording);
    for (auto& m : members) {
        m->m_pPublisher = &publisher;
    }
    QTimer liveTick;
    // The publisher ticks every 250 ms and the recorder every 100 ms, both driven by processEvents
    // in the read loop.
    QObject::connect(&liveTick, &QTimer::timeout, [&] { publisher.Tick(); });
    liveTick.start(250);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { recorder.Tick(); });
    tick.start(100);
    for (const auto& [seconds, text] : o.m_marks) {
        // Marks are timed from this point, in milliseconds: a mark at 2.5 s fires after about 2500
        // ms. Seconds and text are captured by value, so the lambda does not depend on the loop's
        // binding.
        QTimer::singleShot(static_cast<int>(seconds * 1000), &app,
                           [&recorder, seconds = seconds, text = text] {
                               recorder.AddAnnotationAt(seconds, text);
                           });
    }
    for (auto& m : members) {
        // If any start is not accepted, every member is shut down and the partly written recording
        // is closed.
        m->Core().OnStart();
        if (!m->Core().GetFlags().m_bStartRequested) {
            shutdownAll();
            recorder.Close();
            return 1;  // the hub has said why
        }
    }
    // The ports are read together, in one pass every few milliseconds, rather than each at its
    // own arrivals: the bridges hand their bytes over in bursts anyway, and four sensors then
    // wake the program no more often than one does. The samples' times come from the fit, which
    // takes the arrivals that waited least.
    bool bDone = false;
    // bDone can only change inside processEvents, so the loop runs for at least the requested
    // seconds plus one pass.
    QTimer::singleShot(static_cast<int>(o.m_nSeconds * 1000), &app, [&bDone] { bDone = true; });
    while (!bDone) {
        // Every pass looks at every port: a pass that comes late was a time the computer did
        // not run this program, and no gap of any sensor.
        for (auto& m : members) {
            m->Core().Listening(kListenPromiseNs);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadEveryMs));
    }

    for (auto& m : members) {
        // GiveUp comes before OnStop, so a sensor that is still being waited for counts as lost.
        m->GiveUp();
        m->Core().OnStop();
    }
    // The stop acknowledgements, a second at most.
    {
        // Waits for every stop acknowledgement, polling every 20 ms and quitting after 1000 ms
        // whatever is still pending.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            bool pending = false;
            for (auto& m : members) {
                pending = pending || m->Core().GetFlags().m_bStopRequested;
            }
            if (!pending) {
                loop.quit();
            }
        });
        poll.start(20);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    for (auto& m : members) {
        // Each sensor's integrity summary becomes an annotation, added while the recording is
        // still open.
        recorder.AddAnnotation(FormatTypeCode(m->Type()) + " " +
                               IntegritySummary(m->Core().GetIntegrity()));
    }
    shutdownAll();
    tick.stop();
    liveTick.stop();
    for (auto& m : members) {
        // The publisher is declared after `members` and is destroyed first, so the members'
        // pointers to it are cleared here.
        m->m_pPublisher = nullptr;
    }
    // If the close fails, the command ends before the result is published.
    if (!recorder.Close(&error)) {
        return Fail("the recording " + o.m_strEdf + " is incomplete: " + error);
    }
    publisher.PublishResult(o.m_strEdf);
    publisher.Finish();
    if (o.m_bStats) {
        for (auto& m : members) {
            PrintStats(m->Type(), m->Core().GetIntegrity());
        }
    }
    std::error_code ignored;
    // If the absolute path cannot be formed it comes back empty, and the path as given is printed
    // instead.
    const std::string where = std::filesystem::absolute(o.m_strEdf, ignored).string();
    std::printf("wrote %s\n", where.empty() ? o.m_strEdf.c_str() : where.c_str());
    std::fflush(stdout);
    // The file is written either way; the status is 1 if any sensor never measured or was lost.
    int status = 0;
    for (auto& m : members) {
        if (!m->m_bMeasured) {
            std::fprintf(stderr, "somatrix-cli record: sensor %s sent no data\n",
                         FormatTypeCode(m->Type()).c_str());
            status = 1;
        }
        if (m->m_bLost) {
            status = 1;  // its signal ends in "no data"; the hub has told why
        }
    }
    return status;
}

}  // namespace somatrix::cli

#endif  // SOMATRIX_WITH_PLATFORM
