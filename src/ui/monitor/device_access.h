#pragma once
// Where the operation panel finds its sensors: the candidate ports of a scan, the clock the scan
// waits on, and the serial link a measurement runs over. The program uses the machine's USB
// serial ports (and those in SOMATRIX_PORTS); demo mode puts the simulated sensor family on the
// in-process port "SIM" beside them. Lives on the GUI thread and outlives the panel.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "discovery/combined_port_list.h"
#include "discovery/system_scan_clock.h"
#include "platform/ms_comm.h"
#include "platform/system_port_list.h"
#include "sim_bus.h"
#include "sim_clock.h"
#include "sim_ports.h"

namespace somatrix {

class CDeviceAccess {
public:
    virtual ~CDeviceAccess() = default;
    virtual CPortList& Ports() = 0;
    virtual CScanClock& Clock() = 0;
    virtual CSerialLink& Link() = 0;
    // For measuring the window at work: called with the steady-clock time (ns) at which a
    // receive event was handed to the panel, on real ports and simulated ones alike.
    virtual void SetDeliveryObserver(std::function<void(int64_t)> observer) = 0;
    // A serial link of its own for one sensor of a live session, beside the panel's.
    virtual std::unique_ptr<CSerialLink> NewSessionLink() = 0;
};

// Real sensors only.
class CSystemDevices : public CDeviceAccess {
public:
    CPortList& Ports() override { return m_ports; }
    CScanClock& Clock() override { return m_clock; }
    CSerialLink& Link() override { return m_link; }
    void SetDeliveryObserver(std::function<void(int64_t)> observer) override {
        m_link.SetArrivalObserver(std::move(observer));
    }
    std::unique_ptr<CSerialLink> NewSessionLink() override { return std::make_unique<CMSComm>(); }

private:
    CSystemPortList m_ports;
    CSystemScanClock m_clock;
    CMSComm m_link;
};

// The machine's ports followed by the simulated bus on "SIM". Nothing arrives in-process by
// itself, so while the simulated port is open a precise timer pumps it. Like a UART driver
// whose latency timer starts with the first byte of a burst, it wakes kPumpIntervalMs after
// the next byte is due (a whole frame of the fastest sensor has arrived by then), and every
// kPumpIntervalMs while the line stays busy; a bus with nothing due costs no wakeups between.
class CDemoDevices : public QObject, public CDeviceAccess {
public:
    // `clock` null: the bus follows real time. Tests pass a virtual clock and move it themselves.
    explicit CDemoDevices(std::unique_ptr<CSimBus> bus, CSimClock* clock = nullptr,
                          QObject* parent = nullptr);

    // Makes a fresh bus of the same sensors (same device numbers) for a cable plugged back in.
    using CBusFactory = std::function<std::unique_ptr<CSimBus>()>;
    void SetBusFactory(CBusFactory factory) { m_factory = std::move(factory); }
    // Pulls the simulated cable: the sensors' line dies now, and `backAfterMs` later (when a
    // factory is set) they are plugged in again, powered up afresh, on the next port name
    // ("SIM2", "SIM3", ...), as a bridge that the system renumbers.
    void PullCable(int backAfterMs = kReplugMs);
    static constexpr int kReplugMs = 3000;
    ~CDemoDevices() override;

    CPortList& Ports() override { return m_ports; }
    CScanClock& Clock() override { return *m_pClock; }
    CSerialLink& Link() override;

    CSimBus& Bus() { return *m_bus; }
    // The simulated subject exercises at `bpm` (0: rests) from now on, on a bus plugged back in
    // too.
    void StepHeartRate(double bpm);
    // Delivers what has arrived on the simulated port up to the clock's now.
    void Pump();

    // Deliveries of the simulated port and of the machine's real ones.
    void SetDeliveryObserver(std::function<void(int64_t)> observer) override {
        m_serial.SetArrivalObserver(observer);
        m_onDelivered = std::move(observer);
    }
    // The thread CPU time the simulated sensors themselves have used so far (what a real device
    // would cost the machine nothing).
    int64_t BusCpuNs() const { return m_nBusCpuNs; }

    static constexpr int kPumpIntervalMs = 5;
    // The longest the pump sleeps, whatever the bus says is due.
    static constexpr int kIdlePumpMs = 100;
    // How long the pump will sleep from now (-1: not armed).
    int PumpDueInMs() const { return m_pump.isActive() ? m_pump.remainingTime() : -1; }

    // Each sensor on a simulated port of its own as well ("SIM-CE", ...), one bus each and one
    // subject driving all, as separate USB bridges are: what a live session measures.
    void AddSeparatePorts(std::vector<std::unique_ptr<CSimBus>> buses,
                          const std::vector<uint8_t>& types);
    std::unique_ptr<CSerialLink> NewSessionLink() override;
    // Pulls the cable of the sensor of `type` on its own port; `backAfterMs` later the same
    // sensor (same device number) is plugged in again on the next name ("SIM-CA2", ...). False
    // when no separate port has that sensor.
    bool PullSeparateCable(uint8_t type, int backAfterMs = kReplugMs);

private:
    class CRoutingLink;
    class CSessionLink;
    friend class CSessionLink;
    void PumpSessionLinks();

    void PlugBack();
    // Arms the pump for the bus's next arrival, unless it is armed for sooner.
    void SchedulePump();

    std::unique_ptr<CSimBus> m_bus;
    std::vector<std::unique_ptr<CSimBus>> m_pulled;  // still referenced by names in the list
    CBusFactory m_factory;
    std::optional<double> m_stepBpm;  // the last exercise step chosen in the window
    int m_nPlugs = 1;
    std::unique_ptr<CRealClock> m_ownClock;
    CSimClock* m_pClock;
    CSimPortList m_simPorts;
    CSystemPortList m_systemPorts;
    CCombinedPortList m_ports;
    CMSComm m_serial;
    CSimSerialLink m_simLink;
    std::unique_ptr<CRoutingLink> m_link;
    QTimer m_pump;
    std::function<void(int64_t)> m_onDelivered;
    int64_t m_nBusCpuNs = 0;
    std::vector<std::unique_ptr<CSimBus>> m_separate;
    std::vector<uint8_t> m_separateTypes;  // the sensor on each
    int m_nSeparatePlugs = 1;
    std::vector<CSessionLink*> m_sessionLinks;  // alive, pumped while open
    QTimer m_sessionPump;
};

}  // namespace somatrix
