/*
 * Turns each received class message into changes to the teacher's view of stations, results and
 * refusals. OnMessage parses the topic, checks the class, and finds or creates the station's entry
 * through StationFor. It then spends one of that station's budget tokens, parses the payload by
 * its kind and applies it. Every refusal goes through Reject, which counts it, keeps a bounded
 * list of reasons and moves the revision. Entries created for refused messages count towards
 * m_nMaxStations but stay hidden until one message is accepted.
 */
#include "classroom/class_model.h"

#include <algorithm>

#include "classroom/class_topics.h"

namespace somatrix {

namespace {

// Bytes of a rejected topic kept before the UTF-8 trimming below, so a shown topic is at most 80
// bytes.
constexpr size_t kShownTopicBytes = 80;

// A topic as the rejected list shows it: cut short, control characters replaced, and never cut
// inside a UTF-8 sequence.
std::string Shown(std::string_view topic) {
    std::string out;
    // Each input byte adds exactly one output byte, so the loop stops after the first 80 bytes of
    // the topic.
    for (size_t i = 0; i < topic.size() && out.size() < kShownTopicBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(topic[i]);
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    // Example: a three-byte character whose lead byte lands at index 78 leaves one continuation
    // byte at 79. That byte is popped here and the lead byte below, giving 78 bytes.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) {
        out.pop_back();  // continuation bytes of a cut sequence
    }
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) {
        out.pop_back();
    }
    return out;
}

}  // namespace

// A token bucket: the first call fills it to `burst`, and later calls refill it at `perSecond` for
// the time elapsed. With 10 a second and a burst of 30, the 31st message in the same instant is
// refused, and half a second later 5 tokens are back.
bool CClassModel::CBudget::Take(double now, double perSecond, double burst) {
    if (!m_bStarted) {
        m_bStarted = true;
        m_dTokens = burst;
        m_dLast = now;
    }
    // A clock that stands still or goes back adds no tokens and leaves m_dLast where it was.
    if (now > m_dLast) {
        m_dTokens = std::min(burst, m_dTokens + (now - m_dLast) * perSecond);
        m_dLast = now;
    }
    if (m_dTokens < 1) {
        return false;
    }
    m_dTokens -= 1;
    return true;
}

CClassModel::CClassModel(std::string classCode, CClassModelLimits limits)
    : m_strClass(std::move(classCode)), m_limits(limits) {}

// The revision moves here too, so a view redraws its rejected list; the oldest reasons are dropped
// first once m_nKeptReasons is exceeded.
EClassMessage CClassModel::Reject(std::string_view topic, std::string reason, double now) {
    ++m_nRejected;
    ++m_nRevision;
    m_rejected.push_back({Shown(topic), std::move(reason), now});
    while (m_rejected.size() > m_limits.m_nKeptReasons) {
        m_rejected.pop_front();
    }
    return EClassMessage::kRejected;
}

// A known station is always found, whatever the limit; a new name gets an entry only while fewer
// than m_nMaxStations exist. The returned pointer stays valid because std::map does not move its
// nodes on insertion.
CClassModel::CStationEntry* CClassModel::StationFor(const std::string& name, double now,
                                                    std::string& reason) {
    const auto it = m_stations.find(name);
    if (it != m_stations.end()) {
        return &it->second;
    }
    if (m_stations.size() >= m_limits.m_nMaxStations) {
        reason = "too many stations";
        return nullptr;
    }
    CStationEntry& entry = m_stations[name];
    entry.m_station.m_strName = name;
    entry.m_station.m_dLastHeard = now;
    return &entry;
}

