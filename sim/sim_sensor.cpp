/*
 * Answers the requests of one simulated sensor and, while it measures, sends data frames timed by
 * its own clock. OnRequest handles the requests all types share and passes the rest to the model's
 * OnCommand. StartMeasuring arms m_nNextNs. Produce, called with bus time, moves the subject,
 * emits each due frame through EmitData and asks NextFrameNs for the next one. OwnNs and BusNs
 * convert between the clocks by the configured ppm.
 */
#include "sim_sensor.h"

#include <algorithm>
#include <cmath>

#include "sim_random.h"

namespace somatrix {

namespace {
// Packs two decimal digits into one byte with the tens in the high nibble and drops any higher
// digits, so 7 gives 0x07 and 123 gives 0x23.
uint8_t Bcd(int v) {
    return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}
}  // namespace

CSimSensor::CSimSensor(uint8_t type, const CSensorConfig& config, uint64_t seed)
    : m_phys(seed), m_nType(type), m_config(config) {
    m_phys.SetConditions(config.m_conditions);
    // Per-device facts differ between sensor types of one subject, so they mix in the type code.
    CSimRandom rnd(SimMix(seed) ^ type);
    // Any unset field comes from a generator seeded by the seed and the type code. A derived
    // device number is 0x20000000 with the type in bits 16 to 23 and sixteen random bits below it,
    // so type 0xC3 gives 0x20C3xxxx.
    m_nDeviceNumber = config.m_nDeviceNumber != 0
                          ? config.m_nDeviceNumber
                          : (0x20000000u | uint32_t{type} << 16 | (rnd.Next() & 0xFFFF));
    m_nYear = config.m_nYear != 0 ? config.m_nYear : rnd.Range(2015, 2023);
    m_nMonth = config.m_nMonth != 0 ? config.m_nMonth : rnd.Range(1, 12);
    // Days stop at 28 so that every month gives a real date.
    m_nDay = config.m_nDay != 0 ? config.m_nDay : rnd.Range(1, 28);
}

std::array<uint8_t, 4> CSimSensor::DateBcd() const {
    // Year 2019 splits into 0x19 and 0x20, after the day and the month.
    return {Bcd(m_nDay), Bcd(m_nMonth), Bcd(m_nYear % 100), Bcd(m_nYear / 100)};
}

uint8_t CSimSensor::DataCommand() const {
    return m_nType == type::kBloodPressure ? cmd::kCdData : cmd::kStart;
}

uint8_t CSimSensor::StopAckCommand() const {
    return m_nType == type::kBloodPressure ? cmd::kCdStopAck : cmd::kStop;
}

bool CSimSensor::IsAddressed(uint8_t type, uint8_t /*command*/) const {
    return type == m_nType;
}

void CSimSensor::EmitFrame(uint64_t readyNs, uint8_t command, std::span<const uint8_t> payload,
                           std::vector<int> values, CSensorOutput& out) const {
    out.Emit(readyNs, CFrame::Compose(m_nType, command, payload), std::move(values));
}

void CSimSensor::Put16(std::vector<uint8_t>& payload, int value) {
    // Out-of-range values saturate rather than wrap: -5 gives 00 00, 70000 gives FF FF and 300
    // gives 01 2C.
    const int v = std::clamp(value, 0, 0xFFFF);
    payload.push_back(static_cast<uint8_t>(v >> 8));
    payload.push_back(static_cast<uint8_t>(v & 0xFF));
}

void CSimSensor::OnRequest(const uint8_t* frame, size_t n, uint64_t tNs, CSensorOutput& out) {
    // A silent sensor drops every frame, as does a frame too short for its header.
    if (m_config.m_bSilent || n < kFrameHeadBytes) {
        return;
    }
    const uint8_t type = frame[kPosType];
    const uint8_t command = frame[kPosCommand];
    if (!IsAddressed(type, command)) {
        return;
    }
    const uint64_t tReply = tNs + m_config.m_nLatencyNs;
    const uint8_t* payload = frame + kPosPayload;
    const size_t nPayload = n - kFrameHeadBytes;
    // Frames with the blood-pressure sleep/wake type byte are not this sensor's common requests
    // unless that byte is its own type.
    if (type == m_nType) {
        switch (command) {
            // The second blood-pressure type echoes the presence command and falls through to
            // OnCommand; every other type answers with kPresenceReply and stops.
            case cmd::kPresence:
                EmitFrame(tReply,
                          m_nType == type::kBloodPressureV2 ? cmd::kPresence : cmd::kPresenceReply,
                          {}, {}, out);
                if (m_nType != type::kBloodPressureV2) {
                    return;
                }
                break;  // for 0xC0 the same frame is also the wake request
            case cmd::kDeviceNumber: {
                const uint8_t b[4] = {static_cast<uint8_t>(m_nDeviceNumber >> 24),
                                      static_cast<uint8_t>(m_nDeviceNumber >> 16),
                                      static_cast<uint8_t>(m_nDeviceNumber >> 8),
                                      static_cast<uint8_t>(m_nDeviceNumber)};
                EmitFrame(tReply, cmd::kDeviceNumber, b, {}, out);
                return;
            }
            case cmd::kProductionDate:
                // The first blood-pressure type takes this command as its stop request, so it
                // acknowledges a stop instead of sending a date.
                if (m_nType == type::kBloodPressure) {
                    StopMeasuring(tReply, out);  // 0xCD's stop request
                } else {
                    const auto date = DateBcd();
                    EmitFrame(tReply, cmd::kProductionDate, date, {}, out);
                }
                return;
            case cmd::kStart:
                StartMeasuring(tReply, out);
                return;
            case cmd::kGain:
                // Only the pulse, infrared pulse, respiration and heart-sound models use it.
                if (nPayload >= 1) {
                    m_nGain = std::min<int>(payload[0], kMaxGain);
                }
                return;
            case cmd::kStop:
                // The first blood-pressure type ignores this command because its stop arrives as
                // the production-date command.
                if (m_nType != type::kBloodPressure) {
                    StopMeasuring(tReply, out);
                }
                return;
            default:
                break;
        }
    }
    // Reached by the own type's other commands, by the echoed presence frame, and by any other
    // type byte that IsAddressed accepts.
    OnCommand(type, command, payload, nPayload, tReply, out);
}

void CSimSensor::OnCommand(uint8_t, uint8_t, const uint8_t*, size_t, uint64_t, CSensorOutput&) {}

void CSimSensor::StartMeasuring(uint64_t tReply, CSensorOutput&) {
    // A repeated start keeps the running schedule; the first frame is due at the reply time on the
    // own clock.
    if (!m_bRunning) {
        m_bRunning = true;
        m_nNextNs = OwnNs(tReply);
    }
}

uint64_t CSimSensor::OwnNs(uint64_t busNs) const {
    // At +100 ppm, 1,000,000,000 bus ns reads 1,000,100,000 own ns; BusNs divides back, and
    // rounding can leave the round trip 1 ns off.
    if (m_config.m_fClockPpm == 0) {
        return busNs;
    }
    return static_cast<uint64_t>(
        std::llround(static_cast<double>(busNs) * (1.0 + m_config.m_fClockPpm * 1e-6)));
}

uint64_t CSimSensor::BusNs(uint64_t ownNs) const {
    if (m_config.m_fClockPpm == 0) {
        return ownNs;
    }
    return static_cast<uint64_t>(
        std::llround(static_cast<double>(ownNs) / (1.0 + m_config.m_fClockPpm * 1e-6)));
}

void CSimSensor::StopMeasuring(uint64_t tReply, CSensorOutput& out) {
    m_bRunning = false;
    EmitFrame(tReply, StopAckCommand(), {}, {}, out);
}

uint64_t CSimSensor::NextFrameDueNs() const {
    return m_bRunning ? BusNs(m_nNextNs) : UINT64_MAX;
}

void CSimSensor::Produce(uint64_t tNs, CSensorOutput& out) {
    // Frames follow the sensor's own clock; the subject and the line live in the bus's time.
    const uint64_t own = OwnNs(tNs);
    // When Produce is called late, every due frame is emitted in order, each at its own bus time
    // rather than at tNs.
    while (m_bRunning && m_nNextNs <= own) {
        const uint64_t t = BusNs(m_nNextNs);
        const uint64_t span = FrameSpanNs();
        // The subject moves to the frame's first sample, clamped at zero for early frames.
        m_phys.SetTime(Seconds(t >= span ? t - span : 0));
        EmitData(t, out);
        m_nNextNs = NextFrameNs(m_nNextNs);
    }
}

}  // namespace somatrix

#include "sensor_models.h"

namespace somatrix {

std::unique_ptr<CSimSensor> MakeSimSensor(uint8_t type, const CSensorConfig& config,
                                          uint64_t seed) {
    // Blood-pressure codes go first, then waveform models, which return null for codes they lack,
    // then the slow sensors.
    if (IsBloodPressureType(type)) {
        return MakeBloodPressureSensor(type, config, seed);
    }
    if (auto sensor = MakeWaveformSensor(type, config, seed)) {
        return sensor;
    }
    return MakeSlowSensor(type, config, seed);
}

const std::vector<uint8_t>& AllSensorTypes() {
    static const std::vector<uint8_t> types = {0xC0, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8,
                                               0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xB1};
    return types;
}

}  // namespace somatrix
