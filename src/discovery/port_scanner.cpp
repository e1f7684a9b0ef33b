/*
 * Finds which serial ports answer the device protocol. ScanDevicePorts tries candidates one by one
 * and stops at the first that answers; ScanAllPorts opens every candidate in order, then probes
 * each on its own async thread through a worker scanner that reports into a CPortProbe.
 * CheckIsZPDevice walks the catalogue on one port, asking each type for presence and, when it
 * answers, for device number and production date. Each question is one Exchange: purge, write,
 * sleep, read into m_buffer. A shared cancel flag is checked before each port, each type and each
 * exchange.
 */
#include "discovery/port_scanner.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

#include "discovery/probe_reply.h"
#include "protocol/oper_texts.h"

namespace somatrix {

namespace {

// Replies are read up to this many bytes, half of m_buffer's 64.
constexpr size_t kProbeReadBytes = 32;

}  // namespace

CPortScanner::CPortScanner(CPortList& ports, CScanClock& clock, CMonitorSink& progress,
                           CScanTrace trace, int waitMs)
    : m_ports(ports),
      m_clock(clock),
      m_progress(progress),
      m_trace(std::move(trace)),
      m_nWaitMs(waitMs) {}

CScanResult CPortScanner::ScanDevicePorts(CCatalogue catalogue) {
    // The catalogue is moved in and probed in place, so the result carries its updated records.
    CScanResult result{CDevicePort{}, std::move(catalogue), {}};
    const std::vector<std::string> candidates = m_ports.CandidatePorts();
    if (candidates.empty()) {
        // -1 tells "no candidate port" apart from a scan in which none answered.
        result.m_port.m_nPort = -1;
        return result;
    }
    m_progress.SetProgressVisible(true);
    for (size_t i = 0; i < candidates.size() && !IsCancelled(); ++i) {
        const std::string& name = candidates[i];
        // Progress restarts for each port, because CheckIsZPDevice reports the catalogue index as
        // its position.
        m_progress.SetProgress(0);
        std::unique_ptr<CProbePort> port = m_ports.OpenProbePort(name);
        if (!port) {
            // A port that fails to open is listed as busy only when the open reported busy;
            // otherwise it is skipped silently.
            if (m_ports.LastOpenWasBusy()) {
                result.m_busyPorts.push_back(name);
            }
            continue;
        }
        char status[128];
        std::snprintf(status, sizeof status, texts::kScanningPort, name.c_str());
        m_progress.SetStatusText(status);
        const uint32_t start = m_clock.TickMs();
        const bool found = CheckIsZPDevice(*port, result.m_catalogue);
        if (m_trace) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "========CheckIsZPDevice Port=%s, bFindZPDevice=%d, tick=%u",
                          name.c_str(), found ? 1 : 0, m_clock.TickMs() - start);
            m_trace(line);
        }
        // The probe port is released before either breaking out or moving on to the next
        // candidate.
        port.reset();
        if (found) {
            // Port numbers count candidates from 1: the third candidate gives 3.
            result.m_port = CDevicePort{static_cast<int>(i) + 1, name};
            break;
        }
    }
    m_progress.SetProgressVisible(false);
    return result;
}

namespace {

// The probe of one port on its own thread. It reports to nobody while it runs: its progress is
// a counter the scanning thread reads, its diagnostic lines wait until it is done, so the
// caller's sink and trace are only ever used from the caller's thread.
struct CPortProbe : CMonitorSink {
    std::string m_strName;
    std::unique_ptr<CProbePort> m_port;
    CPortFinding m_finding;
    bool m_bAnswered = false;
    std::vector<std::string> m_trace;
    std::atomic<int> m_nProgress{0};
    std::future<void> m_done;

    // Only progress is overridden; the counter is atomic because the worker writes it while the
    // scanning thread reads it.
    void SetProgress(int position) override { m_nProgress = position; }
};

}  // namespace

