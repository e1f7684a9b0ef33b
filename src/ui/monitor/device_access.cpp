#include "ui/monitor/device_access.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace somatrix {

namespace {

int64_t ThreadCpuNs() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
#else
    return 0;
#endif
}

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// One serial link for the panel: a port the simulator serves goes to the in-process link,
// every other name to the real serial port.
class CDemoDevices::CRoutingLink : public CSerialLink {
public:
    CRoutingLink(CDemoDevices& owner) : m_owner(owner) {}

    bool Open(const std::string& port, std::string& error) override {
        if (IsOpen()) {
            error = "port already open";
            return false;
        }
        CSerialLink& link = m_owner.m_simPorts.Find(port)
                                ? static_cast<CSerialLink&>(m_owner.m_simLink)
                                : static_cast<CSerialLink&>(m_owner.m_serial);
        if (!link.Open(port, error)) {
            return false;
        }
        m_pActive = &link;
        if (m_pActive == &m_owner.m_simLink) {
            m_owner.m_pump.start(kPumpIntervalMs);
        }
        return true;
    }
    bool Close(std::string& error) override {
        if (!m_pActive) {
            return true;
        }
        CSerialLink* link = m_pActive;
        m_pActive = nullptr;
        m_owner.m_pump.stop();
        return link->Close(error);
    }
    bool IsOpen() const override { return m_pActive && m_pActive->IsOpen(); }
    std::string CurrentPort() const override {
        return m_pActive ? m_pActive->CurrentPort() : std::string();
    }
    bool Write(const uint8_t* data, size_t n, std::string& error) override {
        if (!m_pActive) {
            error = "port not open";
            return false;
        }
        const bool written = m_pActive->Write(data, n, error);
        if (written && m_pActive == &m_owner.m_simLink) {
            m_owner.SchedulePump();  // the answer may be due sooner than what the pump waits for
        }
        return written;
    }
    void SetListener(CSerialLinkListener* listener) override {
        m_owner.m_serial.SetListener(listener);
        m_owner.m_simLink.SetListener(listener);
    }

private:
    CDemoDevices& m_owner;
    CSerialLink* m_pActive = nullptr;
};

