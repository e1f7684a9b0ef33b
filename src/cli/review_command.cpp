// somatrix-cli review: the review file's loader, times, cut and save without a window, for
// scripted checks and batch work.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/load_notes.h"
#include "cli/review_sha256.h"
#include "review/edf_load.h"
#include "review/edf_sniff.h"
#include "review/review_file.h"
#include "review/source_load.h"
#if SOMATRIX_WITH_PLATFORM
#include "platform/review_file_saver.h"
#endif

namespace somatrix::cli {
namespace {

// The largest uint32_t value, used as the parse bound for sample indices, so the later cast to
// uint32_t never changes a parsed number.
constexpr long kMaxIndex = 0xFFFFFFFFL;

// Loads `path` as the Open command does. Files that cannot be read, or are too large, end the
// command with a message; a file the loader ignores gives false.
bool LoadOrThrow(const std::string& path, CReviewRecording& recording) {
    // A result other than loaded, unreadable or too large returns false, and each caller decides
    // what that means: info prints "rejected", while time and cut end with a usage error.
    const CLoadOutcome outcome = LoadWaveFile(path, recording);
    if (outcome.m_result == ELoadResult::kUnreadable ||
        outcome.m_result == ELoadResult::kTooLarge) {
        throw CUsageError(outcome.m_strError);
    }
    return outcome.m_result == ELoadResult::kLoaded;
}

// The digest is of the samples as little-endian 16-bit words, as the file stores them. On a
// little-endian processor that is the samples' memory, hashed where it lies; elsewhere the words
// are swapped a chunk at a time.
std::string SamplesSha256(const CReviewRecording& recording) {
    CSha256 hash;
    const uint16_t* samples = recording.Samples();
    const uint32_t count = recording.SampleCount();
    if constexpr (std::endian::native == std::endian::little) {
        // The size is widened to size_t before doubling, so a count near 2^32 samples does not
        // wrap in 32-bit arithmetic.
        hash.Update(reinterpret_cast<const uint8_t*>(samples), 2 * size_t{count});
    } else {
        uint8_t chunk[4096];
        for (uint32_t done = 0; done < count;) {
            // A chunk holds 2048 samples, so 5000 samples are hashed in passes of 2048, 2048 and
            // 904.
            const uint32_t n = std::min<uint32_t>(count - done, sizeof chunk / 2);
            for (uint32_t i = 0; i < n; ++i) {
                // The low byte comes first and then the high byte, which gives the file's
                // little-endian order whatever the host's order.
                chunk[2 * i] = static_cast<uint8_t>(samples[done + i]);
                chunk[2 * i + 1] = static_cast<uint8_t>(samples[done + i] >> 8);
            }
            hash.Update(chunk, 2 * size_t{n});
            done += n;
        }
    }
    return hash.HexDigest();
}

// The start to the second, and its fraction where the file has one ("… 10:20:30.250").
void PrintStart(int64_t seconds, double fraction) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    // If the conversion to local time fails, nothing is printed, not even "start".
    if (localtime_r(&when, &local) != nullptr) {
        std::printf("start %04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        // The fraction is rounded to milliseconds: 0.2504 prints ".250". A result of 0, or one
        // that rounds to 1000 such as 0.9996, adds no fraction, and the seconds are not carried.
        const auto ms = static_cast<int>(std::lround(fraction * 1000.0));
        if (ms > 0 && ms < 1000) {
            std::printf(".%03d", ms);
        }
        std::printf("\n");
    }
}

// The EDF/EDF+/BDF branch of info. Load notes are printed before a failed load ends the command,
// and the output runs in a fixed order: repaired, format, rate and samples, start, one line per
// signal, then one per annotation.
int RunEdfInfo(const std::string& path) {
    CReviewSource source;
    const CSourceLoadOutcome outcome = LoadReviewSource(path, source);
    PrintLoadNotes(path, outcome);
    if (outcome.m_result != ESourceLoad::kLoaded) {
        throw CUsageError(path + ": " + outcome.m_strError);
    }
    if (outcome.m_bRepaired) {
        std::puts("repaired");
    }
    if (source.SignalCount() == 0) {
        // A hypnogram or an event list: annotations and no signal.
        std::printf("format edf+\nannotations only, no signal\n");
    } else {
        std::printf("format edf+\nrate %.10g\nsamples %u\n", source.SampleRate(),
                    source.SampleCount());
    }
    PrintStart(source.StartSeconds(), source.StartFraction());
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        const CSourceSignal& signal = source.Signals()[k];
        std::printf("signal %zu %s %.10g %zu\n", k, signal.m_strLabel.c_str(), signal.m_fRate,
                    signal.m_samples.size());
    }
    for (const CAnnotation& a : source.Annotations()) {
        // A negative duration means the annotation has none, so the "for" part is left out.
        if (a.m_fDuration >= 0) {
            std::printf("annotation %.3f for %.3f %s\n", a.m_fOnset, a.m_fDuration,
                        a.m_strText.c_str());
        } else {
            std::printf("annotation %.3f %s\n", a.m_fOnset, a.m_strText.c_str());
        }
    }
    return 0;
}

int RunInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        throw CUsageError("info takes one FILE");
    }
    // The sniff runs before the review loader, so EDF and BDF files never reach LoadWaveFile.
    if (IsEdfOrBdfFile(args[0])) {
        return RunEdfInfo(args[0]);
    }
    CReviewRecording recording;
    // A rejected file still exits with 0, so scripts must read the verdict from the output.
    if (!LoadOrThrow(args[0], recording)) {
        std::puts("rejected");
        return 0;
    }
    std::printf("format review\nrate %u\n", recording.SampleRate());
    std::printf("samples %u\nsegments %u\n", recording.SampleCount(), recording.SegmentCount());
    for (uint32_t k = 0; k < recording.SegmentCount(); ++k) {
        // One line per segment: its entry from SegmentStart, then its entry from SegmentTime, read
        // from the two parallel arrays.
        std::printf("segment %u %u\n", recording.SegmentStart()[k], recording.SegmentTime()[k]);
    }
    std::printf("sha256 %s\n", SamplesSha256(recording).c_str());
    return 0;
}

