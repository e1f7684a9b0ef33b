#pragma once
// Opens an EDF, EDF+ (C or D), BDF or BDF+ file with our own reader, for the files EDFlib
// refuses although the formats allow them: discontinuous records (placed by their own start
// times, the time between them "no data"), a last record cut short, a record count of -1, very
// large records, Latin-1 header texts, and EDF+ headers without an annotation signal (read as
// plain EDF). A sample at the digital minimum is a real sample here: such files are not ours.
// Framework-free; the EDF loader and the fuzz target call it.
#include "review/edf_header.h"
#include "review/review_source.h"

namespace somatrix {

// Replaces `source` by the file's contents (emptied first, whatever the outcome). `header`
// tells what was read (records cut off, an EDF+ header read as plain EDF); `refusal` why not.
// The gaps of a discontinuous file take memory that its size does not bound: all signals
// together may hold at most `maxGapSamples` samples more than the file's own (refused as too
// long beyond that).
constexpr uint64_t kMaxGapSamples = uint64_t{1} << 28;
bool LoadEdfWithOwnReader(CEdfBytes& bytes, CReviewSource& source, CEdfHeader& header,
                          CEdfRefusal& refusal, uint64_t maxGapSamples = kMaxGapSamples);

// English notes, one a line, on what the own reader left out or read differently (records cut
// off, a count of -1, an EDF+ header read as plain EDF); empty when nothing.
std::string EdfReadNotes(const CEdfHeader& header);

}  // namespace somatrix
