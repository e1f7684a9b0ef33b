#pragma once
// What the commands say on stderr about a file read with something left out (records cut off,
// a record count of -1, an EDF+ header read as plain EDF).
#include "review/source_load.h"

namespace somatrix {

void PrintLoadNotes(const std::string& path, const CSourceLoadOutcome& outcome);

}  // namespace somatrix