// A session sensor's link: a simulated port to its own in-process link, pumped by the demo's
// session timer, any other name to a real serial port of its own.
class CDemoDevices::CSessionLink : public CSerialLink {
public:
    explicit CSessionLink(CDemoDevices& owner)
        : m_owner(owner), m_sim(owner.m_simPorts, owner.m_bus->Seed()) {
        m_owner.m_sessionLinks.push_back(this);
    }
    ~CSessionLink() override {
        auto& links = m_owner.m_sessionLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    bool Open(const std::string& port, std::string& error) override {
        CSerialLink& link = m_owner.m_simPorts.Find(port) ? static_cast<CSerialLink&>(m_sim)
                                                          : static_cast<CSerialLink&>(m_serial);
        if (!link.Open(port, error)) {
            return false;
        }
        m_pActive = &link;
        if (m_pActive == &m_sim && !m_owner.m_sessionPump.isActive()) {
            m_owner.m_sessionPump.start();
        }
        return true;
    }
    bool Close(std::string& error) override {
        CSerialLink* link = m_pActive;
        m_pActive = nullptr;
        return link ? link->Close(error) : true;
    }
    bool IsOpen() const override { return m_pActive && m_pActive->IsOpen(); }
    std::string CurrentPort() const override {
        return m_pActive ? m_pActive->CurrentPort() : std::string();
    }
    bool Write(const uint8_t* data, size_t n, std::string& error) override {
        if (!m_pActive) {
            error = "port not open";
            return false;
        }
        return m_pActive->Write(data, n, error);
    }
    void SetListener(CSerialLinkListener* listener) override {
        m_sim.SetListener(listener);
        m_serial.SetListener(listener);
    }
    // True while it is open on a simulated port.
    bool Pump() {
        if (m_pActive != &m_sim || !m_sim.IsOpen()) {
            return false;
        }
        m_sim.Pump();
        return m_sim.IsOpen();
    }

private:
    CDemoDevices& m_owner;
    CSimSerialLink m_sim;
    CMSComm m_serial;
    CSerialLink* m_pActive = nullptr;
};

CDemoDevices::CDemoDevices(std::unique_ptr<CSimBus> bus, CSimClock* clock, QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_ownClock(clock ? nullptr : std::make_unique<CRealClock>()),
      m_pClock(clock ? clock : m_ownClock.get()),
      m_simPorts(*m_pClock),
      m_ports(m_systemPorts, m_simPorts),
      m_simLink(m_simPorts, m_bus->Seed()),
      m_link(std::make_unique<CRoutingLink>(*this)) {
    // A demo may run for hours: the bus must not keep every frame it ever sent.
    m_bus->SetRecording(false);
    m_simPorts.AddPort(kSimPortName, *m_bus);
    m_pump.setTimerType(Qt::PreciseTimer);
    m_pump.setSingleShot(true);
    connect(&m_pump, &QTimer::timeout, this, [this] { Pump(); });
    m_sessionPump.setTimerType(Qt::PreciseTimer);
    m_sessionPump.setInterval(kPumpIntervalMs);
    connect(&m_sessionPump, &QTimer::timeout, this, [this] { PumpSessionLinks(); });
}

void CDemoDevices::AddSeparatePorts(std::vector<std::unique_ptr<CSimBus>> buses,
                                    const std::vector<uint8_t>& types) {
    for (size_t k = 0; k < buses.size() && k < types.size(); ++k) {
        std::unique_ptr<CSimBus>& bus = buses[k];
        bus->SetRecording(false);
        char name[16];
        std::snprintf(name, sizeof name, "%s-%02X", kSimPortName, static_cast<unsigned>(types[k]));
        m_simPorts.AddPort(name, *bus);
        m_separate.push_back(std::move(bus));
        m_separateTypes.push_back(types[k]);
    }
}

bool CDemoDevices::PullSeparateCable(uint8_t type, int backAfterMs) {
    for (size_t k = 0; k < m_separate.size(); ++k) {
        if (m_separateTypes[k] != type || m_separate[k]->IsDisconnected()) {
            continue;
        }
        m_separate[k]->AdvanceTo(m_pClock->NowNs());
        m_separate[k]->Unplug();
        const uint64_t seed = m_separate[k]->Seed();
        QTimer::singleShot(backAfterMs, this, [this, type, seed] {
            auto bus = std::make_unique<CSimBus>(seed);
            bus->AddSensor(type);
            bus->AdvanceTo(m_pClock->NowNs());
            bus->SetRecording(false);
            char name[24];
            std::snprintf(name, sizeof name, "%s-%02X%d", kSimPortName, static_cast<unsigned>(type),
                          ++m_nSeparatePlugs);
            m_simPorts.AddPort(name, *bus);
            m_separate.push_back(std::move(bus));
            m_separateTypes.push_back(type);
        });
        return true;
    }
    return false;
}

std::unique_ptr<CSerialLink> CDemoDevices::NewSessionLink() {
    return std::make_unique<CSessionLink>(*this);
}

void CDemoDevices::PumpSessionLinks() {
    // The separate buses follow the clock whether or not a link reads them, as sensors do.
    const uint64_t now = m_pClock->NowNs();
    const int64_t cpu = ThreadCpuNs();
    for (auto& bus : m_separate) {
        bus->AdvanceTo(now);
    }
    m_nBusCpuNs += ThreadCpuNs() - cpu;
    bool any = false;
    // A pump may close a link and its owner may then delete it: walk a copy.
    const std::vector<CSessionLink*> links = m_sessionLinks;
    for (CSessionLink* link : links) {
        if (std::find(m_sessionLinks.begin(), m_sessionLinks.end(), link) != m_sessionLinks.end()) {
            any = link->Pump() || any;
        }
    }
    if (!any) {
        m_sessionPump.stop();
    }
}

void CDemoDevices::PullCable(int backAfterMs) {
    m_bus->AdvanceTo(m_pClock->NowNs());
    m_bus->Unplug();
    if (m_pump.isActive()) {
        m_pump.start(0);  // the link learns of it at once, as a serial port would
    }
    if (m_factory) {
        QTimer::singleShot(backAfterMs, this, [this] { PlugBack(); });
    }
}

void CDemoDevices::StepHeartRate(double bpm) {
    m_bus->AdvanceTo(m_pClock->NowNs());
    m_bus->StepHeartRate(bpm);
    m_stepBpm = bpm;
}

void CDemoDevices::PlugBack() {
    std::unique_ptr<CSimBus> bus = m_factory();
    if (m_stepBpm) {
        bus->StepHeartRate(*m_stepBpm);  // from its time zero, so it holds when it catches up
    }
    // A new bus starts at time zero; it joins the clock's now before its faults are planned,
    // so no garbage is due for the time it was not there.
    const CFaultPlan faults = bus->Faults();
    bus->SetFaults(CFaultPlan{});
    bus->AdvanceTo(m_pClock->NowNs());
    bus->SetFaults(faults);
    bus->SetRecording(false);
    m_pulled.push_back(std::move(m_bus));
    m_bus = std::move(bus);
    m_simPorts.AddPort(std::string(kSimPortName) + std::to_string(++m_nPlugs), *m_bus);
}

CDemoDevices::~CDemoDevices() {
    m_pump.stop();
}

CSerialLink& CDemoDevices::Link() {
    return *m_link;
}

void CDemoDevices::Pump() {
    if (m_simLink.IsOpen()) {
        // The sensors run first, on their own, so their cost can be told from the window's.
        const int64_t cpu = ThreadCpuNs();
        m_bus->AdvanceTo(m_pClock->NowNs());
        m_nBusCpuNs += ThreadCpuNs() - cpu;
        const int64_t delivered = SteadyNs();
        if (m_simLink.Pump() > 0 && m_onDelivered) {
            m_onDelivered(delivered);
        }
    }
    if (!m_simLink.IsOpen()) {
        // The line went dead under a measurement: the link has closed and reported it.
        m_pump.stop();
        return;
    }
    m_pump.stop();
    SchedulePump();
}

void CDemoDevices::SchedulePump() {
    if (!m_simLink.IsOpen()) {
        return;
    }
    constexpr int64_t kMsNs = 1000000;
    const int64_t now = static_cast<int64_t>(m_pClock->NowNs());
    const uint64_t next = m_bus->NextArrivalNs();
    int64_t waitNs = kIdlePumpMs * kMsNs;
    if (next != UINT64_MAX) {
        waitNs = std::min(waitNs, static_cast<int64_t>(next) - now + kPumpIntervalMs * kMsNs);
    }
    const int waitMs = static_cast<int>(std::max<int64_t>(1, (waitNs + kMsNs - 1) / kMsNs));
    if (m_pump.isActive() && m_pump.remainingTime() <= waitMs) {
        return;
    }
    m_pump.start(waitMs);
}

}  // namespace somatrix
