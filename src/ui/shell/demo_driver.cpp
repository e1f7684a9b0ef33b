/*
 * Runs a scripted demonstration through the main frame's own controls and commands. Start either
 * opens a multi-sensor session after a settle delay, or clicks Scan. When the scan ends,
 * OnScanFinished selects the scripted sensor type, presses Start, and schedules any recording,
 * cable pull and quit by single-shot timers. Optional window statistics watch the scan and the
 * measurement, and their report is printed at the end. Finish saves an optional screenshot, prints
 * the reports and closes the windows.
 */
#include "ui/shell/demo_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/info_scree_wnd.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/session/session_window.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/window_stats.h"

namespace somatrix {

CDemoDriver::CDemoDriver(CMainFrame& frame, const CDemoScript& script, CDeviceAccess& devices,
                         QObject* parent)
    : QObject(parent), m_frame(frame), m_script(script), m_devices(devices) {
    // Statistics are collected only when the script asks for them and the frame has a view to
    // watch.
    if (m_script.m_bStats && m_frame.View()) {
        m_pStats = std::make_unique<CWindowStats>(m_frame.View()->LivePlot(),
                                                  m_frame.Panel()->InfoPanel(), devices);
    }
}

CDemoDriver::~CDemoDriver() = default;

void CDemoDriver::Start() {
    // A script with session types takes only this path; the scan, and the quit timer below, are
    // skipped.
    if (!m_script.m_sessionTypes.empty()) {
        QTimer::singleShot(kSettleMs, this, [this] { StartSession(); });
        return;
    }
    CDlgOper* panel = m_frame.Panel();
    // A negative measure type means no scan, so the quit timer below is the only action.
    if (m_script.m_nMeasureType >= 0 && panel) {
        connect(panel, &CDlgOper::ScanningChanged, this, [this](bool scanning) {
            if (!scanning) {
                OnScanFinished();
            }
        });
        // As an operator would: once the window has shown and settled.
        QTimer::singleShot(kSettleMs, this, [this, panel] {
            if (auto* scan = qobject_cast<QPushButton*>(panel->Control(CDlgOper::kIdScan))) {
                if (m_pStats) {
                    m_pStats->BeginScanWatch();
                }
                scan->click();
            }
        });
    }
    // When a sensor is measured, the quit timer is set in OnScanFinished instead, and counts from
    // the end of the scan.
    if (m_script.m_nQuitAfterMs >= 0 && m_script.m_nMeasureType < 0) {
        QTimer::singleShot(m_script.m_nQuitAfterMs, this, [this] { Finish(); });
    }
}

void CDemoDriver::OnScanFinished() {
    if (m_pStats) {
        m_pStats->EndScanWatch();
    }
    CDlgOper* panel = m_frame.Panel();
    COperCore& core = panel->Core();
    // The type is looked up as a catalogue index and then as a position in the device list; a
    // negative position below is treated as not found.
    const int index =
        core.GetCatalogue().IndexOfType(static_cast<uint8_t>(m_script.m_nMeasureType));
    const int position = core.ListPositionOf(index);
    auto* list = qobject_cast<QComboBox*>(panel->Control(CDlgOper::kIdDeviceList));
    auto* start = qobject_cast<QPushButton*>(panel->Control(CDlgOper::kIdStart));
    if (position < 0 || !list || !start) {
        // %02X prints the type as two hexadecimal digits, so type 7 prints as 07.
        std::fprintf(stderr, "somatrix: sensor %02X not found by the scan\n",
                     m_script.m_nMeasureType);
        if (m_script.m_nQuitAfterMs >= 0) {
            Finish();
        }
        return;
    }
    list->setCurrentIndex(position);
    start->click();
    if (m_script.m_bRecordEdf) {
        // Once the sensor has acknowledged Start, as the operator would choose the item.
        QTimer::singleShot(kSettleMs, this, [this] { m_frame.ExecuteCommand(ids::kRecordWave); });
    }
    if (m_pStats) {
        QTimer::singleShot(kWarmUpMs, this, [this] { m_pStats->BeginMeasure(); });
    }
    if (m_script.m_nUnplugAfterMs >= 0) {
        QTimer::singleShot(m_script.m_nUnplugAfterMs, this, [this] { PullCable(); });
    }
    if (m_script.m_nQuitAfterMs >= 0) {
        QTimer::singleShot(m_script.m_nQuitAfterMs, this, [this] { Finish(); });
    }
}

void CDemoDriver::PullCable() {
    // If the frame did not run the pull command, nothing is watched.
    if (!m_frame.ExecuteCommand(ids::kPullCable)) {
        return;
    }
    // Watches for the first data frame after the device came back.
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    auto* watch = new QTimer(this);
    watch->setInterval(5);
    connect(watch, &QTimer::timeout, this, [this, elapsed, watch] {
        const COperCore& core = m_frame.Panel()->Core();
        if (core.IsWaitingForDevice() || !core.GetFlags().m_bMeasuring) {
            return;
        }
        std::printf("somatrix: measuring again on %s %.3f s after the cable was pulled\n",
                    core.GetDevicePort().m_strName.c_str(),
                    static_cast<double>(elapsed->nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        watch->stop();
        watch->deleteLater();
        delete elapsed;
    });
    watch->start();
}

void CDemoDriver::Finish() {
    if (!m_script.m_strScreenshot.isEmpty()) {
        // When a session window exists, it is captured instead of the frame.
        QWidget* shown = m_pSession ? static_cast<QWidget*>(m_pSession) : &m_frame;
        if (shown->grab().save(m_script.m_strScreenshot)) {
            std::printf("%s\n", m_script.m_strScreenshot.toLocal8Bit().data());
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "somatrix: cannot write %s\n",
                         m_script.m_strScreenshot.toLocal8Bit().data());
        }
    }
    if (m_pStats) {
        std::fputs(m_pStats->Report().c_str(), stdout);
        std::fflush(stdout);
    }
    // The session report is printed only once the session has measured.
    if (m_bSessionMeasuring) {
        std::fputs(SessionReport().c_str(), stdout);
        std::fflush(stdout);
    }
    if (m_pSession) {
        m_pSession->close();
    }
    m_frame.close();
}

}  // namespace somatrix
