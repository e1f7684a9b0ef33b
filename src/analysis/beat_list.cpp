/*
 * Keeps one recording's beats as ascending, distinct sample indices, which the binary searches in
 * Toggle and Within rely on. Detect finds them between the data gaps, Set takes them from
 * elsewhere, and Toggle and Cut edit them. Detect and Set also store the sample pointer, count,
 * rate, source and gaps that Snap reads to place an added beat on the wave, so the samples must
 * stay valid until SetSamples or Clear replaces the pointer.
 */
#include "analysis/beat_list.h"

#include <algorithm>
#include <cmath>

namespace somatrix {

void CBeatList::Detect(const uint16_t* samples, uint32_t count, double rate, EBeatSource source,
                       std::vector<CSampleGap> gaps) {
    m_pSamples = samples;
    // A null pointer counts as no samples, so Detect finds no beats and Snap returns a click
    // unchanged.
    m_nCount = samples ? count : 0;
    // A rate that is not positive or is NaN becomes 200 samples per second, which keeps Times and
    // Snap's windows finite.
    m_fRate = rate > 0 ? rate : 200;
    m_eSource = source;
    m_gaps = std::move(gaps);
    m_beats = DetectBeatsBetweenGaps(m_nCount, m_gaps, m_fRate, source,
                                     [&](int64_t i) { return static_cast<double>(samples[i]); });
    m_bEdited = false;
}

void CBeatList::Set(std::vector<int64_t> beats, const uint16_t* samples, uint32_t count,
                    double rate, EBeatSource source, std::vector<CSampleGap> gaps) {
    m_pSamples = samples;
    m_nCount = samples ? count : 0;
    m_fRate = rate > 0 ? rate : 200;
    m_eSource = source;
    m_gaps = std::move(gaps);
    std::sort(beats.begin(), beats.end());
    beats.erase(std::unique(beats.begin(), beats.end()), beats.end());
    // Sorting first is what lets unique drop every duplicate, so {5, 3, 5} gives {3, 5}. The gap
    // test reads m_gaps because `gaps` has already been moved from.
    std::erase_if(beats, [&](int64_t b) { return InGap(m_gaps, b); });
    m_beats = std::move(beats);
    m_bEdited = false;
}

void CBeatList::Clear() {
    m_beats.clear();
    m_pSamples = nullptr;
    m_nCount = 0;
    m_gaps.clear();
    m_bEdited = false;
}

int64_t CBeatList::Snap(int64_t sample) const {
    if (!m_pSamples || m_nCount == 0) {
        return sample;
    }
    // The search stays within the stretch of data that holds `sample`.
    int64_t first = 0;
    int64_t last = static_cast<int64_t>(m_nCount) - 1;
    // DataRuns is ascending, so the first run ending after `sample` either holds it or is the run
    // after the gap it lies in. Past every run, the whole signal stays the range.
    for (const auto& [a, b] : DataRuns(m_gaps, m_nCount)) {
        if (sample < b) {
            first = a;
            last = b - 1;
            break;
        }
    }
    // At 200 samples per second the search reaches 12 samples (60 ms) each way and d is 8 samples
    // (40 ms); both are at least 1.
    const int64_t reach = std::max<int64_t>(1, std::llround(0.06 * m_fRate));
    const int64_t d = std::max<int64_t>(1, std::llround(0.04 * m_fRate));
    // Clamping to the run repeats its edge sample instead of reading across a gap.
    auto at = [&](int64_t i) {
        return static_cast<double>(m_pSamples[std::clamp<int64_t>(i, first, last)]);
    };
    int64_t best = std::clamp<int64_t>(sample, first, last);
    double bestScore = -1;
    for (int64_t i = std::max<int64_t>(first, sample - reach); i <= std::min(last, sample + reach);
         ++i) {
        // The same fiducial points as the detector's.
        const double score = m_eSource == EBeatSource::Ecg
                                 ? std::abs(at(i) - 0.5 * (at(i - d) + at(i + d)))
                                 : at(i + d / 2 + 1) - at(i - d / 2 - 1);
        // Only a strictly greater score replaces the best, so ties go to the earliest index.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

int CBeatList::Toggle(int64_t sample, int64_t tolerance) {
    auto it = std::lower_bound(m_beats.begin(), m_beats.end(), sample);
    auto nearest = m_beats.end();
    if (it != m_beats.end()) {
        nearest = it;
    }
    // The earlier neighbour wins only when it is strictly closer: with beats {100, 120}, a click
    // at 110 picks 120.
    if (it != m_beats.begin() &&
        (nearest == m_beats.end() || sample - *(it - 1) < *nearest - sample)) {
        nearest = it - 1;
    }
    if (nearest != m_beats.end() && std::abs(*nearest - sample) <= tolerance) {
        m_beats.erase(nearest);
        m_bEdited = true;
        return -1;
    }
    if (InGap(m_gaps, sample)) {
        return 0;
    }
    m_bEdited = true;
    const int64_t beat = Snap(sample);
    auto at = std::lower_bound(m_beats.begin(), m_beats.end(), beat);
    // The snapped position may already hold a beat; inserting only when it is absent keeps the
    // list distinct.
    if (at == m_beats.end() || *at != beat) {
        m_beats.insert(at, beat);
    }
    return 1;
}

void CBeatList::Cut(int64_t start, int64_t end) {
    if (end <= start) {
        return;
    }
    std::vector<int64_t> kept;
    kept.reserve(m_beats.size());
    for (int64_t b : m_beats) {
        if (b < start) {
            kept.push_back(b);
        } else if (b >= end) {
            // Cutting [100, 150) drops beats 100 to 149 and moves 200 to 150, so the order is
            // kept.
            kept.push_back(b - (end - start));
        }
    }
    m_beats = std::move(kept);
}

std::pair<size_t, size_t> CBeatList::Within(int64_t from, int64_t to) const {
    const auto first = std::lower_bound(m_beats.begin(), m_beats.end(), from) - m_beats.begin();
    const auto last = std::lower_bound(m_beats.begin(), m_beats.end(), to) - m_beats.begin();
    // Both bounds come from lower_bound, so `to` is excluded: beats {10, 20, 30} with [15, 30)
    // give {1, 2}. The max keeps a reversed range empty.
    return {static_cast<size_t>(first), static_cast<size_t>(std::max(first, last))};
}

std::vector<double> CBeatList::Times() const {
    std::vector<double> t;
    t.reserve(m_beats.size());
    for (int64_t b : m_beats) {
        t.push_back(static_cast<double>(b) / m_fRate);
    }
    return t;
}

}  // namespace somatrix
