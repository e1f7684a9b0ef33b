/*
 * Reads an EDF or BDF header from a CEdfBytes source and either fills a CEdfHeader or stops at the
 * first fault with a CEdfRefusal naming it. The file reader remembers where its stream stands and
 * seeks only when a read starts elsewhere; the memory reader copies from a caller-owned buffer.
 * ReadEdfHeader first checks the 8-byte version field, then reads the fixed 256-byte block and the
 * 256 bytes per signal. It works out each signal's byte offset within a record and how many whole
 * records the file holds. EdfText turns every text field into trimmed UTF-8.
 */
#include "review/edf_header.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace somatrix {

namespace {

constexpr int kMaxSignals = 9999;  // the signal count field has four digits
// A record of a day and more is no longer a record but a mistake (and keeps times in range).
constexpr double kMaxRecordSeconds = 1e6;

// Trims spaces only, not tabs or other whitespace: "  12  " gives "12", and a field of all spaces
// gives an empty string.
std::string Raw(const char* p, size_t n) {
    std::string s(p, n);
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// from_chars rejects a leading '+', so one is skipped here. The whole text must be used, so "12x"
// fails, and so do "" and a lone "+". A value that overflows int64_t gives an error code and also
// fails.
bool ParseInteger(const std::string& text, int64_t& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin < end && *begin == '+') {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    const auto [p, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && p == end;
}

// A number field; a decimal comma (some writers' locale) is read as a point.
bool ParseNumber(std::string text, double& value) {
    // "-0,5" becomes "-0.5". Text that parses to infinity or NaN is refused by the isfinite check.
    std::replace(text.begin(), text.end(), ',', '.');
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin < end && *begin == '+') {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    const auto [p, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && p == end && std::isfinite(value);
}

// A lead byte of 0xC0 or 0xC1 is refused, as is any above 0xF4, and a stray continuation byte
// fails the first branch. The check i + more >= n refuses a sequence cut off by the field's end.
// For example, with n = 5, a three-byte lead at i = 3 needs bytes 4 and 5, and 3 + 2 >= 5 rejects
// it.
bool IsValidUtf8(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        size_t more = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        if (i + more >= n) {
            return false;
        }
        for (size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += more + 1;
    }
    return true;
}

// Two decimal digits at `p`, or -1.
int TwoDigits(const char* p) {
    // Reads p[0] and p[1], so both bytes must be readable.
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') {
        return -1;
    }
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// "Startdate dd-MMM-yyyy ..." in an EDF+ recording field: the four-digit year, or -1.
int PlusYear(const std::string& recording) {
    // The layout is "Startdate " (10 characters), dd at 10, '-' at 12, the month letters at 13,
    // '-' at 16 and yyyy at 17 to 20, hence the minimum size of 21. "Startdate 02-MAY-2091 X"
    // gives 2091. The month letters are not checked.
    if (recording.size() < 21 || recording.compare(0, 10, "Startdate ") != 0 ||
        recording[12] != '-' || recording[16] != '-') {
        return -1;
    }
    const int high = TwoDigits(recording.data() + 17);
    const int low = TwoDigits(recording.data() + 19);
    return high < 0 || low < 0 ? -1 : high * 100 + low;
}

}  // namespace

// If the seek or tell fails, m_nSize stays 0 and every later read fails. m_nPosition stays -1, so
// the first Read always seeks.
CEdfFileBytes::CEdfFileBytes(const std::string& path) {
    m_pFile = std::fopen(path.c_str(), "rb");
    if (m_pFile == nullptr) {
        return;
    }
#ifdef _WIN32
    if (_fseeki64(m_pFile, 0, SEEK_END) == 0) {
        m_nSize = _ftelli64(m_pFile);
    }
#else
    if (fseeko(m_pFile, 0, SEEK_END) == 0) {
        m_nSize = ftello(m_pFile);
    }
#endif
    m_nSize = std::max<int64_t>(m_nSize, 0);
}

CEdfFileBytes::~CEdfFileBytes() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
    }
}

// The offset is checked before the size comparison, and the comparison is unsigned, so m_nSize -
// offset cannot go negative. A failed seek or a short read sets m_nPosition to -1, which forces a
// seek on the next call.
bool CEdfFileBytes::Read(int64_t offset, void* out, size_t n) {
    if (m_pFile == nullptr || offset < 0 || offset > m_nSize ||
        n > static_cast<uint64_t>(m_nSize - offset)) {
        return false;
    }
    if (offset != m_nPosition) {
#ifdef _WIN32
        const int moved = _fseeki64(m_pFile, offset, SEEK_SET);
#else
        const int moved = fseeko(m_pFile, offset, SEEK_SET);
#endif
        if (moved != 0) {
            m_nPosition = -1;
            return false;
        }
    }
    const size_t got = std::fread(out, 1, n, m_pFile);
    m_nPosition = got == n ? offset + static_cast<int64_t>(n) : -1;
    return got == n;
}

bool CEdfMemoryBytes::Read(int64_t offset, void* out, size_t n) {
    // Reading n = 0 at offset == size succeeds, and memcpy is skipped then.
    if (offset < 0 || static_cast<uint64_t>(offset) > m_nSize ||
        n > m_nSize - static_cast<size_t>(offset)) {
        return false;
    }
    if (n > 0) {
        std::memcpy(out, m_pData + offset, n);
    }
    return true;
}

// 0xB5 in a field that is not valid UTF-8 is read as Latin-1 and becomes 0xC2 0xB5. The bytes 0x80
// to 0x9F have no printable Latin-1 character and become spaces. Leading spaces are removed as
// well as trailing ones.
std::string EdfText(const char* field, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(field);
    std::string out;
    if (IsValidUtf8(p, n)) {
        out.assign(field, n);
        for (char& c : out) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                c = ' ';
            }
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
                out += ' ';
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    const size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos ? 0 : end + 1);
    const size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
}

