/*
 * Encodes and validates the JSON messages exchanged between stations and the class: status, live
 * readings and recording results. Parsing runs in stages. ParseObject bounds size and nesting
 * before nlohmann::json parses without exceptions. A CObjectReader per message then reads each
 * expected key with type and range checks, and Finish refuses any key left unread. Checks that
 * span fields run last. Encoding writes present, finite measurements rounded to a tenth and omits
 * the rest.
 */
#include "classroom/class_messages.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <set>

#include "classroom/class_topics.h"

namespace somatrix {

namespace {

using nlohmann::json;

// The deepest nesting of objects and arrays in `text`, counted without parsing (strings and
// their escapes skipped), so that a payload of a million '[' is refused before a parser sees it.
// -1 when the brackets do not even balance.
int NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // A backslash inside a string skips the next character, so an escaped quote does
                // not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first level past the limit, so the scan of a deep payload ends there
            // with a result that already refuses it.
            if (depth > kMaxClassJsonDepth) {
                return depth;
            }
        } else if (c == '}' || c == ']') {
            // A closer with no opener makes the text unbalanced at once.
            if (--depth < 0) {
                return -1;
            }
        }
    }
    return depth == 0 ? deepest : -1;
}

// The payload as a JSON object, after the size and depth checks.
std::optional<json> ParseObject(std::string_view payload, std::string& reason) {
    // The size limit comes first, so the depth scan never walks an oversized payload.
    if (payload.size() > kMaxClassPayloadBytes) {
        reason = "payload over 64 KB";
        return std::nullopt;
    }
    const int depth = NestingDepth(payload);
    if (depth > kMaxClassJsonDepth) {
        reason = "JSON nested too deeply";
        return std::nullopt;
    }
    // With exceptions disabled, a parse error yields a discarded value instead of throwing. A
    // negative depth (unbalanced brackets) is reported here too, as malformed JSON.
    json value = json::parse(payload.begin(), payload.end(), nullptr, false);
    if (depth < 0 || value.is_discarded()) {
        reason = "malformed JSON";
        return std::nullopt;
    }
    if (!value.is_object()) {
        reason = "payload is not a JSON object";
        return std::nullopt;
    }
    return value;
}

// Reads the keys of one object: each key once, of the right type and within its range. Any key
// left unread when Finish is called is an unknown field, and refuses the message.
class CObjectReader {
public:
    CObjectReader(const json& object, std::string& reason) : m_object(object), m_reason(reason) {}

    bool Failed() const { return m_bFailed; }

    // maxBytes limits bytes, not characters. Bytes of 0x80 and above pass, so multi-byte UTF-8 is
    // accepted, while bytes below 0x20 and DEL are refused.
    std::optional<std::string> Text(const char* key, bool required,
                                    size_t maxBytes = kMaxClassTextBytes) {
        const json* value = Find(key, required);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_string()) {
            return Fail(key, "is not a string");
        }
        const std::string& text = value->get_ref<const std::string&>();
        if (text.size() > maxBytes) {
            return Fail(key, "is too long");
        }
        for (const char c : text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                return Fail(key, "holds a control character");
            }
        }
        return text;
    }

    // Bounds are inclusive, and a non-finite value is refused along with one outside [lo, hi].
    std::optional<double> Number(const char* key, double lo, double hi, bool required = false) {
        const json* value = Find(key, required);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_number()) {
            return Fail(key, "is not a number");
        }
        const double x = value->get<double>();
        if (!std::isfinite(x) || x < lo || x > hi) {
            return Fail(key, "is out of range");
        }
        return x;
    }

    // Only an unsigned integer counts. A negative integer, any number stored as floating point, or
    // one above hi is refused as not a count.
    std::optional<long> Count(const char* key, long hi) {
        const json* value = Find(key, false);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_number_unsigned() || value->get<uint64_t>() > static_cast<uint64_t>(hi)) {
            return Fail(key, "is not a count");
        }
        return static_cast<long>(value->get<uint64_t>());
    }

    // With sensorCodes each item must be exactly two characters from 0-9 and uppercase A-F, so
    // "0a" is refused. Without it, any short text free of control characters passes.
    std::optional<std::vector<std::string>> Texts(const char* key, bool required, size_t maxItems,
                                                  size_t maxBytes, bool sensorCodes) {
        const json* value = Find(key, required);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_array() || value->size() > maxItems) {
            return Fail(key, "is not a short list");
        }
        std::vector<std::string> out;
        for (const json& item : *value) {
            if (!item.is_string() || item.get_ref<const std::string&>().size() > maxBytes) {
                return Fail(key, "holds something other than short texts");
            }
            const std::string& text = item.get_ref<const std::string&>();
            for (const char c : text) {
                const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || (sensorCodes && !hex)) {
                    return Fail(key, "holds a bad text");
                }
            }
            if (sensorCodes && text.size() != 2) {
                return Fail(key, "holds a bad sensor code");
            }
            out.push_back(text);
        }
        return out;
    }

    // False (with the reason) when a key was not read.
    bool Finish() {
        if (m_bFailed) {
            return false;
        }
        if (m_nRead != m_object.size()) {
            for (const auto& item : m_object.items()) {
                if (m_read.count(item.key()) == 0) {
                    m_reason = "unknown field \"" + item.key().substr(0, 40) + "\"";
                    break;
                }
            }
            return false;
        }
        return true;
    }

