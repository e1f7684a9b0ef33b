#pragma once
// What review mode shows: one opened recording, either a review file (one signal of 16-bit
// samples at exactly 200 per second, time-stamped segments) or an EDF+ recording (its own start
// time, one or more signals each at its own rate, annotations, stretches without data).
//
// Contract for the windows and tools that read it (GUI thread or one command-line thread):
// - One signal is shown at a time (SelectSignal). Samples(), SampleCount() and SampleRate() are
//   that signal's; the pointer stays valid until the next load, cut or selection.
// - Samples are unsigned 16-bit display values. Physical(v) turns one into the signal's physical
//   value in Unit(); for review files and Somatrix recordings of raw counts it is v itself. The
//   display values are for drawing: a signal of more than 16 bits (BDF) keeps the low bits they
//   leave out beside them, and FullSamples() gives every sample at the file's own precision, as
//   statistics, exports and analysis read it.
// - Gaps() lists the shown signal's sample ranges without data (paused or disconnected). Their
//   samples repeat the last value before the gap, so extremes and the trace stay sane; painters
//   leave those columns empty.
// - FormatSampleTime(s, text) is the time of sample s in whole seconds since 1970 (UTC), with
//   the local time text "%04d.%02d.%02d %02d:%02d:%02d.%03d"; SampleSeconds(s) is the time of
//   sample s in seconds from the recording's start.
// - Annotations are kept sorted by onset (seconds from the start); AddAnnotation returns the
//   index of the new entry. Review files have none and refuse none: annotations added to one
//   are kept in memory and lost only if the file is saved in the review format.
#include <cstdint>
#include <string>
#include <vector>

#include "recording/annotation.h"
#include "review/review_recording.h"

namespace somatrix {

// A range of sample indices [m_nStart, m_nEnd) that holds no data.
struct CSampleGap {
    uint32_t m_nStart = 0;
    uint32_t m_nEnd = 0;
    bool operator==(const CSampleGap&) const = default;
};

// One byte a sample: the low bits of a signal of more than 16 bits.
using CLowBitArray = std::vector<uint8_t, CSampleAllocator<uint8_t>>;

// A signal's samples at full precision: sample i is the display value with the low bits beside
// it, Full(i) = display << m_nLowBits | low, and its physical value m_fOffset + m_fStep * Full(i).
struct CFullSamples {
    const uint16_t* m_pHigh = nullptr;
    const uint8_t* m_pLow = nullptr;  // null: the display values are the whole samples
    int m_nLowBits = 0;
    double m_fStep = 1.0;
    double m_fOffset = 0.0;

    uint32_t Full(size_t i) const {
        return m_pLow != nullptr ? (uint32_t{m_pHigh[i]} << m_nLowBits) | m_pLow[i] : m_pHigh[i];
    }
    double Physical(size_t i) const { return m_fOffset + m_fStep * Full(i); }
};

// How a signal's full values go back onto the file's digital values, and the header's own
// numbers, so that an export can write the samples as the file had them.
struct CDigitalMap {
    int32_t m_nDigMin = 0;  // the header's digital and physical extremes
    int32_t m_nDigMax = 0;
    double m_fPhysMin = 0;
    double m_fPhysMax = 0;
    int64_t m_nBase = 0;  // digital = m_nBase + full, or m_nBase + m_nRange - full when inverted
    int64_t m_nRange = 0;
    bool m_bInverted = false;
    bool m_bKnown = false;  // false for signals that did not come from a file's header

    int64_t Digital(uint32_t full) const {
        return m_nBase + (m_bInverted ? m_nRange - int64_t{full} : int64_t{full});
    }
};

// One signal of an EDF+ recording as review holds it.
struct CSourceSignal {
    std::string m_strLabel;
    std::string m_strUnit;
    std::string m_strTransducer;  // as the file's header has them, carried into an export
    std::string m_strPrefilter;
    // Low bits of the file's samples that the 16-bit display values leave out (8 for a full
    // 24-bit BDF range); the physical step is m_fScale, that many bits coarser than the file's.
    int m_nDroppedBits = 0;
    // Those bits, one byte a sample beside m_samples, for a signal with dropped bits (empty
    // otherwise). A day at 24 bits costs 3 bytes a sample instead of 2.
    CLowBitArray m_lowBits;
    CDigitalMap m_digital;
    // Samples per second, exact: samples per record / record duration (0.1, 12.5, 256 ...).
    double m_fRate = 0;
    double m_fScale = 1.0;  // physical = m_fOffset + m_fScale * display value
    double m_fOffset = 0.0;
    CSampleArray m_samples;

