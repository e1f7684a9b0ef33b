/*
 * Carries the receive path and the measurement state machine. OnComm logs the raw bytes, passes
 * them through the ring to the frame scanner, which calls OnFrame for each complete frame, and
 * then flushes the log once. OnFrame dispatches on the command and type bytes to the data, stop
 * acknowledgement, device reply and blood pressure handlers. Every change to the three measurement
 * flags goes through SetFlags, so the sink hears each change. Link loss, selection, and log start
 * and stop also live here, and the integrity counters are stamped by the injected clock at each
 * receive event.
 */
#include "protocol/oper_core.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "protocol/oper_texts.h"

namespace somatrix {

namespace {

// Turns two packed BCD digits into their value: 0x25 gives 2*10+5 = 25. Nibbles above 9 are not
// rejected, so 0xFF gives 165.
int Bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// Uses the reentrant conversion on each platform, so no shared static tm is involved. If the
// conversion fails, the fields stay zero.
std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

}  // namespace

// Each of the four bytes gives two upper-case hex digits, high nibble first: {0x01,0xAB,0x00,0xFF}
// gives "01AB00FF". The caller must supply at least four bytes.
std::string FormatDeviceNumber(const uint8_t* data) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (size_t i = 0; i < 4; ++i) {
        text[2 * i] = kHex[data[i] >> 4];
        text[2 * i + 1] = kHex[data[i] & 0x0F];
    }
    return text;
}

// The day comes first and the century last: {0x15,0x03,0x24,0x20} gives 20*100+24 = 2024, so the
// text is "2024-03-15".
std::string FormatProductionDate(const uint8_t* data) {
    // Worst case 16665-165-165: 13 characters.
    char text[24];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d", Bcd(data[3]) * 100 + Bcd(data[2]),
                  Bcd(data[1]), Bcd(data[0]));
    return text;
}

// m_log is declared before m_decoder, so it is already constructed when the decoder receives it.
// The steady clock is the default until SetClock replaces it.
COperCore::COperCore(CMonitorSink& sink)
    : m_sink(sink), m_decoder(sink, m_log), m_clock(SteadyNowNs) {}

// Detaches from the link so it stops calling this listener. The link is not owned, and it is
// neither closed nor deleted here.
COperCore::~COperCore() {
    if (m_pLink) {
        m_pLink->SetListener(nullptr);
    }
}

// An empty path skips the profile. The list is shown with no selection, and the gain text shows
// the starting value of 3.
void COperCore::Initialise(const std::string& iniPath) {
    if (!iniPath.empty()) {
        m_catalogue.ApplyProfile(iniPath);
    }
    RebuildDeviceList();
    ShowDeviceList(-1);
    m_sink.SetStatusText(texts::kScanFirst);
    m_sink.SetProgressVisible(false);
    m_sink.SetGainText(m_nGain);
    RefreshControls();
}

