/*
 * Turns the record command's publishing options into a station publisher and feeds it what the
 * recorders measure. CPublishOptions collects the options, and Check rejects sets that cannot
 * work. CRecordPublisher does nothing when no broker is given. Otherwise it owns the MQTT link, a
 * CStationPublisher on it, and one live-reading source per sensor. The calls are meant to run in
 * this order: Start, then SetState, AddSample, SetValues and Tick during the recording,
 * PublishResult once it has finished, and Finish, which the destructor also runs.
 */
#include "cli/class_publish.h"

#include <cstdio>
#include <fstream>

#include "classroom/class_topics.h"
#include "classroom/recording_summary.h"
#include "classroom/result_outbox.h"

#ifndef SOMATRIX_VERSION
// Without a version from the build, statuses carry an empty version.
#define SOMATRIX_VERSION ""
#endif

namespace somatrix::cli {

namespace {

// How long Finish lets the broker acknowledge the waiting results before disconnecting.
constexpr double kFinishSeconds = 5.0;

}  // namespace

bool CPublishOptions::Take(const std::string& arg, CArgReader& reader) {
    if (arg == "--publish") {
        m_settings.m_strBroker = reader.Value(arg);
    } else if (arg == "--class") {
        m_settings.m_strClass = reader.Value(arg);
    } else if (arg == "--station") {
        m_settings.m_strStation = reader.Value(arg);
    } else if (arg == "--user") {
        m_settings.m_strUser = reader.Value(arg);
    } else if (arg == "--password-file") {
        m_settings.m_strPassword = ReadPasswordFile(reader.Value(arg));
    } else if (arg == "--ca-file") {
        m_settings.m_strCaFile = reader.Value(arg);
        m_settings.m_bTls = true;
    } else if (arg == "--outbox") {
        m_strOutbox = reader.Value(arg);
    } else {
        return false;
    }
    return true;
}

void CPublishOptions::Check() const {
    // A broker, class, station, user or outbox on its own brings on the checks, so --station alone
    // is reported as incomplete instead of being ignored.
    const bool any = On() || !m_settings.m_strClass.empty() || !m_settings.m_strStation.empty() ||
                     !m_settings.m_strUser.empty() || !m_strOutbox.empty();
    if (!any) {
        return;
    }
    if (!m_settings.IsComplete()) {
        throw CUsageError("--publish URL needs --class C and --station S");
    }
    std::string error;
    if (!ParseBrokerUrl(m_settings.m_strBroker, error)) {
        throw CUsageError(error);
    }
    // Class and station names get the same check, and the message quotes the name that failed.
    for (const std::string* name : {&m_settings.m_strClass, &m_settings.m_strStation}) {
        const std::string problem = ClassNameProblem(*name);
        if (!problem.empty()) {
            throw CUsageError("'" + *name + "': " + problem);
        }
    }
}

std::string ReadPasswordFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    // A missing file and an empty one are both usage errors. Only the first line is used.
    if (!file || !std::getline(file, line)) {
        throw CUsageError("cannot read the password file " + path);
    }
    // A trailing carriage return from a CRLF file is dropped, so "abc\r" becomes "abc".
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

CRecordPublisher::CRecordPublisher(const CPublishOptions& options, std::vector<uint8_t> sensors)
    : m_bOn(options.On()), m_sensorTypes(std::move(sensors)) {
    if (!m_bOn) {
        return;
    }
    // Codes and live sources follow the order of `sensors`, so index k in AddSample and SetValues
    // means the k-th sensor given.
    for (const uint8_t type : m_sensorTypes) {
        m_sensorCodes.push_back(FormatTypeCode(type));
        m_live.emplace_back(type);
    }
    // An empty --outbox falls back to the default folder for the class and station.
    const std::filesystem::path outbox =
        options.m_strOutbox.empty()
            ? DefaultOutboxFolder(options.m_settings.m_strClass, options.m_settings.m_strStation)
            : std::filesystem::path(options.m_strOutbox);
    m_link = MakeMosquittoLink();
    // The link is made before the publisher that holds a reference to it. Finish destroys them in
    // the opposite order.
    m_publisher =
        std::make_unique<CStationPublisher>(*m_link, options.m_settings, outbox, SOMATRIX_VERSION);
}

CRecordPublisher::~CRecordPublisher() {
    Finish();
}

double CRecordPublisher::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void CRecordPublisher::Start() {
    if (!m_bOn) {
        return;
    }
    std::string error;
    // A failed start is only reported. The recording goes on, and later calls still reach the
    // publisher.
    if (!m_publisher->Start(error)) {
        std::fprintf(stderr, "somatrix-cli record: %s\n", error.c_str());
    }
}

void CRecordPublisher::SetState(EStationState state) {
    if (m_bOn) {
        m_publisher->SetState(state, m_sensorCodes);
        // Leaving measuring or recording resets every live source, so earlier samples do not feed
        // the next live reading.
        if (state != EStationState::kMeasuring && state != EStationState::kRecording) {
            for (CLiveReadingSource& live : m_live) {
                live.Reset();
            }
        }
    }
}

void CRecordPublisher::AddSample(size_t k, int value) {
    // An index past the sensor list is ignored.
    if (m_bOn && k < m_live.size()) {
        m_live[k].AddSample(value, Now());
    }
}

void CRecordPublisher::SetValues(size_t k, int a, int b, int c, int d) {
    if (m_bOn && k < m_live.size()) {
        m_live[k].SetValues(a, b, c, d);
    }
}

void CRecordPublisher::Tick() {
    if (!m_bOn || m_live.empty()) {
        return;
    }
    // One message for the station: each value from the first sensor that measures it.
    const double now = Now();
    const std::string time = UtcTimeNow();
    CLiveReading merged = m_live[0].Reading(now, time);
    // For example, if sensor 0 gives a heart rate and sensor 1 gives an SpO2 and a heart rate, the
    // message takes sensor 0's heart rate and sensor 1's SpO2.
    for (size_t k = 1; k < m_live.size(); ++k) {
        const CLiveReading r = m_live[k].Reading(now, time);
        merged.m_hr = merged.m_hr ? merged.m_hr : r.m_hr;
        merged.m_pr = merged.m_pr ? merged.m_pr : r.m_pr;
        merged.m_spo2 = merged.m_spo2 ? merged.m_spo2 : r.m_spo2;
        merged.m_temp = merged.m_temp ? merged.m_temp : r.m_temp;
    }
    // OnLive decides whether a second has passed, so calling Tick more often costs only the merge.
    m_publisher->OnLive(merged, now);
}

void CRecordPublisher::PublishResult(const std::string& edfPath) {
    if (!m_bOn) {
        return;
    }
    CRecordingResult result;
    std::string error;
    // A recording that cannot be summarised is reported, and nothing is queued.
    if (!SummariseRecordingFile(edfPath, result, error)) {
        std::fprintf(stderr, "somatrix-cli record: no result to publish: %s\n", error.c_str());
        return;
    }
    // The sensor codes are set here. QueueResult then puts in the station name.
    result.m_sensors = m_sensorCodes;
    if (!m_publisher->QueueResult(result, error)) {
        std::fprintf(stderr, "somatrix-cli record: the result cannot wait on disk: %s\n",
                     error.c_str());
        return;
    }
    // Wall-clock time, unlike Now, so that PrintStats gives Unix seconds. It stays 0 when queuing
    // failed, and PrintStats reads 0 as no result.
    m_dResultQueuedAt =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void CRecordPublisher::PrintStats() const {
    if (m_dResultQueuedAt > 0) {
        std::printf("stat class_result_queued %.6f\n", m_dResultQueuedAt);
        // Flushed at once, so a reader of stdout gets the line without waiting for the program to
        // exit.
        std::fflush(stdout);
    }
}

void CRecordPublisher::Finish() {
    // m_publisher is null after a first Finish, so the destructor's call then does nothing.
    if (!m_bOn || !m_publisher) {
        return;
    }
    m_publisher->Stop(kFinishSeconds);
    // Counted after Stop, so it includes results sent but not acknowledged within kFinishSeconds.
    // These stay in the outbox for a later run.
    const size_t waiting = m_publisher->PendingResults();
    if (waiting > 0) {
        const std::string why = m_publisher->LastError();
        std::fprintf(stderr,
                     "somatrix-cli record: %zu result(s) wait in the outbox for the broker%s%s\n",
                     waiting, why.empty() ? "" : ": ", why.c_str());
    }
    // The publisher goes first, since it holds a reference to the link.
    m_publisher.reset();
    m_link.reset();
}

}  // namespace somatrix::cli
