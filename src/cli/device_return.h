#pragma once
// The record commands' reconnection: once the hub waits for a lost device, it is looked for once
// a second (by type and device number, on the port it was on, the USB serial ports and
// SOMATRIX_PORTS) until it answers or the timeout has passed. The search runs on a thread of its
// own: its probe waits would otherwise hold up the other sensors of a session, whose bytes would
// then come late and be counted as gaps. One per hub, on the Qt event loop.
#ifdef SOMATRIX_WITH_PLATFORM

#include <QTimer>
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "discovery/system_scan_clock.h"
#include "platform/system_port_list.h"
#include "protocol/oper_core.h"

namespace somatrix::cli {

class CDeviceReturn {
public:
    // `onTimeout` runs when the device has not come back within `timeoutSec`.
    CDeviceReturn(COperCore& core, const std::string& port, long timeoutSec,
                  std::function<void()> onTimeout);
    // The link was lost: from now on the device is looked for.
    void Start();
    // The search ends; true when the hub was still waiting (the device did not come back).
    bool GiveUp();
    // Measuring again: true (once) when that ends a return the search found.
    bool Returned();
    double SecondsSinceLoss() const;

private:
    void Retry();
    // Takes the result of the search under way once it has come.
    void Collect();

    COperCore& m_core;
    long m_nTimeoutSec;
    std::function<void()> m_onTimeout;
    CSystemPortList m_ports;
    CSystemScanClock m_clock;
    QTimer m_retry;
    QTimer m_collect;
    std::future<std::string> m_search;  // the port the device answered on, or empty
    std::chrono::steady_clock::time_point m_lostAt;
    bool m_bAwaitingData = false;
};

}  // namespace somatrix::cli

#endif  // SOMATRIX_WITH_PLATFORM
