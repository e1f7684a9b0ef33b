/*
 * Reports a CLiveSession's station state, its members' sensor codes and one merged live reading.
 * Members are visited in index order, and for each value the first measuring member that shows it
 * wins. The pulse transit time is added when the session runs and has one.
 */
#include "ui/classroom/session_station_source.h"

#include <cmath>

#include "session/live_session.h"
#include "ui/classroom/panel_reading.h"

namespace somatrix {

EStationState CSessionStationSource::State() const {
    // Recording is checked first, so a session that records while running reports recording.
    return m_session.IsRecording() ? EStationState::kRecording
           : m_session.IsRunning() ? EStationState::kMeasuring
                                   : EStationState::kIdle;
}

std::vector<std::string> CSessionStationSource::Sensors() const {
    std::vector<std::string> codes;
    for (size_t k = 0; k < m_session.MemberCount(); ++k) {
        codes.push_back(SensorCode(m_session.Member(k).Type()));
    }
    return codes;
}

CLiveReading CSessionStationSource::Live(const std::string& time) const {
    CLiveReading merged;
    merged.m_strTime = time;
    for (size_t k = 0; k < m_session.MemberCount(); ++k) {
        const CSessionMember& member = m_session.Member(k);
        if (member.State() != ELinkState::kMeasuring) {
            continue;  // a sensor that dropped out shows no values
        }
        const CLiveReading r = LiveReadingFromPanel(member.Values(), time);
        // A member with no values is skipped, so it cannot claim the reading's sensor code.
        if (!r.HasReading()) {
            continue;
        }
        if (merged.m_strSensor.empty()) {
            // The code comes from the first member that contributes values, falling back to the
            // member's own type when the reading carries none.
            merged.m_strSensor = r.m_strSensor.empty() ? SensorCode(member.Type()) : r.m_strSensor;
        }
        // First value wins: with an ECG member showing heart rate 72 before a pulse member showing
        // pulse rate 70, the message carries hr 72 and pr 70.
        merged.m_hr = merged.m_hr ? merged.m_hr : r.m_hr;
        merged.m_pr = merged.m_pr ? merged.m_pr : r.m_pr;
        merged.m_spo2 = merged.m_spo2 ? merged.m_spo2 : r.m_spo2;
        merged.m_temp = merged.m_temp ? merged.m_temp : r.m_temp;
        merged.m_resp = merged.m_resp ? merged.m_resp : r.m_resp;
    }
    const double ptt = m_session.LastTransitMs();
    if (m_session.IsRunning() && m_session.HasTransitTime() && std::isfinite(ptt)) {
        // Rounded to the nearest millisecond, so 231.6 becomes 232.
        merged.m_pttMs = std::round(ptt);
        // When only the transit time is known, the code of member 0 names the sensor.
        if (merged.m_strSensor.empty() && m_session.MemberCount() > 0) {
            merged.m_strSensor = SensorCode(m_session.Member(0).Type());
        }
    }
    return merged;
}

}  // namespace somatrix
