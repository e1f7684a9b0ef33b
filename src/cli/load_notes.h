#pragma once
// What the commands say on stderr about a file read with something left out (records cut off,
// a record count of -1, an EDF+ header read as plain EDF).
#include "review/source_load.h"

namespace somatrix {

void PrintLoadNotes(const std::string& path, const CSourceLoadOutcome& outcome);

namespace cli {
// Opens `path` as the commands that read a recording do: its notes on stderr, and a usage error
// (exit status 2) naming the file when it is not a recording or cannot be read.
void LoadCommandSource(const std::string& path, CReviewSource& source);
}  // namespace cli

}  // namespace somatrix
