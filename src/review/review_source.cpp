/*
 * Holds one opened recording, either in the review format (delegated to CReviewRecording) or as
 * EDF+ signals kept here. Each shown-signal query switches on m_nFormat and, for EDF+, checks
 * m_nSelected against the signal count before reading, falling back to the review recording or a
 * default. The time helpers convert between sample indices, seconds from the start and calendar
 * seconds. Annotations stay sorted by onset: SetEdf sorts them, AddAnnotation inserts in place,
 * and CutSamples drops and shifts them in order.
 */
#include "review/review_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace somatrix {

namespace {

// Gaps() returns a reference, so review files need a lasting empty list.
const std::vector<CSampleGap> kNoGaps;

// Uses the reentrant forms of localtime; false when the conversion fails.
bool LocalTime(int64_t seconds, std::tm& local) {
    const auto when = static_cast<std::time_t>(seconds);
#ifdef _WIN32
    return localtime_s(&local, &when) == 0;
#else
    return localtime_r(&when, &local) != nullptr;
#endif
}

// Removes [start, end) from a gap list and moves later gaps up by the removed count.
void CutGaps(std::vector<CSampleGap>& gaps, uint32_t start, uint32_t end) {
    const uint32_t removed = end - start;
    std::vector<CSampleGap> kept;
    for (CSampleGap g : gaps) {
        const auto map = [&](uint32_t i) {
            return i <= start ? i : (i >= end ? i - removed : start);
        };
        g = {map(g.m_nStart), map(g.m_nEnd)};
        if (g.m_nStart >= g.m_nEnd) {
            continue;
        }
        // Gaps brought together by the cut merge; for example, [5, 10) and [20, 25) (now [10, 15))
        // become [5, 15).
        if (!kept.empty() && kept.back().m_nEnd >= g.m_nStart) {
            kept.back().m_nEnd = std::max(kept.back().m_nEnd, g.m_nEnd);
        } else {
            kept.push_back(g);
        }
    }
    gaps.swap(kept);
}

}  // namespace

CFullSamples CSourceSignal::Full() const {
    CFullSamples full{m_samples.data(), nullptr, 0, m_fScale, m_fOffset};
    // Low bits are used only when there is one byte per sample. The step is the display step
    // divided by 2^bits, so a scale of 0.5 with 8 bits gives 0.5 / 256.
    if (m_nDroppedBits > 0 && m_lowBits.size() == m_samples.size()) {
        full.m_pLow = m_lowBits.data();
        full.m_nLowBits = m_nDroppedBits;
        full.m_fStep = std::ldexp(m_fScale, -m_nDroppedBits);
    }
    return full;
}

void CReviewSource::Clear() {
    m_nFormat = ESourceFormat::kNone;
    m_recording.Clear();
    m_signals.clear();
    m_nSelected = 0;
    m_nStartSeconds = 0;
    m_fStartFraction = 0.0;
    m_annotations.clear();
    m_declared.clear();
    m_strPatientField.clear();
    m_strRecordingField.clear();
}

void CReviewSource::DeclareKind(size_t k, ESignalKind kind) {
    if (k >= SignalCount()) {
        return;
    }
    // Grows on demand with kByLabel, so undeclared signals keep reading by label.
    if (m_declared.size() < SignalCount()) {
        m_declared.resize(SignalCount(), ESignalKind::kByLabel);
    }
    m_declared[k] = kind;
}

void CReviewSource::AdoptReviewRecording() {
    // The start time fields are not reset, because the review-format time getters read the review
    // recording instead.
    m_nFormat = ESourceFormat::kReview;
    m_signals.clear();
    m_nSelected = 0;
    m_annotations.clear();
    m_declared.clear();
}

void CReviewSource::SetEdf(std::vector<CSourceSignal> channels, int64_t startSeconds,
                           double startFraction, std::vector<CAnnotation> annotations) {
    m_recording.Clear();
    m_nFormat = ESourceFormat::kEdf;
    m_declared.clear();
    m_strPatientField.clear();
    m_strRecordingField.clear();
    m_signals = std::move(channels);
    m_nSelected = 0;
    m_nStartSeconds = startSeconds;
    m_fStartFraction = startFraction;
    m_annotations = std::move(annotations);
    // A stable sort keeps annotations with equal onsets in file order.
    std::stable_sort(
        m_annotations.begin(), m_annotations.end(),
        [](const CAnnotation& a, const CAnnotation& b) { return a.m_fOnset < b.m_fOnset; });
}

CPyramidSeed CReviewSource::TakePyramidSeed() {
    if (m_nFormat == ESourceFormat::kEdf) {
        // The exchange leaves an empty seed, so a second take gets nothing.
        return m_nSelected < m_signals.size() ? std::exchange(m_signals[m_nSelected].m_seed, {})
                                              : CPyramidSeed{};
    }
    return m_recording.TakePyramidSeed();
}