private:
    // Once failed, every later read returns nothing without touching the object, so the first
    // failure's reason survives. A missing optional key is not a failure.
    const json* Find(const char* key, bool required) {
        if (m_bFailed) {
            return nullptr;
        }
        const auto it = m_object.find(key);
        if (it == m_object.end()) {
            if (required) {
                Fail(key, "is missing");
            }
            return nullptr;
        }
        ++m_nRead;
        m_read.insert(key);
        return &*it;
    }
    // Returns nullopt so that any optional-returning reader can end with return Fail(...).
    std::nullopt_t Fail(const char* key, const char* what) {
        if (!m_bFailed) {
            m_reason = std::string("\"") + key + "\" " + what;
        }
        m_bFailed = true;
        return std::nullopt;
    }

    const json& m_object;
    std::string& m_reason;
    bool m_bFailed = false;
    size_t m_nRead = 0;
    std::set<std::string> m_read;
};

// Rates and times are shown to a tenth; more digits would only pretend.
double Tenth(double value) {
    // For example 72.46 becomes 72.5 and 72.44 becomes 72.4.
    return std::round(value * 10.0) / 10.0;
}

void PutMeasured(json& object, const char* key, const std::optional<double>& value) {
    // A missing or non-finite value writes no key, so the receiving parser sees that optional
    // field as absent.
    if (value && std::isfinite(*value)) {
        object[key] = Tenth(*value);
    }
}

