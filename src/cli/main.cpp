// somatrix-cli: the receive path, the scan and the recorder without a window.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"

namespace {

// Adjacent literals join into one string; the #ifdef blocks list the report and platform commands
// only in builds that also dispatch them below.
constexpr char kUsage[] =
    "usage: somatrix-cli replay INPUT [--select TT] [--extremes] [--parsed FILE | --raw FILE]\n"
    "                           [--trace] [--binary [--chunk N]]\n"
    "       somatrix-cli beats FILE [--signal N] [--as ecg|pulse] [--from S] [--to S]\n"
    "       somatrix-cli review info FILE\n"
    "       somatrix-cli review time FILE INDEX...\n"
    "       somatrix-cli review cut FILE START END -o OUT\n"
    "       somatrix-cli export FILE (--edf OUT | --csv OUT) [--signal N] [--as ecg|pulse]\n"
    "                           [--from S] [--to S]\n"
    "       somatrix-cli timing FILE [--from S] [--to S] [--signal N --as ecg|pulse|sound|resp]...\n"
    "       somatrix-cli class --broker mqtt://HOST:PORT --class C --seconds N [--csv OUT]\n"
    "                           [--user U --password-file F] [--ca-file F]\n"
#ifdef SOMATRIX_WITH_REPORT
    "       somatrix-cli report FILE -o OUT.pdf [--signal N] [--as ecg|pulse] [--name N]\n"
    "                           [--class C] [--date D] [--lesson TEMPLATE.txt]\n"
#endif
#ifdef SOMATRIX_WITH_PLATFORM
    "       somatrix-cli scan [--port NAME]... [--slow] [--all]\n"
    "       somatrix-cli record --port NAME --sensor TT --seconds S [--parsed FILE | --raw FILE]\n"
    "                           [--gain G] [--mode M] [--trace] [--stats]\n"
    "                           [--edf FILE [--mark SECONDS:TEXT]...]\n"
    "                           [--reconnect [--reconnect-timeout S]]\n"
    "                           [--publish mqtt://HOST:PORT --class C --station S\n"
    "                            [--user U --password-file F] [--ca-file F] [--outbox DIR]]\n"
    "       somatrix-cli record --port P1 --sensor T1 --port P2 --sensor T2 [... up to four]\n"
    "                           --seconds S --edf FILE [--mark SECONDS:TEXT]... [--stats]\n"
    "                           [--parsed FILE|FOLDER]... [--raw FILE|FOLDER]... [--reconnect]\n"
    "                           [--publish mqtt://HOST:PORT --class C --station S ...]\n"
    "       somatrix-cli paths\n"
#endif
    ;

}  // namespace

int main(int argc, char** argv) {
    using namespace somatrix::cli;
    // No command at all is a usage error, so the usage goes to stderr with status 2; --help or -h
    // asks for it and gets it on stdout with status 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? kExitBadInput : 0;
    }
    const std::string command = argv[1];
    // Each command sees only the arguments after its own name.
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "replay") {
            return RunReplay(args);
        }
        if (command == "review") {
            return RunReview(args);
        }
        if (command == "beats") {
            return RunBeats(args);
        }
        if (command == "export") {
            return RunExport(args);
        }
        if (command == "timing") {
            return RunTiming(args);
        }
        if (command == "class") {
            return RunClass(args);
        }
#ifdef SOMATRIX_WITH_REPORT
        // In builds without these macros the name is not recognised and ends as an unknown
        // command.
        if (command == "report") {
            return RunReport(args);
        }
#endif
#ifdef SOMATRIX_WITH_PLATFORM
        if (command == "scan") {
            return RunScan(args);
        }
        // RunRecord itself hands a command line with two to four --port/--sensor pairs to the
        // session recorder.
        if (command == "record") {
            return RunRecord(args);
        }
        if (command == "paths") {
            return RunPaths(args);
        }
#endif
        // This is reached only when no command matched; the full usage follows the message.
        std::fprintf(stderr, "somatrix-cli: unknown command '%s'\n%s", command.c_str(), kUsage);
        return kExitBadInput;
    } catch (const CUsageError& e) {
        // The command name comes before the message, so the user sees which command rejected its
        // input.
        std::fprintf(stderr, "somatrix-cli %s: %s\n", command.c_str(), e.what());
        return kExitBadInput;
    } catch (const std::exception& e) {
        // Any other failure, such as a write that did not succeed, ends with status 1.
        std::fprintf(stderr, "somatrix-cli %s: %s\n", command.c_str(), e.what());
        return 1;
    }
}
