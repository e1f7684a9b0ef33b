#pragma once
// A live session: two to four sensors measured together, each a hub (COperCore) on its own
// serial link with its own integrity counters and its own reconnection (by type and device
// number). Start and stop act on all; a sensor that drops out waits for its return while the
// others go on. Every sample gets its true time on the session's one axis from its sensor's
// CSampleClock; the session owns the optional recording (CSessionRecorder), the shared markers
// and, where an ECG and a pulse sensor run together, the pulse transit time of every beat.
//
// Framework-free. The links are the caller's (real ports or simulated ones); so is looking for a
// lost device, which blocks on probe waits: the caller asks Waiting() and hands the port where
// the device answered to OnDeviceFound. Everything runs on one thread, the links' receive events
// included, and what the window shows goes out through a CSessionObserver.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/live_transit.h"
#include "discovery/port_scanner.h"
#include "recording/recording_clock.h"
#include "recording/session_recorder.h"
#include "session/session_member.h"

namespace somatrix {

class CSessionObserver {
public:
    virtual ~CSessionObserver() = default;
    // Samples of member `member`'s waveform: their times (seconds on the session's axis) and
    // values, as decoded.
    virtual void OnSamples(size_t /*member*/, const double* /*sec*/, const double* /*values*/,
                           size_t /*n*/) {}
    // The member's values row or link state changed.
    virtual void OnMemberChanged(size_t /*member*/) {}
    // The pulse transit time of one more beat.
    virtual void OnTransitTime(const CBeatDelay& /*delay*/) {}
    virtual void OnMarker(double /*sec*/, const std::string& /*text*/) {}
};

struct CSessionMarker {
    double m_fSec = 0;  // on the session's axis
    std::string m_strText;
};

class CLiveSession {
public:
    static constexpr size_t kMaxMembers = 4;

    CLiveSession(const CRecordingClock& clock, CSessionObserver& observer);
    ~CLiveSession();
    CLiveSession(const CLiveSession&) = delete;
    CLiveSession& operator=(const CLiveSession&) = delete;

    // The sensor of type `type` that a scan of every port found on `finding`'s port, measured
    // over `link` (not owned; it must outlive the session). `iniPath` as for the one-sensor
    // panel. False with `error` when the port is taken already, the session is full or the
    // sensor did not answer there.
    bool AddMember(const CPortFinding& finding, uint8_t type, CSerialLink& link,
                   const std::string& iniPath, std::string& error);
    size_t MemberCount() const { return m_members.size(); }
    CSessionMember& Member(size_t k) { return *m_members[k]; }
    const CSessionMember& Member(size_t k) const { return *m_members[k]; }

    // Start and stop every member. Start returns false when a member could not start (its hub
    // has said why through its message); the others measure all the same.
    bool Start();
    void Stop();
    bool IsRunning() const { return m_bRunning; }
    // Stops and closes every port (the window closes).
    void Shutdown();

    // Seconds on the session's axis (0 at the first start).
    double NowSec() const;

    // A marker across all channels at this moment (and in the recording when one runs).
    double AddMarker(const std::string& text);
    const std::vector<CSessionMarker>& Markers() const { return m_markers; }

    // One recording of the whole session; false with `error`.
    bool StartRecording(const std::string& path, std::string& error);
    bool StopRecording(std::string& error);
    bool IsRecording() const { return m_pRecorder && m_pRecorder->IsOpen(); }
    const CSessionRecorder* Recorder() const { return m_pRecorder.get(); }

    // A few times a second: the recording places and writes what is due, heart rates lapse.
    void Tick();

    // Members whose link was lost under a measurement and that wait for their device.
    std::vector<size_t> Waiting() const;
    // The awaited member's device answered on `port`: it measures again there.
    bool OnDeviceFound(size_t member, const std::string& port);
    // The caller gave up on the member: it stays lost, the others go on.
    void GiveUp(size_t member);

    // Whether the session measures pulse transit time (an ECG and a pulse sensor are members),
    // and the last beat's, NaN before the first.
    bool HasTransitTime() const { return m_nEcg >= 0 && m_nPulse >= 0; }
    double LastTransitMs() const { return m_fLastTransitMs; }
    const CRecordingClock& Clock() const { return m_clock; }

private:
    friend class CSessionMember;
    // From the members.
    void OnMemberSamples(size_t k, const double* sec, const double* values, size_t n);
    void OnMemberRestarted(size_t k);
    void OnMemberChanged(size_t k) { m_observer.OnMemberChanged(k); }
    CSessionRecorder* ActiveRecorder() { return IsRecording() ? m_pRecorder.get() : nullptr; }
    int64_t StartNs() const { return m_nStartNs; }

    const CRecordingClock& m_clock;
    CSessionObserver& m_observer;
    std::vector<std::unique_ptr<CSessionMember>> m_members;
    std::unique_ptr<CSessionRecorder> m_pRecorder;
    std::vector<CSessionMarker> m_markers;
    bool m_bRunning = false;
    bool m_bStarted = false;
    int64_t m_nStartNs = 0;
    int m_nEcg = -1, m_nPulse = -1;  // the members timing the pulse transit time
    std::unique_ptr<CLiveTransit> m_pTransit;
    std::vector<CBeatDelay> m_newDelays;  // reused
    double m_fLastTransitMs;
};

}  // namespace somatrix
