#pragma once
// One sensor of a live session: its hub and the hub's sink, the listener of its link, its sample
// clock, its values row (the information panel's rows, with the live heart rate of an ECG or a
// pulse sensor) and its link state. Owned by CLiveSession; one thread.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/live_beats.h"
#include "display/info_panel.h"
#include "protocol/oper_core.h"
#include "recording/sample_clock.h"

namespace somatrix {

class CLiveSession;

enum class ELinkState {
    kIdle,       // not measuring
    kMeasuring,  // data arrive
    kWaiting,    // the link was lost under a measurement; waiting for the device to return
    kLost,       // the link was lost and the sensor is no longer waited for
};

class CSessionMember : public CMonitorSink, public CSerialLinkListener {
public:
    CSessionMember(CLiveSession& session, size_t index, uint8_t type, CSerialLink& link);

    COperCore& Core() { return m_core; }
    const COperCore& Core() const { return m_core; }
    uint8_t Type() const { return m_nType; }
    const std::string& Name() const { return m_strName; }
    const std::string& DeviceNumber() const { return m_strDevNum; }
    const std::string& Port() const { return m_strPort; }
    ELinkState State() const;
    // The values row as lines ("心率\t72", ...), the sensor's name line left out.
    std::string ValuesRow() const;
    const CInfoPanel& Values() const { return m_values; }
    // The hub's last message to the operator (a port that would not open, ...), empty for none.
    const std::string& Message() const { return m_strMessage; }
    const CSampleClock& Clock() const { return m_clock; }
    // Samples per second of its waveform as built (0: readings only).
    double NominalRate() const { return m_fNominalRate; }

    // Called by the session.
    void Select(const std::string& port, const CCatalogue& probed, const std::string& iniPath);
    void MarkLost() { m_bLost = true; }
    void Tick(double nowSec);

    // CSerialLinkListener.
    void OnComm(const uint8_t* data, size_t n) override;
    void OnLinkLost(const std::string& error) override;

    // CMonitorSink.
    void AddSample(int a, int b, int c) override;
    void AddSampleBlock(const int* samples, size_t n) override;
    void SetValues(int a, int b, int c, int d) override;
    void SetResultValues(int a, int b, int c, int d) override;
    void SetMaxMin(bool on, int max1, int min1, int max2, int min2) override;
    void SetAmplitude(int amplitude) override { m_values.SetAmplitude(amplitude); }
    void SetMeasuring(bool measuring) override;
    void FlagsChanged(const CMeasurementFlags& flags) override;
    void LinkWaitStarted(const std::string& lostPort) override;
    void LinkRestored(const std::string& port) override;
    void LinkWaitEnded() override;
    void ShowMessage(const std::string& text) override;

private:
    void Restart();
    void Deliver(int64_t arrivalNs);

    CLiveSession& m_session;
    size_t m_nIndex;
    uint8_t m_nType;
    std::string m_strName, m_strDevNum, m_strPort, m_strMessage;
    CSerialLink& m_link;
    COperCore m_core;
    double m_fNominalRate;
    CSampleClock m_clock;
    CInfoPanel m_values;
    CLiveBeats m_beats;
    bool m_bLost = false;
    bool m_bMeasuring = false;
    bool m_bBlockFrame = false;   // the frame's samples came as a block; its AddSample has none
    std::vector<double> m_batch;  // the waveform samples of the receive event under way
    std::vector<double> m_batchSec;
};

}  // namespace somatrix
