// The demo driver's live session: "多通道测量…" through the real menu command and dialog, the
// sensors ticked on their own simulated ports, and the window measured at work: the process's
// CPU time beside the simulated sensors' own, each channel's paints and the delay from a change
// to the end of the paint that shows it.
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "ui/monitor/device_access.h"
#include "ui/session/channel_plot.h"
#include "ui/session/dlg_session_choice.h"
#include "ui/session/session_window.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/demo_driver.h"
#include "ui/shell/main_frame.h"

namespace somatrix {

namespace {

// Gives the CPU time of the whole process in nanoseconds, e.g. 2 s and 300 ns gives 2000000300.
// Only the difference from the reading taken in BeginSessionStats is used.
int64_t ProcessCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Gives steady-clock time in nanoseconds. Only the elapsed span is used, as the wall time that the
// CPU figures are divided by.
int64_t WallNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the simulated sensors' CPU time only when the device access is the demo bus. With any
// other device access it gives 0, so the report's figure without sensors equals the process
// figure.
int64_t BusNs(CDeviceAccess& devices) {
    auto* demo = dynamic_cast<CDemoDevices*>(&devices);
    return demo ? demo->BusCpuNs() : 0;
}

// Takes the vector by value because nth_element reorders it. The index is share·(size−1),
// truncated: 10 values at 0.95 give k = 8 (from 8.55), 0.5 gives k = 4, and 1.0 gives the last,
// which is the maximum. With no values it gives 0.
double Percentile(std::vector<float> values, double share) {
    if (values.empty()) {
        return 0;
    }
    const auto k = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

void CDemoDriver::StartSession() {
    // A missing or disabled command makes ExecuteCommand return false, and the session never
    // starts. The dialog is then looked up among the frame's children, and the driver waits for
    // its scan through ScanFinished.
    if (!m_frame.ExecuteCommand(ids::kMultiChannel)) {
        return;
    }
    auto* choice = m_frame.findChild<CDlgSessionChoice*>();
    if (!choice) {
        return;
    }
    connect(choice, &CDlgSessionChoice::ScanFinished, this, [this] { OnSessionScanFinished(); });
}

void CDemoDriver::OnSessionScanFinished() {
    auto* choice = m_frame.findChild<CDlgSessionChoice*>();
    QTreeWidget* list = choice->SensorList();
    // Each scripted type is sought on its simulated port, "SIM-" followed by two uppercase hex
    // digits, e.g. type 10 is "SIM-0A". Every row whose first column matches is ticked.
    for (int type : m_script.m_sessionTypes) {
        char port[16];
        std::snprintf(port, sizeof port, "SIM-%02X", static_cast<unsigned>(type));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == QLatin1String(port)) {
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
            }
        }
    }
    if (choice->Chosen().empty()) {
        std::fprintf(stderr, "somatrix: the session's sensors were not found by the scan\n");
        Finish();
        return;
    }
    // Accepted as "开始" would, also for a single channel (the figure to compare with).
    choice->accept();
    // The session window is looked up after accept(). If none is found, BeginSessionStats does
    // nothing.
    m_pSession = m_frame.findChild<CSessionWindow*>();
    if (m_script.m_bStats) {
        // Both timers count from here. With the 2000 ms warm-up and a quit time of 10000 ms, the
        // statistics cover about 8 s.
        QTimer::singleShot(kWarmUpMs, this, [this] { BeginSessionStats(); });
    }
    if (m_script.m_nQuitAfterMs >= 0) {
        QTimer::singleShot(m_script.m_nQuitAfterMs, this, [this] { Finish(); });
    }
}

void CDemoDriver::BeginSessionStats() {
    if (!m_pSession) {
        return;
    }
    // Each channel's paint counters are cleared, and the three starting readings are taken
    // together, so the paint counts and the times in SessionReport span the same interval.
    for (size_t k = 0; k < m_pSession->Session().MemberCount(); ++k) {
        m_pSession->Plot(k)->ResetStats();
    }
    m_nSessionCpuNs = ProcessCpuNs();
    m_nSessionBusNs = BusNs(m_devices);
    m_nSessionWallNs = WallNs();
    m_bSessionMeasuring = true;
}

std::string CDemoDriver::SessionReport() const {
    // The three figures are in seconds since BeginSessionStats. Process CPU time adds up every
    // thread, so its share can exceed 100. For example, 1.6 s CPU over 8 s gives 20.0, and
    // subtracting 0.4 s of bus time gives 15.0.
    const double wall = static_cast<double>(WallNs() - m_nSessionWallNs) / 1e9;
    const double cpu = static_cast<double>(ProcessCpuNs() - m_nSessionCpuNs) / 1e9;
    const double bus = static_cast<double>(BusNs(m_devices) - m_nSessionBusNs) / 1e9;
    std::string out;
    char line[160];
    const size_t n = m_pSession->Session().MemberCount();
    std::snprintf(line, sizeof line, "session_channels %zu\nseconds %.1f\n", n, wall);
    out += line;
    std::snprintf(line, sizeof line, "cpu_percent_process %.1f\ncpu_percent_without_sensors %.1f\n",
                  100 * cpu / wall, 100 * (cpu - bus) / wall);
    out += line;
    // Latencies from all channels are pooled, so the median, p95 and maximum describe the whole
    // window rather than one channel.
    std::vector<float> all;
    for (size_t k = 0; k < n; ++k) {
        const CChannelPlot* plot = m_pSession->Plot(k);
        const std::vector<float>& lat = plot->PaintLatenciesMs();
        all.insert(all.end(), lat.begin(), lat.end());
        // Channels are numbered from 1, and paints per second use the same wall span as the CPU
        // figures.
        std::snprintf(line, sizeof line,
                      "channel_%zu_paints_per_second %.1f\nchannel_%zu_columns %d\n", k + 1,
                      static_cast<double>(plot->Paints()) / wall, k + 1, plot->LastPaintColumns());
        out += line;
    }
    std::snprintf(line, sizeof line,
                  "paint_latency_ms_median %.2f\npaint_latency_ms_p95 %.2f\n"
                  "paint_latency_ms_max %.2f\n",
                  Percentile(all, 0.5), Percentile(all, 0.95), Percentile(all, 1.0));
    out += line;
    return out;
}

}  // namespace somatrix
