#include "review/edf_own_load.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>
#include <sstream>

#include "review/edf_records.h"
#include "review/own_recording.h"

namespace somatrix {

namespace {

constexpr double kMaxSamples = 4294967295.0;

// One signal's place on the time axis and its digital-to-display mapping.
struct CPlacement {
    int64_t m_nPerRecord = 0;
    double m_fRate = 0;  // samples per second, exact
    int32_t m_nDigMin = 0;
    int32_t m_nDigMax = 0;
    int m_nShift = 0;              // 24-bit spans keep their top 16 bits
    bool m_bInvert = false;        // a negative gain, turned round so that values rise upwards
    bool m_bGapAtMinimum = false;  // our own recording: the digital minimum is "no data"
    bool m_bInGap = false;
    uint64_t m_nEnd = 0;       // samples placed so far
    uint64_t m_nRecordAt = 0;  // where the current record's samples go
    bool m_bStarted = false;
    uint16_t m_nHeld = 0;
    uint8_t m_nHeldLow = 0;
};

// The first sample of record `r` of a signal whose samples so far end at `end`: its own time,
// or straight after the samples before when it would overlap them. Negative when the place is
// past the 32-bit sample range.
double RecordPlace(const CEdfRecordTimes& times, double origin, const CPlacement& p, int64_t r,
                   uint64_t end) {
    const double at = std::round((times.Onset(r) - origin) * p.m_fRate);
    if (!(at <= kMaxSamples)) {
        return -1;
    }
    return std::max(at, static_cast<double>(end));
}

class CSourceFiller final : public CEdfRecordSink {
public:
    CSourceFiller(std::vector<CSourceSignal>& signals, std::vector<CPlacement>& places,
                  const CEdfRecordTimes& times, double origin,
                  std::vector<CAnnotation>& annotations)
        : m_signals(signals),
          m_places(places),
          m_times(times),
          m_fOrigin(origin),
          m_annotations(annotations) {}

    void Samples(size_t k, int64_t record, int64_t first, const int32_t* values,
                 size_t n) override {
        CPlacement& p = m_places[k];
        CSourceSignal& s = m_signals[k];
        const bool fine = p.m_nShift > 0;
        if (first == 0) {
            // The sizes were counted with the same places, so the record fits.
            p.m_nRecordAt =
                static_cast<uint64_t>(RecordPlace(m_times, m_fOrigin, p, record, p.m_nEnd));
            if (p.m_nRecordAt > p.m_nEnd) {
                s.m_gaps.push_back(
                    {static_cast<uint32_t>(p.m_nEnd), static_cast<uint32_t>(p.m_nRecordAt)});
                Hold(s, p.m_nEnd, p.m_nRecordAt, p.m_nHeld, p.m_nHeldLow, fine);
            }
        }
        const uint64_t at = p.m_nRecordAt + static_cast<uint64_t>(first);
        uint16_t* out = s.m_samples.data() + at;
        uint8_t* low = fine ? s.m_lowBits.data() + at : nullptr;
        const int64_t span = static_cast<int64_t>(p.m_nDigMax) - p.m_nDigMin;
        const int64_t mask = (int64_t{1} << p.m_nShift) - 1;
        for (size_t j = 0; j < n; ++j) {
            if (p.m_bGapAtMinimum && values[j] <= p.m_nDigMin) {
                const auto index = static_cast<uint32_t>(at + j);
                if (p.m_bInGap && !s.m_gaps.empty() && s.m_gaps.back().m_nEnd == index) {
                    s.m_gaps.back().m_nEnd = index + 1;
                } else {
                    s.m_gaps.push_back({index, index + 1});
                }
                p.m_bInGap = true;
                out[j] = j > 0 ? out[j - 1] : p.m_nHeld;
                if (fine) {
                    low[j] = j > 0 ? low[j - 1] : p.m_nHeldLow;
                }
                continue;
            }
            p.m_bInGap = false;
            const int32_t d = std::clamp(values[j], p.m_nDigMin, p.m_nDigMax);
            const int64_t x = static_cast<int64_t>(d) - p.m_nDigMin;
            const int64_t full = p.m_bInvert ? span - x : x;
            out[j] = static_cast<uint16_t>(full >> p.m_nShift);
            if (fine) {
                low[j] = static_cast<uint8_t>(full & mask);
            }
        }
        if (n > 0) {
            if (!p.m_bStarted && at > 0) {
                // A leading gap takes the first value, so that it adds no false extreme.
                Hold(s, 0, at, out[0], fine ? low[0] : uint8_t{0}, fine);
            }
            p.m_bStarted = true;
            p.m_nHeld = out[n - 1];
            p.m_nHeldLow = fine ? low[n - 1] : uint8_t{0};
        }
        p.m_nEnd = p.m_nRecordAt + static_cast<uint64_t>(first) + n;
    }

