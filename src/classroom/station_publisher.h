#pragma once
// What a station tells the class: its status (retained, on every change, with "offline" as the
// broker's last will), its live readings once a second while measuring, and the result of each
// recording (QoS 1, through the outbox on disk, removed only when the broker has acknowledged
// it, sent again in order after any reconnection). Every call returns at once: a measurement
// or a recording never waits for the network. Thread-safe: the measurement's thread calls in,
// the link's network thread calls back.
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "classroom/class_messages.h"
#include "classroom/mqtt_link.h"
#include "classroom/result_outbox.h"

namespace somatrix {

class CStationPublisher {
public:
    // `link` outlives the publisher. `version` goes into every status.
    CStationPublisher(CMqttLink& link, CClassSettings settings, std::filesystem::path outboxFolder,
                      std::string version);
    ~CStationPublisher();

    // Connects (in the background) with the last will; false with a Chinese `error` when the
    // settings cannot work.
    bool Start(std::string& error);
    // Publishes the retained status when the state or the sensors changed.
    void SetState(EStationState state, const std::vector<std::string>& sensors);
    // Publishes `reading` when a second has passed since the last one (`nowSeconds` from any
    // steady clock) and it holds a value.
    void OnLive(const CLiveReading& reading, double nowSeconds);
    // Keeps the result on disk and sends it; false with `error` when the disk refused it.
    bool QueueResult(const CRecordingResult& result, std::string& error);
    // Waits up to `seconds` for the broker to acknowledge every result still waiting (they stay
    // on disk otherwise), publishes "offline" and disconnects.
    void Stop(double seconds);

    size_t PendingResults() const;
    bool IsConnected() const { return m_link.IsConnected(); }
    // The last connection failure in Chinese, empty while connected.
    std::string LastError() const;

private:
    void OnConnection(bool connected, const std::string& text);
    void OnPublished(int messageId);
    void PublishStatusLocked();
    void SendPendingLocked();

    CMqttLink& m_link;
    CClassSettings m_settings;
    CResultOutbox m_outbox;
    std::string m_strVersion;

    mutable std::mutex m_mutex;
    EStationState m_state = EStationState::kIdle;
    std::vector<std::string> m_sensors;
    double m_dLastLive = -1e300;
    std::map<int, std::string> m_inFlight;  // message id → outbox entry
    std::string m_strLastError;
    bool m_bStarted = false;
};

}  // namespace somatrix