const uint16_t* CReviewSource::Samples() const {
    if (m_nFormat == ESourceFormat::kEdf && m_nSelected < m_signals.size()) {
        return m_signals[m_nSelected].m_samples.data();
    }
    return m_recording.Samples();
}

uint32_t CReviewSource::SampleCount() const {
    if (m_nFormat == ESourceFormat::kEdf) {
        return m_nSelected < m_signals.size()
                   ? static_cast<uint32_t>(m_signals[m_nSelected].m_samples.size())
                   : 0;
    }
    return m_recording.SampleCount();
}

double CReviewSource::SampleRate() const {
    if (m_nFormat == ESourceFormat::kEdf && m_nSelected < m_signals.size()) {
        const double rate = m_signals[m_nSelected].m_fRate;
        // A rate that is non-positive or not finite reads as 1, so divisions by the rate stay
        // finite.
        return rate > 0 && std::isfinite(rate) ? rate : 1.0;
    }
    return CReviewRecording::kSampleRate;
}

const std::vector<CSampleGap>& CReviewSource::Gaps() const {
    if (m_nFormat == ESourceFormat::kEdf && m_nSelected < m_signals.size()) {
        return m_signals[m_nSelected].m_gaps;
    }
    return kNoGaps;
}

double CReviewSource::Physical(uint16_t value) const {
    if (m_nFormat == ESourceFormat::kEdf && m_nSelected < m_signals.size()) {
        const CSourceSignal& s = m_signals[m_nSelected];
        return s.m_fOffset + s.m_fScale * value;
    }
    // Review and empty sources show raw values.
    return value;
}

CFullSamples CReviewSource::FullSamples() const {
    if (m_nFormat == ESourceFormat::kEdf && m_nSelected < m_signals.size()) {
        return m_signals[m_nSelected].Full();
    }
    return {Samples(), nullptr, 0, 1.0, 0.0};
}

std::string CReviewSource::Unit() const {
    if (m_nFormat == ESourceFormat::kEdf && m_nSelected < m_signals.size()) {
        return m_signals[m_nSelected].m_strUnit;
    }
    return {};
}

size_t CReviewSource::SignalCount() const {
    switch (m_nFormat) {
        case ESourceFormat::kEdf:
            return m_signals.size();
        case ESourceFormat::kReview:
            return 1;
        case ESourceFormat::kNone:
            break;
    }
    return 0;
}

std::string CReviewSource::SignalLabel(size_t k) const {
    if (m_nFormat == ESourceFormat::kEdf) {
        return k < m_signals.size() ? m_signals[k].m_strLabel : std::string();
    }
    // A review file has exactly one signal.
    return k == 0 && m_nFormat == ESourceFormat::kReview ? "EEG" : "";
}

void CReviewSource::SelectSignal(size_t k) {
    // Ignored for review files and out-of-range indices.
    if (m_nFormat == ESourceFormat::kEdf && k < m_signals.size()) {
        m_nSelected = k;
    }
}

int64_t CReviewSource::StartSeconds() const {
    if (m_nFormat == ESourceFormat::kEdf) {
        return m_nStartSeconds;
    }
    // Review files start at their first segment's time.
    return m_recording.SegmentCount() > 0 ? m_recording.SegmentTime()[0] : 0;
}

uint32_t CReviewSource::FormatSampleTime(uint32_t s, std::string* text) const {
    if (m_nFormat != ESourceFormat::kEdf) {
        return m_recording.FormatSampleTime(s, text);
    }
    if (text != nullptr) {
        text->clear();
    }
    // Whole and thousandths of seconds from the start, in integers where the rate is whole, so
    // that sample k lands exactly on its millisecond; any other rate in full precision.
    const double rate = SampleRate();
    // The start fraction is added before splitting off whole seconds, so a fraction that rounds to
    // 1000 ms carries into the seconds.
    const auto fractionMs = static_cast<uint64_t>(std::llround(m_fStartFraction * 1000.0));
    // At 256 per second, sample 300 gives 300000 / 256 = 1171 ms, truncated. At 12.5 per second,
    // sample 3 gives floor(240 + 1e-6) = 240, where the small offset keeps a result like 239.9999
    // from dropping a millisecond.
    const uint64_t ms =
        fractionMs + (rate == std::floor(rate) && rate <= 4294967295.0
                          ? uint64_t{s} * 1000 / static_cast<uint64_t>(rate)
                          : static_cast<uint64_t>(std::floor(s * 1000.0 / rate + 1e-6)));
    const int64_t t = m_nStartSeconds + static_cast<int64_t>(ms / 1000);
    std::tm local{};
    // The text stays empty if the local time cannot be formed, but the seconds are still returned.
    if (text != nullptr && LocalTime(t, local)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04d.%02d.%02d %02d:%02d:%02d.%03u",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, static_cast<unsigned>(ms % 1000));
        *text = buffer;
    }
    return static_cast<uint32_t>(t);
}

