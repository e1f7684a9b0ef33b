#pragma once
// The payloads of class data: UTF-8 JSON objects, one per message, with exactly the keys below
// (a measured value's key is present only when it was measured). Parsing trusts nothing: the
// payload's size, nesting depth, every key and every value's type and range are checked, and a
// message with a key that is not in its list is refused whole rather than half understood.
// Framework-free.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace somatrix {

inline constexpr size_t kMaxClassPayloadBytes = 64 * 1024;
inline constexpr int kMaxClassJsonDepth = 4;
inline constexpr size_t kMaxClassTextBytes = 256;  // file names, versions, times
inline constexpr size_t kMaxClassSensors = 8;
inline constexpr size_t kMaxClassMarkers = 100;

enum class EStationState { kIdle, kMeasuring, kRecording, kOffline };
const char* StationStateName(EStationState state);  // "idle", "measuring", ...
std::optional<EStationState> ParseStationState(std::string_view text);

// somatrix/<class>/<station>/status, retained:
// {"station","state","sensors":["CE",...],"version","time"}
struct CStationStatus {
    std::string m_strStation;
    EStationState m_state = EStationState::kIdle;
    std::vector<std::string> m_sensors;  // type codes, "CE"
    std::string m_strVersion;
    std::string m_strTime;  // ISO 8601 UTC, "2026-03-02T09:15:00Z"
};

// somatrix/<class>/<station>/live, once a second while measuring:
// {"time","sensor","hr","pr","spo2","temp","resp","ptt_ms"}
struct CLiveReading {
    std::string m_strTime;
    std::string m_strSensor;
    std::optional<double> m_hr;    // heart rate, 1/min
    std::optional<double> m_pr;    // pulse rate, 1/min
    std::optional<double> m_spo2;  // %
    std::optional<double> m_temp;  // °C
    std::optional<double> m_resp;  // breaths/min
    std::optional<double> m_pttMs;
    bool HasReading() const { return m_hr || m_pr || m_spo2 || m_temp || m_resp || m_pttMs; }
};

// somatrix/<class>/<station>/result, QoS 1, when a recording ends:
// {"station","file","start","duration_s","sensors",[...],"beats","hr_mean","hr_min","hr_max",
//  "sdnn_ms","rmssd_ms","ptt_mean_ms","markers":["text",...]}
struct CRecordingResult {
    std::string m_strStation;
    std::string m_strFile;   // the recording's file name, without its folder
    std::string m_strStart;  // the recording's start, local time "2026-03-02T09:15:00"
    double m_dDurationS = 0;
    std::vector<std::string> m_sensors;
    std::optional<long> m_beats;
    std::optional<double> m_hrMean;
    std::optional<double> m_hrMin;
    std::optional<double> m_hrMax;
    std::optional<double> m_sdnnMs;
    std::optional<double> m_rmssdMs;
    std::optional<double> m_pttMeanMs;
    std::vector<std::string> m_markers;  // the recording's marks, in time order
    // Names this result among all of the class: the same recording sent twice has the same id.
    std::string Id() const;
};

std::string EncodeStatus(const CStationStatus& status);
std::string EncodeLive(const CLiveReading& live);
std::string EncodeResult(const CRecordingResult& result);

// nullopt with `reason` (English, short) when the payload is refused.
std::optional<CStationStatus> ParseStatus(std::string_view payload, std::string& reason);
std::optional<CLiveReading> ParseLive(std::string_view payload, std::string& reason);
std::optional<CRecordingResult> ParseResult(std::string_view payload, std::string& reason);

// The current time as the messages carry it, "2026-03-02T09:15:00Z".
std::string UtcTimeNow();

}  // namespace somatrix
