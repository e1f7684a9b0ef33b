// somatrix-cli beats: the beats of a recording (review file or EDF+) with the heart rate and its
// variability, without a window. A review file's signal is taken as ECG; EDF+ signals say what
// they are by their labels; "R" annotations, where a recording has them, are its beats. Stretches
// without data hold no beat and break the intervals.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "analysis/data_gaps.h"
#include "analysis/rhythm.h"
#include "analysis/source_beats.h"
#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/load_notes.h"
#include "cli/signal_choice.h"
#include "review/source_load.h"

namespace somatrix::cli {

namespace {

void PrintFigure(const char* name, double value) {
    if (std::isnan(value)) {
        std::printf("%s nan\n", name);
    } else {
        std::printf("%s %.1f\n", name, value);
    }
}

}  // namespace

int RunBeats(const std::vector<std::string>& args) {
    CArgReader reader(args);
    std::string input;
    CSignalChoice choice;
    CTimeRange range;
    while (!reader.AtEnd()) {
        const std::string arg = reader.Next();
        if (choice.Take(arg, reader)) {
        } else if (range.Take(arg, reader)) {
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw CUsageError("unknown option " + arg);
        } else if (input.empty()) {
            input = arg;
        } else {
            throw CUsageError("beats takes one FILE");
        }
    }
    if (input.empty()) {
        throw CUsageError("beats takes a FILE (review file or EDF+)");
    }
    range.Check();
    CReviewSource source;
    LoadCommandSource(input, source);
    choice.Apply(source);
    const size_t k = source.SelectedSignal();
    if (!BeatSourceOf(source, k)) {
        throw CUsageError("signal " + std::to_string(k) + " (" + source.SignalLabel(k) +
                          ") is neither an ECG nor a pulse wave by its label: say what it is "
                          "with --as ecg or --as pulse");
    }
    std::vector<double> beats;
    for (double t : SourceBeats(source)) {
        if (t >= range.m_dFrom && t < range.m_to.value_or(INFINITY)) {
            beats.push_back(t);
        }
    }
    for (double t : beats) {
        std::printf("beat %.3f\n", t);
    }
    // No interval reaches across a stretch without data (a pause, an unplugged sensor).
    const CRhythmStats stats =
        ComputeRhythm(beats, GapTimes(source.Gaps(), static_cast<double>(source.SampleRate())));
    std::printf("beats %zu\n", stats.m_nBeats);
    PrintFigure("hr_mean", stats.m_dHrMean);
    PrintFigure("hr_min", stats.m_dHrMin);
    PrintFigure("hr_max", stats.m_dHrMax);
    PrintFigure("sdnn_ms", stats.m_dSdnnMs);
    PrintFigure("rmssd_ms", stats.m_dRmssdMs);
    return 0;
}

}  // namespace somatrix::cli