double CReviewSource::SampleSeconds(uint32_t s) const {
    if (m_nFormat == ESourceFormat::kReview && m_recording.SegmentCount() > 0) {
        // Segment time plus the position in the segment, from the first segment's time.
        const auto& starts = m_recording.SegmentStart();
        const auto& times = m_recording.SegmentTime();
        // Finds the last segment starting at or before s. With starts {0, 1000}, times {T, T + 60}
        // and 200 samples a second, s = 1200 gives 60 + 200 / 200 = 61 s.
        const size_t k =
            static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), s) - starts.begin());
        if (k > 0) {
            return static_cast<double>(times[k - 1]) - times[0] +
                   static_cast<double>(s - starts[k - 1]) / CReviewRecording::kSampleRate;
        }
    }
    return static_cast<double>(s) / SampleRate();
}

uint32_t CReviewSource::SampleAt(double seconds) const {
    // Zero, negative and NaN times all give sample 0.
    if (!(seconds > 0)) {
        return 0;
    }
    // Rounds up so the sample is at or after the time, clamped to one past the last sample.
    const double index = std::ceil(seconds * SampleRate() - 1e-6);
    return static_cast<uint32_t>(std::min(index, static_cast<double>(SampleCount())));
}

size_t CReviewSource::AddAnnotation(CAnnotation annotation) {
    // upper_bound places the new annotation after any with the same onset.
    const auto at =
        std::upper_bound(m_annotations.begin(), m_annotations.end(), annotation.m_fOnset,
                         [](double onset, const CAnnotation& a) { return onset < a.m_fOnset; });
    const auto index = static_cast<size_t>(at - m_annotations.begin());
    m_annotations.insert(at, std::move(annotation));
    return index;
}

void CReviewSource::RenameAnnotation(size_t k, const std::string& text) {
    if (k < m_annotations.size()) {
        m_annotations[k].m_strText = text;
    }
}

void CReviewSource::RemoveAnnotation(size_t k) {
    if (k < m_annotations.size()) {
        m_annotations.erase(m_annotations.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void CReviewSource::CutSamples(uint32_t start, uint32_t end) {
    // Accepts the bounds in either order and clamps them to the shown signal.
    if (start > end) {
        std::swap(start, end);
    }
    end = std::min(end, SampleCount());
    start = std::min(start, end);
    if (start == end) {
        return;
    }
    // The shown signal's rate turns the cut into a time span, which cuts the other signals and the
    // annotations.
    const double from = static_cast<double>(start) / SampleRate();
    const double to = static_cast<double>(end) / SampleRate();
    if (m_nFormat == ESourceFormat::kReview) {
        m_recording.CutSamples(start, end);
    } else if (m_nFormat == ESourceFormat::kEdf) {
        for (size_t k = 0; k < m_signals.size(); ++k) {
            CSourceSignal& signal = m_signals[k];
            // Any seed is dropped because its pyramid levels no longer match the samples.
            signal.m_seed = {};
            const auto n = static_cast<uint32_t>(signal.m_samples.size());
            // The shown signal is cut at the exact indices, and the others at their own rates,
            // rounded and clamped. For example, a cut of 2 to 3 s removes samples 25 to 38 at 12.5
            // per second.
            const uint32_t a =
                k == m_nSelected
                    ? start
                    : std::min(n, static_cast<uint32_t>(std::llround(from * signal.m_fRate)));
            const uint32_t b =
                k == m_nSelected
                    ? end
                    : std::min(n, static_cast<uint32_t>(std::llround(to * signal.m_fRate)));
            if (a >= b) {
                continue;
            }
            signal.m_samples.erase(signal.m_samples.begin() + a, signal.m_samples.begin() + b);
            // Low bits are erased only where they cover the cut.
            if (signal.m_lowBits.size() >= b) {
                signal.m_lowBits.erase(signal.m_lowBits.begin() + a, signal.m_lowBits.begin() + b);
            }
            CutGaps(signal.m_gaps, a, b);
        }
    }
    const double span = to - from;
    std::vector<CAnnotation> kept;
    for (CAnnotation a : m_annotations) {
        // Annotations inside the cut go, later ones move up by its span, and the order stays
        // sorted.
        if (a.m_fOnset >= from && a.m_fOnset < to) {
            continue;
        }
        if (a.m_fOnset >= to) {
            a.m_fOnset -= span;
        }
        kept.push_back(std::move(a));
    }
    m_annotations.swap(kept);
}

void CReviewSource::ToReviewRecording(uint32_t first, uint32_t last, CReviewRecording& out) const {
    out.Clear();
    last = std::min(last, SampleCount());
    first = std::min(first, last);
    // The single segment is stamped with the whole-second time of sample `first`.
    out.AddSegment(0, FormatSampleTime(first, nullptr));
    CSampleArray samples;
    samples.assign(Samples() + first, Samples() + last);
    out.AdoptSamples(std::move(samples));
}

}  // namespace somatrix
