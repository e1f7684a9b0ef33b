/*
 * Runs the sensors of one session side by side: AddMember builds a CSessionMember for each sensor
 * and notes which member index is the ECG and which the pulse sensor, creating a CLiveTransit once
 * both are present. Start, Stop and Shutdown pass through to every member's hub. Members call back
 * into OnMemberSamples and OnMemberRestarted; samples go to the observer and, for the ECG and
 * pulse members, into the transit estimator, whose new beat delays are forwarded in turn.
 * StartRecording creates the recorder and StopRecording destroys it, while Tick drives the
 * recorder and every member's heart rate.
 */
#include "session/live_session.h"

#include <cmath>
#include <cstdio>

#include "display/integrity_text.h"
#include "protocol/frame.h"

namespace somatrix {

namespace {

// Two upper-case hex digits of the type (0x1A gives "1A"); it prefixes each member's integrity
// line in the recording.
std::string TypeCode(uint8_t t) {
    char code[4];
    std::snprintf(code, sizeof code, "%02X", t);
    return code;
}

// Either pulse type can be the pulse side of the transit-time pair.
bool IsPulse(uint8_t t) {
    return t == type::kPulse || t == type::kInfraredPulse;
}

}  // namespace

CLiveSession::CLiveSession(const CRecordingClock& clock, CSessionObserver& observer)
    : m_clock(clock), m_observer(observer), m_fLastTransitMs(NAN) {}

CLiveSession::~CLiveSession() {
    Shutdown();
}

bool CLiveSession::AddMember(const CPortFinding& finding, uint8_t type, CSerialLink& link,
                             const std::string& iniPath, std::string& error) {
    // Checks run in order (session full, port taken, sensor offline), and nothing is added when
    // one fails.
    if (m_members.size() >= kMaxMembers) {
        error = "a session measures at most four sensors";
        return false;
    }
    for (const auto& m : m_members) {
        if (m->Port() == finding.m_strPort) {
            error = "port " + finding.m_strPort + " carries a measurement already";
            return false;
        }
    }
    const int index = finding.m_catalogue.IndexOfType(type);
    if (index < 0 || !finding.m_catalogue.At(index).m_bOnline) {
        error = "the sensor did not answer on " + finding.m_strPort;
        return false;
    }
    // k is the index the member passes back in every callback; members are only appended, so
    // earlier indices stay valid.
    const size_t k = m_members.size();
    m_members.push_back(std::make_unique<CSessionMember>(*this, k, type, link));
    m_members.back()->Select(finding.m_strPort, finding.m_catalogue, iniPath);
    // Only the first ECG and the first pulse member form the transit pair; later sensors of the
    // same kind are measured but not paired.
    if (type == type::kEcg && m_nEcg < 0) {
        m_nEcg = static_cast<int>(k);
    } else if (IsPulse(type) && m_nPulse < 0) {
        m_nPulse = static_cast<int>(k);
    }
    // The estimator is created once, when the second half of the pair arrives, at the ECG's wave
    // rate.
    if (HasTransitTime() && !m_pTransit) {
        m_pTransit = std::make_unique<CLiveTransit>(SessionWaveRate(type::kEcg));
    }
    return true;
}

bool CLiveSession::Start() {
    // The start time is taken only on the first Start, so after a stop and restart the session's
    // axis still counts from the first start.
    if (!m_bStarted) {
        m_nStartNs = m_clock.SteadyNs();
        m_bStarted = true;
    }
    bool all = true;
    for (auto& m : m_members) {
        m->Core().OnStart();
        const CMeasurementFlags& flags = m->Core().GetFlags();
        // A member counts as started when its hub has requested the start or already measures; the
        // loop still starts every later member after one fails.
        all = all && (flags.m_bStartRequested || flags.m_bMeasuring);
    }
    m_bRunning = true;
    return all;
}

void CLiveSession::Stop() {
    for (auto& m : m_members) {
        if (m->Core().IsWaitingForDevice()) {
            m->Core().CancelReconnect();
        }
        m->Core().OnStop();
    }
    m_bRunning = false;
}

void CLiveSession::Shutdown() {
    // The recording is closed first, while the hubs can still report their integrity for its
    // closing annotations; its error is dropped.
    if (IsRecording()) {
        std::string ignored;
        StopRecording(ignored);
    }
    for (auto& m : m_members) {
        m->Core().Shutdown();
    }
    m_bRunning = false;
}

double CLiveSession::NowSec() const {
    return m_bStarted ? static_cast<double>(m_clock.SteadyNs() - m_nStartNs) / 1e9 : 0;
}

double CLiveSession::AddMarker(const std::string& text) {
    // NowSec is 0 before the first Start; the marker is kept and reported whether or not a
    // recording runs.
    const double sec = NowSec();
    if (IsRecording()) {
        m_pRecorder->AddAnnotation(text);
    }
    m_markers.push_back({sec, text});
    m_observer.OnMarker(sec, text);
    return sec;
}

bool CLiveSession::StartRecording(const std::string& path, std::string& error) {
    if (IsRecording()) {
        error = "a recording runs already";
        return false;
    }
    std::vector<CRecordingInfo> infos;
    // One info per member in member order, matching the index each member later passes to the
    // recorder.
    for (auto& m : m_members) {
        const CCatalogue& catalogue = m->Core().GetCatalogue();
        const _ZP_Device_Info& info = catalogue.At(catalogue.IndexOfType(m->Type()));
        infos.push_back({m->Type(), info.m_szShortName, info.m_szDevNum, info.m_szDate});
    }
    m_pRecorder = std::make_unique<CSessionRecorder>(m_clock);
    // A failed open drops the recorder, so IsRecording stays false.
    if (!m_pRecorder->Open(path, infos, error)) {
        m_pRecorder.reset();
        return false;
    }
    // A member already waiting for its device has "no data" from the start.
    for (size_t k = 0; k < m_members.size(); ++k) {
        if (m_members[k]->Core().IsWaitingForDevice()) {
            m_pRecorder->BeginGap(k);
        }
    }
    return true;
}

bool CLiveSession::StopRecording(std::string& error) {
    // No recorder means nothing to stop, which counts as success.
    if (!m_pRecorder) {
        return true;
    }
    for (auto& m : m_members) {
        m_pRecorder->AddAnnotation(TypeCode(m->Type()) + " " +
                                   IntegritySummary(m->Core().GetIntegrity()));
    }
    const bool ok = m_pRecorder->Close(&error);
    m_pRecorder.reset();
    return ok;
}

void CLiveSession::Tick() {
    if (IsRecording()) {
        m_pRecorder->Tick();
    }
    const double now = NowSec();
    for (auto& m : m_members) {
        m->Tick(now);
    }
}

std::vector<size_t> CLiveSession::Waiting() const {
    std::vector<size_t> waiting;
    for (size_t k = 0; k < m_members.size(); ++k) {
        if (m_members[k]->Core().IsWaitingForDevice()) {
            waiting.push_back(k);
        }
    }
    return waiting;
}

bool CLiveSession::OnDeviceFound(size_t member, const std::string& port) {
    return m_members[member]->Core().OnDeviceFound(port);
}

void CLiveSession::GiveUp(size_t member) {
    m_members[member]->Core().CancelReconnect();
    m_members[member]->MarkLost();
    m_observer.OnMemberChanged(member);
}

void CLiveSession::OnMemberRestarted(size_t k) {
    // A restarted device counts its samples afresh, so the ECG or pulse side of the estimator is
    // reset with it.
    if (!m_pTransit) {
        return;
    }
    if (static_cast<int>(k) == m_nEcg) {
        m_pTransit->RestartEcg();
    } else if (static_cast<int>(k) == m_nPulse) {
        m_pTransit->RestartPulse();
    }
}

void CLiveSession::OnMemberSamples(size_t k, const double* sec, const double* values, size_t n) {
    m_observer.OnSamples(k, sec, values, n);
    if (!m_pTransit) {
        return;
    }
    // Sample index to the session's seconds, from the member's clock fit as it stands now.
    auto lineOf = [this](const CSessionMember& m) {
        const CSampleClock& clock = m.Clock();
        return CLinearTime{static_cast<double>(clock.SampleNs(0) - m_nStartNs) / 1e9, clock.Rate()};
    };
    if (static_cast<int>(k) == m_nEcg) {
        // The ECG line is computed once per batch and given with every value.
        const CLinearTime ecg = lineOf(*m_members[k]);
        for (size_t i = 0; i < n; ++i) {
            m_pTransit->AddEcg(values[i], ecg);
        }
    } else if (static_cast<int>(k) == m_nPulse) {
        // Pulse values go in without times; Poll times them from the pulse member's line.
        for (size_t i = 0; i < n; ++i) {
            m_pTransit->AddPulse(values[i]);
        }
    } else {
        return;
    }
    // Poll is reached for an ECG batch too, with the pulse line; m_nPulse is valid here because
    // the estimator exists only once both indices are set.
    m_newDelays.clear();
    m_pTransit->Poll(lineOf(*m_members[static_cast<size_t>(m_nPulse)]), m_newDelays);
    for (const CBeatDelay& delay : m_newDelays) {
        m_fLastTransitMs = delay.m_fMs;
        m_observer.OnTransitTime(delay);
    }
}

}  // namespace somatrix