std::string Dump(const json& object) {
    // Compact output without ASCII escaping; invalid UTF-8 in a string is replaced rather than
    // thrown on.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The same two-uppercase-hex-digit rule that Texts applies with sensorCodes, here for the single
// live sensor.
bool IsSensorCode(std::string_view text) {
    return text.size() == 2 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

constexpr double kMaxRate = 350;  // beats or breaths a minute
constexpr double kMaxMs = 10000;

}  // namespace

const char* StationStateName(EStationState state) {
    switch (state) {
        case EStationState::kIdle:
            return "idle";
        case EStationState::kMeasuring:
            return "measuring";
        case EStationState::kRecording:
            return "recording";
        case EStationState::kOffline:
            return "offline";
    }
    // Reached only for a value outside the four named enumerators.
    return "idle";
}

// Inverse of StationStateName with exact matching, so "Idle" is not a state.
std::optional<EStationState> ParseStationState(std::string_view text) {
    for (const EStationState s : {EStationState::kIdle, EStationState::kMeasuring,
                                  EStationState::kRecording, EStationState::kOffline}) {
        if (text == StationStateName(s)) {
            return s;
        }
    }
    return std::nullopt;
}

std::string CRecordingResult::Id() const {
    // Joins with newlines. The parsers refuse control characters in these three fields, so in a
    // parsed result no field contains the separator, and distinct triples give distinct ids.
    return m_strStation + '\n' + m_strFile + '\n' + m_strStart;
}

std::string EncodeStatus(const CStationStatus& status) {
    json o = json::object();
    o["station"] = status.m_strStation;
    o["state"] = StationStateName(status.m_state);
    o["sensors"] = status.m_sensors;
    o["version"] = status.m_strVersion;
    o["time"] = status.m_strTime;
    return Dump(o);
}

std::string EncodeLive(const CLiveReading& live) {
    json o = json::object();
    o["time"] = live.m_strTime;
    o["sensor"] = live.m_strSensor;
    PutMeasured(o, "hr", live.m_hr);
    PutMeasured(o, "pr", live.m_pr);
    PutMeasured(o, "spo2", live.m_spo2);
    PutMeasured(o, "temp", live.m_temp);
    PutMeasured(o, "resp", live.m_resp);
    PutMeasured(o, "ptt_ms", live.m_pttMs);
    return Dump(o);
}

std::string EncodeResult(const CRecordingResult& r) {
    json o = json::object();
    o["station"] = r.m_strStation;
    o["file"] = r.m_strFile;
    o["start"] = r.m_strStart;
    // A non-finite duration is sent as 0 rather than dropped, since ParseResult requires
    // duration_s.
    o["duration_s"] = std::isfinite(r.m_dDurationS) ? Tenth(r.m_dDurationS) : 0.0;
    o["sensors"] = r.m_sensors;
    if (r.m_beats) {
        o["beats"] = *r.m_beats;
    }
    PutMeasured(o, "hr_mean", r.m_hrMean);
    PutMeasured(o, "hr_min", r.m_hrMin);
    PutMeasured(o, "hr_max", r.m_hrMax);
    PutMeasured(o, "sdnn_ms", r.m_sdnnMs);
    PutMeasured(o, "rmssd_ms", r.m_rmssdMs);
    PutMeasured(o, "ptt_mean_ms", r.m_pttMeanMs);
    o["markers"] = r.m_markers;
    return Dump(o);
}

std::optional<CStationStatus> ParseStatus(std::string_view payload, std::string& reason) {
    const auto object = ParseObject(payload, reason);
    if (!object) {
        return std::nullopt;
    }
    CObjectReader read(*object, reason);
    CStationStatus s;
    s.m_strStation = read.Text("station", true, kMaxClassNameBytes).value_or("");
    // The state is read as text and validated only after Finish, so an unknown field is reported
    // before an unknown state.
    const std::string state = read.Text("state", true, 16).value_or("");
    // A missing sensors list leaves the default in place; a present but bad one has already failed
    // the reader.
    s.m_sensors = read.Texts("sensors", false, kMaxClassSensors, 2, true).value_or(s.m_sensors);
    s.m_strVersion = read.Text("version", false, 64).value_or("");
    s.m_strTime = read.Text("time", false, 64).value_or("");
    if (!read.Finish()) {
        return std::nullopt;
    }
    const auto parsed = ParseStationState(state);
    if (!parsed) {
        reason = "unknown state";
        return std::nullopt;
    }
    s.m_state = *parsed;
    return s;
}

std::optional<CLiveReading> ParseLive(std::string_view payload, std::string& reason) {
    const auto object = ParseObject(payload, reason);
    if (!object) {
        return std::nullopt;
    }
    CObjectReader read(*object, reason);
    CLiveReading l;
    l.m_strTime = read.Text("time", true, 64).value_or("");
    // At most 2 bytes here; IsSensorCode afterwards requires exactly two hex digits.
    l.m_strSensor = read.Text("sensor", true, 2).value_or("");
    l.m_hr = read.Number("hr", 0, kMaxRate);
    l.m_pr = read.Number("pr", 0, kMaxRate);
    l.m_spo2 = read.Number("spo2", 0, 100);
    l.m_temp = read.Number("temp", 0, 60);
    l.m_resp = read.Number("resp", 0, 200);
    l.m_pttMs = read.Number("ptt_ms", 0, 2000);
    if (!read.Finish()) {
        return std::nullopt;
    }
    // Checked after Finish, so unknown-field and type errors are reported first.
    if (!IsSensorCode(l.m_strSensor)) {
        reason = "\"sensor\" is not a sensor code";
        return std::nullopt;
    }
    return l;
}

std::optional<CRecordingResult> ParseResult(std::string_view payload, std::string& reason) {
    const auto object = ParseObject(payload, reason);
    if (!object) {
        return std::nullopt;
    }
    CObjectReader read(*object, reason);
    CRecordingResult r;
    r.m_strStation = read.Text("station", true, kMaxClassNameBytes).value_or("");
    r.m_strFile = read.Text("file", true).value_or("");
    r.m_strStart = read.Text("start", true, 64).value_or("");
    // Up to one week in seconds: 7 × 24 × 3600 = 604800.
    r.m_dDurationS = read.Number("duration_s", 0, 7 * 24 * 3600.0, true).value_or(0);
    r.m_sensors = read.Texts("sensors", true, kMaxClassSensors, 2, true).value_or(r.m_sensors);
    // Absent beats stays nullopt, and the CSV and EncodeResult then leave that value out.
    r.m_beats = read.Count("beats", 100'000'000);
    r.m_hrMean = read.Number("hr_mean", 0, kMaxRate);
    r.m_hrMin = read.Number("hr_min", 0, kMaxRate);
    r.m_hrMax = read.Number("hr_max", 0, kMaxRate);
    r.m_sdnnMs = read.Number("sdnn_ms", 0, kMaxMs);
    r.m_rmssdMs = read.Number("rmssd_ms", 0, kMaxMs);
    r.m_pttMeanMs = read.Number("ptt_mean_ms", 0, 2000);
    r.m_markers = read.Texts("markers", false, kMaxClassMarkers, kMaxClassTextBytes, false)
                      .value_or(r.m_markers);
    if (!read.Finish()) {
        return std::nullopt;
    }
    // An empty name or one holding a slash or backslash is refused, so the file field is a bare
    // name.
    if (r.m_strFile.empty() || r.m_strFile.find_first_of("/\\") != std::string::npos) {
        reason = "\"file\" is not a file name";
        return std::nullopt;
    }
    // A mean outside its own extremes is a lie, whoever sent it.
    if (r.m_hrMean && r.m_hrMin && r.m_hrMax &&
        (*r.m_hrMin > *r.m_hrMean + 0.05 || *r.m_hrMean > *r.m_hrMax + 0.05)) {
        // The 0.05 slack allows for rounding to tenths. A min of 72.0 with a mean of 71.96 passes,
        // since 72.0 ≤ 72.01, but a mean of 71.9 is refused. The check runs only when all three
        // rates are present.
        reason = "heart rates out of order";
        return std::nullopt;
    }
    return r;
}

std::string UtcTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    // Both are the reentrant forms that fill the caller's tm; their argument orders differ by
    // platform.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    // ISO 8601 in UTC with a Z suffix; 32 bytes hold the 20 characters plus the terminator.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace somatrix
