// The operation panel's commands: measurement start and stop, device reads, gain, sleep and
// wake, calibration, mode, the device port, and the enable rules of its controls.
#include "protocol/oper_core.h"
#include "protocol/oper_texts.h"

namespace somatrix {

namespace {

// Types whose gain can be stepped. ComputeControlStates enables the two gain buttons only for
// these; OnGainDown and OnGainUp do not check the type themselves.
bool IsGainType(uint8_t t) {
    return t == type::kPulse || t == type::kInfraredPulse || t == type::kRespiration ||
           t == type::kHeartSound;
}

}  // namespace

// Gives the type byte of the selected catalogue record, or 0 when nothing is selected. Every
// request builder below takes this value.
uint8_t COperCore::SelectedType() const {
    return m_nSelected >= 0 ? m_catalogue.At(m_nSelected).m_nType : 0;
}

bool COperCore::SelectedOnline() const {
    return m_nSelected >= 0 && m_catalogue.At(m_nSelected).m_bOnline;
}

// The error text starts as "no serial link", so a null link still produces a message. A link whose
// Write fails supplies its own text. The result is true only when the write succeeded.
bool COperCore::Send(const CFrame& frame) {
    std::string error = "no serial link";
    if (m_pLink && m_pLink->Write(frame.data(), frame.size(), error)) {
        return true;
    }
    m_sink.ShowMessage(error);
    return false;
}

// An already open link counts as success only when it is on the same port. A different port is not
// reopened here, so the caller gets false.
bool COperCore::OpenDevicePort(const std::string& port) {
    if (!m_pLink) {
        return false;
    }
    if (m_pLink->IsOpen()) {
        return m_pLink->CurrentPort() == port;
    }
    std::string error;
    if (!m_pLink->Open(port, error)) {
        return false;  // the caller shows its own message
    }
    // A new stream starts here: nothing held from an earlier link may be taken for its start.
    m_ring.Clear();
    m_bStoppedByDevice = false;
    // Returns the link's state after the open instead of assuming it, so a link that closes at
    // once gives false.
    return m_pLink->IsOpen();
}

// Does nothing without a link or with the port already closed. A failing close is shown, but the
// flags and the ring are left as they are.
void COperCore::CloseDevicePort() {
    if (!IsPortOpen()) {
        return;
    }
    std::string error;
    if (!m_pLink->Close(error)) {
        m_sink.ShowMessage(error);
    }
}

// Tries the port from the last scan only when it is known (m_nPort > 0). When it stays closed, the
// message tells "no valid port" apart from "open failed".
bool COperCore::EnsurePortOpen() {
    if (!IsPortOpen() && m_devicePort.IsKnown() && OpenDevicePort(m_devicePort.m_strName)) {
        // The link is up now: the gain, calibration, mode, sleep and wake controls may be used.
        RefreshControls();
    }
    if (IsPortOpen()) {
        return true;
    }
    m_sink.ShowMessage(m_devicePort.IsKnown() ? texts::kPortOpenFailed : texts::kNoValidPort);
    return false;
}

// The stop-requested flag is raised only after the request was written. A failed write leaves the
// flags unchanged.
void COperCore::SendStopRequest(uint8_t t) {
    if (!Send(StopRequest(t))) {
        return;
    }
    CMeasurementFlags flags = m_flags;
    flags.m_bStopRequested = 1;
    SetFlags(flags);
}

// The display switches to measuring and the values are blanked (-1) before the send, so a failed
// write leaves them that way. Only start-requested is set here; the measuring flag waits for the
// first data frame in OnDataFrame.
void COperCore::OnStart() {
    if (m_nSelected < 0) {
        m_sink.ShowMessage(texts::kChooseDevice);
        return;
    }
    if (!EnsurePortOpen()) {
        return;
    }
    m_sink.SetMeasuring(true);
    m_sink.SetValues(-1, -1, -1, -1);
    if (!Send(StartRequest(SelectedType()))) {
        return;
    }
    CMeasurementFlags flags = m_flags;
    flags.m_bStartRequested = 1;
    SetFlags(flags);
    // Lets data frames start a measurement again after an earlier stop acknowledged by the device.
    m_bStoppedByDevice = false;
    BeginCounting();
    RefreshControls();
}

// The display leaves measuring mode first, even when no measurement flag is set.
void COperCore::OnStop() {
    m_sink.SetMeasuring(false);
    if (!m_flags.m_bMeasuring || m_nSelected < 0) {
        return;
    }
    // Makes one silent attempt to reopen the known port, so the stop request can still reach the
    // device.
    if (m_pLink && !IsPortOpen() && m_devicePort.IsKnown()) {
        OpenDevicePort(m_devicePort.m_strName);
    }
    if (m_pLink && !IsPortOpen()) {
        // No request can reach the device: the measurement ends here, so Stop never stays
        // enabled without effect.
        SetFlags(CMeasurementFlags{});
        EndCounting();
        RefreshControls();
        return;
    }
    SendStopRequest(SelectedType());
    RefreshControls();
}

void COperCore::OnReadDeviceNumber() {
    if (m_nSelected >= 0 && EnsurePortOpen()) {
        Send(DeviceNumberRequest(SelectedType()));
    }
}

void COperCore::OnReadProductionDate() {
    if (m_nSelected >= 0 && EnsurePortOpen()) {
        Send(ProductionDateRequest(SelectedType()));
    }
}

// Gain stays within 0..kMaxGain. The new value is kept and shown whether or not the write
// succeeds.
void COperCore::OnGainDown() {
    if (m_nGain <= 0 || m_nSelected < 0) {
        return;
    }
    --m_nGain;
    m_sink.SetGainText(m_nGain);
    Send(GainRequest(SelectedType(), m_nGain));
    RefreshControls();
}

void COperCore::OnGainUp() {
    if (m_nGain >= kMaxGain || m_nSelected < 0) {
        return;
    }
    ++m_nGain;
    m_sink.SetGainText(m_nGain);
    Send(GainRequest(SelectedType(), m_nGain));
    RefreshControls();
}

// SleepRequest returns an optional, so types without a sleep request send nothing.
void COperCore::OnSleep() {
    if (m_nSelected < 0) {
        return;
    }
    if (const auto request = SleepRequest(SelectedType())) {
        Send(*request);
    }
}

// Wake takes no type argument and is sent only for blood pressure types.
void COperCore::OnWake() {
    if (m_nSelected >= 0 && IsBloodPressureType(SelectedType())) {
        Send(WakeRequest());
    }
}

// Only body temperature takes calibration. The index is noted for the reconnect controller only
// when a request exists for it, so a reconnection can send it again.
void COperCore::OnCalibration(int index) {
    if (index < 0 || m_nSelected < 0 || SelectedType() != type::kBodyTemperature) {
        return;
    }
    if (const auto request = TemperatureCalibrationRequest(index)) {
        Send(*request);
        m_reconnect.NoteCalibration(index);
    }
}

// For heart rate the index selects an output mode; for gastro it selects an input. The index is
// noted for reconnection even when neither type matched and nothing was sent.
void COperCore::OnMode(int index) {
    if (index < 0 || m_nSelected < 0) {
        return;
    }
    if (SelectedType() == type::kHeartRate) {
        Send(OutputModeRequest(index));
    } else if (SelectedType() == type::kGastro) {
        Send(InputSelectRequest(index));
    }
    m_reconnect.NoteMode(index);
}

void COperCore::OnMaxMin(bool on) { m_decoder.SetMaxMinSwitch(on); }

// While scanning, s is returned with its defaults. linkUp also counts the measuring flag, so gain,
// calibration and mode stay usable during a measurement; sleep and wake need the port itself to be
// open. Scan and the device list are locked while measuring.
CControlStates COperCore::ComputeControlStates() const {
    CControlStates s;
    if (m_bScanning) {
        return s;  // everything waits for the scan to end
    }
    const bool online = SelectedOnline();
    const bool ready = m_nOnlineCount > 0 && online;
    const bool linkUp = m_flags.m_bMeasuring || IsPortOpen();
    const uint8_t t = SelectedType();
    s.m_bStart = ready && !m_flags.m_bMeasuring;
    s.m_bStop = m_flags.m_bMeasuring != 0;
    s.m_bMaxMin = s.m_bReadDeviceNumber = s.m_bReadDate = ready;
    const bool gain = online && IsGainType(t) && linkUp;
    s.m_bGainDown = gain && m_nGain > 0;
    s.m_bGainUp = gain && m_nGain < kMaxGain;
    s.m_bSleep = s.m_bWake = online && IsBloodPressureType(t) && IsPortOpen();
    s.m_bCalibration = online && t == type::kBodyTemperature && linkUp;
    s.m_bMode = online && (t == type::kHeartRate || t == type::kGastro) && linkUp;
    s.m_bScan = s.m_bDeviceList = !m_flags.m_bMeasuring;
    s.m_bSlowScan = s.m_bOnlineOnly = true;
    // Applied last so that a reconnect wait can narrow the states computed above.
    LimitWhileWaiting(s);
    return s;
}

// The mode list texts are set only for an online heart rate or gastro record. Their order gives
// the index OnMode receives, 0 or 1.
void COperCore::RefreshControls() {
    m_sink.SetControlStates(ComputeControlStates());
    if (SelectedOnline()) {
        if (SelectedType() == type::kHeartRate) {
            m_sink.SetModeItems({"0-周期输出", "1-心率输出"});
        } else if (SelectedType() == type::kGastro) {
            m_sink.SetModeItems({"0-胃信号输入", "1-肠信号输入"});
        }
    }
}

}  // namespace somatrix
