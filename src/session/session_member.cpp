/*
 * Ties one sensor's link, hub and session together. Bytes from the link go to the hub in OnComm;
 * the hub calls back the CMonitorSink methods, which collect waveform samples into m_batch during
 * that call, and Deliver then times them through the sample clock, feeds beat detection and hands
 * them to the session. Readings and link events update the values row and the active recorder and
 * tell the session the member changed. Restart resets the clock and the beat detection whenever
 * the device starts counting again.
 */
#include "session/session_member.h"

#include "discovery/port_scanner.h"
#include "recording/session_recorder.h"
#include "session/live_session.h"

namespace somatrix {

// m_clock is built from m_fNominalRate, declared before it; a readings-only sensor (rate 0) gets a
// clock of rate 1 that Deliver never uses.
CSessionMember::CSessionMember(CLiveSession& session, size_t index, uint8_t type, CSerialLink& link)
    : m_session(session),
      m_nIndex(index),
      m_nType(type),
      m_link(link),
      m_core(*this),
      m_fNominalRate(SessionWaveRate(type)),
      m_clock(m_fNominalRate > 0 ? m_fNominalRate : 1) {
    m_beats.SetSensorType(type);
    m_values.ShowHeartRate(CLiveBeats::HasBeats(type));
}

// The hub is not probed again: it is given a finished scan holding the catalogue already probed on
// this port, and selects the sensor's entry from it. AddMember has checked that the type is in
// that catalogue.
void CSessionMember::Select(const std::string& port, const CCatalogue& probed,
                            const std::string& iniPath) {
    m_core.SetClock([this] { return m_session.Clock().SteadyNs(); });
    m_core.Initialise(iniPath);
    m_core.SetSerialLink(&m_link);
    m_core.SetAutoReconnect(true);
    m_link.SetListener(this);
    m_core.BeginScan();
    m_core.FinishScan(CScanResult{CDevicePort{1, port}, probed, {}});
    const int index = m_core.GetCatalogue().IndexOfType(m_nType);
    m_core.OnDeviceListSelect(m_core.ListPositionOf(index));
    const _ZP_Device_Info& info = m_core.GetCatalogue().At(index);
    m_strName = info.m_szShortName;
    m_strDevNum = info.m_szDevNum;
    m_strPort = port;
    m_values.SetSensor(m_nType, m_strName);
    m_values.ShowHeartRate(CLiveBeats::HasBeats(m_nType));
}

ELinkState CSessionMember::State() const {
    // Waiting for the device is reported before the lost flag.
    if (m_core.IsWaitingForDevice()) {
        return ELinkState::kWaiting;
    }
    if (m_bLost) {
        return ELinkState::kLost;
    }
    return m_core.GetFlags().m_bMeasuring ? ELinkState::kMeasuring : ELinkState::kIdle;
}

std::string CSessionMember::ValuesRow() const {
    // The description's first line is the sensor's name; without a newline the row is empty.
    const std::string all = m_values.Description();
    const size_t header = all.find('\n');
    return header == std::string::npos ? std::string() : all.substr(header + 1);
}

void CSessionMember::Restart() {
    m_clock.Restart();
    m_beats.SetSensorType(m_nType);
    // -1 clears the heart rate until beats are found again.
    m_values.SetHeartRate(-1);
    m_session.OnMemberRestarted(m_nIndex);
}

void CSessionMember::Tick(double nowSec) {
    if (!m_beats.Active()) {
        return;
    }
    // -1 while not measuring; the session hears only of a changed rate, not every tick.
    const int bpm = m_bMeasuring ? m_beats.Bpm(nowSec) : -1;
    if (bpm != m_values.HeartRate()) {
        m_values.SetHeartRate(bpm);
        m_session.OnMemberChanged(m_nIndex);
    }
}

void CSessionMember::OnComm(const uint8_t* data, size_t n) {
    // The arrival time is taken before parsing, so all samples of this receive event share it; the
    // batch is cleared so only this event's samples are delivered.
    const int64_t arrivalNs = m_session.Clock().SteadyNs();
    m_batch.clear();
    m_core.OnComm(data, n);
    Deliver(arrivalNs);
}

void CSessionMember::Deliver(int64_t arrivalNs) {
    if (m_batch.empty()) {
        return;
    }
    const int64_t startNs = m_session.StartNs();
    m_batchSec.resize(m_batch.size());
    const double arrivalSec = static_cast<double>(arrivalNs - startNs) / 1e9;
    if (m_fNominalRate > 0) {
        // With a rate, the new samples continue the clock's count: a clock holding 1000 samples
        // and a batch of 10 gives indices 1000 to 1009, timed by the updated fit.
        const int64_t first = m_clock.Samples();
        m_clock.Add(arrivalNs, static_cast<uint32_t>(m_batch.size()));
        for (size_t i = 0; i < m_batch.size(); ++i) {
            const int64_t ns = m_clock.SampleNs(first + static_cast<int64_t>(i));
            m_batchSec[i] = static_cast<double>(ns - startNs) / 1e9;
        }
    } else {
        std::fill(m_batchSec.begin(), m_batchSec.end(), arrivalSec);
    }
    if (m_beats.Active()) {
        for (double v : m_batch) {
            // Beat detection gets the arrival time, not the fitted one, and the values truncated
            // to int.
            m_beats.AddSample(static_cast<int>(v), arrivalSec);
        }
    }
    m_session.OnMemberSamples(m_nIndex, m_batchSec.data(), m_batch.data(), m_batch.size());
    Tick(arrivalSec);
}

void CSessionMember::OnLinkLost(const std::string& error) {
    m_core.OnLinkLost(error);
    // If the hub does not start waiting for the device, the member is lost at once.
    if (!m_core.IsWaitingForDevice()) {
        m_bLost = true;
    }
    m_session.OnMemberChanged(m_nIndex);
}

void CSessionMember::AddSample(int a, int b, int c) {
    if (CSessionRecorder* recorder = m_session.ActiveRecorder()) {
        // The recorder gets every sample call, including those dropped from the batch below.
        recorder->AddSample(m_nIndex, a, b, c);
    }
    // A frame that delivered a block sends one AddSample as well; it is recorded but not added
    // twice to the waveform.
    if (m_bBlockFrame) {
        m_bBlockFrame = false;  // the block has given this frame's waveform
        return;
    }
    m_batch.push_back(a);
}

void CSessionMember::AddSampleBlock(const int* samples, size_t n) {
    if (CSessionRecorder* recorder = m_session.ActiveRecorder()) {
        recorder->AddBlock(m_nIndex, samples, n);
    }
    m_batch.insert(m_batch.end(), samples, samples + n);
    m_bBlockFrame = true;
}

void CSessionMember::SetValues(int a, int b, int c, int d) {
    if (CSessionRecorder* recorder = m_session.ActiveRecorder()) {
        recorder->SetValues(m_nIndex, a, b, c, d);
    }
    m_values.SetValues(a, b, c, d);
    m_session.OnMemberChanged(m_nIndex);
}

void CSessionMember::SetResultValues(int a, int b, int c, int d) {
    if (CSessionRecorder* recorder = m_session.ActiveRecorder()) {
        recorder->SetResultValues(m_nIndex, a, b, c, d);
    }
    m_values.SetResultValues(a, b, c, d);
    m_session.OnMemberChanged(m_nIndex);
}

void CSessionMember::SetMaxMin(bool on, int max1, int min1, int max2, int min2) {
    m_values.SetMaxMin(on, max1, min1, max2, min2);
}

void CSessionMember::SetMeasuring(bool measuring) {
    m_values.SetMeasuring(measuring);
}

void CSessionMember::FlagsChanged(const CMeasurementFlags& flags) {
    const bool measuring = flags.m_bMeasuring != 0;
    // A rising measuring flag means the device counts afresh: the lost flag clears and clock and
    // beats restart.
    if (measuring && !m_bMeasuring) {
        m_bLost = false;
        Restart();  // the device counts its samples afresh
    }
    m_bMeasuring = measuring;
    m_values.SetMeasuring(measuring);
    m_session.OnMemberChanged(m_nIndex);
}

void CSessionMember::LinkWaitStarted(const std::string&) {
    if (CSessionRecorder* recorder = m_session.ActiveRecorder()) {
        // The recording gets a gap while the member waits; LinkRestored ends it and LinkWaitEnded
        // leaves it open with the member lost.
        recorder->BeginGap(m_nIndex);
    }
    m_session.OnMemberChanged(m_nIndex);
}

void CSessionMember::LinkRestored(const std::string& port) {
    if (CSessionRecorder* recorder = m_session.ActiveRecorder()) {
        recorder->EndGap(m_nIndex);
    }
    m_strPort = port;
    m_strMessage.clear();
    Restart();
    m_session.OnMemberChanged(m_nIndex);
}

void CSessionMember::LinkWaitEnded() {
    m_bLost = true;
    m_session.OnMemberChanged(m_nIndex);
}

void CSessionMember::ShowMessage(const std::string& text) {
    m_strMessage = text;
    m_session.OnMemberChanged(m_nIndex);
}

}  // namespace somatrix
