/*
 * Turns the command line into CSimOptions and builds the simulated buses from them.
 * ParseSimOptions walks the arguments once; every option except the two flags takes the next
 * argument as its value, read with the helpers in the unnamed namespace. It stops at the first bad
 * value with a message, then checks combinations and copies the seed and conditions into the
 * review settings. ConfigOf merges one type's settings, which BuildSimBus uses to put every chosen
 * sensor on one bus and BuildSeparateBuses to give each its own bus.
 */
#include "sim_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "protocol/catalogue.h"

namespace somatrix {

namespace {

constexpr uint64_t kDefaultSlowMs = 300;  // misses the 150 ms probe wait, answers within 600 ms

// The whole text must be consumed, so a sign, space or 0x prefix fails, and so does empty text.
bool ParseUnsigned(const std::string& text, uint64_t& value, int base = 10) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Extraction must succeed and reach the end, so "0.5x" fails. The range is 0 to 1 inclusive.
bool ParseChance(const std::string& text, double& value) {
    std::istringstream in(text);
    in >> value;
    return in && in.eof() && value >= 0.0 && value <= 1.0;
}

// Same as ParseChance, with the upper bound given by the caller.
bool ParseAmplitude(const std::string& text, double& value, double most) {
    std::istringstream in(text);
    in >> value;
    return in && in.eof() && value >= 0.0 && value <= most;
}

// Either sign is allowed; only the magnitude is bounded.
bool ParseSigned(const std::string& text, double& value, double most) {
    std::istringstream in(text);
    in >> value;
    return in && in.eof() && std::fabs(value) <= most;
}

// Hex with an optional 0x or 0X, at most 0xFF, and accepted only when the value is in
// AllSensorTypes(); "0x1a" and "1a" parse alike.
bool ParseType(const std::string& text, uint8_t& type) {
    uint64_t v = 0;
    std::string hex = text;
    if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0) {
        hex = hex.substr(2);
    }
    if (!ParseUnsigned(hex, v, 16) || v > 0xFF) {
        return false;
    }
    for (uint8_t t : AllSensorTypes()) {
        if (t == v) {
            type = t;
            return true;
        }
    }
    return false;
}

// "TT=VALUE" or "TT:VALUE".
bool SplitTypeValue(const std::string& text, char sep, uint8_t& type, std::string& value) {
    // Splits at the first separator. The value is filled in even when the type then fails.
    const size_t at = text.find(sep);
    if (at == std::string::npos) {
        return false;
    }
    value = text.substr(at + 1);
    return ParseType(text.substr(0, at), type);
}

bool ParseDate(const std::string& text, CSensorConfig& config) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The trailing %c catches any extra character and makes the count 4, so only an exact Y-M-D is
    // accepted.
    if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) {
        return false;
    }
    // Each part is checked on its own; the day is not checked against the month.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) {
        return false;
    }
    config.m_nYear = y;
    config.m_nMonth = m;
    config.m_nDay = d;
    return true;
}

}  // namespace

