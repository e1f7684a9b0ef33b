#pragma once
// The teacher's view of a class, fed with every message received under somatrix/<class>/...:
// the stations with their state, sensors, live heart rate and when each was last heard; the
// results in the order they arrived, each exactly once however often the broker delivers it; and
// the messages refused, counted, with the latest reasons. Every message is checked before it
// changes anything, and each station has a budget of messages a second so that a flood from one
// neither starves the others nor grows memory. Not thread-safe: callers hand messages over on
// one thread (the window's, the command's). Framework-free.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "classroom/class_messages.h"

namespace somatrix {

struct CClassModelLimits {
    size_t m_nMaxStations = 200;
    size_t m_nMaxResults = 5000;  // over the class
    size_t m_nMaxResultsPerStation = 200;
    double m_dMessagesPerSecond = 10;  // a station's steady budget (status and live)
    double m_dMessageBurst = 30;       // and how far it may run ahead of it
    double m_dResultsPerSecond = 5;    // results have a budget of their own
    double m_dResultBurst = 50;
    size_t m_nKeptReasons = 20;
};

struct CClassStation {
    std::string m_strName;
    EStationState m_state = EStationState::kIdle;
    bool m_bHasStatus = false;  // only live readings or results heard so far
    std::vector<std::string> m_sensors;
    std::string m_strVersion;
    std::optional<double> m_liveHr;  // the last live heart rate (or pulse rate), while measuring
    double m_dLastHeard = 0;         // the caller's seconds of the last accepted message
    size_t m_nResults = 0;
};

struct CClassResult {
    CRecordingResult m_result;  // m_strStation is the topic's station
    double m_dArrived = 0;
};

struct CRejectedMessage {
    std::string m_strTopic;  // cut to a readable length
    std::string m_strReason;
    double m_dWhen = 0;
};

enum class EClassMessage { kAccepted, kDuplicate, kRejected };

class CClassModel {
public:
    explicit CClassModel(std::string classCode, CClassModelLimits limits = {});

    // One received message; `nowSeconds` is any steady clock of the caller's.
    EClassMessage OnMessage(std::string_view topic, std::string_view payload, double nowSeconds);

    const std::string& ClassCode() const { return m_strClass; }
    // By name; only stations that sent at least one accepted message.
    std::vector<CClassStation> Stations() const;
    const CClassStation* FindStation(std::string_view name) const;
    // In arrival order.
    const std::vector<CClassResult>& Results() const { return m_results; }
    uint64_t RejectedCount() const { return m_nRejected; }
    // The latest reasons, oldest first.
    const std::deque<CRejectedMessage>& LastRejected() const { return m_rejected; }
    // Grows with every change a view would show: redraw only when it moved.
    uint64_t Revision() const { return m_nRevision; }

private:
    struct CBudget {
        double m_dTokens = 0;
        double m_dLast = 0;
        bool m_bStarted = false;
        bool Take(double now, double perSecond, double burst);
    };
    struct CStationEntry {
        CClassStation m_station;
        CBudget m_messages;
        CBudget m_results;
        bool m_bShown = false;  // after its first accepted message: refused ones show no station
    };

    EClassMessage Reject(std::string_view topic, std::string reason, double now);
    CStationEntry* StationFor(const std::string& name, double now, std::string& reason);

    std::string m_strClass;
    CClassModelLimits m_limits;
    std::map<std::string, CStationEntry, std::less<>> m_stations;
    std::vector<CClassResult> m_results;
    std::unordered_set<std::string> m_resultIds;
    uint64_t m_nRejected = 0;
    std::deque<CRejectedMessage> m_rejected;
    uint64_t m_nRevision = 0;
};

}  // namespace somatrix
