/*
 * Builds the CSV in memory: a fixed header of thirteen columns, then one CRLF-ended line per
 * result in vector order. An empty optional value becomes an empty field between the commas.
 */
#include "ui/classroom/results_csv.h"

#include <cstdio>

namespace somatrix {

namespace {

// Text that starts with =, +, -, @, tab or CR gets a leading apostrophe first, so "=SUM(A1)"
// becomes "'=SUM(A1)". The result is then quoted only if it contains a comma, quote, CR or LF,
// with inner quotes doubled, so a"b,c becomes "a""b,c".
std::string TextField(const std::string& text) {
    std::string value = text;
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' ||
                           value[0] == '@' || value[0] == '\t' || value[0] == '\r')) {
        value.insert(value.begin(), '\'');
    }
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

// The joined text is guarded as a whole, so {"CE","A0"} becomes CE;A0, only a leading = in the
// first element gets the apostrophe, and an empty list gives an empty field.
std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) {
            joined += ';';
        }
        joined += text;
    }
    return TextField(joined);
}

// Fixed-point output with the given decimals, so 72.46 with one decimal becomes "72.5".
std::string Number(const std::optional<double>& value, int decimals) {
    if (!value) {
        return std::string();
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.*f", decimals, *value);
    return text;
}

}  // namespace

std::string ResultsCsv(const std::vector<CClassResult>& results) {
    std::string csv =
        "station,file,start,duration_s,sensors,beats,hr_mean,hr_min,hr_max,sdnn_ms,rmssd_ms,"
        "ptt_mean_ms,markers\r\n";
    for (const CClassResult& entry : results) {
        const CRecordingResult& r = entry.m_result;
        // Beats are written as a plain integer, and every measured number gets one decimal.
        csv += TextField(r.m_strStation) + ',' + TextField(r.m_strFile) + ',' +
               TextField(r.m_strStart) + ',' + Number(r.m_dDurationS, 1) + ',' +
               Joined(r.m_sensors) + ',' + (r.m_beats ? std::to_string(*r.m_beats) : "") + ',' +
               Number(r.m_hrMean, 1) + ',' + Number(r.m_hrMin, 1) + ',' + Number(r.m_hrMax, 1) +
               ',' + Number(r.m_sdnnMs, 1) + ',' + Number(r.m_rmssdMs, 1) + ',' +
               Number(r.m_pttMeanMs, 1) + ',' + Joined(r.m_markers) + "\r\n";
    }
    return csv;
}

}  // namespace somatrix
