/*
 * Writes one to four sensors into one EDF+ file on a shared axis that starts at Open on the steady
 * clock. AddSample and AddBlock feed each waveform sample to its sensor's CSampleClock and to its
 * signal's CAxisResampler, while slow readings only update the sensor's latest values. Tick places
 * everything older than kPlaceLagNs into each signal's m_placed, and WriteDueRecords turns them
 * into half-second records, filling held signals from the latest values. Close places the rest,
 * pads the last record with no data, closes the file and then writes the annotations into it.
 */
#include "recording/session_recorder.h"

#include <edflib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "protocol/frame.h"
#include "recording/edf_start_time.h"

namespace somatrix {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// 500,000,000 ns gives 0.5 s per data record.
constexpr double kRecordSec = static_cast<double>(CSessionRecorder::kRecordNs) / 1e9;

// Header fields are printable ASCII without blanks.
std::string Ascii(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Blanks, control bytes, DEL and every byte of a multibyte UTF-8 character become '_', one
        // per byte: "A 12" becomes "A_12".
        out += (u > 0x20 && u < 0x7F) ? c : '_';
    }
    return out;
}

int16_t DigitalOfPlaced(double value) {
    // NaN stands for a negative reading, a slot the resampler left empty, or Close's padding; each
    // of these is written as kNoData.
    if (std::isnan(value)) {
        return static_cast<int16_t>(kNoData);
    }
    // Placed values can be fractional, so they are rounded to the nearest integer before
    // DigitalOf.
    return DigitalOf(static_cast<int>(std::lround(value)));
}

// A frame's samples were taken before its first byte left the sensor; its last byte arrives
// one line time per byte later (115200 baud, 8N1: ten bits a byte). A heart-sound block of 55
// bytes spends 4.8 ms on the line, an ECG frame 0.6 ms: without this the heart sound would lie
// 4 ms late against the ECG.
constexpr int64_t kLineByteNs = 86'806;

int64_t FrameLineNs(size_t payloadBytes) {
    // Head plus payload bytes at about 86.8 µs a byte; the caller subtracts this from the arrival
    // time to get the moment the frame began to leave.
    return static_cast<int64_t>(kFrameHeadBytes + payloadBytes) * kLineByteNs;
}

// The payload of a data frame that carries single samples (AddSample), by type.
size_t SamplePayloadBytes(uint8_t type) {
    switch (type) {
        case type::kEmg:
            return 48;  // 24 samples of 16 bits
        case type::kBloodOxygen:
            return 3;
        case type::kGastro:
            return 4;
        // Unlisted types count a 2-byte payload; this only shifts their arrival times by one line
        // time per byte.
        default:
            return 2;
    }
}

}  // namespace

// At 0.5 s per record these give the samples per record: ECG 250 → 125, heart sound 2000 → 1000,
// skin resistance 10 → 5. A type with 0 has every one of its signals made held in Open.
double SessionWaveRate(uint8_t type) {
    switch (type) {
        case type::kEcg:
            return 250;
        case type::kPulse:
        case type::kInfraredPulse:
            return 100;
        case type::kRespiration:
        case type::kBloodOxygen:
        case type::kBloodPressure:
        case type::kBloodPressureV2:
            return 50;
        case type::kGastro:
            return 20;
        case type::kHeartSound:
            return 2000;
        case type::kEmg:
            return 1000;
        case type::kSkinResistance:
            return 10;
        default:
            return 0;
    }
}

// Per-sensor state: m_latest holds the three slow readings, -1 meaning none; m_nCount is the index
// passed to both the clock and the resamplers, and starts again at 0 on EndGap.
struct CSessionRecorder::CSensorTrack {
    CRecordingInfo m_info;
    CSampleClock m_clock;
    int64_t m_nCount = 0;  // samples since the link (re)started
    bool m_bInGap = false;
    bool m_bBlocks = false;  // its waveform comes in AddBlock
    std::array<int, 3> m_latest{-1, -1, -1};
    std::vector<size_t> m_waves;  // its waveform signals in m_signals

    // A sensor without a waveform rate still gets a clock, at 1 sample per second.
    CSensorTrack(const CRecordingInfo& info, double rate)
        : m_info(info), m_clock(rate > 0 ? rate : 1) {}
};

