#pragma once
// A session of simulated sensors recorded in-process on a virtual clock: each sensor on its own
// simulated port with its own hub, its bytes handed over in USB-like bursts (every 10 to 16 ms),
// everything the hubs decode going into one CSessionRecorder. The file's time 0 is the virtual
// time at which the recording opened, so the simulator's truth lies at file time + OpenSec().
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "protocol/oper_core.h"
#include "recording/session_recorder.h"
#include "sim_bus.h"
#include "sim_ports.h"

namespace somatrix::bench {

class CVirtualRecordingClock : public CRecordingClock {
public:
    explicit CVirtualRecordingClock(CVirtualClock& clock) : m_clock(clock) {}
    int64_t SteadyNs() const override { return static_cast<int64_t>(m_clock.NowNs()); }
    int64_t WallNs() const override {
        return 1'800'000'000'000'000'000 + static_cast<int64_t>(m_clock.NowNs());
    }

private:
    CVirtualClock& m_clock;
};

class CSimSession {
public:
    CSimSession() = default;
    CSimSession(const CSimSession&) = delete;
    CSimSession& operator=(const CSimSession&) = delete;
    ~CSimSession() {
        for (auto& m : m_members) {
            m->m_core.SetSerialLink(nullptr);
        }
    }

    // Before Record: one sensor of the subject `seed` on a port of its own.
    void Add(uint8_t type, uint64_t seed, const CSensorConfig& config) {
        auto m = std::make_unique<CMember>(m_clock, m_recorder, m_members.size(), seed);
        m->m_bus.AddSensor(type, config);
        m->m_bus.SetRecording(false);
        m->m_ports.AddPort("SIM" + std::to_string(m_members.size()), m->m_bus);
        m->m_nType = type;
        m_members.push_back(std::move(m));
    }

    // Scans, opens `path`, starts every sensor and records `seconds` of virtual time; false
    // when a sensor was not found or the file could not be written.
    bool Record(const std::string& path, double seconds) {
        std::vector<CRecordingInfo> infos;
        for (auto& m : m_members) {
            m->m_core.SetSerialLink(&m->m_link);
            m->m_core.Initialise("");
            m->m_core.Scan(m->m_ports, m_clock);
            const int index = m->m_core.GetCatalogue().IndexOfType(m->m_nType);
            if (index < 0 || !m->m_core.GetCatalogue().At(index).m_bOnline) {
                return false;
            }
            m->m_core.SelectDevice(index);
            infos.push_back({m->m_nType, "S", "", ""});
        }
        std::string error;
        if (!m_recorder.Open(path, infos, error)) {
            return false;
        }
        m_fOpenSec = static_cast<double>(m_clock.NowNs()) / 1e9;
        for (auto& m : m_members) {
            m->m_core.OnStart();
        }
        std::mt19937_64 random(99);
        std::uniform_int_distribution<uint64_t> burst(10, 16);
        std::vector<uint64_t> next(m_members.size(), 0);
        const auto steps = static_cast<uint64_t>(seconds * 1000);
        for (uint64_t ms = 0; ms < steps; ++ms) {
            m_clock.AdvanceMs(1);
            for (size_t k = 0; k < m_members.size(); ++k) {
                if (ms >= next[k]) {
                    m_members[k]->m_link.Pump();
                    next[k] = ms + burst(random);
                }
            }
            if (ms % 100 == 0) {
                m_recorder.Tick();
            }
        }
        for (auto& m : m_members) {
            m->m_core.OnStop();
        }
        return m_recorder.Close(&error);
    }
    double OpenSec() const { return m_fOpenSec; }
    const COperCore& Core(size_t k) const { return m_members[k]->m_core; }

private:
    // One sensor's hub sink: what it decodes goes to the session's recording.
    struct CMember : CMonitorSink {
        CMember(CVirtualClock& clock, CSessionRecorder& recorder, size_t index, uint64_t seed)
            : m_bus(seed),
              m_ports(clock),
              m_link(m_ports, seed + index),
              m_core(*this),
              m_recorder(recorder),
              m_nIndex(index) {}
        void AddSample(int a, int b, int c) override { m_recorder.AddSample(m_nIndex, a, b, c); }
        void AddSampleBlock(const int* samples, size_t n) override {
            m_recorder.AddBlock(m_nIndex, samples, n);
        }
        void SetValues(int a, int b, int c, int d) override {
            m_recorder.SetValues(m_nIndex, a, b, c, d);
        }
        void SetResultValues(int a, int b, int c, int d) override {
            m_recorder.SetResultValues(m_nIndex, a, b, c, d);
        }

        CSimBus m_bus;
        CSimPortList m_ports;
        CSimSerialLink m_link;
        COperCore m_core;
        CSessionRecorder& m_recorder;
        size_t m_nIndex;
        uint8_t m_nType = 0;
    };

    CVirtualClock m_clock;
    CVirtualRecordingClock m_recordingClock{m_clock};
    CSessionRecorder m_recorder{m_recordingClock};
    std::vector<std::unique_ptr<CMember>> m_members;
    double m_fOpenSec = 0;
};

}  // namespace somatrix::bench
