/*
 * Reads the data records of an EDF or BDF file that an already-parsed header describes.
 * ReadRecordTimes runs first and takes each record's onset from the opening TAL of the first
 * annotation signal; for a continuous file only the first record is read. StreamEdfRecords then
 * goes through the file record by record and signal by signal. It turns 16- or 24-bit
 * little-endian samples into int32 and hands them to a CEdfRecordSink in chunks, while annotation
 * areas go to the sink whole. ParseAnnotationArea splits such an area into its TALs.
 */
#include "review/edf_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace somatrix {

namespace {

// perChunk is the smaller of the largest signal's samples per record and this size divided by the
// sample width; with 3-byte BDF samples the cap is 349525.
constexpr size_t kChunkBytes = size_t{1} << 20;  // read a signal's samples this much at a time
// Annotation areas are read whole; one larger than this is read only this far.
constexpr size_t kMaxAnnotationArea = size_t{16} << 20;

// "[+-]digits[.digits]" in [p, end); false for anything else.
bool ParseTime(const char* p, const char* end, bool needSign, double& value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    } else if (needSign) {
        return false;
    }
    // The digit-and-dot filter keeps out exponents and a second sign. A second dot, as in
    // "+1.2.3", passes the filter but stops from_chars early, so q != end refuses it.
    if (p == end || end - p > 40 ||
        !std::all_of(p, end, [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
        return false;
    }
    const auto [q, ec] = std::from_chars(p, end, value, std::chars_format::fixed);
    if (ec != std::errc() || q != end || !std::isfinite(value)) {
        return false;
    }
    value = negative ? -value : value;
    return true;
}

// Any width other than 2 is decoded as 3 bytes.
void DecodeSamples(const uint8_t* in, size_t n, int sampleBytes, int32_t* out) {
    if (sampleBytes == 2) {
        for (size_t j = 0; j < n; ++j) {
            // The cast through int16_t sign-extends; bytes 00 80 give -32768.
            out[j] = static_cast<int16_t>(static_cast<uint16_t>(in[2 * j] | (in[2 * j + 1] << 8)));
        }
        return;
    }
    for (size_t j = 0; j < n; ++j) {
        const uint32_t v = static_cast<uint32_t>(in[3 * j]) |
                           (static_cast<uint32_t>(in[3 * j + 1]) << 8) |
                           (static_cast<uint32_t>(in[3 * j + 2]) << 16);
        // Sign-extend the 24-bit value.
        out[j] = static_cast<int32_t>(v ^ 0x800000u) - 0x800000;
    }
}

// Records have a fixed size and follow the header directly, and the product is taken in int64.
int64_t RecordStart(const CEdfHeader& header, int64_t record) {
    return header.m_nHeaderBytes + record * header.m_nRecordBytes;
}

}  // namespace

// Returns the onset of the area's first TAL, or NaN when that TAL has no readable onset. Stored
// annotation onsets are made relative to `origin`. A duration that is absent or unreadable is -1.
double ParseAnnotationArea(const uint8_t* area, size_t n, double origin,
                           std::vector<CAnnotation>& out) {
    const auto* text = reinterpret_cast<const char*>(area);
    double first = std::numeric_limits<double>::quiet_NaN();
    bool firstSeen = false;
    for (size_t i = 0; i < n;) {
        // NUL padding between and after TALs is skipped.
        if (text[i] == '\0') {
            ++i;
            continue;
        }
        const char* tal = text + i;
        const auto* nul = static_cast<const char*>(std::memchr(tal, 0, n - i));
        // A TAL without a closing NUL runs to the area's end, and i then passes n, which ends the
        // loop.
        const char* end = nul != nullptr ? nul : text + n;
        i = static_cast<size_t>(end - text) + 1;
        const auto* stamp = static_cast<const char*>(std::memchr(tal, '\x14', end - tal));
        // A TAL without 0x14 carries no onset. It still counts as the first, so a later TAL cannot
        // supply the returned value.
        if (stamp == nullptr) {
            firstSeen = true;
            continue;
        }
        const auto* mark = static_cast<const char*>(std::memchr(tal, '\x15', stamp - tal));
        double onset = 0;
        double duration = -1.0;
        const bool timed = ParseTime(tal, mark != nullptr ? mark : stamp, true, onset);
        if (timed && mark != nullptr && !ParseTime(mark + 1, stamp, false, duration)) {
            duration = -1.0;
        }
        // Only the first TAL decides the return value; if its onset does not parse, NaN stays.
        if (!firstSeen) {
            firstSeen = true;
            if (timed) {
                first = onset;
            }
        }
        if (!timed) {
            continue;
        }
        // Each 0x14-separated text after the onset stamp is one annotation.
        // "+12.5\x152\x14Apnea\x14" yields "Apnea" at 12.5 - origin lasting 2, and empty texts
        // such as the time-keeping TAL's are dropped.
        for (const char* from = stamp + 1; from < end;) {
            const auto* to = static_cast<const char*>(std::memchr(from, '\x14', end - from));
            if (to == nullptr) {
                to = end;
            }
            if (to > from) {
                std::string note = EdfText(from, static_cast<size_t>(to - from));
                if (!note.empty()) {
                    out.push_back({onset - origin, duration, std::move(note)});
                }
            }
            from = to + 1;
        }
    }
    return first;
}

// `ordinary` counts only non-annotation signals, so the sink's index k matches a list of sample
// signals kept in header order. Within a record a signal's chunks arrive in order, with `first`
// the index of the chunk's first sample. The first failed read stops the stream.
bool StreamEdfRecords(const CEdfHeader& header, CEdfBytes& bytes, CEdfRecordSink& sink,
                      CEdfRefusal& refusal) {
    const auto fail = [&](EEdfRefusal kind) {
        refusal = {};
        refusal.m_nKind = kind;
        return false;
    };
    const auto bytesPerSample = static_cast<size_t>(header.m_nSampleBytes);
    // A chunk no larger than the largest signal's part of a record needs.
    int64_t largest = 1;
    for (const CEdfSignalHeader& s : header.m_signals) {
        largest = std::max(largest, s.m_bAnnotations ? 1 : s.m_nSamplesPerRecord);
    }
    const auto perChunk = static_cast<size_t>(
        std::min<int64_t>(largest, static_cast<int64_t>(kChunkBytes / bytesPerSample)));
    // With nothrow new, a failed allocation gives null, which the check below reports as out of
    // memory.
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[perChunk * bytesPerSample]);
    std::unique_ptr<int32_t[]> values(new (std::nothrow) int32_t[perChunk]);
    std::vector<uint8_t> area;
    if (!raw || !values) {
        return fail(EEdfRefusal::kOutOfMemory);
    }
    for (int64_t r = 0; r < header.m_nRecords; ++r) {
        size_t ordinary = 0;
        for (const CEdfSignalHeader& s : header.m_signals) {
            // m_nOffset is the signal's byte offset inside a record.
            const int64_t at = RecordStart(header, r) + s.m_nOffset;
            if (s.m_bAnnotations) {
                const size_t size = static_cast<size_t>(std::min<int64_t>(
                    s.m_nSamplesPerRecord * header.m_nSampleBytes, kMaxAnnotationArea));
                try {
                    area.resize(size);
                } catch (const std::bad_alloc&) {
                    return fail(EEdfRefusal::kOutOfMemory);
                }
                if (!bytes.Read(at, area.data(), size)) {
                    return fail(EEdfRefusal::kReadError);
                }
                sink.AnnotationArea(r, area.data(), size);
                continue;
            }
            // Example: a BDF signal with 500000 samples per record and perChunk 349525 arrives as
            // chunks of 349525 and 150475, the second with first = 349525.
            for (int64_t done = 0; done < s.m_nSamplesPerRecord;) {
                const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(perChunk),
                                                                     s.m_nSamplesPerRecord - done));
                if (!bytes.Read(at + done * header.m_nSampleBytes, raw.get(), n * bytesPerSample)) {
                    return fail(EEdfRefusal::kReadError);
                }
                DecodeSamples(raw.get(), n, header.m_nSampleBytes, values.get());
                sink.Samples(ordinary, r, done, values.get(), n);
                done += static_cast<int64_t>(n);
            }
            ++ordinary;
        }
    }
    return true;
}

