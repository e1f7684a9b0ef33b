/*
 * Sends a path to the EDF/BDF loader when its content is sniffed as such, and otherwise to the
 * review wave loader. Either result is folded into one CSourceLoadOutcome for the caller.
 */
#include "review/source_load.h"

#include "recording/edf_repair.h"
#include "review/edf_load.h"
#include "review/edf_sniff.h"
#include "review/review_file.h"

namespace somatrix {

CSourceLoadOutcome LoadReviewSource(const std::string& path, CReviewSource& source) {
    source.Clear();
    CSourceLoadOutcome outcome;
    if (IsEdfOrBdfFile(path)) {
        // Repair runs before the load, so the loader reads the repaired file; only a kRepaired
        // result sets the flag.
        outcome.m_bRepaired = RepairRecording(path).m_result == ERepairResult::kRepaired;
        const CEdfLoadOutcome edf = LoadEdfFile(path, source);
        outcome.m_result = edf.m_bLoaded ? ESourceLoad::kLoaded : ESourceLoad::kEdfRefused;
        outcome.m_nEdfError = edf.m_nEdfError;
        outcome.m_strError = edf.m_strError;
        outcome.m_edfRefusal = edf.m_refusal;
        // Reported only when the load succeeded, even if the own reader was tried.
        outcome.m_bOwnReader = edf.m_bOwnReader && edf.m_bLoaded;
        outcome.m_edfHeader = edf.m_header;
        return outcome;
    }
    const CLoadOutcome review = LoadWaveFile(path, source.Recording());
    switch (review.m_result) {
        case ELoadResult::kLoaded:
            // Only a successful wave load calls AdoptReviewRecording.
            source.AdoptReviewRecording();
            outcome.m_result = ESourceLoad::kLoaded;
            break;
        case ELoadResult::kRejected:
            outcome.m_result = ESourceLoad::kRejected;
            break;
        case ELoadResult::kUnreadable:
        // Both end as kUnreadable; the error text is what tells them apart.
        case ELoadResult::kTooLarge:
            outcome.m_result = ESourceLoad::kUnreadable;
            outcome.m_strError = review.m_strError;
            break;
    }
    return outcome;
}

}  // namespace somatrix
