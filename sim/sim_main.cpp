// somatrix-sim: the simulated sensors on a pseudo-terminal, or a review file written to disk.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "pty_server.h"
#include "sim_options.h"
#include "subject_truth.h"

namespace {
// Set by the signal handler and polled by every Serve loop, so one signal stops all servers.
std::atomic<bool> g_bStop{false};
void OnSignal(int) {
    g_bStop = true;
}

// Wall-clock seconds with fractions, taken when serving starts so the truth file can tie the
// simulator's clock to real time.
double UnixNowSec() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The name prefixes both lines: it is empty for the single server and "TT: " for each separate
// one.
void ReportServer(const char* name, const somatrix::CPtyServer& server, somatrix::CSimBus& bus) {
    const somatrix::CPtyStats& stats = server.Stats();
    // "line disconnected" is shown whenever the bus has passed its disconnect time; otherwise the
    // run ended on a signal.
    std::fprintf(stderr, "somatrix-sim: %s%s; %llu bytes in, %llu out, %llu dropped\n", name,
                 bus.IsDisconnected() ? "line disconnected" : "stopped",
                 static_cast<unsigned long long>(stats.m_nBytesIn),
                 static_cast<unsigned long long>(stats.m_nBytesOut),
                 static_cast<unsigned long long>(stats.m_nDropped));
    // What the data-frame faults injected: the figures a receiver's counters must show.
    const somatrix::CInjectedFaults injected = bus.Injected();
    std::fprintf(stderr,
                 "somatrix-sim: %sinjected %llu corrupted, %llu junk bytes, %llu lost, "
                 "%llu stalls\n",
                 name, static_cast<unsigned long long>(injected.m_nCorrupted),
                 static_cast<unsigned long long>(injected.m_nJunkBytes),
                 static_cast<unsigned long long>(injected.m_nLost),
                 static_cast<unsigned long long>(injected.m_nStalls));
}

bool WriteTruth(const somatrix::CSimOptions& options, somatrix::CRealClock& clock,
                double originUnix) {
    // Without --write-truth there is nothing to write, and this counts as success.
    if (options.m_strTruthFile.empty()) {
        return true;
    }
    std::string error;
    // The run's length on the real clock; for example, 90,000,000,000 ns gives 90 s of events.
    const double seconds = static_cast<double>(clock.NowNs()) * 1e-9;
    if (!somatrix::WriteSubjectTruth(options.m_strTruthFile, options.m_nSeed,
                                     options.m_conditions, seconds, originUnix, error)) {
        std::fprintf(stderr, "somatrix-sim: %s\n", error.c_str());
        return false;
    }
    return true;
}

// One pseudo-terminal per sensor, served side by side on one clock (one subject).
int ServeSeparate(const somatrix::CSimOptions& options) {
    using namespace somatrix;
    // Each bus holds one sensor, and all are built with the same seed.
    std::vector<std::unique_ptr<CSimBus>> buses = BuildSeparateBuses(options);
    std::vector<std::unique_ptr<CPtyServer>> servers;
    std::string error;
    for (size_t i = 0; i < buses.size(); ++i) {
        // Ground truth is off because each server may run for hours.
        buses[i]->SetRecording(false);
        auto server = std::make_unique<CPtyServer>();
        // Two hex digits plus the terminator. The code both suffixes the link and starts the
        // printed line.
        char code[3];
        std::snprintf(code, sizeof code, "%02X", options.m_types[i]);
        // Any open or link failure ends the program with 1 before serving starts.
        if (!server->Open(error) ||
            (!options.m_strLink.empty() && !server->MakeLink(options.m_strLink + code, error))) {
            std::fprintf(stderr, "somatrix-sim: %s\n", error.c_str());
            return 1;
        }
        // Each server gets a different seed, so their bursts are not in step.
        server->SetBursts(options.m_nBurstMs, options.m_nSeed + i);
        std::printf("%s %s\n", code, server->Path().c_str());
        servers.push_back(std::move(server));
    }
    // Flushed before serving, so a process reading stdout gets every "TT PATH" line at once.
    std::fflush(stdout);
    // Handlers are installed only after setup; a signal during setup ends the program the default
    // way.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // One clock is shared by all threads, so every bus runs on the same time base.
    CRealClock clock;
    const double originUnix = UnixNowSec();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < servers.size(); ++i) {
        // Captures i by value and everything else by reference; the servers, buses and clock
        // outlive the threads because they are joined below.
        threads.emplace_back([&, i] { servers[i]->Serve(*buses[i], clock, g_bStop); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // Closing and reporting wait until every thread has joined.
    for (size_t i = 0; i < servers.size(); ++i) {
        servers[i]->Close();
        char name[8];
        std::snprintf(name, sizeof name, "%02X: ", options.m_types[i]);
        ReportServer(name, *servers[i], *buses[i]);
    }
    return WriteTruth(options, clock, originUnix) ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace somatrix;
    CSimOptions options;
    std::string error;
    // A usage error exits with 2, apart from the 1 used for run-time failures.
    if (!ParseSimOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "somatrix-sim: %s\n\n%s", error.c_str(), SimUsage().c_str());
        return 2;
    }
    if (options.m_bHelp) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    // Review mode only writes files and exits without serving.
    if (!options.m_strReviewFile.empty()) {
        // A start time of 0 means now, cut to 32 bits.
        if (options.m_review.m_nStartTime == 0) {
            options.m_review.m_nStartTime = static_cast<uint32_t>(std::time(nullptr));
        }
        if (!WriteReviewFile(options.m_strReviewFile, options.m_review, error)) {
            std::fprintf(stderr, "somatrix-sim: %s\n", error.c_str());
            return 1;
        }
        if (!options.m_strBeatsFile.empty() &&
            !WriteBeatTimes(options.m_strBeatsFile, ReviewBeatTimes(options.m_review), error)) {
            std::fprintf(stderr, "somatrix-sim: %s\n", error.c_str());
            return 1;
        }
        std::error_code ignored;
        // If absolute() fails it returns an empty path, and the path as given is printed instead.
        const std::string where =
            std::filesystem::absolute(options.m_strReviewFile, ignored).string();
        std::printf("wrote %s\n", where.empty() ? options.m_strReviewFile.c_str() : where.c_str());
        return 0;
    }

    if (options.m_bSeparate) {
        return ServeSeparate(options);
    }
    auto bus = BuildSimBus(options);
    // A server runs for hours; the ground truth is for tests.
    bus->SetRecording(false);
    CPtyServer server;
    if (!server.Open(error)) {
        std::fprintf(stderr, "somatrix-sim: %s\n", error.c_str());
        return 1;
    }
    if (!options.m_strLink.empty() && !server.MakeLink(options.m_strLink, error)) {
        std::fprintf(stderr, "somatrix-sim: %s\n", error.c_str());
        return 1;
    }
    server.SetBursts(options.m_nBurstMs, options.m_nSeed);
    // The path goes to stdout and is flushed, so a caller can open it before serving starts.
    std::printf("%s\n", server.Path().c_str());
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    CRealClock clock;
    const double originUnix = UnixNowSec();
    server.Serve(*bus, clock, g_bStop);
    server.Close();
    ReportServer("", server, *bus);
    return WriteTruth(options, clock, originUnix) ? 0 : 1;
}