// Stored onsets exist only for discontinuous files. Otherwise records are evenly spaced: with a
// first onset of 0.25 and 30 s records, record 2 starts at 60.25.
double CEdfRecordTimes::Onset(int64_t record) const {
    if (!m_onsets.empty()) {
        return m_onsets[static_cast<size_t>(record)];
    }
    return m_fFirst + static_cast<double>(record) * m_fRecordSeconds;
}

bool ReadRecordTimes(const CEdfHeader& header, CEdfBytes& bytes, CEdfRecordTimes& times,
                     CEdfRefusal& refusal) {
    times = {};
    times.m_fRecordSeconds = header.m_fRecordSeconds;
    const auto keeper = std::find_if(header.m_signals.begin(), header.m_signals.end(),
                                     [](const CEdfSignalHeader& s) { return s.m_bAnnotations; });
    // Plain EDF, or EDF+ without an annotation signal, keeps only the record duration.
    if (!header.m_bPlus || keeper == header.m_signals.end()) {
        return true;
    }
    // The time-keeping list comes first in the first annotation signal: only up to its first
    // 0x14 is needed, which lies in the area's first bytes.
    const auto size = static_cast<size_t>(
        std::min<int64_t>(keeper->m_nSamplesPerRecord * header.m_nSampleBytes, 64));
    uint8_t head[64];
    const auto onsetOf = [&](int64_t r, double& onset) {
        if (!bytes.Read(RecordStart(header, r) + keeper->m_nOffset, head, size)) {
            refusal = {};
            refusal.m_nKind = EEdfRefusal::kReadError;
            return false;
        }
        // If the first 64 bytes hold no 0x14, or the onset does not parse, `onset` keeps what the
        // caller passed. Only a failed read is an error.
        const auto* stamp = static_cast<const uint8_t*>(std::memchr(head, '\x14', size));
        if (stamp != nullptr) {
            const auto* mark = static_cast<const uint8_t*>(
                std::memchr(head, '\x15', static_cast<size_t>(stamp - head)));
            double value = 0;
            if (ParseTime(reinterpret_cast<const char*>(head),
                          reinterpret_cast<const char*>(mark != nullptr ? mark : stamp), true,
                          value)) {
                onset = value;
            }
        }
        return true;
    };
    if (!onsetOf(0, times.m_fFirst)) {
        return false;
    }
    // A continuous file needs only the first onset; Onset derives the rest.
    if (!header.m_bDiscontinuous) {
        return true;
    }
    try {
        times.m_onsets.resize(static_cast<size_t>(header.m_nRecords));
    } catch (const std::bad_alloc&) {
        refusal = {};
        refusal.m_nKind = EEdfRefusal::kOutOfMemory;
        return false;
    }
    for (int64_t r = 0; r < header.m_nRecords; ++r) {
        // A record whose list cannot be read follows the one before.
        double onset = r == 0
                           ? times.m_fFirst
                           : times.m_onsets[static_cast<size_t>(r - 1)] + header.m_fRecordSeconds;
        if (r > 0 && !onsetOf(r, onset)) {
            return false;
        }
        times.m_onsets[static_cast<size_t>(r)] = onset;
    }
    return true;
}

}  // namespace somatrix
