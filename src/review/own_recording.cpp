/*
 * Decides from an EDF header's equipment subfield and its signals' digital ranges whether a file
 * is one of this program's recordings. ApplyDataEnd then turns that recording's data-end
 * annotation into a trailing gap in every signal. Every range must be either the recorder's range
 * or the full 24-bit range. After that, the equipment "Somatrix" is accepted, any 24-bit signal is
 * otherwise rejected, and the rest must start with a sensor tag.
 */
#include "review/own_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "recording/recording_signals.h"
#include "recording/recording_texts.h"
#include "review/review_source.h"

namespace somatrix {

namespace {
// The signed 24-bit extremes, as BDF digital ranges use.
constexpr int kBdfLow = -8388608;
constexpr int kBdfHigh = 8388607;
}  // namespace

bool IsOwnRecording(const std::string& equipment,
                    const std::vector<std::pair<int, int>>& digitalRanges) {
    // A file with no signals is never counted as ours.
    if (digitalRanges.empty()) {
        return false;
    }
    bool wide = false;
    for (const auto& [low, high] : digitalRanges) {
        wide = wide || (low == kBdfLow && high == kBdfHigh);
        // A single signal that spans neither range rejects the whole file.
        if ((low != kNoData || high != kMaxValue - kDigitalShift) &&
            (low != kBdfLow || high != kBdfHigh)) {
            return false;
        }
    }
    if (equipment == "Somatrix") {
        return true;
    }
    if (wide) {
        return false;  // only review's own BDF+ saves have 24-bit signals
    }
    // EDFlib gives the subfield's underscores back as spaces.
    const std::string tag = equipment.substr(0, equipment.find_first_of(" _"));
    // Tries every byte value, since the tag may be any sensor's.
    for (int t = 0; t < 256; ++t) {
        const std::string known = SensorTag(static_cast<uint8_t>(t));
        if (known == tag) {
            return true;
        }
    }
    return false;
}

void ApplyDataEnd(std::vector<CSourceSignal>& signals, std::vector<CAnnotation>& annotations) {
    // Only the first data-end annotation is used and removed.
    const auto end = std::find_if(annotations.begin(), annotations.end(), [](const CAnnotation& a) {
        return a.m_strText == recording_text::kDataEnd;
    });
    if (end == annotations.end()) {
        return;
    }
    const double seconds = end->m_fOnset;
    annotations.erase(end);
    for (CSourceSignal& s : signals) {
        const auto n = static_cast<uint32_t>(s.m_samples.size());
        // The small offset keeps a product just above a whole number from rounding up a sample.
        // For example, 12.5 s at 256 per second gives 3200.
        const double at = std::ceil(seconds * s.m_fRate - 1e-6);
        // A negative or NaN time, or one at or past this signal's end, leaves the signal
        // unchanged.
        if (!(at >= 0) || at >= n) {
            continue;
        }
        const auto from = static_cast<uint32_t>(at);
        // The gaps are in order; one reaching the end already is extended.
        if (!s.m_gaps.empty() && s.m_gaps.back().m_nEnd >= from) {
            s.m_gaps.back().m_nEnd = n;
            s.m_gaps.back().m_nStart = std::min(s.m_gaps.back().m_nStart, from);
        } else {
            // Otherwise a new gap covers [from, n).
            s.m_gaps.push_back({from, n});
        }
    }
}

}  // namespace somatrix
