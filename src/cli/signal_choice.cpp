/*
 * Parses --signal and --as into an index and a kind, then applies them to a loaded source: the
 * index is checked against its signal count and selected, and a kind is declared only when --as
 * gave one.
 */
#include "cli/signal_choice.h"

namespace somatrix::cli {

bool CSignalChoice::Take(const std::string& arg, CArgReader& reader) {
    if (arg == "--signal") {
        // Only the 0 to 9999 bound is checked here; whether the recording has that signal waits
        // for Apply, after loading.
        m_nSignal = ParseNumber(arg, reader.Value(arg), 0, 9999);
        return true;
    }
    if (arg == "--as") {
        const std::string kind = reader.Value(arg);
        if (kind == "ecg") {
            m_nKind = ESignalKind::kEcg;
        } else if (kind == "pulse") {
            m_nKind = ESignalKind::kPulse;
        } else {
            throw CUsageError("--as takes ecg or pulse, not '" + kind + "'");
        }
        return true;
    }
    return false;
}

void CSignalChoice::Apply(CReviewSource& source) const {
    const auto k = static_cast<size_t>(m_nSignal);
    if (k >= source.SignalCount()) {
        throw CUsageError("--signal " + std::to_string(m_nSignal) + ": the recording has " +
                          std::to_string(source.SignalCount()) + " signal(s), numbered from 0");
    }
    source.SelectSignal(k);
    if (m_nKind != ESignalKind::kByLabel) {
        source.DeclareKind(k, m_nKind);
    }
}

}  // namespace somatrix::cli
