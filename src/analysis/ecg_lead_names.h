#pragma once
// ECG signals that other programs label by their lead rather than as "ECG": the limb leads I,
// II, III, aVR, aVL, aVF, the chest leads V1 to V6, the modified limb leads MLII and MLIII of
// Holter recordings, and "Lead ...". A general-purpose input such as "EXG Channel 0" says
// nothing of what it carries and is not one. Framework-free.
#include <string>

namespace somatrix {

// Whether `label` (as an EDF signal label, any case, any spaces) names an ECG lead.
bool IsEcgLeadLabel(const std::string& label);

}  // namespace somatrix
