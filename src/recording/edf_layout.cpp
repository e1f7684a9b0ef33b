/*
 * Parses the fixed 256-byte header and the per-signal header block of an EDF+ file (or, when
 * `bdfToo` allows it, a BDF+ file) into a CEdfLayout. ParseField reads each numeric field.
 * ReadEdfLayout checks the signal count against the header size before it reads the signal block,
 * so that block never exceeds 4096 × 256 bytes. It then walks the signals in header order, summing
 * their byte widths into record offsets and sorting each signal into an annotation area or an
 * ordinary signal.
 */
#include "recording/edf_layout.h"

#include <cstdlib>
#include <cstring>

namespace somatrix {

namespace {

// An ASCII integer field of `n` bytes; false when it holds anything else.
bool ParseField(const char* p, size_t n, int64_t& value) {
    std::string text(p, n);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return false;
    }
    // Trims spaces at both ends, so "  12    " is read as 12.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    // strtoll accepts a leading sign, so negative values pass here and callers check ranges.
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // A field such as "12a" leaves `end` on 'a' and is rejected.
    if (end == nullptr || *end != '\0') {
        return false;
    }
    value = v;
    return true;
}

}  // namespace

bool ReadEdfLayout(std::FILE* f, CEdfLayout& layout, std::string& error, bool bdfToo) {
    // Reset first, so a failed read leaves an empty layout rather than a partial one.
    layout = {};
    char head[256];
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(head, 1, sizeof head, f) != sizeof head) {
        error = "header too short";
        return false;
    }
    int64_t headerBytes = 0;
    int64_t signals = 0;
    int64_t records = 0;
    const bool bdf = bdfToo && std::memcmp(head,
                                           "\xFF"
                                           "BIOSEMI",
                                           8) == 0;
    const int width = bdf ? 3 : 2;
    // The header size must match the signal count: 3 signals need 256 × 4 = 1024 bytes.
    if ((head[0] != '0' && !bdf) || !ParseField(head + 184, 8, headerBytes) ||
        !ParseField(head + 252, 4, signals) || signals < 1 || signals > 4096 ||
        headerBytes != 256 * (signals + 1)) {
        error = "not an EDF header";
        return false;
    }
    // An unreadable record count is stored as -1.
    if (!ParseField(head + 236, 8, records)) {
        records = -1;
    }
    std::vector<char> fields(static_cast<size_t>(256 * signals));
    if (std::fread(fields.data(), 1, fields.size(), f) != fields.size()) {
        error = "signal headers cut short";
        return false;
    }
    const auto ns = static_cast<size_t>(signals);
    int64_t offset = 0;
    for (size_t k = 0; k < ns; ++k) {
        int64_t samples = 0;
        // Samples per record follow 16 + 80 + 8 + 4 * 8 + 80 bytes of fields per signal.
        const char* field = fields.data() + ns * 216 + k * 8;
        if (!ParseField(field, 8, samples) || samples < 1 || samples > (int64_t{1} << 24)) {
            error = "bad samples per record";
            return false;
        }
        if (std::memcmp(fields.data() + k * 16, bdf ? "BDF Annotations " : "EDF Annotations ",
                        16) == 0) {
            // Offsets are in bytes: with 2-byte samples, signals of 256 and 1 samples sit at 0 and
            // 512, and a record is 514 bytes.
            layout.m_annotationAreas.emplace_back(offset, width * samples);
        } else {
            layout.m_signals.emplace_back(offset, samples);
        }
        offset += width * samples;
    }
    layout.m_nHeaderBytes = headerBytes;
    layout.m_nRecordBytes = offset;
    layout.m_nRecordsInHeader = records;
    layout.m_nSampleBytes = width;
    return true;
}

}  // namespace somatrix
