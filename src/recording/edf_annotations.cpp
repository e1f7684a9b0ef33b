#include "recording/edf_annotations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "recording/edf_layout.h"

namespace somatrix {

namespace {

struct CFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Seconds with up to four decimals (EDF+ keeps 100-microsecond onsets), no trailing zeros.
std::string FormatSeconds(double seconds) {
    const long long ticks = std::llround(std::fabs(seconds) * 10000.0);
    std::string text = std::to_string(ticks / 10000);
    if (ticks % 10000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%04lld", ticks % 10000);
        std::string f = fraction;
        while (f.back() == '0') {
            f.pop_back();
        }
        text += f;
    }
    return (seconds < 0 && ticks != 0 ? "-" : "+") + text;
}

// The text with the bytes that delimit annotation lists replaced by spaces.
std::string CleanText(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        if (c == '\x14' || c == '\x15' || c == '\0') {
            c = ' ';
        }
    }
    return clean;
}

// Shortens UTF-8 text to at most `bytes` bytes without splitting a character.
std::string ShortenUtf8(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return text.substr(0, n);
}

// Bytes in use at the start of an annotation area: up to and including the zero that ends its
// last annotation list.
size_t UsedBytes(const std::string& area) {
    const size_t last = area.find_last_not_of('\0');
    return last == std::string::npos ? 0 : std::min(area.size(), last + 2);
}

}  // namespace

std::string FormatTal(const CAnnotation& a) {
    std::string tal = FormatSeconds(a.m_fOnset);
    if (a.m_fDuration >= 0) {
        tal += '\x15' + FormatSeconds(a.m_fDuration).substr(1);
    }
    tal += '\x14' + CleanText(a.m_strText) + '\x14';
    tal.push_back('\0');
    return tal;
}

int AnnotationSignalsFor(size_t annotations, long long records) {
    if (records <= 0) {
        return 1;
    }
    // One annotation signal holds about one annotation a record, and annotations that share a
    // record move on to the next ones with room. A second signal only when they outnumber the
    // records (some readers, biosig's among them, fail on files with two).
    const long long needed = static_cast<long long>(annotations) < records
                                 ? 1
                                 : 1 + static_cast<long long>(annotations) / records;
    return static_cast<int>(std::clamp<long long>(needed, 1, 64));
}

namespace {

// The file's annotation areas, record by record, and how full they are.
class CAnnotationAreas {
public:
    CAnnotationAreas(std::FILE* f, const CEdfLayout& layout, long long records)
        : m_f(f), m_layout(layout), m_nRecords(records) {}

    // Writes `tal` into `record` when one of its areas has room; true when it is there (also
    // when an earlier close that did not finish wrote it already). False with `error` set when
    // the file cannot be read or written.
    bool TryPlace(long long record, const std::string& tal, bool& placed, std::string& error) {
        placed = false;
        for (const auto& [offset, bytes] : m_layout.m_annotationAreas) {
            const long long at =
                m_layout.m_nHeaderBytes + record * m_layout.m_nRecordBytes + offset;
            m_area.assign(static_cast<size_t>(bytes), '\0');
            if (std::fseek(m_f, at, SEEK_SET) != 0 ||
                std::fread(m_area.data(), 1, m_area.size(), m_f) != m_area.size()) {
                error = "cannot read the annotations";
                return false;
            }
            if (m_area.find(tal) != std::string::npos) {
                placed = true;
                return true;
            }
            const size_t used = UsedBytes(m_area);
            if (used + tal.size() <= m_area.size()) {
                if (std::fseek(m_f, at + static_cast<long long>(used), SEEK_SET) != 0 ||
                    std::fwrite(tal.data(), 1, tal.size(), m_f) != tal.size()) {
                    error = "cannot write the annotations";
                    return false;
                }
                placed = true;
                return true;
            }
        }
        return true;
    }