std::string SimUsage() {
    // The usage text ends with the catalogue's list of type codes.
    return std::string(
               R"(usage: somatrix-sim [options]          serve simulated sensors on a pseudo-terminal
       somatrix-sim --write-review FILE --minutes N [--segments K] [--seed N] [--start T]

Sensors (type codes in hexadecimal, as in the catalogue):
  --sensors LIST          comma-separated type codes, or "all" (default: all fourteen)
  --seed N                the simulated subject and the fault pattern (default 1)
  --latency MS            reply latency of every sensor (default 3)
  --slow TT[:MS]          sensor TT answers after MS ms (default 300: needs the slow scan)
  --silent TT             sensor TT never answers
  --device TT=XXXXXXXX    device number of sensor TT, eight hexadecimal digits
  --date TT=YYYY-MM-DD    production date of sensor TT
Faults (chances per frame, 0 to 1):
  --stray P               one to three stray bytes before a frame
  --bit-errors P          one flipped bit in a frame
  --drop P                one byte of a frame lost
  --garbage MS[:N]        a burst of N random bytes (default 24) every MS ms
  --disconnect-after MS   the line goes dead after MS ms
Subject (ECG amplitudes in mV; the pulse waves take them as a share of their height):
  --noise MV              broadband noise
  --wander MV             baseline wander
  --hum MV                50 Hz mains hum (ECG)
  --motion MV             electrode motion artefacts
  --ectopic P             chance of a premature ventricular beat, 0 to 0.3
  --exercise T:BPM        from T seconds on the heart beats BPM times a minute
Faults of data frames, each counted exactly by the receiver (chances per data frame):
  --corrupt P             a wrong checksum byte
  --junk P                one to three bytes other than 0xFF before the frame
  --lose P                the whole frame lost (never two in a row)
  --stall P[:MS]          the line stalls MS ms (default 500) before the frame
Serving:
  --link PATH             also make PATH a symbolic link to the pseudo-terminal
  --separate              one pseudo-terminal per sensor, as separate USB bridges are; prints
                          one line "TT PATH" per sensor, and --link PREFIX links PREFIX + TT
  --clock-ppm TT:PPM      sensor TT's clock runs PPM parts per million fast (negative: slow)
  --burst-ms MS           hand the bytes over in bursts every MS to 1.6 MS ms, as USB does
  --write-truth FILE      on exit, write the subject's events (R peaks, pulse feet, heart-sound
                          onsets, breaths) in seconds on the simulator's clock
Review file:
  --write-review FILE     write a review file of a simulated EEG and exit
  --minutes N             its length in minutes
  --segments K            cut into K time-stamped segments (default 1)
  --start T               time stamp of the first segment, seconds since 1970 (default now)
  --signal eeg|ecg        what the review file holds (default eeg)
  --write-beats FILE      with --signal ecg: also write the true R peaks, seconds, one a line

Sensor type codes:
)") + SensorCodeList();
}