std::string CEdfRefusal::Text() const {
    // m_nSignal is the zero-based index in the header, so the first signal reads as "signal 0".
    std::string where = m_nSignal >= 0 ? " of signal " + std::to_string(m_nSignal) : "";
    switch (m_nKind) {
        case EEdfRefusal::kNone:
            return {};
        case EEdfRefusal::kNotEdf:
            return "not an EDF or BDF file";
        case EEdfRefusal::kHeaderCut:
            return "the file ends inside its header";
        case EEdfRefusal::kBadField:
            return "the header field \"" + m_strField + "\"" + where + " holds \"" + m_strValue +
                   "\", which the format does not allow";
        case EEdfRefusal::kNoRecords:
            return "the file holds no whole data record";
        case EEdfRefusal::kTooLong:
            return "the recording is too long to hold (over 4294967295 samples in a signal, or "
                   "gaps between records longer than memory allows)";
        case EEdfRefusal::kNoSignal:
            return "the file holds only annotations, no signal";
        case EEdfRefusal::kReadError:
            return "read error";
        case EEdfRefusal::kOutOfMemory:
            return "out of memory";
    }
    return {};
}

bool ReadEdfHeader(CEdfBytes& bytes, CEdfHeader& header, CEdfRefusal& refusal) {
    // Both outputs are reset first, so nothing from an earlier call survives a refusal.
    header = {};
    refusal = {};
    const auto refuse = [&](EEdfRefusal kind) {
        refusal.m_nKind = kind;
        return false;
    };
    const auto badField = [&](const char* name, int signal, const std::string& value) {
        refusal.m_strField = name;
        refusal.m_nSignal = signal;
        // Before m_signals is sized, and for file-level fields (-1), the label stays empty.
        if (signal >= 0 && static_cast<size_t>(signal) < header.m_signals.size()) {
            refusal.m_strLabel = header.m_signals[static_cast<size_t>(signal)].m_strLabel;
        }
        refusal.m_strValue = EdfText(value.data(), value.size());
        return refuse(EEdfRefusal::kBadField);
    };
    char head[256];
    if (bytes.Size() < 8) {
        // An empty file is not EDF at all. One to seven bytes count as a header cut short.
        return refuse(bytes.Size() == 0 ? EEdfRefusal::kNotEdf : EEdfRefusal::kHeaderCut);
    }
    if (!bytes.Read(0, head, 8)) {
        return refuse(EEdfRefusal::kReadError);
    }
    if (static_cast<unsigned char>(head[0]) == 0xFF && std::memcmp(head + 1, "BIOSEMI", 7) == 0) {
        header.m_bBdf = true;
        header.m_nSampleBytes = 3;
    } else if (head[0] != '0' || Raw(head, 8) != "0") {
        return refuse(EEdfRefusal::kNotEdf);
    }
    if (bytes.Size() < 256) {
        return refuse(EEdfRefusal::kHeaderCut);
    }
    if (!bytes.Read(0, head, sizeof head)) {
        return refuse(EEdfRefusal::kReadError);
    }
    // The patient field is at bytes 8 to 87, the recording field at 88 to 167 and the reserved
    // field at 192 to 235.
    header.m_strPatient = EdfText(head + 8, 80);
    header.m_strRecording = EdfText(head + 88, 80);
    header.m_strReserved = EdfText(head + 192, 44);

    int64_t signals = 0;
    if (!ParseInteger(Raw(head + 252, 4), signals) || signals < 1 || signals > kMaxSignals) {
        return badField("number of signals", -1, std::string(head + 252, 4));
    }
    const auto ns = static_cast<size_t>(signals);
    // The header's size follows from the signal count; a wrong size field is not trusted.
    header.m_nHeaderBytes = 256 * (signals + 1);
    if (bytes.Size() < header.m_nHeaderBytes) {
        return refuse(EEdfRefusal::kHeaderCut);
    }

    // Start date and time: "dd.mm.yy" and "hh.mm.ss" (any separator).
    const int day = TwoDigits(head + 168);
    const int month = TwoDigits(head + 171);
    const int hour = TwoDigits(head + 176);
    const int minute = TwoDigits(head + 179);
    const int second = TwoDigits(head + 182);
    if (day < 1 || day > 31 || month < 1 || month > 12) {
        return badField("startdate of recording", -1, std::string(head + 168, 8));
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return badField("starttime of recording", -1, std::string(head + 176, 8));
    }
    // Year example: a recording field with 2091 and yy "91" gives 2091. If PlusYear gives 1999 but
    // yy is "98", the two disagree and yy wins, giving 1998. Without an EDF+ year, "85" gives 1985
    // and "84" gives 2084.
    const int yy = TwoDigits(head + 174);
    const int plusYear = PlusYear(header.m_strRecording);
    if (plusYear >= 1985 && (yy < 0 || plusYear % 100 == yy)) {
        header.m_nYear = plusYear;  // EDF+ gives the century, and years past 2084 ("yy")
    } else if (yy >= 0) {
        header.m_nYear = yy >= 85 ? 1900 + yy : 2000 + yy;
    } else {
        return badField("startdate of recording", -1, std::string(head + 168, 8));
    }
    header.m_nMonth = month;
    header.m_nDay = day;
    header.m_nHour = hour;
    header.m_nMinute = minute;
    header.m_nSecond = second;

    // -1 is allowed and means the record count is unknown. Anything below -1 is refused.
    if (!ParseInteger(Raw(head + 236, 8), header.m_nRecordsInHeader) ||
        header.m_nRecordsInHeader < -1) {
        return badField("number of data records", -1, std::string(head + 236, 8));
    }
    // A duration of 0 passes here. It is refused further down only when a non-annotation signal
    // exists.
    if (!ParseNumber(Raw(head + 244, 8), header.m_fRecordSeconds) || header.m_fRecordSeconds < 0 ||
        header.m_fRecordSeconds > kMaxRecordSeconds) {
        return badField("duration of a data record", -1, std::string(head + 244, 8));
    }

    // The signal fields are stored column by column: all labels first, then all transducers, and
    // so on. So field(before, width, k) is before * ns + k * width. With ns = 2, signal 1's unit
    // is at 96 * 2 + 1 * 8 = 200.
    std::vector<char> fields;
    try {
        fields.resize(256 * ns);
    } catch (const std::bad_alloc&) {
        return refuse(EEdfRefusal::kOutOfMemory);
    }
    if (!bytes.Read(256, fields.data(), fields.size())) {
        return refuse(EEdfRefusal::kReadError);
    }
    const auto field = [&](size_t before, size_t width, size_t k) {
        return fields.data() + before * ns + k * width;
    };
    // For BDF, "EDF+" is accepted as well as "BDF+".
    const bool plusNamed = header.m_strReserved.rfind(header.m_bBdf ? "BDF+" : "EDF+", 0) == 0 ||
                           header.m_strReserved.rfind("EDF+", 0) == 0;
    // These are the two's-complement limits of 16-bit or 24-bit samples.
    const int32_t digitalLow = header.m_bBdf ? -(1 << 23) : -32768;
    const int32_t digitalHigh = header.m_bBdf ? (1 << 23) - 1 : 32767;
    header.m_signals.resize(ns);
    int64_t offset = 0;
    bool anyAnnotations = false;
    bool anySignal = false;
    for (size_t k = 0; k < ns; ++k) {
        CEdfSignalHeader& s = header.m_signals[k];
        const int signal = static_cast<int>(k);
        s.m_strLabel = EdfText(field(0, 16, k), 16);
        s.m_strTransducer = EdfText(field(16, 80, k), 80);
        s.m_strUnit = EdfText(field(96, 8, k), 8);
        s.m_strPrefilter = EdfText(field(136, 80, k), 80);
        s.m_bAnnotations = s.m_strLabel == "EDF Annotations" || s.m_strLabel == "BDF Annotations";
        anyAnnotations = anyAnnotations || s.m_bAnnotations;
        anySignal = anySignal || !s.m_bAnnotations;
        // The upper bound of 2^40 keeps the running byte offset far from overflow. Example: 256
        // samples in 2-byte EDF add 512 bytes to the offset.
        if (!ParseInteger(Raw(field(216, 8, k), 8), s.m_nSamplesPerRecord) ||
            s.m_nSamplesPerRecord < 1 || s.m_nSamplesPerRecord > (int64_t{1} << 40)) {
            return badField("nr of samples in each data record", signal,
                            std::string(field(216, 8, k), 8));
        }
        s.m_nOffset = offset;
        offset += s.m_nSamplesPerRecord * header.m_nSampleBytes;
        if (s.m_bAnnotations) {
            continue;  // the other fields of an annotation signal carry nothing
        }
        int64_t digMin = 0;
        int64_t digMax = 0;
        // digMin must be below digitalHigh and digMax must be strictly above digMin, so the
        // digital span is at least 1.
        if (!ParseInteger(Raw(field(120, 8, k), 8), digMin) || digMin < digitalLow ||
            digMin >= digitalHigh) {
            return badField("digital minimum", signal, std::string(field(120, 8, k), 8));
        }
        if (!ParseInteger(Raw(field(128, 8, k), 8), digMax) || digMax <= digMin ||
            digMax > digitalHigh) {
            return badField("digital maximum", signal, std::string(field(128, 8, k), 8));
        }
        s.m_nDigMin = static_cast<int32_t>(digMin);
        s.m_nDigMax = static_cast<int32_t>(digMax);
        if (!ParseNumber(Raw(field(104, 8, k), 8), s.m_fPhysMin)) {
            return badField("physical minimum", signal, std::string(field(104, 8, k), 8));
        }
        // Only equal values are refused. A physical maximum below the minimum, meaning a negative
        // gain, is allowed.
        if (!ParseNumber(Raw(field(112, 8, k), 8), s.m_fPhysMax) || s.m_fPhysMax == s.m_fPhysMin) {
            return badField("physical maximum", signal, std::string(field(112, 8, k), 8));
        }
    }
    header.m_nRecordBytes = offset;
    header.m_bPlus = plusNamed && anyAnnotations;
    header.m_bPlusWithoutAnnotations = plusNamed && !anyAnnotations;
    // 'D' at index 4 is the "EDF+D" or "BDF+D" mark.
    header.m_bDiscontinuous =
        header.m_bPlus && header.m_strReserved.size() >= 5 && header.m_strReserved[4] == 'D';
    // A file that holds only annotations is kept only when it is EDF+ or BDF+.
    if (!anySignal && !header.m_bPlus) {
        return refuse(EEdfRefusal::kNoSignal);
    }
    if (anySignal && header.m_fRecordSeconds <= 0) {
        return badField("duration of a data record", -1, std::string(head + 244, 8));
    }

    // The records the file holds: whole ones only. A header of -1 (a recording not closed) is
    // counted from the size; a file shorter than its header says is read as far as it goes.
    const int64_t dataBytes = bytes.Size() - header.m_nHeaderBytes;
    // Every signal has at least one sample per record, so m_nRecordBytes > 0. dataBytes cannot be
    // negative, because the header size was checked against the file size. Example: with
    // recordBytes 1000 and dataBytes 2500, whole is 2. If the header says 5, then m_nRecords is 2,
    // m_nCutBytes 500 and m_nMissingRecords 3. If the header says -1, the missing count is 0.
    const int64_t whole = dataBytes / header.m_nRecordBytes;
    header.m_nRecords =
        header.m_nRecordsInHeader < 0 ? whole : std::min<int64_t>(whole, header.m_nRecordsInHeader);
    if (header.m_nRecordsInHeader < 0 || header.m_nRecordsInHeader > whole) {
        header.m_nCutBytes = dataBytes - whole * header.m_nRecordBytes;
        header.m_nMissingRecords =
            header.m_nRecordsInHeader < 0 ? 0 : header.m_nRecordsInHeader - whole;
    }
    // This covers a file with no whole record after its header, and a header that claims 0
    // records.
    if (header.m_nRecords < 1) {
        return refuse(EEdfRefusal::kNoRecords);
    }
    return true;
}

}  // namespace somatrix
