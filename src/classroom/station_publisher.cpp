/*
 * Carries a station's status, live readings and results to the class over the MQTT link, with one
 * mutex guarding the state shared by callers and the link's network thread. Start checks the
 * names, installs the two callbacks and connects with an offline status as the last will. Each
 * connection republishes the status and sends every outbox file not already in flight. Results go
 * to disk first and stay tracked by message id in m_inFlight until OnPublished deletes their file.
 * Stop waits for them, publishes offline, disconnects and clears the callbacks.
 */
#include "classroom/station_publisher.h"

#include <chrono>
#include <thread>

#include "classroom/class_topics.h"

namespace somatrix {

namespace {

// The gap between live messages. OnLive allows 50 ms of slack, so a reading 0.96 s after the last
// is sent while one 0.94 s after it is dropped.
constexpr double kLiveEverySeconds = 1.0;

}  // namespace

CStationPublisher::CStationPublisher(CMqttLink& link, CClassSettings settings,
                                     std::filesystem::path outboxFolder, std::string version)
    : m_link(link),
      m_settings(std::move(settings)),
      m_outbox(std::move(outboxFolder)),
      m_strVersion(std::move(version)) {}

CStationPublisher::~CStationPublisher() {
    // The link must not call back into a publisher that is gone: Stop ends its network thread.
    Stop(0);
}

bool CStationPublisher::Start(std::string& error) {
    // Both names are checked before any callback is installed, so a refused start leaves the link
    // untouched. When both fail, the class's problem is the one reported.
    const std::string classProblem = ClassNameProblem(m_settings.m_strClass);
    const std::string stationProblem = ClassNameProblem(m_settings.m_strStation);
    if (!classProblem.empty() || !stationProblem.empty()) {
        error = "class " + m_settings.m_strClass + " / station " + m_settings.m_strStation + ": " +
                (classProblem.empty() ? stationProblem : classProblem);
        return false;
    }
    m_link.SetConnectionHandler(
        [this](bool connected, const std::string& text) { OnConnection(connected, text); });
    m_link.SetPublishedHandler([this](int messageId) { OnPublished(messageId); });
    // The will carries the offline status with QoS 1 and the retain flag, so the broker keeps
    // "offline" as the station's status if the connection drops without Stop.
    CStationStatus offline;
    offline.m_strStation = m_settings.m_strStation;
    offline.m_state = EStationState::kOffline;
    offline.m_strVersion = m_strVersion;
    const CMqttMessage will{
        ClassTopic(m_settings.m_strClass, m_settings.m_strStation, EClassTopic::kStatus),
        EncodeStatus(offline), 1, true};
    {
        // Set before Connect, so a later Stop does its work even when Connect fails or is still
        // under way.
        std::lock_guard lock(m_mutex);
        m_bStarted = true;
    }
    return m_link.Connect(m_settings, will, error);
}

void CStationPublisher::OnConnection(bool connected, const std::string& text) {
    std::lock_guard lock(m_mutex);
    // A lost connection only records its text for LastError. Ids in flight are kept until the next
    // connection clears them.
    if (!connected) {
        m_strLastError = text;
        return;
    }
    m_strLastError.clear();
    // Whatever was in flight on the old connection is sent again; the teacher's model shows
    // each result once however often it arrives.
    m_inFlight.clear();
    // The status goes first, then the pending results. Both run under the lock this callback
    // already holds, which is why the Locked helpers take none themselves.
    PublishStatusLocked();
    SendPendingLocked();
}

void CStationPublisher::OnPublished(int messageId) {
    std::lock_guard lock(m_mutex);
    // Only result ids are kept in m_inFlight, so an acknowledgement of anything else finds nothing
    // here.
    const auto it = m_inFlight.find(messageId);
    if (it == m_inFlight.end()) {
        return;  // a status or a live reading
    }
    m_outbox.Remove(it->second);
    m_inFlight.erase(it);
}

void CStationPublisher::PublishStatusLocked() {
    if (!m_link.IsConnected()) {
        return;  // sent on connecting
    }
    // Carries the current state, sensors and version with a fresh UTC time. It is retained like
    // the will, so it replaces the will's message at the broker.
    CStationStatus status;
    status.m_strStation = m_settings.m_strStation;
    status.m_state = m_state;
    status.m_sensors = m_sensors;
    status.m_strVersion = m_strVersion;
    status.m_strTime = UtcTimeNow();
    m_link.Publish(
        {ClassTopic(m_settings.m_strClass, m_settings.m_strStation, EClassTopic::kStatus),
         EncodeStatus(status), 1, true});
}

void CStationPublisher::SendPendingLocked() {
    if (!m_link.IsConnected()) {
        return;
    }
    const std::string topic =
        ClassTopic(m_settings.m_strClass, m_settings.m_strStation, EClassTopic::kResult);
    // Pending lists entries oldest first, and each one is published in that order. The loop runs
    // over the vector Pending returns, so moving a payload out touches only that copy.
    for (COutboxEntry& entry : m_outbox.Pending()) {
        bool sending = false;
        // A linear scan of the in-flight names: an entry already published on this connection and
        // not yet acknowledged is skipped, so a second call never sends it twice.
        for (const auto& [id, name] : m_inFlight) {
            sending = sending || name == entry.m_strName;
        }
        if (sending) {
            continue;
        }
        const int id = m_link.Publish({topic, std::move(entry.m_strPayload), 1, false});
        if (id < 0) {
            return;  // the link went away: all again on the next connection, in order
        }
        // The id from Publish keys the entry, so OnPublished can delete the right file.
        m_inFlight[id] = entry.m_strName;
    }
}

void CStationPublisher::SetState(EStationState state, const std::vector<std::string>& sensors) {
    std::lock_guard lock(m_mutex);
    // An unchanged state and sensor list publishes nothing, so repeated calls cost no messages.
    if (state == m_state && sensors == m_sensors) {
        return;
    }
    m_state = state;
    m_sensors = sensors;
    PublishStatusLocked();
}

void CStationPublisher::OnLive(const CLiveReading& reading, double nowSeconds) {
    if (!reading.HasReading()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    // m_dLastLive starts at -1e300, so the first reading after connecting is sent. While
    // disconnected the timer does not advance.
    if (nowSeconds - m_dLastLive < kLiveEverySeconds - 0.05 || !m_link.IsConnected()) {
        return;
    }
    m_dLastLive = nowSeconds;
    // QoS 0 and not retained: a lost reading is replaced by the next second's.
    m_link.Publish({ClassTopic(m_settings.m_strClass, m_settings.m_strStation, EClassTopic::kLive),
                    EncodeLive(reading), 0, false});
}

bool CStationPublisher::QueueResult(const CRecordingResult& result, std::string& error) {
    // The copy always carries this station's name, whatever the caller set.
    CRecordingResult named = result;
    named.m_strStation = m_settings.m_strStation;
    std::lock_guard lock(m_mutex);
    // The result is written to disk before any send, so it survives a crash or an absent broker.
    if (!m_outbox.Add(EncodeResult(named), error)) {
        return false;
    }
    SendPendingLocked();
    return true;
}

void CStationPublisher::Stop(double seconds) {
    {
        std::lock_guard lock(m_mutex);
        // A second Stop, or one without Start, returns here, so the destructor can call Stop after
        // an explicit one.
        if (!m_bStarted) {
            return;
        }
        m_bStarted = false;
    }
    // Polls every 20 ms until the outbox is empty or the deadline passes. With 0 seconds, as in
    // the destructor, it never sleeps. PendingResults takes the lock itself, so it is called
    // outside it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (PendingResults() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    {
        std::lock_guard lock(m_mutex);
        // Published as the retained status, because a clean disconnect does not make the broker
        // send the will.
        m_state = EStationState::kOffline;
        PublishStatusLocked();
    }
    m_link.Disconnect();  // sends what is queued first
    // Clearing both handlers after Disconnect keeps the link from calling into this publisher
    // afterwards.
    m_link.SetConnectionHandler({});
    m_link.SetPublishedHandler({});
}

size_t CStationPublisher::PendingResults() const {
    std::lock_guard lock(m_mutex);
    // Counts the files on disk, so results sent but not yet acknowledged are included.
    return m_outbox.Pending().size();
}

std::string CStationPublisher::LastError() const {
    std::lock_guard lock(m_mutex);
    return m_strLastError;
}

}  // namespace somatrix
