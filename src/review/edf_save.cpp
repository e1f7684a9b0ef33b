#include "review/edf_save.h"

#include <edflib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "recording/edf_annotations.h"
#include "recording/edf_start_time.h"
#include "recording/recording_signals.h"
#include "review/edf_identity.h"
#include "review/file_replace.h"

namespace somatrix {

namespace {

struct CSavedSignal {
    std::string m_strLabel;
    std::string m_strUnit;
    double m_fRate = 1;
    uint32_t m_nPerRecord = 1;  // samples a data record
    double m_fScale = 1.0;
    double m_fOffset = 0.0;
    const uint16_t* m_pSamples = nullptr;
    uint32_t m_nFirst = 0;
    uint32_t m_nLast = 0;
    const std::vector<CSampleGap>* m_pGaps = nullptr;
    std::string m_strTransducer;
    std::string m_strPrefilter;
    // A signal of more than 16 bits: the low bits beside m_pSamples, and the file's own digital
    // mapping to write the samples back as they were.
    const uint8_t* m_pLow = nullptr;
    int m_nLowBits = 0;
    CDigitalMap m_digital;

    uint32_t Full(uint64_t i) const {
        return m_pLow != nullptr ? (uint32_t{m_pSamples[i]} << m_nLowBits) | m_pLow[i]
                                 : m_pSamples[i];
    }
};

// BDF+ digital values of signals written with "no data" (24 bits): full value v is v - shift, and
// the digital minimum is "no data", as in the 16-bit layout.
constexpr int kBdfNoData = -8388608;
constexpr int kBdfShift = 8388607;
constexpr int kBdfMaxFull = 16777214;

bool InGap(const std::vector<CSampleGap>* gaps, uint32_t i, size_t& cursor) {
    if (gaps == nullptr) {
        return false;
    }
    while (cursor < gaps->size() && (*gaps)[cursor].m_nEnd <= i) {
        ++cursor;
    }
    return cursor < gaps->size() && (*gaps)[cursor].m_nStart <= i;
}

std::string Ascii(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // A micro sign (Latin-1 or Greek) becomes the "u" of "uV", as EDF writes it.
        if ((u == 0xC2 && next == 0xB5) || (u == 0xCE && next == 0xBC)) {
            out += 'u';
            ++i;
            continue;
        }
        out += (u >= 0x20 && u < 0x7F) ? text[i] : '_';
    }
    return out;
}

// The shortest whole number of seconds (EDFlib takes at most 60) in which every signal has a
// whole number of samples: 1 for whole rates, 10 for 0.1 Hz, 2 for 12.5 Hz. Each signal's
// samples a record follow from it.
int FitRecordSeconds(std::vector<CSavedSignal>& signals) {
    int seconds = 60;
    for (int d = 1; d <= 60; ++d) {
        const bool whole = std::all_of(signals.begin(), signals.end(), [d](const CSavedSignal& s) {
            const double n = s.m_fRate * d;
            return n >= 0.5 && std::abs(n - std::round(n)) < 1e-6 * std::max(1.0, n);
        });
        if (whole) {
            seconds = d;
            break;
        }
    }
    for (CSavedSignal& s : signals) {
        s.m_nPerRecord = static_cast<uint32_t>(std::max(1.0, std::round(s.m_fRate * seconds)));
    }
    return seconds;
}

bool WriteFile(const std::string& path, const std::vector<CSavedSignal>& signals,
               int64_t startSeconds, double startFraction,
               const std::vector<CAnnotation>& annotations, int recordSeconds, long long records,
               const CReviewSource& source, std::string& error) {
    // A signal of more than 16 bits keeps them: the file is BDF+ (24 bits a sample).
    const bool bdf = std::any_of(signals.begin(), signals.end(),
                                 [](const CSavedSignal& s) { return s.m_pLow != nullptr; });
    const int h = edfopen_file_writeonly(path.c_str(),
                                         bdf ? EDFLIB_FILETYPE_BDFPLUS : EDFLIB_FILETYPE_EDFPLUS,
                                         static_cast<int>(signals.size()));
    if (h < 0) {
        error = "cannot create " + path;
        return false;
    }
    const bool gaps = std::any_of(signals.begin(), signals.end(), [](const CSavedSignal& s) {
        return s.m_pGaps != nullptr && !s.m_pGaps->empty();
    });
    // Without "no data" a 24-bit signal is written with its file's own digital and physical
    // numbers, so that every sample reads back exactly as it was; with it, in the 24-bit form of
    // the layout below.
    const auto asInFile = [gaps](const CSavedSignal& s) {
        return s.m_pLow != nullptr && !gaps && s.m_digital.m_bKnown;
    };
    edf_set_number_of_annotation_signals(h, AnnotationSignalsFor(annotations.size(), records));
    edf_set_datarecord_duration(h, recordSeconds * 100000);  // in 10 µs
    for (size_t k = 0; k < signals.size(); ++k) {
        const CSavedSignal& s = signals[k];
        const int i = static_cast<int>(k);
        edf_set_samplefrequency(h, i, static_cast<int>(s.m_nPerRecord));
        if (asInFile(s)) {
            edf_set_digital_minimum(h, i, s.m_digital.m_nDigMin);
            edf_set_digital_maximum(h, i, s.m_digital.m_nDigMax);
            edf_set_physical_minimum(h, i, s.m_digital.m_fPhysMin);
            edf_set_physical_maximum(h, i, s.m_digital.m_fPhysMax);
        } else if (s.m_pLow != nullptr) {
            const double step = std::ldexp(s.m_fScale, -s.m_nLowBits);
            edf_set_digital_minimum(h, i, kBdfNoData);
            edf_set_digital_maximum(h, i, kBdfMaxFull - kBdfShift);
            edf_set_physical_minimum(h, i, s.m_fOffset - step);
            edf_set_physical_maximum(h, i, s.m_fOffset + step * kBdfMaxFull);
        } else {
            // Display value v is digital v - 32767; the digital minimum stays "no data".
            edf_set_digital_minimum(h, i, kNoData);
            edf_set_digital_maximum(h, i, kMaxValue - kDigitalShift);
            edf_set_physical_minimum(h, i, s.m_fOffset - s.m_fScale);
            edf_set_physical_maximum(h, i, s.m_fOffset + s.m_fScale * kMaxValue);
        }
        edf_set_label(h, i, Ascii(s.m_strLabel).c_str());
        edf_set_physical_dimension(h, i, Ascii(s.m_strUnit).c_str());
        edf_set_transducer(h, i, Ascii(s.m_strTransducer).c_str());
        edf_set_prefilter(h, i, Ascii(s.m_strPrefilter).c_str());
    }
    SetEdfStartTime(h, EdfStartOf(startSeconds, startFraction));
    // "No data" is written as the digital minimum: such a file must name Somatrix as its
    // equipment, to be read as one of ours again. Without gaps the file keeps its own; a BDF+
    // without gaps claims nothing, as its digital minimum may be a real sample.
    const bool keepEquipment = !gaps && !source.RecordingField().empty();
    if (!keepEquipment && (!bdf || gaps)) {
        edf_set_equipment(h, "Somatrix");
    }
    SetEdfIdentity(h, source.PatientField(), source.RecordingField(), keepEquipment);
    std::vector<int16_t> buffer;
    std::vector<int> wide;  // BDF+
    std::vector<size_t> cursors(signals.size(), 0);
    bool ok = true;
    for (long long r = 0; r < records && ok; ++r) {
        for (size_t k = 0; k < signals.size() && ok; ++k) {
            const CSavedSignal& s = signals[k];
            const bool inFile = asInFile(s);
            buffer.assign(s.m_nPerRecord, static_cast<int16_t>(kNoData));
            wide.assign(s.m_nPerRecord, s.m_pLow != nullptr ? kBdfNoData : kNoData);
            for (uint32_t j = 0; j < s.m_nPerRecord; ++j) {
                const uint64_t i = s.m_nFirst + static_cast<uint64_t>(r) * s.m_nPerRecord + j;
                if (i >= s.m_nLast || InGap(s.m_pGaps, static_cast<uint32_t>(i), cursors[k])) {
                    continue;
                }
                if (inFile) {
                    wide[j] = static_cast<int>(s.m_digital.Digital(s.Full(i)));
                } else if (s.m_pLow != nullptr) {
                    wide[j] =
                        static_cast<int>(std::min<uint32_t>(s.Full(i), kBdfMaxFull)) - kBdfShift;
                } else {
                    buffer[j] = static_cast<int16_t>(std::min<int>(s.m_pSamples[i], kMaxValue) -
                                                     kDigitalShift);
                    wide[j] = buffer[j];
                }
            }
            ok = (bdf ? edfwrite_digital_samples(h, wide.data())
                      : edfwrite_digital_short_samples(h, buffer.data())) == 0;
        }
    }
    if (edfclose_file(h) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return PlaceAnnotations(path, annotations, error, recordSeconds);
}

// A signal the user said is an ECG or a pulse wave says so in its label, so that the file
// carries the choice to any reader.
std::string KindLabel(const std::string& label, ESignalKind kind) {
    const char* prefix = kind == ESignalKind::kEcg     ? "ECG"
                         : kind == ESignalKind::kPulse ? "Pulse"
                                                       : nullptr;
    if (prefix == nullptr) {
        return label;
    }
    std::string lower = label;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string lowerPrefix = kind == ESignalKind::kEcg ? "ecg" : "pulse";
    return lower.rfind(lowerPrefix, 0) == 0 ? label : std::string(prefix) + " " + label;
}

}  // namespace

int FirstWideSignal(const CReviewSource& source) {
    if (source.Format() != ESourceFormat::kEdf) {
        return -1;
    }
    for (size_t k = 0; k < source.Signals().size(); ++k) {
        if (source.Signals()[k].Full().m_pLow != nullptr) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

bool SaveEdfFile(const std::string& path, const CReviewSource& source, uint32_t first,
                 uint32_t last, std::string& error) {
    last = std::min(last, source.SampleCount());
    first = std::min(first, last);
    const double from = source.SampleSeconds(first) - source.SampleSeconds(0);
    const double seconds = static_cast<double>(last - first) / source.SampleRate();
    std::vector<CSavedSignal> signals;
    if (source.Format() == ESourceFormat::kEdf) {
        for (size_t k = 0; k < source.Signals().size(); ++k) {
            const CSourceSignal& in = source.Signals()[k];
            CSavedSignal s{KindLabel(in.m_strLabel, source.DeclaredKind(k)),
                           in.m_strUnit,
                           in.m_fRate > 0 ? in.m_fRate : 1.0,
                           1,
                           in.m_fScale,
                           in.m_fOffset,
                           in.m_samples.data(),
                           0,
                           0,
                           &in.m_gaps,
                           in.m_strTransducer,
                           in.m_strPrefilter,
                           nullptr,
                           0,
                           {}};
            const CFullSamples full = in.Full();
            s.m_pLow = full.m_pLow;
            s.m_nLowBits = full.m_nLowBits;
            s.m_digital = in.m_digital;
            const auto n = static_cast<uint32_t>(in.m_samples.size());
            if (k == source.SelectedSignal()) {
                s.m_nFirst = first;
                s.m_nLast = last;
            } else {
                s.m_nFirst =
                    std::min<uint32_t>(n, static_cast<uint32_t>(std::llround(from * s.m_fRate)));
                s.m_nLast = std::min<uint32_t>(
                    n, static_cast<uint32_t>(std::llround((from + seconds) * s.m_fRate)));
            }
            signals.push_back(s);
        }
    } else {
        signals.push_back({"EEG",
                           "",
                           source.SampleRate(),
                           1,
                           1.0,
                           0.0,
                           source.Samples(),
                           first,
                           last,
                           nullptr,
                           "",
                           "",
                           nullptr,
                           0,
                           {}});
    }
    const int recordSeconds = FitRecordSeconds(signals);
    const auto records =
        std::max<long long>(1, static_cast<long long>(std::ceil(seconds / recordSeconds - 1e-9)));
    std::vector<CAnnotation> annotations;
    for (CAnnotation a : source.Annotations()) {
        if (a.m_fOnset >= from && a.m_fOnset < from + std::max(seconds, 1e-9)) {
            a.m_fOnset -= from;
            annotations.push_back(std::move(a));
        }
    }
    // The stretch starts at the time of its first sample.
    const double start = static_cast<double>(source.StartSeconds()) + source.StartFraction() +
                         (source.Format() == ESourceFormat::kEdf
                              ? from
                              : static_cast<double>(source.FormatSampleTime(first, nullptr)) -
                                    static_cast<double>(source.StartSeconds()));
    const double whole = std::floor(start);
    const std::string temporary = path + ".part";
    if (!WriteFile(temporary, signals, static_cast<int64_t>(whole), start - whole, annotations,
                   recordSeconds, records, source, error)) {
        std::remove(temporary.c_str());
        return false;
    }
    return ReplaceWithTemporary(temporary, path, error);
}

}  // namespace somatrix