EClassMessage CClassModel::OnMessage(std::string_view topic, std::string_view payload,
                                     double nowSeconds) {
    std::string reason;
    const std::optional<CClassTopic> where = ParseClassTopic(topic, reason);
    if (!where) {
        return Reject(topic, reason, nowSeconds);
    }
    if (where->m_strClass != m_strClass) {
        return Reject(topic, "another class", nowSeconds);
    }
    // The budget is spent before anything is parsed: a flood costs a map lookup a message.
    CStationEntry* entry = StationFor(where->m_strStation, nowSeconds, reason);
    if (entry == nullptr) {
        return Reject(topic, reason, nowSeconds);
    }
    // Results draw on a budget of their own, so a flood of status or live messages cannot use up
    // the tokens a result needs.
    const bool isResult = where->m_kind == EClassTopic::kResult;
    const bool within = isResult ? entry->m_results.Take(nowSeconds, m_limits.m_dResultsPerSecond,
                                                         m_limits.m_dResultBurst)
                                 : entry->m_messages.Take(nowSeconds, m_limits.m_dMessagesPerSecond,
                                                          m_limits.m_dMessageBurst);
    if (!within) {
        return Reject(topic, "too many messages from this station", nowSeconds);
    }
    CClassStation& station = entry->m_station;
    switch (where->m_kind) {
        case EClassTopic::kStatus: {
            // An empty retained message clears the station's status at the broker: nothing to show.
            if (payload.empty()) {
                return EClassMessage::kDuplicate;
            }
            const auto status = ParseStatus(payload, reason);
            if (!status) {
                return Reject(topic, reason, nowSeconds);
            }
            // A station is known only by its topic, so a payload naming another station is refused
            // rather than filed under either name.
            if (status->m_strStation != where->m_strStation) {
                return Reject(topic, "station differs from its topic", nowSeconds);
            }
            station.m_state = status->m_state;
            station.m_bHasStatus = true;
            station.m_sensors = status->m_sensors;
            station.m_strVersion = status->m_strVersion;
            if (status->m_state != EStationState::kMeasuring &&
                status->m_state != EStationState::kRecording) {
                station.m_liveHr.reset();  // a rate shown after the measurement ended would lie
            }
            break;
        }
        case EClassTopic::kLive: {
            const auto live = ParseLive(payload, reason);
            if (!live) {
                return Reject(topic, reason, nowSeconds);
            }
            // Heart rate is preferred and pulse rate is the fallback. A reading with neither
            // clears the shown rate.
            station.m_liveHr = live->m_hr ? live->m_hr : live->m_pr;
            // A live reading implies measurement: an unknown, idle or offline state becomes
            // measuring, while a recording state is kept.
            if (!station.m_bHasStatus || station.m_state == EStationState::kIdle ||
                station.m_state == EStationState::kOffline) {
                station.m_state = EStationState::kMeasuring;
            }
            break;
        }
        case EClassTopic::kResult: {
            auto result = ParseResult(payload, reason);
            if (!result) {
                return Reject(topic, reason, nowSeconds);
            }
            if (result->m_strStation != where->m_strStation) {
                return Reject(topic, "station differs from its topic", nowSeconds);
            }
            // The duplicate check comes before the limits, so a redelivered result is reported as
            // kDuplicate even when the limits are full.
            std::string id = result->Id();
            if (m_resultIds.count(id) != 0) {
                return EClassMessage::kDuplicate;  // QoS 1 may deliver it again; shown once
            }
            if (station.m_nResults >= m_limits.m_nMaxResultsPerStation ||
                m_results.size() >= m_limits.m_nMaxResults) {
                return Reject(topic, "too many results", nowSeconds);
            }
            m_resultIds.insert(std::move(id));
            m_results.push_back({std::move(*result), nowSeconds});
            ++station.m_nResults;
            break;
        }
    }
    // Only accepted messages reach this point, so refusals and duplicates neither refresh
    // m_dLastHeard nor show a station.
    station.m_dLastHeard = nowSeconds;
    entry->m_bShown = true;
    ++m_nRevision;
    return EClassMessage::kAccepted;
}

// The map keeps names in byte order, so stations come out sorted by name, as copies.
std::vector<CClassStation> CClassModel::Stations() const {
    std::vector<CClassStation> out;
    out.reserve(m_stations.size());
    for (const auto& [name, entry] : m_stations) {
        if (entry.m_bShown) {
            out.push_back(entry.m_station);
        }
    }
    return out;
}

// The transparent std::less<> comparator lets a string_view be looked up without building a
// std::string.
const CClassStation* CClassModel::FindStation(std::string_view name) const {
    const auto it = m_stations.find(name);
    return it == m_stations.end() || !it->second.m_bShown ? nullptr : &it->second.m_station;
}

}  // namespace somatrix