    void AnnotationArea(int64_t, const uint8_t* area, size_t n) override {
        ParseAnnotationArea(area, n, m_fOrigin, m_annotations);
    }

private:
    // Samples [from, to) without data repeat one value.
    static void Hold(CSourceSignal& s, uint64_t from, uint64_t to, uint16_t value, uint8_t low,
                     bool fine) {
        std::fill(s.m_samples.begin() + static_cast<int64_t>(from),
                  s.m_samples.begin() + static_cast<int64_t>(to), value);
        if (fine) {
            std::fill(s.m_lowBits.begin() + static_cast<int64_t>(from),
                      s.m_lowBits.begin() + static_cast<int64_t>(to), low);
        }
    }

private:
    std::vector<CSourceSignal>& m_signals;
    std::vector<CPlacement>& m_places;
    const CEdfRecordTimes& m_times;
    double m_fOrigin;
    std::vector<CAnnotation>& m_annotations;
};

// The equipment subfield of an EDF+ recording field ("Startdate dd-MMM-yyyy admincode
// technician equipment ...").
std::string EquipmentOf(const std::string& recording) {
    std::istringstream fields(recording);
    std::string field;
    for (int k = 0; k < 5 && fields >> field; ++k) {
    }
    return fields ? field : std::string();
}

int64_t StartSeconds(const CEdfHeader& h) {
    std::tm start{};
    start.tm_year = h.m_nYear - 1900;
    start.tm_mon = h.m_nMonth - 1;
    start.tm_mday = h.m_nDay;
    start.tm_hour = h.m_nHour;
    start.tm_min = h.m_nMinute;
    start.tm_sec = h.m_nSecond;
    start.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&start);
    return seconds < 0 ? 0 : static_cast<int64_t>(seconds);
}

}  // namespace

