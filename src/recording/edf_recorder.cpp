/*
 * Writes sensor samples into an EDF+ file through EDFlib, one data record per second of file time.
 * Open resets all state to the waiting stage. The first sample starts the file's clock and either
 * begins rate measurement or, for files with only held signals, writing. StartWriting fixes the
 * rate and signal headers and replays the buffered early samples. Push fills per-signal buffers
 * and WriteRecord hands each full record to EDFlib. DueSamples ties the sample position to the
 * steady clock for drift correction and gap filling. Fail closes the handle, which ends every
 * writing loop; Close pads, closes and places the annotations.
 */
#include "recording/edf_recorder.h"

#include <edflib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "protocol/frame.h"
#include "recording/edf_start_time.h"

namespace somatrix {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// Header fields are printable ASCII; anything else becomes '_'.
std::string Ascii(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Spaces become '_' as well, since EDF+ header subfields are separated by spaces: "AB 12"
        // becomes "AB_12".
        out += (u >= 0x20 && u < 0x7F) ? (c == ' ' ? '_' : c) : '_';
    }
    return out;
}

}  // namespace

CEdfRecorder::CEdfRecorder(const CRecordingClock& clock) : m_clock(clock) {}

CEdfRecorder::~CEdfRecorder() {
    Close();
}

bool CEdfRecorder::Open(const std::string& path, const CRecordingInfo& info, std::string& error) {
    // Closing first finishes any file already open, including the placement of its annotations.
    Close();
    m_specs = RecordingSignals(info.m_nType);
    m_bHasWaveform = std::any_of(m_specs.begin(), m_specs.end(),
                                 [](const CSignalSpec& s) { return !s.m_bHeld; });
    if (!m_annotations.Open(path)) {
        error = "cannot write " + CAnnotationJournal::PathFor(path);
        return false;
    }
    const int handle = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS,
                                              static_cast<int>(m_specs.size()));
    if (handle < 0) {
        // The journal was opened before the file, so it is abandoned again when EDFlib refuses the
        // file. The negative handle is EDFlib's error code.
        m_annotations.Abandon(true);
        error = "cannot create " + path + " (EDFlib " + std::to_string(handle) + ")";
        return false;
    }
    m_nHandle = handle;
    m_strPath = path;
    m_strError.clear();
    m_info = info;
    m_nStage = EStage::kWaiting;
    m_nOpenSteady = m_clock.SteadyNs();
    // Provisional: the first sample resets both start times.
    m_nFirstSteady = m_nOpenSteady;
    m_nFirstWall = m_clock.WallNs();
    m_estimate.Clear();
    m_early.clear();
    m_nRate = 0;
    // -1 marks a reading that is not present.
    m_latest = m_last = {-1, -1, -1};
    m_record.assign(m_specs.size(), {});
    m_nFill = 0;
    m_nPos = 0;
    m_nRecords = 0;
    m_nDrop = 0;
    m_bPaused = m_bInGap = false;
    return true;
}

double CEdfRecorder::NowSeconds() const {
    if (m_nStage == EStage::kWaiting) {
        return 0.0;
    }
    // File time counts from the first sample, while ElapsedSeconds counts from Open.
    return static_cast<double>(m_clock.SteadyNs() - m_nFirstSteady) / 1e9;
}

double CEdfRecorder::ElapsedSeconds() const {
    if (!IsOpen()) {
        return 0.0;
    }
    return static_cast<double>(m_clock.SteadyNs() - m_nOpenSteady) / 1e9;
}

