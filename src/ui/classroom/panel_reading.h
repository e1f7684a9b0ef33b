#pragma once
// What the window's station sends live: the values its information panel shows now, read from
// the panel itself so that the class sees exactly the numbers on the screen.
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