// Runs at most once, and ends any reconnect wait before the stop request and the closing.
void COperCore::Shutdown() {
    if (m_bShutDown) {
        return;
    }
    m_bShutDown = true;
    EndWaitForDevice();
    if (m_flags.m_bMeasuring && m_nSelected >= 0 && IsPortOpen()) {
        SendStopRequest(SelectedType());
        // Gives the request time to leave before the port closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    CloseDevicePort();
    StopLog();
}

// Moves the listener role: the old link stops calling back before the new one starts, so at most
// one link feeds OnComm.
void COperCore::SetSerialLink(CSerialLink* link) {
    if (m_pLink) {
        m_pLink->SetListener(nullptr);
    }
    m_pLink = link;
    if (m_pLink) {
        m_pLink->SetListener(this);
    }
}

// ---- Receive path ------------------------------------------------------------------------------

void COperCore::OnComm(const uint8_t* data, size_t n) {
    // An empty event changes nothing, not even the arrival time.
    if (n == 0) {
        return;
    }
    // The arrival time is taken before any work, so data frames and the gap check use the time the
    // bytes came, not the time handling ended.
    m_nReceiveNs = m_clock();
    // If the loop promised to look again by m_nListenDueNs and the bytes came later, the gap
    // between the two is counted as time the program was not listening, not as a silence of the
    // device.
    if (m_nListenDueNs != 0 && m_nReceiveNs > m_nListenDueNs) {
        m_integrity.NotListening(m_nListenDueNs, m_nReceiveNs);
    }
    m_log.WriteRaw(data, n);
    // Comparing the dropped count before and after the scanner shows whether this event overflowed
    // the ring. The sink hears the new total only then.
    const uint64_t dropped = m_ring.Dropped();
    m_scanner.Receive(m_ring, data, n, *this);
    if (m_ring.Dropped() != dropped) {
        m_sink.ReceiveOverflow(m_ring.Dropped());
    }
    m_integrity.Update(m_scanner.Stats(), m_ring.Dropped());
    // One flush per receive event: nothing received is lost if the program dies afterwards,
    // and an electromyography frame's 24 lines cost one system call, not 24. On a busy disk that
    // call can take a tenth of a second; the counters do not take that wait for the device's.
    m_log.Flush();
    // The time spent on handling and the flush is counted as not listening, from arrival until
    // now.
    m_integrity.NotListening(m_nReceiveNs, m_clock());
}

// With a period of 100 ms, a call at t=0 sets the due time to 100 ms. A next call at 250 ms
// records 100..250 ms as not listening and moves the due time to 350 ms.
void COperCore::Listening(int64_t periodNs) {
    const int64_t now = m_clock();
    if (m_nListenDueNs != 0 && now > m_nListenDueNs) {
        m_integrity.NotListening(m_nListenDueNs, now);
    }
    m_nListenDueNs = now + periodNs;
}

// Frames shorter than the header are ignored. When cd is set (blood pressure), that type uses its
// own command codes for data, stop acknowledgement, result and end. The length checks cover the
// payload bytes each handler reads.
void COperCore::OnFrame(const uint8_t* f, size_t n) {
    if (n < kFrameHeadBytes) {
        return;
    }
    const uint8_t c = f[kPosCommand];
    const uint8_t t = f[kPosType];
    const bool cd = t == type::kBloodPressure;
    if (c == cmd::kDeviceNumber && n >= 9 && m_nSelected >= 0) {
        OnDeviceNumberReply(f);
    } else if (c == cmd::kProductionDate && n >= 9 && m_nSelected >= 0) {
        OnProductionDateReply(f);
    } else if (c == cmd::kStop || (c == cmd::kCdStopAck && cd)) {
        OnStopAcknowledged();
    } else if (c == cmd::kStart || (c == cmd::kCdData && cd)) {
        OnDataFrame(f, n);
    } else if (((c == cmd::kBpResult && t == type::kBloodPressureV2) ||
                (c == cmd::kCdResult && cd)) &&
               n >= 10) {
        OnBpResult(f);
    } else if (((c == cmd::kBpEnd && t == type::kBloodPressureV2) || (c == cmd::kCdEnd && cd)) &&
               n >= 6) {
        OnBpEnd(f);
    }
    // Anything else, presence replies included, has no effect here.
}

void COperCore::OnDataFrame(const uint8_t* f, size_t n) {
    // A frame behind a stop acknowledgement, or one that reaches us with the port already
    // closed, would leave a measurement that no Stop can end. Without a link (replay) the
    // frames themselves are the measurement.
    const bool mayStart = !m_bStoppedByDevice && (!m_pLink || m_pLink->IsOpen());
    // A data frame sets measuring either after a Start or when no measurement is on, such as a
    // device already streaming when the port opened. It also clears start-requested.
    if (mayStart && (m_flags.m_bStartRequested || !m_flags.m_bMeasuring)) {
        CMeasurementFlags flags = m_flags;
        flags.m_bStartRequested = 0;
        flags.m_bMeasuring = 1;
        SetFlags(flags);
        RefreshControls();
        // The lost-record marker is cleared only when the returning data comes while that same
        // record is selected.
        if (m_nLostRecord >= 0 && m_nLostRecord == m_nSelected) {
            // Its cable is back in: the device measures again.
            m_nLostRecord = -1;
            ShowListAgain();
        }
    }
    // Integrity counting and decoding run for every data frame, including frames that did not
    // start a measurement.
    m_integrity.OnDataFrame(m_nReceiveNs);
    m_decoder.DecodeDataFrame(f, n);
}

// An acknowledgement arriving with neither stop-requested nor measuring set is ignored, so a
// duplicate does nothing. The port is closed only when it is the one a scan found.
void COperCore::OnStopAcknowledged() {
    if (!m_flags.m_bStopRequested && !m_flags.m_bMeasuring) {
        return;
    }
    CMeasurementFlags flags = m_flags;
    flags.m_bStopRequested = 0;
    flags.m_bMeasuring = 0;
    SetFlags(flags);
    m_bStoppedByDevice = true;
    EndCounting();
    if (IsPortOpen() && m_devicePort.IsKnown()) {
        CloseDevicePort();
    }
    RefreshControls();
}

// Reads the payload after the header; OnFrame has already checked n >= 9 and that a record is
// selected. The text is stored on the currently selected record.
void COperCore::OnDeviceNumberReply(const uint8_t* f) {
    _ZP_Device_Info& info = m_catalogue.At(m_nSelected);
    const std::string text = FormatDeviceNumber(f + kPosPayload);
    CopyField(info.m_szDevNum, text);
    m_sink.DeviceNumberRead(m_nSelected, info.m_szDevNum);
    m_sink.SetInfoLine(std::string(texts::kDeviceNumberInfo) + info.m_szDevNum);
}

void COperCore::OnProductionDateReply(const uint8_t* f) {
    _ZP_Device_Info& info = m_catalogue.At(m_nSelected);
    CopyField(info.m_szDate, FormatProductionDate(f + kPosPayload));
    m_sink.ProductionDateRead(m_nSelected, info.m_szDate);
    m_sink.SetInfoLine(std::string(texts::kProductionDateInfo) + info.m_szDate);
}

// A result ends the measurement without any stop request. The parsed log row carries the same four
// values.
void COperCore::OnBpResult(const uint8_t* f) {
    const CBpResult r = DecodeBpResult(f);
    m_sink.SetResultValues(r.m_nSystolic, r.m_nDiastolic, r.m_nPulseRate, r.m_nIrregular);
    m_sink.SetMeasuring(false);
    EndMeasurement();
    m_log.WriteParsed(r.m_nSystolic, r.m_nDiastolic, r.m_nPulseRate, r.m_nIrregular, false);
}

// The first payload byte of the end frame is shown in the systolic position, with the other three
// blank (-1). The log row writes zeros for those three.
void COperCore::OnBpEnd(const uint8_t* f) {
    const int code = f[kPosPayload];
    m_sink.SetResultValues(code, -1, -1, -1);
    m_sink.SetMeasuring(false);
    EndMeasurement();
    m_log.WriteParsed(code, 0, 0, 0, false);
}

// Clears only measuring; start-requested and stop-requested keep their values.
void COperCore::EndMeasurement() {
    CMeasurementFlags flags = m_flags;
    flags.m_bMeasuring = 0;
    SetFlags(flags);
    EndCounting();
    RefreshControls();
}

// Identical flags return early, so the sink hears only real changes.
void COperCore::SetFlags(const CMeasurementFlags& flags) {
    if (flags == m_flags) {
        return;
    }
    m_flags = flags;
    m_sink.FlagsChanged(m_flags);
    if (m_bReconnectedShown && !m_flags.m_bMeasuring && !m_flags.m_bStartRequested) {
        // The news of a reconnection belongs to its measurement, which has ended.
        ShowSteadyTexts();
    }
}

// When a measurement was active, no stop was pending and a reconnect wait began, the flags and
// counters stay as they are. Otherwise everything is reset, the record is marked lost and the list
// is shown again. The error is shown only when something was active.
void COperCore::OnLinkLost(const std::string& error) {
    // The link has closed itself; whatever was measuring or waiting can no longer be answered,
    // and the rest of a frame it cut off will never come.
    m_ring.Clear();
    const bool wasActive = m_flags.m_bMeasuring || m_flags.m_bStartRequested ||
                           m_flags.m_bStopRequested;
    if (wasActive && !m_flags.m_bStopRequested && BeginWaitForDevice(error)) {
        return;
    }
    EndCounting();
    SetFlags(CMeasurementFlags{});
    m_sink.SetMeasuring(false);
    m_log.Flush();
    if (wasActive && m_nSelected >= 0) {
        m_nLostRecord = m_nSelected;
        ShowListAgain();
    }
    RefreshControls();
    if (wasActive) {
        m_sink.ShowMessage(std::string(texts::kLinkLost) + error);
    }
}

// ---- Selection ---------------------------------------------------------------------------------

void COperCore::SelectDevice(int index) {
    // Any wait for a device always ends here. Settings noted for reconnection are dropped only
    // when the index changes, and an out-of-range index counts as no selection.
    EndWaitForDevice();
    if (index != m_nSelected) {
        m_reconnect.ForgetSettings();
    }
    if (index < 0 || static_cast<size_t>(index) >= m_catalogue.GetCount()) {
        m_nSelected = -1;
        RefreshControls();
        return;
    }
    m_nSelected = index;
    // A new selection removes the reconnection notice from the status and information lines.
    m_bReconnectedShown = false;
    const _ZP_Device_Info& info = m_catalogue.At(index);
    ShowDeviceInfoLine(info);
    m_sink.SetSensor(info.m_nType, info.m_szShortName);
    // Extremes and amplitude of the previous sensor would otherwise stay beside the new one's
    // readings, labelled as if they were its own.
    m_decoder.ClearExtremes();
    m_sink.SetSensorType(info.m_nType);
    RefreshControls();
}

// kDeviceInfo takes the number and then the date; output longer than the 128-byte buffer is cut.
void COperCore::ShowDeviceInfoLine(const _ZP_Device_Info& info) {
    if (info.m_bOnline) {
        char line[128];
        std::snprintf(line, sizeof line, texts::kDeviceInfo, info.m_szDevNum, info.m_szDate);
        m_sink.SetInfoLine(line);
    } else {
        m_sink.SetInfoLine(texts::kDeviceOffline);
    }
}

// ---- Logs --------------------------------------------------------------------------------------

bool COperCore::StartLog(ELogMode mode) {
    // The file name comes from the local time at start. The sink is told the log's open state
    // whether or not the start succeeded.
    const bool ok = m_log.Start(mode, m_strLogFolder, LocalNow());
    if (!ok) {
        ShowLogOpenFailure();
    }
    m_sink.LogStateChanged(m_log.IsOpen());
    return ok;
}

bool COperCore::StartLogFile(ELogMode mode, const std::string& path) {
    const bool ok = m_log.StartFile(mode, path);
    if (!ok) {
        ShowLogOpenFailure();
    }
    m_sink.LogStateChanged(m_log.IsOpen());
    return ok;
}

// The message gives the path that was tried and the log's own error text.
void COperCore::ShowLogOpenFailure() {
    m_sink.ShowMessage(std::string(texts::kLogOpenFailed) + m_log.GetPath() + " (" +
                       m_log.GetError() + ")");
}

// The closed state is sent only for a log that was open, so repeated stops stay silent.
void COperCore::StopLog() {
    const bool wasOpen = m_log.IsOpen();
    m_log.Stop();
    if (wasOpen) {
        m_sink.LogStateChanged(false);
    }
}

}  // namespace somatrix