void CEdfRecorder::AddSample(int a, int b, int c) {
    if (!IsOpen()) {
        return;
    }
    // Readings that arrive while suspended are not kept, so held signals show "no data" for that
    // time.
    if (!Suspended()) {
        for (int k = 0; k < 3; ++k) {
            const int v = k == 0 ? a : (k == 1 ? b : c);
            if (v >= 0) {
                m_latest[static_cast<size_t>(k)] = v;
            }
        }
    }
    // The first sample defines file time 0, and its wall time becomes the EDF start time.
    if (m_nStage == EStage::kWaiting) {
        m_nStage = m_bHasWaveform ? EStage::kEstimating : EStage::kWriting;
        m_nFirstSteady = m_clock.SteadyNs();
        m_nFirstWall = m_clock.WallNs();
        if (!m_bHasWaveform) {
            StartWriting();
        }
    }
    // Held-only files get one record per elapsed second; samples reach them only through m_latest.
    if (!m_bHasWaveform) {
        EmitHeldRecordsToNow();
        return;
    }
    if (m_nStage == EStage::kEstimating) {
        const int64_t now = m_clock.SteadyNs();
        m_estimate.Add(now);
        // Early samples are buffered, as -1 while suspended, until StartWriting replays them at
        // the measured rate.
        m_early.push_back(Suspended() ? std::array<int, 3>{-1, -1, -1}
                                      : std::array<int, 3>{a, b, c});
        if (now - m_nFirstSteady >= kEstimateNs) {
            StartWriting();
        }
        return;
    }
    if (Suspended()) {
        return;
    }
    if (m_nDrop > 0) {
        // m_nDrop is set by CorrectDrift.
        --m_nDrop;  // the sensor runs ahead of the wall clock
        return;
    }
    // Drift is checked only when a record completes, so once per file second.
    if (Push({a, b, c})) {
        CorrectDrift();
    }
}

void CEdfRecorder::SetValues(int a, int b, int c, int /*d*/) {
    if (!IsOpen() || Suspended()) {
        return;
    }
    const int v[3] = {a, b, c};
    for (size_t k = 0; k < 3; ++k) {
        if (v[k] >= 0) {
            m_latest[k] = v[k];
        }
    }
}

void CEdfRecorder::SetResultValues(int a, int b, int c, int /*d*/) {
    // An end frame carries b = -1 and is ignored, as are all other sensor types.
    if (!IsOpen() || b < 0 ||
        (m_info.m_nType != type::kBloodPressure && m_info.m_nType != type::kBloodPressureV2)) {
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, recording_text::kPressureResult, a, b, c);
    AddAnnotation(text);
}

double CEdfRecorder::AddAnnotation(const std::string& text) {
    if (!IsOpen()) {
        return 0.0;
    }
    double onset = NowSeconds();
    if (m_nStage == EStage::kWriting && m_bHasWaveform && !Suspended()) {
        // The onset follows the file's sample position rather than the steady clock, so the mark
        // lines up with the data. At 250 Hz with m_nPos = 1000, the onset is 4.0 s.
        onset = static_cast<double>(m_nPos) / m_nRate;  // the sample that arrives next
    }
    Annotate(onset, text);
    return onset;
}

void CEdfRecorder::AddAnnotationAt(double onset, const std::string& text) {
    if (IsOpen()) {
        Annotate(onset, text);
    }
}

void CEdfRecorder::Annotate(double onset, const std::string& text) {
    // A journal failure is reported through LastError, but recording goes on.
    if (!m_annotations.Add(onset, text)) {
        m_strError = "cannot write the journal of " + m_strPath;
    }
}

void CEdfRecorder::Pause() {
    if (!IsOpen() || m_bPaused) {
        return;
    }
    // Only the first suspension is marked: pausing during a gap adds no annotation. Clearing
    // m_latest gives held signals "no data".
    if (!Suspended()) {
        AddAnnotation(recording_text::kPause);
        m_latest = {-1, -1, -1};
    }
    m_bPaused = true;
}

void CEdfRecorder::Resume() {
    if (!IsOpen() || !m_bPaused) {
        return;
    }
    m_bPaused = false;
    if (!Suspended()) {
        // "No data" is written up to now first, so that the Resume mark, placed at m_nPos, falls
        // at the present time.
        FillToNow(0);
        AddAnnotation(recording_text::kResume);
    }
}

void CEdfRecorder::BeginGap(const std::string& text) {
    if (!IsOpen() || m_bInGap) {
        return;
    }
    if (!Suspended()) {
        AddAnnotation(text);
        m_latest = {-1, -1, -1};
    }
    m_bInGap = true;
}

void CEdfRecorder::EndGap(const std::string& text) {
    if (!IsOpen() || !m_bInGap) {
        return;
    }
    m_bInGap = false;
    if (!Suspended()) {
        FillToNow(0);
        AddAnnotation(text);
    }
}

void CEdfRecorder::Tick() {
    if (!IsOpen() || m_nStage == EStage::kWaiting) {
        return;
    }
    if (!m_bHasWaveform) {
        EmitHeldRecordsToNow();
        return;
    }
    if (m_nStage == EStage::kEstimating) {
        if (m_clock.SteadyNs() - m_nFirstSteady >= kEstimateNs) {
            StartWriting();
        }
        return;
    }
    if (Suspended()) {
        // Keep the file growing through a long pause, so a crash loses no more than a second.
        FillToNow(m_nRate);
        return;
    }
    // A sensor that stalls without the link being lost: "no data" once it is 2 s behind.
    const int64_t expected = DueSamples();
    // At 100 Hz, a lag above 200 samples fills up to 25 samples short of now, leaving room for
    // late samples.
    if (expected - m_nPos > 2 * static_cast<int64_t>(m_nRate)) {
        FillToNow(m_nRate / 4);
    }
}

