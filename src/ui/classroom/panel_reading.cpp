/*
 * Maps what a CInfoPanel shows to a CLiveReading according to the panel's sensor type. Any
 * negative panel value counts as unknown, and its field stays empty.
 */
#include "ui/classroom/panel_reading.h"

#include <cstdio>

#include "display/info_panel.h"
#include "protocol/frame.h"

namespace somatrix {

// "%02X" gives two upper-case hex digits, and a uint8_t never exceeds FF, so the three bytes
// always hold the code and its terminator; 0x0A gives "0A".
std::string SensorCode(uint8_t type) {
    char code[3];
    std::snprintf(code, sizeof(code), "%02X", type);
    return code;
}

CLiveReading LiveReadingFromPanel(const CInfoPanel& panel, const std::string& time) {
    CLiveReading live;
    live.m_strTime = time;
    live.m_strSensor = SensorCode(panel.Type());
    // A panel that is not measuring still reports the time and the sensor code, but no values.
    if (!panel.Measuring()) {
        return live;
    }
    const int rate = panel.HeartRate();
    switch (panel.Type()) {
        case type::kEcg:
            if (rate >= 0) {
                live.m_hr = rate;
            }
            break;
        case type::kPulse:
        case type::kInfraredPulse:
            if (rate >= 0) {
                live.m_pr = rate;
            }
            break;
        case type::kBloodOxygen:
            // The panel shows the saturation (second value) and the oximeter's rate (third).
            if (panel.Value(0) >= 0 && panel.Value(1) >= 0 && panel.Value(1) <= 100) {
                live.m_spo2 = panel.Value(1);
            }
            if (panel.Value(0) >= 0 && panel.Value(2) > 0) {
                live.m_pr = panel.Value(2);
            }
            break;
        case type::kBodyTemperature:
            if (panel.Value(0) >= 0) {
                // The panel holds tenths of a degree, so 365 becomes 36.5.
                live.m_temp = panel.Value(0) / 10.0;
            }
            break;
        case type::kBloodPressure:
        case type::kBloodPressureV2:
            // The rate is taken only once the panel has a result and all three values are known.
            if (panel.Result() && panel.Value(0) >= 0 && panel.Value(1) >= 0 &&
                panel.Value(2) >= 0) {
                live.m_hr = panel.Value(2);
            }
            break;
        default:
            break;
    }
    return live;
}

}  // namespace somatrix