int RunTime(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        throw CUsageError("time takes a FILE and at least one INDEX");
    }
    std::vector<uint32_t> indices;
    // Every index is parsed before the file is loaded, so a malformed INDEX is reported without
    // reading the file.
    for (size_t i = 1; i < args.size(); ++i) {
        indices.push_back(static_cast<uint32_t>(ParseNumber("INDEX", args[i], 0, kMaxIndex)));
    }
    CReviewRecording recording;
    if (!LoadOrThrow(args[0], recording)) {
        throw CUsageError(args[0] + " is not a review file");
    }
    const uint32_t count = recording.SampleCount();
    for (const uint32_t index : indices) {
        // All indices are checked before any time is printed, so the output is either complete or
        // empty.
        if (index >= count) {
            throw CUsageError("INDEX " + std::to_string(index) +
                              " is past the last sample (the file has " + std::to_string(count) +
                              " samples, 0 to " + std::to_string(count - 1) + ")");
        }
    }
    std::string text;
    for (const uint32_t index : indices) {
        // The same string is reused for every index and filled by FormatSampleTime.
        recording.FormatSampleTime(index, &text);
        std::puts(text.c_str());
    }
    return 0;
}

int RunCut(const std::vector<std::string>& args) {
    CArgReader reader(args);
    std::vector<std::string> positional;
    std::string out;
    while (!reader.AtEnd()) {
        const std::string arg = reader.Next();
        if (arg == "-o") {
            out = reader.Value(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw CUsageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3 || out.empty()) {
        throw CUsageError("cut takes FILE START END -o OUT");
    }
    const auto start = static_cast<uint32_t>(ParseNumber("START", positional[1], 0, kMaxIndex));
    const auto end = static_cast<uint32_t>(ParseNumber("END", positional[2], 0, kMaxIndex));
    CReviewRecording recording;
    if (!LoadOrThrow(positional[0], recording)) {
        throw CUsageError(positional[0] + " is not a review file");
    }
    // END may equal the sample count and START may equal END. For a count of 1000, "0 1000" and
    // "500 500" pass, but "500 1001" and "600 500" are rejected.
    if (start > end || end > recording.SampleCount()) {
        throw CUsageError("START and END must satisfy 0 <= START <= END <= " +
                          std::to_string(recording.SampleCount()) + " (the sample count)");
    }
    recording.CutSamples(start, end);
    std::string error;
#if SOMATRIX_WITH_PLATFORM
    // With the platform layer the path goes through QString::fromLocal8Bit; without it the plain
    // std::string is handed to SaveWaveFile.
    const bool saved = SaveReviewFile(QString::fromLocal8Bit(out.c_str()), recording, error);
#else
    const bool saved = SaveWaveFile(out, recording, error);
#endif
    if (!saved) {
        // A write failure is thrown as std::runtime_error rather than CUsageError.
        throw std::runtime_error("cannot write " + out + ": " + error);
    }
    return 0;
}

}  // namespace

int RunReview(const std::vector<std::string>& args) {
    if (args.empty()) {
        throw CUsageError("review needs info, time or cut");
    }
    // Each subcommand sees only its own arguments, without the "info", "time" or "cut" word.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "info") {
        return RunInfo(rest);
    }
    if (args[0] == "time") {
        return RunTime(rest);
    }
    if (args[0] == "cut") {
        return RunCut(rest);
    }
    throw CUsageError("unknown review command '" + args[0] + "' (info, time or cut)");
}

}  // namespace somatrix::cli
