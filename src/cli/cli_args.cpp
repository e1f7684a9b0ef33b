/*
 * Command-line helpers shared by the commands: reading option values, parsing type codes, numbers,
 * seconds, time ranges and marks, and reading files. Each reports bad input as a CUsageError whose
 * text names the option or the value. Each parser checks the whole text, so trailing characters
 * are refused, not ignored.
 */
#include "cli/cli_args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "protocol/catalogue.h"

namespace somatrix::cli {

// Throws when the option is the last argument: "--csv" with nothing after it gives "--csv needs a
// value".
std::string CArgReader::Value(const std::string& option) {
    if (AtEnd()) {
        throw CUsageError(option + " needs a value");
    }
    return Next();
}

uint8_t ParseTypeCode(const std::string& text) {
    std::string digits = text;
    // An optional 0x or 0X prefix is stripped, so "0x1F", "1F" and "1f" all give 0x1F. "0x" alone
    // keeps its prefix and fails, because parsing stops at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    // The digit count bounds the result: two hex digits reach at most 0xFF, which the cast below
    // keeps.
    if (digits.empty() || digits.size() > 2 || *end != '\0') {
        throw CUsageError("'" + text + "' is not a type code (two hexadecimal digits)");
    }
    return static_cast<uint8_t>(value);
}

uint8_t ParseSensorCode(const std::string& text) {
    // The list of known codes is appended to both errors, the malformed code and the unknown one.
    const std::string codes = "; the sensor type codes are:\n" + SensorCodeList();
    uint8_t type = 0;
    try {
        type = ParseTypeCode(text);
    } catch (const CUsageError& e) {
        throw CUsageError(e.what() + codes);
    }
    // A well-formed code must also name a sensor in the catalogue.
    if (CCatalogue().IndexOfType(type) < 0) {
        throw CUsageError("no sensor in the catalogue has type code " + FormatTypeCode(type) +
                          codes);
    }
    return type;
}

std::string FormatTypeCode(uint8_t type) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // High nibble, then low, in upper case and always two characters, so 10 gives "0A".
    return {kHex[type >> 4], kHex[type & 0x0F]};
}

bool TakeLogOption(const std::string& arg, CArgReader& reader, ELogMode& logMode,
                   std::string& path) {
    if (arg != "--parsed" && arg != "--raw") {
        return false;
    }
    // A second --parsed or --raw, of either kind, is refused. For this, logMode has to start at
    // kLogNone.
    if (logMode != kLogNone) {
        throw CUsageError("--parsed and --raw cannot be combined");
    }
    logMode = arg == "--parsed" ? kLogParsed : kLogRaw;
    path = reader.Value(arg);
    return true;
}

long ParseNumber(const std::string& option, const std::string& text, long lo, long hi) {
    char* end = nullptr;
    // errno is cleared first so that strtol's overflow error shows. lo and hi are both allowed, so
    // "1" passes a range from 1 to 86400.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < lo || value > hi) {
        throw CUsageError(option + " takes a whole number from " + std::to_string(lo) + " to " +
                          std::to_string(hi) + ", not '" + text + "'");
    }
    return value;
}

double ParseSeconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Negative, infinite and NaN values are refused. "1.5" gives 1.5, while "1.5s" is an error.
    if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(v) || v < 0) {
        throw CUsageError(option + " needs a number of seconds of at least 0, not '" + text + "'");
    }
    return v;
}

bool CTimeRange::Take(const std::string& arg, CArgReader& reader) {
    if (arg == "--from") {
        m_dFrom = ParseSeconds(arg, reader.Value(arg));
    } else if (arg == "--to") {
        m_to = ParseSeconds(arg, reader.Value(arg));
    } else {
        return false;
    }
    return true;
}

void CTimeRange::Check() const {
    // Only an end at or before the start is refused. --to alone is checked against m_dFrom's
    // default.
    if (m_to && *m_to <= m_dFrom) {
        throw CUsageError("--to must be later than --from");
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw CUsageError("cannot read " + path + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Only bad() counts as a read failure here.
    if (file.bad()) {
        throw CUsageError("cannot read " + path);
    }
    return text.str();
}

CMark ParseMark(const std::string& text) {
    // Only the first colon splits, so the text may hold colons itself: "12.5:a:b" gives 12.5 s and
    // "a:b".
    const size_t colon = text.find(':');
    char* end = nullptr;
    const std::string number = text.substr(0, colon);
    const double seconds = std::strtod(number.c_str(), &end);
    // !(seconds >= 0) refuses NaN as well as negatives. The time may be at most a day, and the
    // text after the colon must not be empty.
    if (colon == std::string::npos || number.empty() || end == nullptr || *end != '\0' ||
        !(seconds >= 0) || seconds > 24 * 3600.0 || colon + 1 >= text.size()) {
        throw CUsageError("--mark needs SECONDS:TEXT, not '" + text + "'");
    }
    return {seconds, text.substr(colon + 1)};
}

void CheckMarksWithin(const std::vector<CMark>& marks, long seconds) {
    for (const auto& [at, text] : marks) {
        // A mark exactly at the end of the recording is allowed. Only a later one is refused.
        if (at > static_cast<double>(seconds)) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", at);
            throw CUsageError("--mark at " + std::string(number) +
                              " s is past the end of the recording (--seconds " +
                              std::to_string(seconds) + ")");
        }
    }
}

}  // namespace somatrix::cli
