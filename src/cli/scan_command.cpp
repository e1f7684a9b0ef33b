// somatrix-cli scan: the scan button without a window. Prints the status line as the panel
// shows it, the device port and every catalogue record as the scan left it. With --all every
// port is asked (several sensors, each behind its own bridge): one "port NAME" line for each
// port that answered, followed by the records of the types that answered there.
#ifdef SOMATRIX_WITH_PLATFORM

#include <cstdio>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/trace_sink.h"
#include "discovery/port_scanner.h"
#include "discovery/system_scan_clock.h"
#include "platform/program_folder.h"
#include "platform/scan_log.h"
#include "platform/system_port_list.h"
#include "protocol/oper_core.h"

namespace somatrix::cli {

namespace {

// Keeps the last status text; everything else of the panel is not shown.
class CStatusSink : public CTraceSink {
public:
    CStatusSink() : CTraceSink(stdout, false) {}
    void SetStatusText(const std::string& text) override { m_strStatus = text; }
    std::string m_strStatus;
};

const char* OrDash(const char* text) {
    return text[0] ? text : "-";
}

void PrintRecord(int i, const _ZP_Device_Info& info) {
    // The display name last: it may hold blanks.
    std::printf("record %d %02X %d %s %s %s\n", i, info.m_nType, info.m_bOnline ? 1 : 0,
                OrDash(info.m_szDevNum), OrDash(info.m_szDate), info.m_szName);
}

int ScanAll(COperCore& core, const std::vector<std::string>& ports, bool slow) {
    CSystemPortList list(ports);
    CSystemScanClock clock;
    CStatusSink progress;
    CPortScanner scanner(list, clock, progress, ScanTraceToLog(),
                         slow ? kSlowProbeWaitMs : kProbeWaitMs);
    const std::vector<CPortFinding> found = scanner.ScanAllPorts(core.GetCatalogue());
    for (const CPortFinding& finding : found) {
        std::printf("port %s\n", finding.m_strPort.c_str());
        for (int i = 0; i < static_cast<int>(finding.m_catalogue.GetCount()); ++i) {
            if (finding.m_catalogue.At(i).m_bOnline) {
                PrintRecord(i, finding.m_catalogue.At(i));
            }
        }
    }
    std::fflush(stdout);
    return found.empty() ? 1 : 0;
}

}  // namespace

void ScanPorts(COperCore& core, const std::vector<std::string>& ports, bool slow) {
    CSystemPortList list(ports);
    CSystemScanClock clock;
    core.SetSlowScan(slow);
    core.Scan(list, clock, ScanTraceToLog());
}

int RunScan(const std::vector<std::string>& args) {
    std::vector<std::string> ports;
    bool slow = false;
    bool all = false;
    CArgReader reader(args);
    while (!reader.AtEnd()) {
        const std::string arg = reader.Next();
        if (arg == "--port") {
            ports.push_back(reader.Value(arg));
        } else if (arg == "--slow") {
            slow = true;
        } else if (arg == "--all") {
            all = true;
        } else {
            throw CUsageError("unknown argument " + arg);
        }
    }

    CStatusSink sink;
    COperCore core(sink);
    core.Initialise(GetIniPath());
    if (all) {
        return ScanAll(core, ports, slow);
    }
    ScanPorts(core, ports, slow);

    const CDevicePort& port = core.GetDevicePort();
    std::printf("status %s\n", sink.m_strStatus.c_str());
    if (port.IsKnown()) {
        std::printf("port %s\n", port.m_strName.c_str());
    } else {
        std::printf("port %d\n", port.m_nPort);
    }
    const CCatalogue& catalogue = core.GetCatalogue();
    for (int i = 0; i < static_cast<int>(catalogue.GetCount()); ++i) {
        PrintRecord(i, catalogue.At(i));
    }
    std::fflush(stdout);
    return port.IsKnown() ? 0 : 1;
}

}  // namespace somatrix::cli

#endif  // SOMATRIX_WITH_PLATFORM
