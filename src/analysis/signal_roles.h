#pragma once
// Which signal of a recording plays which part in the timing between signals: the ECG whose R
// peaks start every beat, and the pulse, heart sound and respiration timed against it. A signal
// says what it is by its label (heart sound and respiration) or by the beats' own recognition
// (ECG and pulse, including what the user declared). The command line, review and the worksheet
// choose through here, so that they time the same signals. Framework-free.
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "review/review_source.h"

namespace somatrix {

enum class ESignalRole { kEcg, kPulse, kSound, kBreath };

// What signal `k` of `source` is, or none.
std::optional<ESignalRole> RoleOfSignal(const CReviewSource& source, size_t k);

// The signal of each role: those in `told` (signal index → role) first, then the first signal of
// each role still free by RoleOfSignal. `told` must name signals of the source.
std::map<ESignalRole, size_t> ChooseRoleSignals(const CReviewSource& source,
                                                const std::map<size_t, ESignalRole>& told = {});

// A signal's physical values on the recording's axis, "no data" as NaN: samples [first, last)
// (clamped to the signal), or all of them.
std::vector<double> PhysicalValues(const CSourceSignal& signal, size_t first, size_t last);
std::vector<double> PhysicalValues(const CSourceSignal& signal);

}  // namespace somatrix
