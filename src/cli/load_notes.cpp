/*
 * Loads a recording for a command and reports on it. PrintLoadNotes writes one stderr line per
 * line of the header notes, but only for files the own EDF reader loaded. LoadCommandSource prints
 * those notes and turns a rejected file, or any other failed load, into a usage error, using the
 * loader's message when it has one.
 */
#include "cli/load_notes.h"

#include <cstdio>
#include <sstream>

#include "cli/cli_args.h"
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

namespace cli {

void LoadCommandSource(const std::string& path, CReviewSource& source) {
    const CSourceLoadOutcome outcome = LoadReviewSource(path, source);
    PrintLoadNotes(path, outcome);
    if (outcome.m_result == ESourceLoad::kRejected) {
        throw CUsageError(path + " is not a review file");
    }
    if (outcome.m_result != ESourceLoad::kLoaded) {
        throw CUsageError(path + ": " +
                          (outcome.m_strError.empty() ? std::string("cannot be read")
                                                      : outcome.m_strError));
    }
}

}  // namespace cli

}  // namespace somatrix
