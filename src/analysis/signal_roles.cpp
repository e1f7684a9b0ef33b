/*
 * Gives each signal of a review source its part in inter-signal timing, and extracts a signal's
 * physical samples with its gaps as NaN. RoleOfSignal reads the lowercased label first and falls
 * back on BeatSourceOf to tell ECG from pulse. ChooseRoleSignals builds the role-to-index map from
 * the caller's declarations, then from RoleOfSignal.
 */
#include "analysis/signal_roles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "analysis/label_text.h"
#include "analysis/source_beats.h"

namespace somatrix {

std::optional<ESignalRole> RoleOfSignal(const CReviewSource& source, size_t k) {
    if (k >= source.SignalCount()) {
        return std::nullopt;
    }
    const std::string label = LowerLabel(source.SignalLabel(k));
    // Label prefixes are tested before BeatSourceOf, so a heart sound or respiration label wins
    // over any beat source.
    if (LabelStartsWith(label, "heart sound") || LabelStartsWith(label, "pcg") ||
        LabelStartsWith(label, "phono")) {
        return ESignalRole::kSound;
    }
    if (LabelStartsWith(label, "resp") || LabelStartsWith(label, "breath") ||
        LabelStartsWith(label, "thor")) {
        return ESignalRole::kBreath;
    }
    if (const auto beats = BeatSourceOf(source, k)) {
        return *beats == EBeatSource::Ecg ? ESignalRole::kEcg : ESignalRole::kPulse;
    }
    return std::nullopt;
}

std::map<ESignalRole, size_t> ChooseRoleSignals(const CReviewSource& source,
                                                const std::map<size_t, ESignalRole>& told) {
    std::map<ESignalRole, size_t> chosen;
    // emplace never replaces. Among told signals the lowest index of a role wins, and a detected
    // role only fills an empty role: told {3: kEcg} with signal 0 labelled ECG gives kEcg → 3.
    for (const auto& [k, role] : told) {
        chosen.emplace(role, k);
    }
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        if (told.count(k) == 0) {
            if (const auto role = RoleOfSignal(source, k)) {
                chosen.emplace(*role, k);
            }
        }
    }
    return chosen;
}

std::vector<double> PhysicalValues(const CSourceSignal& signal, size_t first, size_t last) {
    const CFullSamples full = signal.Full();
    last = std::min(last, signal.m_samples.size());
    // Bounds past the end shorten the result rather than fail; a first past last yields an empty
    // vector.
    first = std::min(first, last);
    std::vector<double> values(last - first);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = full.Physical(first + i);
    }
    for (const CSampleGap& gap : signal.m_gaps) {
        for (size_t i = std::max<size_t>(gap.m_nStart, first); i < gap.m_nEnd && i < last; ++i) {
            values[i - first] = NAN;
        }
    }
    return values;
}

std::vector<double> PhysicalValues(const CSourceSignal& signal) {
    return PhysicalValues(signal, 0, signal.m_samples.size());
}

}  // namespace somatrix