bool ParseSimOptions(int argc, const char* const* argv, CSimOptions& options, std::string& error) {
    // Starts with every type; --sensors replaces the list.
    options.m_types = AllSensorTypes();
    bool bMinutes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            options.m_bHelp = true;
            continue;
        }
        if (arg == "--separate") {
            options.m_bSeparate = true;
            continue;
        }
        // Every other option takes a value, so one at the very end without a value fails.
        if (i + 1 >= argc) {
            error = "missing value after " + arg;
            return false;
        }
        const std::string value = argv[++i];
        uint64_t n = 0;
        uint8_t type = 0;
        std::string rest;
        bool ok = true;
        if (arg == "--sensors") {
            // A later --sensors replaces an earlier one rather than adding to it.
            options.m_types.clear();
            if (value == "all") {
                options.m_types = AllSensorTypes();
            } else {
                std::istringstream list(value);
                std::string item;
                // Stops at the first code that does not parse.
                while (ok && std::getline(list, item, ',')) {
                    ok = ParseType(item, type);
                    options.m_types.push_back(type);
                }
            }
        } else if (arg == "--seed") {
            ok = ParseUnsigned(value, options.m_nSeed);
        } else if (arg == "--latency") {
            ok = ParseUnsigned(value, options.m_nLatencyMs);
        } else if (arg == "--slow") {
            // Without ":MS", kDefaultSlowMs applies.
            uint64_t ms = kDefaultSlowMs;
            if (value.find(':') != std::string::npos) {
                ok = SplitTypeValue(value, ':', type, rest) && ParseUnsigned(rest, ms);
            } else {
                ok = ParseType(value, type);
            }
            options.m_slowMs[type] = ms;
        } else if (arg == "--silent") {
            ok = ParseType(value, type);
            options.m_perSensor[type].m_bSilent = true;
        } else if (arg == "--device") {
            // Exactly eight hex digits, so the number fits in 32 bits.
            ok = SplitTypeValue(value, '=', type, rest) && rest.size() == 8 &&
                 ParseUnsigned(rest, n, 16);
            options.m_perSensor[type].m_nDeviceNumber = static_cast<uint32_t>(n);
        } else if (arg == "--date") {
            ok = SplitTypeValue(value, '=', type, rest) &&
                 ParseDate(rest, options.m_perSensor[type]);
        } else if (arg == "--stray") {
            ok = ParseChance(value, options.m_faults.m_fStrayChance);
        } else if (arg == "--bit-errors") {
            ok = ParseChance(value, options.m_faults.m_fBitErrorChance);
        } else if (arg == "--drop") {
            ok = ParseChance(value, options.m_faults.m_fDropChance);
        } else if (arg == "--garbage") {
            // The period must be above 0 and the count defaults to 24, capped at 4096; for
            // example, "100:8" gives 8 bytes every 100 ms.
            uint64_t count = 24;
            const size_t at = value.find(':');
            ok = ParseUnsigned(value.substr(0, at), n) && n > 0 &&
                 (at == std::string::npos || ParseUnsigned(value.substr(at + 1), count));
            options.m_faults.m_nGarbageEveryNs = n * kNsPerMs;
            options.m_faults.m_nGarbageBytes = static_cast<int>(std::min<uint64_t>(count, 4096));
        } else if (arg == "--corrupt") {
            ok = ParseChance(value, options.m_faults.m_fCorruptChance);
        } else if (arg == "--junk") {
            ok = ParseChance(value, options.m_faults.m_fJunkChance);
        } else if (arg == "--lose") {
            ok = ParseChance(value, options.m_faults.m_fLoseChance);
        } else if (arg == "--stall") {
            const size_t at = value.find(':');
            // The chance is the part before ':', or the whole value when there is none. Without a
            // length the plan keeps its own stall time; with one it must be 1 to 60000 ms.
            ok = ParseChance(value.substr(0, at), options.m_faults.m_fStallChance);
            if (ok && at != std::string::npos) {
                ok = ParseUnsigned(value.substr(at + 1), n) && n > 0 && n <= 60000;
                options.m_faults.m_nStallNs = n * kNsPerMs;
            }
        } else if (arg == "--disconnect-after") {
            // Zero is refused because the bus treats a zero disconnect time as none.
            ok = ParseUnsigned(value, n) && n > 0;
            options.m_faults.m_nDisconnectAfterNs = n * kNsPerMs;
        } else if (arg == "--noise") {
            ok = ParseAmplitude(value, options.m_conditions.m_fNoiseMv, 5.0);
        } else if (arg == "--wander") {
            ok = ParseAmplitude(value, options.m_conditions.m_fWanderMv, 5.0);
        } else if (arg == "--hum") {
            ok = ParseAmplitude(value, options.m_conditions.m_fHumMv, 5.0);
        } else if (arg == "--motion") {
            ok = ParseAmplitude(value, options.m_conditions.m_fMotionMv, 5.0);
        } else if (arg == "--ectopic") {
            // The ectopic chance is capped at 0.3, not 1.
            ok = ParseAmplitude(value, options.m_conditions.m_fEctopicChance, 0.3);
        } else if (arg == "--exercise") {
            const size_t at = value.find(':');
            uint64_t bpm = 0;
            // Needs both a start second and a rate, with the rate from 30 to 220 beats a minute.
            ok = at != std::string::npos && ParseUnsigned(value.substr(0, at), n) &&
                 ParseUnsigned(value.substr(at + 1), bpm) && bpm >= 30 && bpm <= 220;
            options.m_conditions.m_fStepAtSec = static_cast<double>(n);
            options.m_conditions.m_fStepBpm = static_cast<double>(bpm);
        } else if (arg == "--signal") {
            ok = value == "eeg" || value == "ecg";
            // Any value other than "ecg" leaves an EEG review.
            options.m_review.m_bEcg = value == "ecg";
        } else if (arg == "--write-beats") {
            options.m_strBeatsFile = value;
        } else if (arg == "--link") {
            options.m_strLink = value;
        } else if (arg == "--clock-ppm") {
            double ppm = 0;
            // The rate offset may be negative for a slow clock, up to 50000 ppm either way.
            ok = SplitTypeValue(value, ':', type, rest) && ParseSigned(rest, ppm, 50000.0);
            options.m_perSensor[type].m_fClockPpm = ppm;
        } else if (arg == "--burst-ms") {
            // 0 hands bytes over as they arrive; the burst period may be at most 1000 ms.
            ok = ParseUnsigned(value, options.m_nBurstMs) && options.m_nBurstMs <= 1000;
        } else if (arg == "--write-truth") {
            options.m_strTruthFile = value;
        } else if (arg == "--write-review") {
            options.m_strReviewFile = value;
        } else if (arg == "--minutes") {
            // 1 to 1440 minutes, one day at most.
            ok = ParseUnsigned(value, n) && n > 0 && n <= 24 * 60;
            options.m_review.m_nMinutes = static_cast<int>(n);
            bMinutes = true;
        } else if (arg == "--segments") {
            ok = ParseUnsigned(value, n) && n > 0 && n <= 1000;
            options.m_review.m_nSegments = static_cast<int>(n);
        } else if (arg == "--start") {
            // Must fit the 32-bit start time.
            ok = ParseUnsigned(value, n) && n <= 0xFFFFFFFFull;
            options.m_review.m_nStartTime = static_cast<uint32_t>(n);
        } else {
            error = "unknown option " + arg;
            return false;
        }
        if (!ok) {
            error = "bad value for " + arg + ": " + value;
            // Options that take a sensor code add the list of valid codes to the message.
            if (arg == "--sensors" || arg == "--slow" || arg == "--clock-ppm" || arg == "--silent" || arg == "--device" ||
                arg == "--date") {
                error += "\nvalid sensor type codes:\n" + SensorCodeList();
            }
            return false;
        }
    }
    // Combination checks run after every option is read, so the order on the command line does not
    // matter.
    if (!options.m_strReviewFile.empty() && !bMinutes) {
        error = "--write-review needs --minutes";
        return false;
    }
    if (!options.m_strBeatsFile.empty() && !options.m_review.m_bEcg) {
        error = "--write-beats needs --write-review with --signal ecg";
        return false;
    }
    // The review uses the same seed and conditions as the served sensors, whatever the option
    // order.
    options.m_review.m_nSeed = options.m_nSeed;
    options.m_review.m_conditions = options.m_conditions;
    return true;
}

