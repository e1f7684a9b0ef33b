#pragma once
// `--signal N` and `--as ecg|pulse`, as the commands that read one signal of a recording take
// them: which signal, and what it is where its label does not say.
#include <string>

#include "cli/cli_args.h"
#include "review/review_source.h"

namespace somatrix::cli {

struct CSignalChoice {
    long m_nSignal = 0;
    ESignalKind m_nKind = ESignalKind::kByLabel;
    // Takes `arg` and its value when it is --signal or --as; false for any other argument.
    bool Take(const std::string& arg, CArgReader& reader);
    // Shows the chosen signal of the loaded `source` and declares its kind; a usage error when
    // the recording has no such signal.
    void Apply(CReviewSource& source) const;
};

}  // namespace somatrix::cli