std::vector<CPortFinding> CPortScanner::ScanAllPorts(const CCatalogue& catalogue,
                                                     std::vector<std::string>* busy) {
    std::vector<CPortFinding> found;
    const std::vector<std::string> candidates = m_ports.CandidatePorts();
    if (candidates.empty()) {
        return found;
    }
    m_progress.SetProgressVisible(true);
    // Every port is opened first, in order, then all are probed at once: each probe spends most
    // of its time waiting for replies, so a scan of several bridges takes about as long as one.
    std::vector<std::unique_ptr<CPortProbe>> probes;
    for (const std::string& name : candidates) {
        if (IsCancelled()) {
            break;
        }
        std::unique_ptr<CProbePort> port = m_ports.OpenProbePort(name);
        if (!port) {
            // busy may be null, and then busy ports are skipped like any other that fails to open.
            if (busy != nullptr && m_ports.LastOpenWasBusy()) {
                busy->push_back(name);
            }
            continue;
        }
        auto probe = std::make_unique<CPortProbe>();
        probe->m_strName = name;
        probe->m_port = std::move(port);
        probe->m_finding = CPortFinding{name, catalogue};
        probes.push_back(std::move(probe));
    }
    for (auto& probe : probes) {
        CPortProbe* p = probe.get();
        CScanTrace trace;
        if (m_trace) {
            // Lines are kept in the probe and replayed later on the calling thread; without a
            // caller trace the worker gets an empty one and keeps nothing.
            trace = [p](const std::string& line) { p->m_trace.push_back(line); };
        }
        p->m_done = std::async(std::launch::async, [this, p, trace] {
            // A scanner per thread gives each probe its own buffer and ticks, sharing only the
            // port list, clock, wait and cancel flag.
            CPortScanner worker(m_ports, m_clock, *p, trace, m_nWaitMs);
            worker.SetCancelFlag(m_pCancel);
            p->m_bAnswered = worker.CheckIsZPDevice(*p->m_port, p->m_finding.m_catalogue);
            p->m_port.reset();
        });
    }
    // The panel follows the ports in order: the first still being probed, and how far it got.
    for (auto& probe : probes) {
        char status[128];
        std::snprintf(status, sizeof status, texts::kScanningPort, probe->m_strName.c_str());
        m_progress.SetStatusText(status);
        // Polls every 50 ms so the bar follows this probe's catalogue index; later probes keep
        // running and are collected when their turn comes.
        while (probe->m_done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            m_progress.SetProgress(probe->m_nProgress);
        }
        // get() rethrows any exception thrown on the probe's thread.
        probe->m_done.get();
        for (const std::string& line : probe->m_trace) {
            m_trace(line);
        }
        // Once the scan is cancelled, a port's finding is dropped even when it answered.
        if (probe->m_bAnswered && !IsCancelled()) {
            found.push_back(std::move(probe->m_finding));
        }
    }
    m_progress.SetProgressVisible(false);
    return found;
}

bool CPortScanner::CheckIsZPDevice(CProbePort& port, CCatalogue& catalogue) {
    bool answered = false;
    for (size_t i = 0; i < catalogue.GetCount() && !IsCancelled(); ++i) {
        _ZP_Device_Info& info = catalogue.At(static_cast<int>(i));
        const uint8_t t = info.m_nType;
        // Each record is reset first, so a type that stays silent ends offline with empty number
        // and date.
        info.m_bOnline = 0;
        info.m_szDevNum[0] = '\0';
        info.m_szDate[0] = '\0';
        m_progress.SetProgress(static_cast<int>(i));

        const uint32_t start = m_clock.TickMs();
        const size_t n = Exchange(port, PresenceRequest(t));
        if (FindPresenceReply(m_buffer, n, t)) {
            info.m_bOnline = 1;
            answered = true;
        }
        if (m_trace) {
            char line[160];
            std::snprintf(line, sizeof line, "********Polling i=%zu, ReadLen=%zu, tick=%u,%u", i, n,
                          m_nWriteTick - start, m_nReadTick - m_nWriteTick);
            m_trace(line);
        }

        // The blood-pressure sensors answer presence only.
        if (IsBloodPressureType(t) || !info.m_bOnline) {
            continue;
        }
        const size_t numberBytes = Exchange(port, DeviceNumberRequest(t));
        if (auto number = FindDeviceNumberReply(m_buffer, numberBytes, t)) {
            CopyField(info.m_szDevNum, *number);
        }
        // The date is asked only when the number reply left more than one character.
        if (std::strlen(info.m_szDevNum) > 1) {
            const size_t dateBytes = Exchange(port, ProductionDateRequest(t));
            if (auto date = FindProductionDateReply(m_buffer, dateBytes, t)) {
                CopyField(info.m_szDate, *date);
            }
        }
    }
    return answered;
}

size_t CPortScanner::Exchange(CProbePort& port, const CFrame& request) {
    if (IsCancelled()) {
        // A cancelled scan returns 0 bytes without touching the port, so the reply search that
        // follows finds nothing.
        return 0;
    }
    port.Purge();
    port.Write(request.data(), request.size());
    m_nWriteTick = m_clock.TickMs();
    m_clock.SleepMs(m_nWaitMs);
    port.ClearErrors();
    // Zeroed for each exchange, so bytes after the n read are zero and not left from an earlier
    // reply.
    std::memset(m_buffer, 0, sizeof m_buffer);
    const size_t n = port.Read(m_buffer, kProbeReadBytes);
    m_nReadTick = m_clock.TickMs();
    return n;
}

}  // namespace somatrix
