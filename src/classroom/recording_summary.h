#pragma once
// The result a station publishes when a recording ends, worked out of the recording file by the
// same analysis as review: beats and heart rate (mean, min, max), SDNN and RMSSD from the ECG
// (or, without one, the pulse wave), and the mean pulse transit time when the recording has
// both an ECG and a pulse wave. Framework-free.
#include <string>

#include "classroom/class_messages.h"

namespace somatrix {

class CReviewSource;

// Fills everything of `out` but its station from the recording at `path`; false with `error`
// when the file cannot be read.
bool SummariseRecordingFile(const std::string& path, CRecordingResult& out, std::string& error);
// The same over a recording already loaded (`fileName` without its folder).
void SummariseRecording(CReviewSource& source, const std::string& fileName, CRecordingResult& out);

}  // namespace somatrix
