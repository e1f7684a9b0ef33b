// somatrix-cli export: converts a recording (EDF+ or review file), or a stretch of it, into
// EDF+ or CSV without a window.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/load_notes.h"
#include "cli/signal_choice.h"
#include "review/csv_export.h"
#include "review/edf_load.h"
#include "review/edf_save.h"
#include "review/source_load.h"

namespace somatrix::cli {

int RunExport(const std::vector<std::string>& args) {
    CArgReader reader(args);
    std::string input, edf, csv;
    CTimeRange range;
    CSignalChoice choice;
    while (!reader.AtEnd()) {
        const std::string arg = reader.Next();
        // Each Take consumes its option and value, which leaves its branch empty; signal choices
        // are tried first, and the time range just before the unknown-option check.
        if (choice.Take(arg, reader)) {
        } else if (arg == "--edf") {
            edf = reader.Value(arg);
        } else if (arg == "--csv") {
            csv = reader.Value(arg);
        } else if (range.Take(arg, reader)) {
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw CUsageError("unknown option " + arg);
        } else if (input.empty()) {
            input = arg;
        } else {
            throw CUsageError("export takes one FILE");
        }
    }
    // Equal emptiness means both outputs or neither were given; exactly one is required.
    if (input.empty() || edf.empty() == csv.empty()) {
        throw CUsageError("export takes FILE and one of --edf OUT or --csv OUT");
    }
    // The range is checked before the file is read, so a bad --from or --to fails without loading
    // anything.
    range.Check();
    CReviewSource source;
    LoadCommandSource(input, source);
    if (source.SignalCount() == 0) {
        throw CUsageError(input + " holds only annotations, no signal to export");
    }
    choice.Apply(source);
    // A signal of more than 16 bits keeps them: EDF+ holds 16, so the file is written as BDF+.
    const int wide = edf.empty() ? -1 : FirstWideSignal(source);
    if (wide >= 0) {
        const CSourceSignal& s = source.Signals()[static_cast<size_t>(wide)];
        // The reported width is 16 plus the dropped bits, and the step is the scale divided by two
        // to that count: 8 dropped bits with scale 1 give 24 bits and steps of 0.00390625.
        std::fprintf(stderr,
                     "%s: written as BDF+ (24 bits a sample), not EDF+: signal %d (%s) has %d "
                     "bits, steps of %.6g %s\n",
                     edf.c_str(), wide, s.m_strLabel.c_str(), 16 + s.m_nDroppedBits,
                     std::abs(s.m_fScale) / static_cast<double>(1 << s.m_nDroppedBits),
                     s.m_strUnit.c_str());
        if (IsEdfPath(edf)) {
            std::fprintf(stderr,
                         "%s: warning: other programs take a file named .edf for 16-bit EDF; "
                         "name it .bdf for them\n",
                         edf.c_str());
        }
    }
    const uint32_t first = source.SampleAt(range.m_dFrom);
    // Without --to the export runs to the end of the recording.
    const uint32_t last = range.m_to ? source.SampleAt(*range.m_to) : source.SampleCount();
    std::string error;
    const bool ok = edf.empty() ? WriteCsvFile(csv, source, first, last, error)
                                : SaveEdfFile(edf, source, first, last, error);
    if (!ok) {
        // A failed write is no usage error, so main exits with status 1.
        throw std::runtime_error(error);
    }
    return 0;
}

}  // namespace somatrix::cli