    CFullSamples Full() const;
    std::vector<CSampleGap> m_gaps;
    // The lowest pyramid levels the loader made beside its read (for the signal shown first).
    CPyramidSeed m_seed;
};

enum class ESourceFormat { kNone, kReview, kEdf };

// What the user says a signal is where its label does not tell (an ECG labelled "EXG1").
enum class ESignalKind { kByLabel, kEcg, kPulse };

class CReviewSource {
public:
    // Empties the source (no format, no samples, no annotations).
    void Clear();
    // The review file just loaded into Recording() becomes the shown signal.
    void AdoptReviewRecording();
    // An EDF+ recording: its signals, start time (seconds since 1970, UTC, and the fraction of
    // a second) and annotations. Signal 0 is shown.
    void SetEdf(std::vector<CSourceSignal> channels, int64_t startSeconds, double startFraction,
                std::vector<CAnnotation> annotations);

    ESourceFormat Format() const { return m_nFormat; }
    bool Empty() const { return SampleCount() == 0; }

    // The shown signal.
    const uint16_t* Samples() const;
    uint32_t SampleCount() const;
    double SampleRate() const;
    const std::vector<CSampleGap>& Gaps() const;
    double Physical(uint16_t value) const;
    std::string Unit() const;
    // The shown signal at full precision (for review files, the samples themselves).
    CFullSamples FullSamples() const;

    // Signals (a review file has one, "EEG").
    size_t SignalCount() const;
    std::string SignalLabel(size_t k) const;
    size_t SelectedSignal() const { return m_nSelected; }
    void SelectSignal(size_t k);
    const std::vector<CSourceSignal>& Signals() const { return m_signals; }

    // The EDF header's patient and recording fields as read (UTF-8), carried into an export.
    void SetHeaderFields(std::string patient, std::string recording) {
        m_strPatientField = std::move(patient);
        m_strRecordingField = std::move(recording);
    }
    const std::string& PatientField() const { return m_strPatientField; }
    const std::string& RecordingField() const { return m_strRecordingField; }

    // What the user said signal `k` is (kByLabel until then; a load forgets it).
    void DeclareKind(size_t k, ESignalKind kind);
    ESignalKind DeclaredKind(size_t k) const {
        return k < m_declared.size() ? m_declared[k] : ESignalKind::kByLabel;
    }

    // Times.
    int64_t StartSeconds() const;  // 0 when unknown
    double StartFraction() const { return m_nFormat == ESourceFormat::kEdf ? m_fStartFraction : 0; }
    uint32_t FormatSampleTime(uint32_t s, std::string* text) const;
    double SampleSeconds(uint32_t s) const;
    // The first sample of the shown signal at or after `seconds` from the start (clamped).
    uint32_t SampleAt(double seconds) const;

    // Annotations.
    const std::vector<CAnnotation>& Annotations() const { return m_annotations; }
    size_t AddAnnotation(CAnnotation annotation);
    void RenameAnnotation(size_t k, const std::string& text);
    void RemoveAnnotation(size_t k);

    // Removes the samples [start, end) of the shown signal, and the same stretch of time from
    // every other signal; annotations inside go and later ones move up. Review files keep their
    // segment times as the review recording does.
    void CutSamples(uint32_t start, uint32_t end);

    // The shown signal's samples [first, last) as a single-segment review recording that starts
    // at the time of sample `first`.
    void ToReviewRecording(uint32_t first, uint32_t last, CReviewRecording& out) const;

    // The lowest pyramid levels the load made for the shown signal's first view, if any; a cut
    // drops them. Taking them leaves none behind.
    CPyramidSeed TakePyramidSeed();

    CReviewRecording& Recording() { return m_recording; }
    const CReviewRecording& Recording() const { return m_recording; }

private:
    ESourceFormat m_nFormat = ESourceFormat::kNone;
    CReviewRecording m_recording;
    std::vector<CSourceSignal> m_signals;
    size_t m_nSelected = 0;
    int64_t m_nStartSeconds = 0;
    double m_fStartFraction = 0.0;
    std::vector<CAnnotation> m_annotations;
    std::vector<ESignalKind> m_declared;
    std::string m_strPatientField;
    std::string m_strRecordingField;
};

}  // namespace somatrix