int64_t CEdfRecorder::DueSamples() const {
    // Sample 0 arrived at m_nFirstSteady, sample k a k-th of the rate later.
    return (m_clock.SteadyNs() - m_nFirstSteady) * static_cast<int64_t>(m_nRate) / kNsPerSecond + 1;
}

void CEdfRecorder::StartWriting() {
    // At least 1, so the divisions by m_nRate elsewhere never see zero.
    m_nRate = m_bHasWaveform ? std::max<uint32_t>(1, m_estimate.Rate()) : 1;
    const int h = m_nHandle;
    for (size_t k = 0; k < m_specs.size(); ++k) {
        const CSignalSpec& s = m_specs[k];
        const int signal = static_cast<int>(k);
        // Held signals carry one sample per record.
        edf_set_samplefrequency(h, signal, s.m_bHeld ? 1 : static_cast<int>(m_nRate));
        edf_set_digital_minimum(h, signal, kNoData);
        edf_set_digital_maximum(h, signal, kMaxValue - kDigitalShift);
        edf_set_physical_minimum(h, signal, -1.0 * s.m_fScale);
        edf_set_physical_maximum(h, signal, kMaxValue * s.m_fScale);
        edf_set_label(h, signal, s.m_strLabel.c_str());
        edf_set_physical_dimension(h, signal, s.m_strUnit.c_str());
        // Buffers start at the digital minimum, the value that means "no data" throughout this
        // class.
        m_record[k].assign(s.m_bHeld ? 1 : m_nRate, static_cast<int16_t>(kNoData));
    }
    // Split into seconds and milliseconds: 5,123,456,789 ns gives 5 s and 123 ms.
    SetEdfStartTime(h, {static_cast<int64_t>(m_nFirstWall / kNsPerSecond),
                        static_cast<int>(m_nFirstWall % kNsPerSecond / 1'000'000)});
    // One subfield of the recording field: sensor, device number and production date.
    std::string equipment = SensorTag(m_info.m_nType);
    if (!m_info.m_strDeviceNumber.empty()) {
        equipment += "_" + Ascii(m_info.m_strDeviceNumber);
    }
    if (!m_info.m_strProductionDate.empty()) {
        equipment += "_" + Ascii(m_info.m_strProductionDate);
    }
    edf_set_equipment(h, equipment.c_str());
    // The stage is set before the replay, so the replayed samples are written rather than buffered
    // again.
    m_nStage = EStage::kWriting;

    std::vector<std::array<int, 3>> early;
    // Swapping empties m_early and frees its memory once the loop ends.
    early.swap(m_early);
    for (const auto& readings : early) {
        Push(readings);
    }
    m_estimate.Clear();
}

bool CEdfRecorder::Push(const std::array<int, 3>& readings) {
    // An all-absent sample leaves m_last alone, so repeats and the closing padding copy the last
    // real readings, not a gap.
    if (readings[0] >= 0 || readings[1] >= 0 || readings[2] >= 0) {
        m_last = readings;
    }
    for (size_t k = 0; k < m_specs.size(); ++k) {
        if (!m_specs[k].m_bHeld) {
            // m_nReading selects which of the three readings feeds this signal.
            m_record[k][m_nFill] = DigitalOf(readings[static_cast<size_t>(m_specs[k].m_nReading)]);
        }
    }
    ++m_nPos;
    if (++m_nFill < m_nRate) {
        return false;
    }
    WriteRecord();
    return true;
}

