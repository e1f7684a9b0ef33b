#pragma once
// The live message of one sensor, from what its hub reports: the heart rate of the ECG and the
// pulse rate of the pulse sensors from their beats (the live panels' rule), the blood oxygen
// sensor's saturation and rate, the body temperature. A value is present only while it is
// measured. Framework-free; the window and the command line feed it from the hub's thread.
#include <cstdint>
#include <optional>

#include "analysis/live_beats.h"
#include "classroom/class_messages.h"

namespace somatrix {

class CLiveReadingSource {
public:
    explicit CLiveReadingSource(uint8_t type);

    uint8_t Type() const { return m_nType; }
    // The hub's samples and values, at `nowSec` on any steady clock.
    void AddSample(int value, double nowSec);
    void SetValues(int a, int b, int c, int d);
    // Measurement stopped: nothing measured any more.
    void Reset();
    // What is measured now; `time` is the message's time text.
    CLiveReading Reading(double nowSec, const std::string& time) const;

private:
    uint8_t m_nType;
    CLiveBeats m_beats;
    std::optional<double> m_spo2;
    std::optional<double> m_pr;
    std::optional<double> m_temp;
};

}  // namespace somatrix
