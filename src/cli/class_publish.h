#pragma once
// `record … --publish mqtt://HOST:PORT --class C --station S [--user U --password-file F]
// [--ca-file F] [--outbox DIR]`: the recorders tell the class what they do, as the window does.
// The recording never waits for the broker: a broker that is away only delays the messages, and
// the result waits on disk (the outbox) until it is delivered, by this run or a later one.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classroom/live_reading.h"
#include "classroom/mqtt_link.h"
#include "classroom/station_publisher.h"
#include "cli/cli_args.h"

namespace somatrix::cli {

struct CPublishOptions {
    CClassSettings m_settings;
    std::string m_strOutbox;  // empty: the default folder of the class and station
    bool On() const { return !m_settings.m_strBroker.empty(); }
    // Takes `arg` and its value when it is one of the options above; false otherwise.
    bool Take(const std::string& arg, CArgReader& reader);
    // Usage errors for an incomplete or impossible set of options.
    void Check() const;
};

// Reads a password file's first line; a usage error naming the file when it cannot be read.
std::string ReadPasswordFile(const std::string& path);

class CRecordPublisher {
public:
    // Does nothing at all when the options are off.
    CRecordPublisher(const CPublishOptions& options, std::vector<uint8_t> sensors);
    ~CRecordPublisher();

    // Connects in the background; the recording goes on whatever the broker does.
    void Start();
    void SetState(EStationState state);
    // Sensor `k`'s samples and values, from its hub.
    void AddSample(size_t k, int value);
    void SetValues(size_t k, int a, int b, int c, int d);
    // Called a few times a second: the live message once a second.
    void Tick();
    // The result of the finished recording at `edfPath`, into the outbox and out.
    void PublishResult(const std::string& edfPath);
    // Gives the broker a few seconds for the results, says on stderr what still waits, and
    // disconnects.
    void Finish();
    // With --stats: "stat class_result_queued SECONDS", the wall-clock time (Unix seconds) at
    // which the result went into the outbox and out, so that a benchmark can time its way to
    // the teacher.
    void PrintStats() const;

private:
    double Now() const;

    bool m_bOn;
    std::vector<uint8_t> m_sensorTypes;
    std::vector<std::string> m_sensorCodes;
    std::vector<CLiveReadingSource> m_live;
    std::unique_ptr<CMqttLink> m_link;
    std::unique_ptr<CStationPublisher> m_publisher;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    double m_dResultQueuedAt = 0;  // Unix seconds; 0: none
};

}  // namespace somatrix::cli
