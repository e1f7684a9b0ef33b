/*
 * Builds the class results CSV. Each result becomes one CRLF-terminated row in the header's column
 * order. Texts pass through Field for formula escaping and quoting, figures go through
 * ClassFigure, and absent values are left as empty cells.
 */
#include "classroom/class_csv.h"

#include <cstdio>

namespace somatrix {

namespace {

std::string Field(const std::string& text) {
    std::string value = text;
    // A leading =, +, -, @, tab or CR gets an apostrophe before quoting is decided, so the
    // apostrophe ends up inside the quotes.
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' ||
                           value[0] == '@' || value[0] == '\t' || value[0] == '\r')) {
        value.insert(value.begin(), '\'');
    }
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    // Quoting doubles every quote, so a"b,c becomes "a""b,c".
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string Optional(const std::optional<double>& value) {
    return value ? ClassFigure(*value) : std::string();
}

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
    std::string out;
    for (const std::string& t : texts) {
        out += (out.empty() ? "" : separator) + t;
    }
    return out;
}

}  // namespace

std::string ClassFigure(double value) {
    char text[32];
    // One decimal with printf rounding: 72.46 gives "72.5".
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string ClassResultsCsv(const std::vector<CClassResult>& results) {
    std::string csv = "\xEF\xBB\xBF";
    csv += kClassCsvHeader;
    csv += "\r\n";
    for (const CClassResult& entry : results) {
        const CRecordingResult& r = entry.m_result;
        // Beats is written as a plain integer, and each list is joined by a space or "; " into a
        // single field.
        csv += Field(r.m_strStation) + ',' + Field(r.m_strFile) + ',' + Field(r.m_strStart) + ',' +
               ClassFigure(r.m_dDurationS) + ',' + Field(Joined(r.m_sensors, " ")) + ',' +
               (r.m_beats ? std::to_string(*r.m_beats) : std::string()) + ',' +
               Optional(r.m_hrMean) + ',' + Optional(r.m_hrMin) + ',' + Optional(r.m_hrMax) + ',' +
               Optional(r.m_sdnnMs) + ',' + Optional(r.m_rmssdMs) + ',' + Optional(r.m_pttMeanMs) +
               ',' + Field(Joined(r.m_markers, "; ")) + "\r\n";
    }
    return csv;
}

}  // namespace somatrix
