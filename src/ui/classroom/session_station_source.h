#pragma once
// What a live session tells its station: measuring while its sensors run, recording while its
// recording runs, every member's sensor code, and one live message for the station with each
// value from the first sensor whose values row shows it (the ECG's heart rate, the pulse
// sensor's pulse rate, saturation, temperature) and the pulse transit time of the last beat
// where an ECG and a pulse sensor measure together. GUI thread.
#include "ui/classroom/station_publishing.h"

namespace somatrix {

class CLiveSession;

class CSessionStationSource : public CStationSource {
public:
    explicit CSessionStationSource(const CLiveSession& session) : m_session(session) {}
    EStationState State() const override;
    std::vector<std::string> Sensors() const override;
    CLiveReading Live(const std::string& time) const override;

private:
    const CLiveSession& m_session;
};

}  // namespace somatrix