bool WriteBeatTimes(const std::string& path, const std::vector<double>& beats, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    bool ok = true;
    for (double t : beats) {
        // Three decimals give millisecond resolution. After the first failed write, the
        // short-circuit skips the rest.
        ok = ok && std::fprintf(file, "%.3f\n", t) > 0;
    }
    // fclose runs even after a failed write, and its result is folded into ok.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

namespace {

CSensorConfig ConfigOf(const CSimOptions& options, uint8_t type) {
    CSensorConfig config;
    if (auto it = options.m_perSensor.find(type); it != options.m_perSensor.end()) {
        config = it->second;
    }
    // --latency overrides any per-sensor latency, and --slow overrides that for its own type. The
    // conditions are the same for every sensor.
    config.m_nLatencyNs = options.m_nLatencyMs * kNsPerMs;
    config.m_conditions = options.m_conditions;
    if (auto it = options.m_slowMs.find(type); it != options.m_slowMs.end()) {
        config.m_nLatencyNs = it->second * kNsPerMs;
    }
    return config;
}

}  // namespace

std::vector<std::unique_ptr<CSimBus>> BuildSeparateBuses(const CSimOptions& options) {
    std::vector<std::unique_ptr<CSimBus>> buses;
    for (uint8_t type : options.m_types) {
        // Every bus gets the same seed and the same fault plan.
        auto bus = std::make_unique<CSimBus>(options.m_nSeed);
        bus->AddSensor(type, ConfigOf(options, type));
        bus->SetFaults(options.m_faults);
        buses.push_back(std::move(bus));
    }
    return buses;
}

std::unique_ptr<CSimBus> BuildSimBus(const CSimOptions& options) {
    auto bus = std::make_unique<CSimBus>(options.m_nSeed);
    for (uint8_t type : options.m_types) {
        bus->AddSensor(type, ConfigOf(options, type));
    }
    // Faults are set after the sensors, while the bus is still at time 0, so garbage starts one
    // period in.
    bus->SetFaults(options.m_faults);
    return bus;
}

}  // namespace somatrix
