/*
 * Rebuilds the subject from the seed and conditions, then writes the origin and each event kind as
 * its own block, dropping any event at or after `seconds`.
 */
#include "subject_truth.h"

#include <cstdio>
#include <vector>

namespace somatrix {

bool WriteSubjectTruth(const std::string& path, uint64_t seed, const CSimConditions& conditions,
                       double seconds, double originUnixSec, std::string& error) {
    CPhysiology subject(seed);
    subject.SetConditions(conditions);
    const std::vector<double> beats = subject.BeatTimes(seconds);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    bool ok = std::fprintf(file, "origin %.6f\n", originUnixSec) > 0;
    // Once a write fails, later writes are skipped.
    auto put = [&](const char* kind, double t) {
        if (t < seconds) {
            ok = ok && std::fprintf(file, "%s %.6f\n", kind, t) > 0;
        }
    };
    for (double r : beats) {
        put("R", r);
    }
    for (double r : beats) {
        put("F", r + subject.PulseTransitSec(r));
    }
    for (size_t i = 0; i < beats.size(); ++i) {
        put("S1", beats[i] + subject.FirstSoundSec(beats[i]));
    }
    // S2 needs the gap to the next beat, so the last beat gets none.
    for (size_t i = 0; i + 1 < beats.size(); ++i) {
        put("S2", beats[i] + subject.SecondSoundSec(beats[i], beats[i + 1] - beats[i]));
    }
    for (double b : subject.BreathPeaks(seconds)) {
        put("B", b);
    }
    // fclose runs first, so the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

}  // namespace somatrix