bool LoadEdfWithOwnReader(CEdfBytes& bytes, CReviewSource& source, CEdfHeader& header,
                          CEdfRefusal& refusal, uint64_t maxGapSamples) {
    source.Clear();
    if (!ReadEdfHeader(bytes, header, refusal)) {
        return false;
    }
    CEdfRecordTimes times;
    if (!ReadRecordTimes(header, bytes, times, refusal)) {
        return false;
    }
    // The samples' time 0 is the first record's onset when it is a part of a second (the
    // start's fraction, as EDF+ keeps it); a later first record leaves a gap before it.
    const double origin = times.m_fFirst >= 0 && times.m_fFirst < 1 ? times.m_fFirst : 0;

    // Our own recordings (one cut short whose journal is gone comes here) keep their "no data".
    std::vector<std::pair<int, int>> ranges;
    for (const CEdfSignalHeader& h : header.m_signals) {
        if (!h.m_bAnnotations) {
            ranges.emplace_back(h.m_nDigMin, h.m_nDigMax);
        }
    }
    const bool ours = header.m_bPlus && IsOwnRecording(EquipmentOf(header.m_strRecording), ranges);

    std::vector<CSourceSignal> signals;
    std::vector<CPlacement> places;
    uint64_t gapSamples = 0;
    for (const CEdfSignalHeader& h : header.m_signals) {
        if (h.m_bAnnotations) {
            continue;
        }
        CPlacement p;
        p.m_nPerRecord = h.m_nSamplesPerRecord;
        p.m_fRate = static_cast<double>(h.m_nSamplesPerRecord) / header.m_fRecordSeconds;
        p.m_nDigMin = h.m_nDigMin;
        p.m_nDigMax = h.m_nDigMax;
        const int64_t span = static_cast<int64_t>(h.m_nDigMax) - h.m_nDigMin;
        while ((span >> p.m_nShift) > 0xFFFF) {
            ++p.m_nShift;
        }
        CSourceSignal s;
        s.m_strLabel = h.m_strLabel;
        s.m_strUnit = h.m_strUnit;
        s.m_strTransducer = h.m_strTransducer;
        s.m_strPrefilter = h.m_strPrefilter;
        s.m_fRate = p.m_fRate;
        const double unit = (h.m_fPhysMax - h.m_fPhysMin) / static_cast<double>(span);
        const double step = unit * static_cast<double>(int64_t{1} << p.m_nShift);
        p.m_bInvert = unit < 0;
        p.m_bGapAtMinimum = ours;
        s.m_nDroppedBits = p.m_nShift;
        s.m_fScale = p.m_bInvert ? -step : step;
        // The physical value of full value 0: the minimum, or the top of the range turned round.
        s.m_fOffset = p.m_bInvert ? h.m_fPhysMin + static_cast<double>(span) * unit : h.m_fPhysMin;
        s.m_digital = {h.m_nDigMin, h.m_nDigMax, h.m_fPhysMin, h.m_fPhysMax,
                       h.m_nDigMin, span,        p.m_bInvert,  true};
        // Count the samples with the places the fill will use.
        uint64_t end = 0;
        for (int64_t r = 0; r < header.m_nRecords; ++r) {
            const double at = RecordPlace(times, origin, p, r, end);
            if (at < 0 || at + static_cast<double>(p.m_nPerRecord) > kMaxSamples) {
                refusal = {};
                refusal.m_nKind = EEdfRefusal::kTooLong;
                return false;
            }
            gapSamples += static_cast<uint64_t>(at) - end;
            if (gapSamples > maxGapSamples) {
                refusal = {};
                refusal.m_nKind = EEdfRefusal::kTooLong;
                return false;
            }
            end = static_cast<uint64_t>(at) + static_cast<uint64_t>(p.m_nPerRecord);
        }
        try {
            s.m_samples.resize(static_cast<size_t>(end));
            if (p.m_nShift > 0) {
                s.m_lowBits.resize(static_cast<size_t>(end));
            }
        } catch (const std::bad_alloc&) {
            refusal = {};
            refusal.m_nKind = EEdfRefusal::kOutOfMemory;
            return false;
        }
        signals.push_back(std::move(s));
        places.push_back(p);
    }
    if (signals.empty() && !header.m_bPlus) {  // EDF+ may hold annotations alone
        refusal = {};
        refusal.m_nKind = EEdfRefusal::kNoSignal;
        return false;
    }
    std::vector<CAnnotation> annotations;
    CSourceFiller filler(signals, places, times, origin, annotations);
    if (!StreamEdfRecords(header, bytes, filler, refusal)) {
        return false;
    }
    if (ours) {
        ApplyDataEnd(signals, annotations);
    }
    source.SetEdf(std::move(signals), StartSeconds(header), origin, std::move(annotations));
    source.SetHeaderFields(header.m_strPatient, header.m_strRecording);
    return true;
}

std::string EdfReadNotes(const CEdfHeader& h) {
    std::string notes;
    if (h.m_nCutBytes > 0 || h.m_nMissingRecords > 0) {
        notes += "the file ends before its last data record does: " + std::to_string(h.m_nRecords) +
                 " whole records read, " + std::to_string(h.m_nCutBytes) +
                 " bytes of a record cut short left out";
        if (h.m_nMissingRecords > 0) {
            notes += ", " + std::to_string(h.m_nMissingRecords) +
                     " records the header counts are missing";
        }
        notes += "\n";
    }
    if (h.m_nRecordsInHeader < 0) {
        notes += "the header gives no record count (-1): " + std::to_string(h.m_nRecords) +
                 " records counted from the file's size\n";
    }
    if (h.m_bPlusWithoutAnnotations) {
        notes += "the header says \"" + h.m_strReserved.substr(0, 5) +
                 "\" but no signal holds annotations: read as plain EDF\n";
    }
    return notes;
}

}  // namespace somatrix
