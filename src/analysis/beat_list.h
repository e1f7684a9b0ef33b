#pragma once
// The beats of a recording under review, as sample indices, kept through the student's edits:
// detected once when the recording is opened, then added to or removed with the mouse, moved
// with a cut, and handed to the strip, the statistics and the saved annotations. The list knows
// the recording's stretches without data: it holds no beat inside one, and tells which
// intervals reach across one (CrossesGap), which are no RR intervals.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/beat_detector.h"
#include "analysis/data_gaps.h"

namespace somatrix {

class CBeatList {
public:
    // Detects the beats of `samples` (their pointer is kept for snapping edits to the wave),
    // afresh after each of `gaps` (the samples without data, ascending).
    void Detect(const uint16_t* samples, uint32_t count, double rate, EBeatSource source,
                std::vector<CSampleGap> gaps = {});
    // Takes beats from elsewhere (stored annotations); sorted and de-duplicated, those inside a
    // gap left out.
    void Set(std::vector<int64_t> beats, const uint16_t* samples, uint32_t count, double rate,
             EBeatSource source, std::vector<CSampleGap> gaps = {});
    // New pointer to the same samples (after a cut moved them) and their gaps, beats unchanged.
    void SetSamples(const uint16_t* samples, uint32_t count, std::vector<CSampleGap> gaps = {}) {
        m_pSamples = samples;
        m_nCount = count;
        m_gaps = std::move(gaps);
    }
    void Clear();

    // The mouse: removes the beat nearest `sample` when one lies within `tolerance` samples;
    // otherwise adds one at the R peak (ECG) or the steepest upstroke (pulse) within 60 ms of
    // `sample` and on the same side of any gap. Returns +1 for an added beat, -1 for a removed
    // one, 0 for a click inside a gap, where no beat can be.
    int Toggle(int64_t sample, int64_t tolerance);
    // The samples [start, end) were cut out: their beats go, later ones move up.
    void Cut(int64_t start, int64_t end);

    const std::vector<int64_t>& Samples() const { return m_beats; }
    size_t Count() const { return m_beats.size(); }
    double Rate() const { return m_fRate; }
    EBeatSource Source() const { return m_eSource; }
    bool Edited() const { return m_bEdited; }
    // Index range [first, last) of the beats within the samples [from, to).
    std::pair<size_t, size_t> Within(int64_t from, int64_t to) const;
    // Beat times in seconds from the first sample.
    std::vector<double> Times() const;
    // The samples without data, and the same as times in the seconds of Times().
    const std::vector<CSampleGap>& Gaps() const { return m_gaps; }
    CTimeGaps GapTimes() const { return somatrix::GapTimes(m_gaps, m_fRate); }
    // True when the interval from beat sample `from` to beat sample `to` spans "no data".
    bool CrossesGap(int64_t from, int64_t to) const {
        return somatrix::CrossesGap(m_gaps, from, to);
    }

private:
    int64_t Snap(int64_t sample) const;

    std::vector<int64_t> m_beats;
    const uint16_t* m_pSamples = nullptr;
    uint32_t m_nCount = 0;
    std::vector<CSampleGap> m_gaps;
    double m_fRate = 200;
    EBeatSource m_eSource = EBeatSource::Ecg;
    bool m_bEdited = false;
};

}  // namespace somatrix