    // Places `tal` in the record of its onset, or else the nearest later record with room, or
    // else the nearest earlier one. Readers take every annotation of the file, wherever it is.
    bool Place(long long first, const std::string& tal, bool& placed, std::string& error) {
        for (long long r = first; r < m_nRecords; ++r) {
            if (!TryPlace(r, tal, placed, error) || placed) {
                return placed || error.empty();
            }
        }
        for (long long r = first - 1; r >= 0; --r) {
            if (!TryPlace(r, tal, placed, error) || placed) {
                return placed || error.empty();
            }
        }
        return true;
    }

private:
    std::FILE* m_f;
    const CEdfLayout& m_layout;
    long long m_nRecords;
    std::string m_area;
};

// The record of an onset (seconds from the header's whole start second), within the file.
long long RecordOf(double onset, long long records) {
    if (!(onset > 0)) {
        return 0;  // also a NaN
    }
    if (onset >= static_cast<double>(records)) {
        return records - 1;
    }
    return static_cast<long long>(onset);
}

// The fraction of a second at which the recording starts, from the time-keeping note of its first
// record: the onset of that record's first list, a number in [0, 1) in the files this program
// writes. Anything else (a damaged or hostile file) counts as 0.
double StartFraction(std::FILE* f, const CEdfLayout& layout) {
    std::string first(static_cast<size_t>(layout.m_annotationAreas.front().second), '\0');
    if (std::fseek(f, layout.m_nHeaderBytes + layout.m_annotationAreas.front().first, SEEK_SET) !=
            0 ||
        std::fread(first.data(), 1, first.size(), f) != first.size()) {
        return 0.0;
    }
    const size_t end = first.find('\x14');
    if (end == std::string::npos) {
        return 0.0;
    }
    const double fraction = std::strtod(first.substr(0, end).c_str(), nullptr);
    return fraction >= 0.0 && fraction < 1.0 ? fraction : 0.0;
}

// The index among all signals of the first annotation signal, from the header's labels.
long long FirstAnnotationSignal(const std::string& header, bool bdf) {
    const auto signals = static_cast<long long>(header.size() / 256) - 1;
    for (long long k = 0; k < signals; ++k) {
        if (header.compare(static_cast<size_t>(256 + 16 * k), 16,
                           bdf ? "BDF Annotations " : "EDF Annotations ") == 0) {
            return k;
        }
    }
    return -1;
}

// Rewrites the file with `extra` more bytes (whole samples) at the end of every record's first
// annotation area: a new file beside it, renamed over it when complete, so a failure leaves the
// file as it was. Used when the annotations outnumber the room EDFlib gave them.
bool WidenFirstArea(const std::string& path, const CEdfLayout& layout, long long records,
                    int64_t extra, std::string& error) {
    const auto [areaOffset, areaBytes] = layout.m_annotationAreas.front();
    const int64_t samples = (areaBytes + extra) / layout.m_nSampleBytes;
    if (samples > (int64_t{1} << 24)) {
        error = "no room for every annotation";
        return false;
    }
    const std::string wider = path + ".wider";
    bool ok = false;
    {
        std::unique_ptr<std::FILE, CFileCloser> in(std::fopen(path.c_str(), "rb"));
        std::unique_ptr<std::FILE, CFileCloser> out(std::fopen(wider.c_str(), "wb"));
        if (!in || !out) {
            error = "cannot write " + wider;
            return false;
        }
        std::string header(static_cast<size_t>(layout.m_nHeaderBytes), '\0');
        ok = std::fread(header.data(), 1, header.size(), in.get()) == header.size();
        const long long signal = FirstAnnotationSignal(header, layout.m_nSampleBytes == 3);
        ok = ok && signal >= 0;
        if (ok) {
            // Samples per record follow 16 + 80 + 8 + 4 * 8 + 80 bytes of fields per signal.
            const long long signals = static_cast<long long>(header.size() / 256) - 1;
            char field[32];
            std::snprintf(field, sizeof field, "%-8lld", static_cast<long long>(samples));
            header.replace(static_cast<size_t>(256 + signals * 216 + signal * 8), 8, field, 8);
            ok = std::fwrite(header.data(), 1, header.size(), out.get()) == header.size();
        }
        std::vector<char> record(static_cast<size_t>(layout.m_nRecordBytes));
        const std::vector<char> zeros(static_cast<size_t>(extra), '\0');
        const auto split = static_cast<size_t>(areaOffset + areaBytes);
        for (long long r = 0; r < records && ok; ++r) {
            ok = std::fread(record.data(), 1, record.size(), in.get()) == record.size() &&
                 std::fwrite(record.data(), 1, split, out.get()) == split &&
                 std::fwrite(zeros.data(), 1, zeros.size(), out.get()) == zeros.size() &&
                 std::fwrite(record.data() + split, 1, record.size() - split, out.get()) ==
                     record.size() - split;
        }
        ok = ok && std::fflush(out.get()) == 0;
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(wider, path, ec);
    }
    if (!ok || ec) {
        std::filesystem::remove(wider, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool PlaceAnnotations(const std::string& path, const std::vector<CAnnotation>& annotations,
                      std::string& error, double recordSeconds) {
    if (annotations.empty()) {
        return true;
    }
    std::unique_ptr<std::FILE, CFileCloser> f(std::fopen(path.c_str(), "r+b"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    CEdfLayout layout;
    if (!ReadEdfLayout(f.get(), layout, error, true)) {
        return false;
    }
    if (layout.m_annotationAreas.empty()) {
        error = "the file has no annotation signal";
        return false;
    }
    std::fseek(f.get(), 0, SEEK_END);
    const long long size = std::ftell(f.get());
    const long long records = (size - layout.m_nHeaderBytes) / layout.m_nRecordBytes;
    if (records <= 0) {
        error = "the file has no data record";
        return false;
    }
    // Onsets in the file count from the header's whole start second; the first record's
    // time-keeping note carries the fraction of a second at which the recording starts.
    const double startFraction = StartFraction(f.get(), layout);
    std::vector<CAnnotation> sorted = annotations;
    for (CAnnotation& a : sorted) {
        a.m_fOnset += startFraction;
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const CAnnotation& a, const CAnnotation& b) {
        return a.m_fOnset < b.m_fOnset;
    });
    size_t largest = 0;
    for (const auto& [offset, bytes] : layout.m_annotationAreas) {
        largest = std::max(largest, static_cast<size_t>(bytes));
    }
    // Room for the time-keeping note of a record (at most "+9999999\x14\x14\0").
    const size_t room = largest > 16 ? largest - 16 : 0;
    std::vector<std::pair<long long, std::string>> left;  // record of the onset, list
    {
        CAnnotationAreas areas(f.get(), layout, records);
        for (const CAnnotation& annotation : sorted) {
            std::string tal = FormatTal(annotation);
            if (tal.size() > room) {
                CAnnotation shorter = annotation;
                const size_t over = tal.size() - room;
                shorter.m_strText = ShortenUtf8(
                    CleanText(annotation.m_strText),
                    annotation.m_strText.size() > over ? annotation.m_strText.size() - over : 0);
                tal = FormatTal(shorter);
            }
            const long long first =
                RecordOf(annotation.m_fOnset / std::max(recordSeconds, 1e-3), records);
            bool placed = false;
            if (!areas.Place(first, tal, placed, error)) {
                error += " of " + path;
                return false;
            }
            if (!placed) {
                left.emplace_back(first, std::move(tal));
            }
        }
    }
    if (std::fflush(f.get()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    if (left.empty()) {
        return true;
    }
    // More annotations than the areas hold (many in a short file): every record's first area
    // grows by its share of the lists left plus the longest of them. A record that refuses a list
    // then holds more than its share, so some record always has room.
    f.reset();
    long long total = 0;
    size_t longest = 0;
    for (const auto& item : left) {
        total += static_cast<long long>(item.second.size());
        longest = std::max(longest, item.second.size());
    }
    int64_t extra = (total + records - 1) / records + static_cast<int64_t>(longest);
    extra += (layout.m_nSampleBytes - extra % layout.m_nSampleBytes) % layout.m_nSampleBytes;
    if (!WidenFirstArea(path, layout, records, extra, error)) {
        return false;
    }
    f.reset(std::fopen(path.c_str(), "r+b"));
    if (!f || !ReadEdfLayout(f.get(), layout, error, true)) {
        error = "cannot open " + path;
        return false;
    }
    CAnnotationAreas areas(f.get(), layout, records);
    bool allPlaced = true;
    for (const auto& [first, tal] : left) {
        bool placed = false;
        if (!areas.Place(first, tal, placed, error)) {
            error += " of " + path;
            return false;
        }
        allPlaced = allPlaced && placed;
    }
    if (std::fflush(f.get()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    if (!allPlaced) {
        error = "no room for every annotation";
    }
    return allPlaced;
}

}  // namespace somatrix
