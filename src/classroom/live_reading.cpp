/*
 * Keeps one sensor's latest values and turns them into a CLiveReading. Samples feed m_beats, whose
 * rate becomes the ECG's heart rate or another sensor's pulse rate. SetValues range-checks the
 * hub's numbers into optionals, and Reset clears them.
 */
#include "classroom/live_reading.h"

#include <cstdio>

#include "protocol/frame.h"

namespace somatrix {

CLiveReadingSource::CLiveReadingSource(uint8_t type) : m_nType(type) {
    m_beats.SetSensorType(type);
}

void CLiveReadingSource::AddSample(int value, double nowSec) {
    if (m_beats.Active()) {
        m_beats.AddSample(value, nowSec);
    }
}

void CLiveReadingSource::SetValues(int a, int b, int c, int /*d*/) {
    // A start's values are all -1: nothing measured yet.
    switch (m_nType) {
        case type::kBloodOxygen:
            // Out-of-range values, such as a start's -1, clear the field. For example, 98 is kept
            // while 0 or 101 becomes nullopt.
            m_spo2 = b > 0 && b <= 100 ? std::optional<double>(b) : std::nullopt;
            m_pr = c > 0 && c < 350 ? std::optional<double>(c) : std::nullopt;
            break;
        case type::kBodyTemperature:  // tenths of a degree
            // For example, 367 becomes 36.7, and 0 or -1 gives nullopt.
            m_temp = a > 0 && a < 600 ? std::optional<double>(a / 10.0) : std::nullopt;
            break;
        default:
            break;
    }
}

void CLiveReadingSource::Reset() {
    m_beats.SetSensorType(m_nType);
    m_spo2.reset();
    m_pr.reset();
    m_temp.reset();
}

CLiveReading CLiveReadingSource::Reading(double nowSec, const std::string& time) const {
    CLiveReading r;
    r.m_strTime = time;
    char code[4];
    // The type is written as two uppercase hex digits; four bytes hold them and the terminator.
    std::snprintf(code, sizeof code, "%02X", m_nType);
    r.m_strSensor = code;
    if (m_beats.Active()) {
        const int bpm = m_beats.Bpm(nowSec);
        if (bpm > 0) {
            (m_nType == type::kEcg ? r.m_hr : r.m_pr) = bpm;
        }
    }
    if (m_nType == type::kBloodOxygen) {
        r.m_spo2 = m_spo2;
        r.m_pr = m_pr;
    }
    r.m_temp = m_temp;
    return r;
}

}  // namespace somatrix
