#include "cli/load_notes.h"

#include <cstdio>
#include <sstream>

#include "review/edf_own_load.h"

namespace somatrix {

void PrintLoadNotes(const std::string& path, const CSourceLoadOutcome& outcome) {
    if (outcome.m_result != ESourceLoad::kLoaded || !outcome.m_bOwnReader) {
        return;
    }
    std::istringstream notes(EdfReadNotes(outcome.m_edfHeader));
    for (std::string line; std::getline(notes, line);) {
        std::fprintf(stderr, "%s: note: %s\n", path.c_str(), line.c_str());
    }
}

}  // namespace somatrix