void CEdfRecorder::CorrectDrift() {
    // Keep the file's clock on the wall clock: drop or repeat a few samples a second when the
    // sensor runs faster or slower than the rounded rate.
    const auto rate = static_cast<int64_t>(m_nRate);
    const int64_t expected = DueSamples();
    const int64_t ahead = m_nPos - expected;
    // At 250 Hz: step is 5. A lead of 200 (over 125) drops min(200 − 62, 5) = 5 samples; a lag of
    // 200 repeats 5. A lag of 2 × rate or more is left to Tick, which writes "no data" instead.
    const int64_t step = std::max<int64_t>(1, rate / 50);
    if (ahead > rate / 2) {
        m_nDrop = std::min(ahead - rate / 4, step);
    } else if (ahead < -rate / 2 && ahead > -2 * rate) {
        const std::array<int, 3> repeat = m_last;
        // Push can fail and close the file, so the loop checks IsOpen.
        for (int64_t i = std::min(-ahead - rate / 4, step); i > 0 && IsOpen(); --i) {
            Push(repeat);
        }
    }
}

void CEdfRecorder::WriteRecord() {
    for (size_t k = 0; k < m_specs.size(); ++k) {
        if (m_specs[k].m_bHeld) {
            // Held signals take the value current when the record is written.
            m_record[k][0] =
                DigitalOf(Suspended() ? -1 : m_latest[static_cast<size_t>(m_specs[k].m_nReading)]);
        }
        if (edfwrite_digital_short_samples(m_nHandle, m_record[k].data()) != 0) {
            // A failed write stops the record at this signal; m_nFill and m_nRecords stay
            // unchanged.
            Fail("cannot write " + m_strPath);
            return;
        }
    }
    // EDFlib writes through a stdio buffer: hand every finished second to the system, so that a
    // killed program loses at most the second it was in.
    std::fflush(nullptr);
    m_nFill = 0;
    ++m_nRecords;
}

void CEdfRecorder::FillToNow(int64_t slackSamples) {
    if (m_nStage != EStage::kWriting) {
        return;
    }
    if (!m_bHasWaveform) {
        EmitHeldRecordsToNow();
        return;
    }
    const int64_t expected = DueSamples() - slackSamples;
    // The filled samples already account for the elapsed time, so pending drops would shift the
    // file early.
    m_nDrop = 0;
    while (m_nPos < expected && IsOpen()) {
        Push({-1, -1, -1});
    }
}

void CEdfRecorder::EmitHeldRecordsToNow() {
    if (m_nStage != EStage::kWriting) {
        return;
    }
    // Whole seconds elapsed: the first held record is written after 1 s.
    const int64_t due = (m_clock.SteadyNs() - m_nFirstSteady) / kNsPerSecond;
    while (m_nRecords < due && IsOpen()) {
        WriteRecord();
    }
}

void CEdfRecorder::Fail(const std::string& error) {
    m_strError = error;
    // The handle becomes -1, so IsOpen turns false and every writing loop stops.
    edfclose_file(m_nHandle);
    m_nHandle = -1;
    m_annotations.Abandon(false);
}

bool CEdfRecorder::Close(std::string* error) {
    if (!IsOpen()) {
        if (error != nullptr) {
            *error = m_strError;
        }
        return m_strError.empty();
    }
    if (m_nStage != EStage::kWriting) {
        // A recording closed during estimation starts writing with the rate measured so far, at
        // least 1.
        StartWriting();
    }
    if (m_bHasWaveform && m_nFill != 0) {
        // The last second is completed with the last values, so that other programs see no step
        // to the bottom of the range there; an annotation tells this program where the data
        // ends. A recording closed while paused has "no data" there already.
        const std::array<int, 3> hold = Suspended() ? std::array<int, 3>{-1, -1, -1} : m_last;
        if (!Suspended()) {
            // The end mark uses the position before padding, so it marks where real data stops.
            Annotate(static_cast<double>(m_nPos) / m_nRate, recording_text::kDataEnd);
        }
        while (m_nFill != 0 && IsOpen()) {
            Push(hold);
        }
    }
    // A file always gets at least one record, all "no data" if nothing arrived.
    if (m_nRecords == 0 && IsOpen()) {
        if (m_bHasWaveform) {
            for (uint32_t i = 0; i < m_nRate && IsOpen(); ++i) {
                Push({-1, -1, -1});
            }
        } else {
            WriteRecord();
        }
    }
    if (!IsOpen()) {
        if (error != nullptr) {
            *error = m_strError;
        }
        return false;
    }
    edfclose_file(m_nHandle);
    m_nHandle = -1;
    std::string placeError;
    // Annotations are placed only after EDFlib has closed the file, using 1-second records.
    if (!m_annotations.PlaceInto(m_strPath, 1.0, placeError)) {
        m_strError = placeError;
    }
    if (error != nullptr) {
        *error = m_strError;
    }
    return m_strError.empty();
}

}  // namespace somatrix
