#pragma once
// What a station sends live: the values the information panel shows now, as a live reading.
// The ECG's heart rate, the pulse sensors' pulse rate, the oximeter's saturation and rate, the
// body temperature and a blood-pressure result's rate; a value the panel shows as unknown is
// left out. GUI thread (reads the panel).
#include "classroom/class_messages.h"

namespace somatrix {

class CInfoPanel;

// `time` as the message carries it. Holds no value while the panel shows none.
CLiveReading LiveReadingFromPanel(const CInfoPanel& panel, const std::string& time);
// "CE" for the type code 0xCE.
std::string SensorCode(uint8_t type);

}  // namespace somatrix
