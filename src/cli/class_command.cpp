// somatrix-cli class: the teacher's view of a class without a window. Listens to the class's
// messages at the broker for the given time, then prints one line per station, one per result
// and the number of messages refused, and writes the results as CSV.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "classroom/class_csv.h"
#include "classroom/class_model.h"
#include "classroom/class_texts.h"
#include "classroom/class_topics.h"
#include "classroom/mqtt_link.h"
#include "cli/class_publish.h"
#include "cli/cli_args.h"
#include "cli/commands.h"

namespace somatrix::cli {

namespace {

// m_dSeconds stays 0 until --seconds is given, and the parser takes 0 to mean the option is
// missing.
struct CClassOptions {
    CClassSettings m_settings;
    double m_dSeconds = 0;
    std::string m_strCsv;
};

// Options may come in any order, and each one takes the next argument as its value. An unknown
// argument is a usage error, and the password file is read while parsing.
CClassOptions ParseClassOptions(const std::vector<std::string>& args) {
    CClassOptions o;
    CArgReader reader(args);
    while (!reader.AtEnd()) {
        const std::string arg = reader.Next();
        if (arg == "--broker") {
            o.m_settings.m_strBroker = reader.Value(arg);
        } else if (arg == "--class") {
            o.m_settings.m_strClass = reader.Value(arg);
        } else if (arg == "--seconds") {
            // Limited to the range from 1 s to a day, so a parsed value can never be 0 and 0 still
            // marks a missing option.
            o.m_dSeconds = static_cast<double>(ParseNumber(arg, reader.Value(arg), 1, 24 * 3600));
        } else if (arg == "--csv") {
            o.m_strCsv = reader.Value(arg);
        } else if (arg == "--user") {
            o.m_settings.m_strUser = reader.Value(arg);
        } else if (arg == "--password-file") {
            o.m_settings.m_strPassword = ReadPasswordFile(reader.Value(arg));
        } else if (arg == "--ca-file") {
            o.m_settings.m_strCaFile = reader.Value(arg);
            // Giving a CA file turns TLS on.
            o.m_settings.m_bTls = true;
        } else {
            throw CUsageError("unknown argument " + arg);
        }
    }
    // The teacher's listener always keeps its session, whatever the arguments.
    o.m_settings.m_bKeepSession = true;
    if (o.m_settings.m_strBroker.empty() || o.m_settings.m_strClass.empty() || o.m_dSeconds == 0) {
        throw CUsageError("class needs --broker URL, --class C and --seconds N");
    }
    std::string error;
    // A bad URL becomes a usage error before any connection is tried.
    if (!ParseBrokerUrl(o.m_settings.m_strBroker, error)) {
        throw CUsageError(error);
    }
    const std::string problem = ClassNameProblem(o.m_settings.m_strClass);
    if (!problem.empty()) {
        throw CUsageError("class '" + o.m_settings.m_strClass + "': " + problem);
    }
    return o;
}

// Shared between the link's network thread, which hands the messages in, and this one.
struct CListening {
    // Guards the model and the fields below. m_changed wakes RunClass's timed wait on every
    // connection change.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bConnected = false;
    // Decides at the end between the error exit and printing results.
    bool m_bEverConnected = false;
    bool m_bRefused = false;  // the broker turned the credentials down: no use waiting
    std::string m_strError;
};

// Empty when the figure is absent, otherwise a space, the key, "=" and ClassFigure's text. For
// example, key hr_min with 58 gives " hr_min=" followed by ClassFigure(58).
std::string Figure(const char* key, const std::optional<double>& value) {
    return value ? std::string(" ") + key + "=" + ClassFigure(*value) : std::string();
}

void PrintResults(const CClassModel& model) {
    for (const CClassStation& s : model.Stations()) {
        // The live heart rate is rounded half up to a whole number, so 71.5 prints 72. A station
        // without one prints "-".
        std::printf(
            "station %s %s %s\n", s.m_strName.c_str(), StationStateName(s.m_state),
            s.m_liveHr ? std::to_string(static_cast<long>(*s.m_liveHr + 0.5)).c_str() : "-");
    }
    for (const CClassResult& entry : model.Results()) {
        const CRecordingResult& r = entry.m_result;
        std::string line = "result " + r.m_strStation;
        if (r.m_beats) {
            line += " beats=" + std::to_string(*r.m_beats);
        }
        line += Figure("hr_mean", r.m_hrMean) + Figure("hr_min", r.m_hrMin) +
                Figure("hr_max", r.m_hrMax) + Figure("sdnn_ms", r.m_sdnnMs) +
                Figure("rmssd_ms", r.m_rmssdMs) + Figure("ptt_mean_ms", r.m_pttMeanMs) +
                " duration_s=" + ClassFigure(r.m_dDurationS) + " start=" + r.m_strStart +
                " file=" + r.m_strFile;
        std::printf("%s\n", line.c_str());
    }
    // The count of refused messages. Their topics and reasons go to stderr after the results.
    std::printf("rejected %llu\n", static_cast<unsigned long long>(model.RejectedCount()));
}

}  // namespace

int RunClass(const std::vector<std::string>& args) {
    const CClassOptions o = ParseClassOptions(args);
    CClassModel model(o.m_settings.m_strClass);
    CListening listening;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CMqttLink> link = MakeMosquittoLink();
    // Each message is stamped with the seconds since start and fed to the model. It runs under the
    // same mutex the main thread takes before reading the model.
    link->SetMessageHandler([&](const std::string& topic, const std::string& payload) {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::lock_guard lock(listening.m_mutex);
        model.OnMessage(topic, payload, now);
    });
    link->SetConnectionHandler([&](bool connected, const std::string& text) {
        std::lock_guard lock(listening.m_mutex);
        listening.m_bConnected = connected;
        listening.m_bEverConnected = listening.m_bEverConnected || connected;
        if (!connected) {
            listening.m_strError = text;
            // Once set, m_bRefused stays set, even if a later connection succeeds.
            listening.m_bRefused = listening.m_bRefused || text == class_text::kRefusedPassword;
        }
        listening.m_changed.notify_all();
    });
    // The subscription, at QoS 1, is requested before connecting.
    link->Subscribe(ClassSubscription(o.m_settings.m_strClass), 1);
    std::string error;
    // No last will, because the listener publishes nothing.
    if (!link->Connect(o.m_settings, std::nullopt, error)) {
        std::fprintf(stderr, "somatrix-cli class: %s\n", error.c_str());
        return 1;
    }
    {
        std::unique_lock lock(listening.m_mutex);
        // Waits until the given seconds after start have passed, or returns early once the
        // credentials are refused. Ordinary connects and disconnects wake the wait but do not end
        // it, because the predicate checks only the refusal.
        listening.m_changed.wait_until(
            lock,
            start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(o.m_dSeconds)),
            [&] { return listening.m_bRefused; });
    }
    link->Disconnect();
    // The lock is taken again for the final reads of the model and the connection state.
    std::lock_guard lock(listening.m_mutex);
    // Never connected: nothing is printed to stdout. The last error, or the time-out text when
    // there was none, goes to stderr and the exit code is 1.
    if (!listening.m_bEverConnected) {
        std::fprintf(
            stderr, "somatrix-cli class: %s\n",
            listening.m_strError.empty() ? class_text::kTimedOut : listening.m_strError.c_str());
        return 1;
    }
    PrintResults(model);
    // Connected at some point but not at the end: the results are still printed and the error is
    // reported, with exit code 0.
    if (!listening.m_bConnected && !listening.m_strError.empty()) {
        std::fprintf(stderr, "somatrix-cli class: %s\n", listening.m_strError.c_str());
    }
    for (const CRejectedMessage& r : model.LastRejected()) {
        std::fprintf(stderr, "somatrix-cli class: rejected %s: %s\n", r.m_strTopic.c_str(),
                     r.m_strReason.c_str());
    }
    if (!o.m_strCsv.empty()) {
        // Truncated and opened in binary mode, so the line endings come out exactly as
        // ClassResultsCsv makes them on every platform.
        std::ofstream csv(o.m_strCsv, std::ios::binary | std::ios::trunc);
        csv << ClassResultsCsv(model.Results());
        // A failed open and a failed write both show here, as the stream's state after writing.
        if (!csv) {
            std::fprintf(stderr, "somatrix-cli class: cannot write %s\n", o.m_strCsv.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace somatrix::cli
