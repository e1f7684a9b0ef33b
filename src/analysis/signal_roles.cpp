#include "analysis/signal_roles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "analysis/source_beats.h"

namespace somatrix {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::optional<ESignalRole> RoleOfSignal(const CReviewSource& source, size_t k) {
    if (k >= source.SignalCount()) {
        return std::nullopt;
    }
    const std::string label = Lower(source.SignalLabel(k));
    if (StartsWith(label, "heart sound") || StartsWith(label, "pcg") ||
        StartsWith(label, "phono")) {
        return ESignalRole::kSound;
    }
    if (StartsWith(label, "resp") || StartsWith(label, "breath") || StartsWith(label, "thor")) {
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
