/*
 * Searches for a lost device while the hub waits for it. Start notes when the link was lost and
 * starts the one-second Retry timer. Each Retry runs a CDeviceSearch on its own thread and starts
 * a 20 ms timer whose Collect polls the result without blocking the event loop. A port the core
 * accepts stops the retries and makes Returned true once; a failed search after the timeout runs
 * the callback.
 */
#ifdef SOMATRIX_WITH_PLATFORM

#include "cli/device_return.h"

#include "discovery/device_search.h"
#include "discovery/port_scanner.h"

namespace somatrix::cli {

CDeviceReturn::CDeviceReturn(COperCore& core, const std::string& port, long timeoutSec,
                             std::function<void()> onTimeout)
    : m_core(core), m_nTimeoutSec(timeoutSec), m_onTimeout(std::move(onTimeout)) {
    m_ports.SetExtraPorts({port});
    m_retry.setInterval(1000);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { Retry(); });
    m_collect.setInterval(20);
    QObject::connect(&m_collect, &QTimer::timeout, [this] { Collect(); });
}

void CDeviceReturn::Start() {
    m_lostAt = std::chrono::steady_clock::now();
    m_retry.start();
}

bool CDeviceReturn::GiveUp() {
    m_retry.stop();
    m_collect.stop();
    if (!m_core.IsWaitingForDevice()) {
        return false;
    }
    m_core.CancelReconnect();
    return true;
}

bool CDeviceReturn::Returned() {
    const bool bReturned = m_bAwaitingData;
    m_bAwaitingData = false;
    return bReturned;
}

double CDeviceReturn::SecondsSinceLoss() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_lostAt).count();
}

void CDeviceReturn::Retry() {
    if (!m_core.IsWaitingForDevice()) {
        m_retry.stop();
        return;
    }
    // Collect's get() leaves the future invalid, so a valid one here is a search whose result has
    // not been collected yet.
    if (m_search.valid()) {
        return;  // the last search is still asking
    }
    const CDeviceIdentity device = m_core.GetAwaitedDevice();
    m_search = std::async(std::launch::async, [this, device] {
        CDeviceSearch search(m_ports, m_clock, kProbeWaitMs);
        return search.Find(device);
    });
    m_collect.start();
}

void CDeviceReturn::Collect() {
    if (m_search.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    m_collect.stop();
    const std::string port = m_search.get();
    // The wait may have ended while the search ran; its result is then dropped.
    if (!m_core.IsWaitingForDevice()) {
        m_retry.stop();
        return;
    }
    if (!port.empty() && m_core.OnDeviceFound(port)) {
        m_retry.stop();
        m_bAwaitingData = true;
        return;
    }
    if (SecondsSinceLoss() >= static_cast<double>(m_nTimeoutSec)) {
        m_onTimeout();
    }
}

}  // namespace somatrix::cli

#endif  // SOMATRIX_WITH_PLATFORM