CSessionRecorder::CSessionRecorder(const CRecordingClock& clock) : m_clock(clock) {}

CSessionRecorder::~CSessionRecorder() {
    Close();
}

bool CSessionRecorder::Open(const std::string& path, const std::vector<CRecordingInfo>& sensors,
                            std::string& error) {
    // Reopening first finishes any file that is still open.
    Close();
    if (sensors.empty() || sensors.size() > 4) {
        error = "a session records one to four sensors";
        return false;
    }
    m_sensors.clear();
    m_signals.clear();
    std::vector<std::string> labels;
    // Signals are numbered sensor by sensor, in RecordingSignals order; m_nSensor leads back from
    // a signal to its sensor.
    for (size_t k = 0; k < sensors.size(); ++k) {
        const double rate = SessionWaveRate(sensors[k].m_nType);
        m_sensors.push_back(std::make_unique<CSensorTrack>(sensors[k], rate));
        for (const CSignalSpec& spec : RecordingSignals(sensors[k].m_nType)) {
            CSignalTrack signal;
            signal.m_nSensor = k;
            signal.m_spec = spec;
            // Two sensors of one type: the second one's labels carry its number.
            int copies = 0;
            // Counts earlier labels that begin with this one: with "ECG" and "ECG 2" already
            // taken, a third ECG sensor's label becomes "ECG 3".
            for (const std::string& l : labels) {
                copies += l.rfind(spec.m_strLabel, 0) == 0 ? 1 : 0;
            }
            if (copies > 0) {
                signal.m_spec.m_strLabel += " " + std::to_string(copies + 1);
            }
            labels.push_back(signal.m_spec.m_strLabel);
            // A waveform gets rate × 0.5 samples per record and joins its sensor's m_waves;
            // anything else is made held and keeps the default of one sample per record.
            if (!spec.m_bHeld && rate > 0) {
                signal.m_nPerRecord = static_cast<int>(std::lround(rate * kRecordSec));
                m_sensors[k]->m_waves.push_back(m_signals.size());
            } else {
                signal.m_spec.m_bHeld = true;
            }
            // Sized to one record's samples and prefilled with kNoData.
            signal.m_record.assign(static_cast<size_t>(signal.m_nPerRecord),
                                   static_cast<int16_t>(kNoData));
            m_signals.push_back(std::move(signal));
        }
    }
    // The journal comes before the file; if the file cannot be created, Abandon(true) removes the
    // journal, since nothing exists for it to repair.
    if (!m_annotations.Open(path)) {
        error = "cannot write " + CAnnotationJournal::PathFor(path);
        return false;
    }
    const int h = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS,
                                         static_cast<int>(m_signals.size()));
    if (h < 0) {
        m_annotations.Abandon(true);
        error = "cannot create " + path + " (EDFlib " + std::to_string(h) + ")";
        return false;
    }
    // EDFlib counts the duration in 10 µs units: 500,000,000 / 10,000 = 50,000, which is 0.5 s.
    edf_set_datarecord_duration(h, static_cast<int>(kRecordNs / 10'000));
    for (size_t i = 0; i < m_signals.size(); ++i) {
        const CSignalSpec& s = m_signals[i].m_spec;
        const int signal = static_cast<int>(i);
        // In EDFlib this is samples per data record, not per second.
        edf_set_samplefrequency(h, signal, m_signals[i].m_nPerRecord);
        edf_set_digital_minimum(h, signal, kNoData);
        edf_set_digital_maximum(h, signal, kMaxValue - kDigitalShift);
        edf_set_physical_minimum(h, signal, -1.0 * s.m_fScale);
        edf_set_physical_maximum(h, signal, kMaxValue * s.m_fScale);
        edf_set_label(h, signal, s.m_strLabel.c_str());
        edf_set_physical_dimension(h, signal, s.m_strUnit.c_str());
    }
    // The recording field names every sensor with its device number.
    std::string equipment;
    for (const auto& sensor : m_sensors) {
        // Sensor tags are joined by '+', each followed by '_' and its device number when it has
        // one.
        equipment += (equipment.empty() ? "" : "+") + SensorTag(sensor->m_info.m_nType);
        if (!sensor->m_info.m_strDeviceNumber.empty()) {
            equipment += "_" + Ascii(sensor->m_info.m_strDeviceNumber);
        }
    }
    edf_set_equipment(h, equipment.c_str());
    m_nHandle = h;
    m_strPath = path;
    m_strError.clear();
    m_nRecords = 0;
    m_bPaused = false;
    // The axis starts now: a sensor still starting shows "no data" until its first sample.
    m_nStartNs = m_clock.SteadyNs();
    const int64_t wall = m_clock.WallNs();
    // The wall time is split into whole seconds and a fraction: 12,345,678,900 ns gives 12 s and
    // 0.3456789, which becomes 346 ms.
    SetEdfStartTime(h, EdfStartOf(wall / kNsPerSecond,
                                  static_cast<double>(wall % kNsPerSecond) / 1e9));
    for (CSignalTrack& signal : m_signals) {
        if (!signal.m_spec.m_bHeld) {
            const double rate = SessionWaveRate(m_sensors[signal.m_nSensor]->m_info.m_nType);
            // Only waveforms get a resampler; Place and WriteDueRecords tell held signals by its
            // absence.
            signal.m_axis = std::make_unique<CAxisResampler>(rate, m_nStartNs, rate);
        }
    }
    return true;
}

void CSessionRecorder::AddSample(size_t sensor, int a, int b, int c) {
    if (!IsOpen() || sensor >= m_sensors.size()) {
        return;
    }
    CSensorTrack& track = *m_sensors[sensor];
    const std::array<int, 3> readings{a, b, c};
    // Paused or disconnected sensors keep no readings; a negative reading leaves the previous
    // value in place.
    if (!m_bPaused && !track.m_bInGap) {
        for (size_t k = 0; k < 3; ++k) {
            if (readings[k] >= 0) {
                track.m_latest[k] = readings[k];
            }
        }
    }
    // For a block-fed sensor the waveform comes through AddBlock, so here only the slow readings
    // count.
    if (track.m_bBlocks || track.m_waves.empty()) {
        return;
    }
    // Post-increment: the first sample of a link is index 0.
    const int64_t index = track.m_nCount++;
    track.m_clock.Add(m_clock.SteadyNs() - FrameLineNs(SamplePayloadBytes(track.m_info.m_nType)),
                      1);
    if (m_bPaused) {
        return;  // counted, so that later samples keep their times; not placed
    }
    for (size_t w : track.m_waves) {
        const int reading = readings[static_cast<size_t>(m_signals[w].m_spec.m_nReading)];
        // Each waveform takes the reading its spec names; a negative reading becomes NaN, which is
        // written as no data.
        m_signals[w].m_axis->Add(index, reading >= 0 ? static_cast<double>(reading) : NAN);
    }
}

void CSessionRecorder::AddBlock(size_t sensor, const int* samples, size_t n) {
    if (!IsOpen() || sensor >= m_sensors.size() || n == 0) {
        return;
    }
    CSensorTrack& track = *m_sensors[sensor];
    // Once set, this stays set, and from then on AddSample skips this sensor's waveform.
    track.m_bBlocks = true;
    if (track.m_waves.empty()) {
        return;
    }
    // With m_nCount at 100 and n = 50, the block takes indices 100 to 149, and the count becomes
    // 150.
    const int64_t first = track.m_nCount;
    track.m_nCount += static_cast<int64_t>(n);
    // The whole block is one clock point, at its last sample.
    track.m_clock.Add(m_clock.SteadyNs() - FrameLineNs(n), static_cast<uint32_t>(n));
    if (m_bPaused) {
        return;
    }
    for (size_t w : track.m_waves) {
        for (size_t i = 0; i < n; ++i) {
            m_signals[w].m_axis->Add(first + static_cast<int64_t>(i),
                                     samples[i] >= 0 ? static_cast<double>(samples[i]) : NAN);
        }
    }
}

void CSessionRecorder::SetValues(size_t sensor, int a, int b, int c, int /*d*/) {
    // Ignored while paused or in a gap; a negative value leaves the previous reading.
    if (!IsOpen() || sensor >= m_sensors.size() || m_bPaused || m_sensors[sensor]->m_bInGap) {
        return;
    }
    const int v[3] = {a, b, c};
    for (size_t k = 0; k < 3; ++k) {
        if (v[k] >= 0) {
            m_sensors[sensor]->m_latest[k] = v[k];
        }
    }
}

void CSessionRecorder::SetResultValues(size_t sensor, int a, int b, int c, int /*d*/) {
    // Only a blood-pressure result with a non-negative second value becomes an annotation, timed
    // now.
    if (!IsOpen() || sensor >= m_sensors.size() || b < 0) {
        return;
    }
    const uint8_t type = m_sensors[sensor]->m_info.m_nType;
    if (type != type::kBloodPressure && type != type::kBloodPressureV2) {
        return;
    }
    // snprintf truncates the text to fit 128 bytes.
    char text[128];
    std::snprintf(text, sizeof text, recording_text::kPressureResult, a, b, c);
    AddAnnotation(text);
}

void CSessionRecorder::BeginGap(size_t sensor) {
    if (!IsOpen() || sensor >= m_sensors.size() || m_sensors[sensor]->m_bInGap) {
        return;
    }
    CSensorTrack& track = *m_sensors[sensor];
    track.m_bInGap = true;
    // Held signals of this sensor write no data until fresh readings come after the return.
    track.m_latest = {-1, -1, -1};
    AddAnnotation(std::string(recording_text::kDisconnected) + " " +
                  SensorTag(track.m_info.m_nType));
}

void CSessionRecorder::EndGap(size_t sensor) {
    if (!IsOpen() || sensor >= m_sensors.size() || !m_sensors[sensor]->m_bInGap) {
        return;
    }
    CSensorTrack& track = *m_sensors[sensor];
    track.m_bInGap = false;
    // The samples before the loss keep the times of the old link; the new link's count starts
    // again on a fresh anchor (its rate is kept).
    for (size_t w : track.m_waves) {
        // The resamplers get the clock before it restarts, while it still holds the old link's
        // fit.
        m_signals[w].m_axis->Restart(track.m_clock);
    }
    track.m_clock.Restart();
    // Matches the clock's own count, which Restart also sets back to 0.
    track.m_nCount = 0;
    AddAnnotation(std::string(recording_text::kReconnected) + " " +
                  SensorTag(track.m_info.m_nType));
}

double CSessionRecorder::AddAnnotation(const std::string& text) {
    if (!IsOpen()) {
        return 0.0;
    }
    // Seconds since the axis start: a call 12.5 s after Open gives an onset of 12.5.
    const double onset = static_cast<double>(m_clock.SteadyNs() - m_nStartNs) / 1e9;
    Annotate(onset, text);
    return onset;
}

void CSessionRecorder::AddAnnotationAt(double onset, const std::string& text) {
    if (IsOpen()) {
        Annotate(onset, text);
    }
}

void CSessionRecorder::Annotate(double onset, const std::string& text) {
    // A journal failure is recorded but the annotation stays in memory and the recording goes on.
    if (!m_annotations.Add(onset, text)) {
        m_strError = "cannot write the journal of " + m_strPath;
    }
}

void CSessionRecorder::Pause() {
    if (IsOpen() && !m_bPaused) {
        AddAnnotation(recording_text::kPause);
        m_bPaused = true;
        for (auto& sensor : m_sensors) {
            // Cleared so that after Resume held signals wait for fresh readings instead of showing
            // values from before the pause.
            sensor->m_latest = {-1, -1, -1};
        }
    }
}

void CSessionRecorder::Resume() {
    if (IsOpen() && m_bPaused) {
        m_bPaused = false;
        AddAnnotation(recording_text::kResume);
    }
}

void CSessionRecorder::Tick() {
    if (!IsOpen()) {
        return;
    }
    // Only samples at least 0.4 s old are placed: 1.0 s after Open, placement reaches 0.6 s;
    // nothing is placed before 0.4 s.
    const int64_t until = m_clock.SteadyNs() - kPlaceLagNs;
    if (until > m_nStartNs) {
        Place(until);
        WriteDueRecords(until);
    }
}

void CSessionRecorder::Place(int64_t untilNs) {
    for (CSignalTrack& signal : m_signals) {
        if (signal.m_axis) {
            // Appends to m_placed the values of this signal up to untilNs, timed by its sensor's
            // clock.
            signal.m_axis->Emit(untilNs, m_sensors[signal.m_nSensor]->m_clock, signal.m_placed);
        }
    }
}

void CSessionRecorder::WriteDueRecords(int64_t placedUntilNs) {
    // A record is written once every waveform has all its samples placed (a signal waits while
    // its sensor's next sample may still come).
    int64_t due = (placedUntilNs - m_nStartNs) / kRecordNs;
    for (const CSignalTrack& signal : m_signals) {
        if (signal.m_axis) {
            due = std::min<int64_t>(
                due, m_nRecords + static_cast<int64_t>(signal.m_placed.size()) /
                                      signal.m_nPerRecord);
        }
    }
    // IsOpen turns false after a Fail, which stops the loop.
    while (m_nRecords < due && IsOpen()) {
        for (CSignalTrack& signal : m_signals) {
            const CSensorTrack& sensor = *m_sensors[signal.m_nSensor];
            if (signal.m_spec.m_bHeld) {
                // A held signal writes one value per record: the latest reading, or -1, the same
                // "none" as an unset reading, while paused or in a gap.
                const int v = m_bPaused || sensor.m_bInGap
                                  ? -1
                                  : sensor.m_latest[static_cast<size_t>(signal.m_spec.m_nReading)];
                signal.m_record[0] = DigitalOf(v);
            } else {
                const size_t n = static_cast<size_t>(signal.m_nPerRecord);
                for (size_t i = 0; i < n; ++i) {
                    signal.m_record[i] = DigitalOfPlaced(signal.m_placed[i]);
                }
                signal.m_placed.erase(signal.m_placed.begin(),
                                      signal.m_placed.begin() + static_cast<std::ptrdiff_t>(n));
            }
            // EDFlib takes one call per signal, in signal order, for each record; on a failure the
            // record is not counted and the file is closed.
            if (edfwrite_digital_short_samples(m_nHandle, signal.m_record.data()) != 0) {
                Fail("cannot write " + m_strPath);
                return;
            }
        }
        ++m_nRecords;
    }
    // Every finished half second goes to the system: a killed program loses at most the
    // stretch still waiting to be placed and the record it was in.
    std::fflush(nullptr);
}

void CSessionRecorder::Fail(const std::string& error) {
    m_strError = error;
    // The journal stays (Abandon(false)) so that a repair can still add the annotations.
    edfclose_file(m_nHandle);
    m_nHandle = -1;
    m_annotations.Abandon(false);
}

bool CSessionRecorder::Close(std::string* error) {
    if (IsOpen()) {
        const int64_t now = m_clock.SteadyNs();
        Place(now);
        // The last record, completed with "no data"; at least one record.
        const int64_t records = std::max<int64_t>(1, (now - m_nStartNs + kRecordNs - 1) / kRecordNs);
        for (CSignalTrack& signal : m_signals) {
            if (signal.m_axis) {
                // With 3 records due, 2 written and 125 per record, each waveform needs 125
                // values; any shortfall is padded with NaN.
                const auto needed =
                    static_cast<size_t>((records - m_nRecords) * signal.m_nPerRecord);
                if (signal.m_placed.size() < needed) {
                    signal.m_placed.resize(needed, NAN);
                }
            }
        }
        // Ending exactly at records × kRecordNs makes due equal records.
        WriteDueRecords(m_nStartNs + records * kRecordNs);
    }
    // Checked again because a failed write above has already closed the file.
    if (IsOpen()) {
        edfclose_file(m_nHandle);
        m_nHandle = -1;
        std::string placeError;
        // The annotations go in only after EDFlib has closed the file; a failure here replaces any
        // earlier error.
        if (!m_annotations.PlaceInto(m_strPath, kRecordSec, placeError)) {
            m_strError = placeError;
        }
    }
    if (error != nullptr) {
        *error = m_strError;
    }
    // True only when nothing has set an error since Open, journal failures included.
    return m_strError.empty();
}

double CSessionRecorder::ElapsedSeconds() const {
    return IsOpen() ? static_cast<double>(m_clock.SteadyNs() - m_nStartNs) / 1e9 : 0.0;
}

double CSessionRecorder::MeasuredRate(size_t sensor) const {
    // 0 until the current link's first sample, since the clock's count starts again on EndGap.
    if (sensor >= m_sensors.size() || m_sensors[sensor]->m_clock.Samples() == 0) {
        return 0;
    }
    return m_sensors[sensor]->m_clock.Rate();
}

}  // namespace somatrix
