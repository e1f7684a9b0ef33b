#pragma once
// Records a session of several sensors into one EDF+ file on one time axis: the waveform of
// every sensor at its own rate, its slow readings, and one annotation list.
//
// Every sensor's samples get their true times from its own CSampleClock (fitted to their
// arrivals) and are placed on the file's axis by a CAxisResampler, so that an event that
// happens at one moment lies at one moment in every signal although each sensor's clock runs a
// little fast or slow and its frames arrive in bursts. Samples are placed a short while after
// they arrive (kPlaceLagNs): the fit settles and a stalled line's backlog still finds its
// place. Data records last half a second, so that a killed program loses at most about a
// second of any signal.
//
// Paused stretches are "no data" in every signal; an unplugged sensor is "no data" in its own
// signals only, from its last sample to its first after the return. Annotations go to a journal
// beside the file as they are made, as with the one-sensor recorder, and a recording cut short
// is repaired the same way (edf_repair.h).
//
// Fed by the hubs' sinks (one per sensor, `sensor` numbering them in the order given to Open)
// on one thread; time comes from a CRecordingClock. Framework-free.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recording/annotation.h"
#include "recording/recording_annotations.h"
#include "recording/axis_resampler.h"
#include "recording/edf_recorder.h"
#include "recording/recording_clock.h"
#include "recording/recording_signals.h"
#include "recording/sample_clock.h"

namespace somatrix {

// The rate a sensor type delivers its waveform at, as built (0: no waveform). The heart sound's
// is that of the whole blocks (AddBlock), not the one sample a frame of the live plot.
double SessionWaveRate(uint8_t type);

class CSessionRecorder {
public:
    static constexpr int64_t kPlaceLagNs = 400'000'000;
    static constexpr int64_t kRecordNs = 500'000'000;

    explicit CSessionRecorder(const CRecordingClock& clock);
    ~CSessionRecorder();
    CSessionRecorder(const CSessionRecorder&) = delete;
    CSessionRecorder& operator=(const CSessionRecorder&) = delete;

    // Creates the file and its journal for these sensors (one to four); false with `error`.
    bool Open(const std::string& path, const std::vector<CRecordingInfo>& sensors,
              std::string& error);
    bool IsOpen() const { return m_nHandle >= 0; }

    // What the hub of sensor `sensor` decoded, arriving now.
    void AddSample(size_t sensor, int a, int b, int c);
    // A frame's whole block of waveform samples (the heart sound's 50); such a sensor's
    // AddSample then carries only its slow readings.
    void AddBlock(size_t sensor, const int* samples, size_t n);
    void SetValues(size_t sensor, int a, int b, int c, int d);
    void SetResultValues(size_t sensor, int a, int b, int c, int d);
    // Sensor `sensor`'s link is lost, and back (its sample count starts again).
    void BeginGap(size_t sensor);
    void EndGap(size_t sensor);

    // An annotation for every signal at this moment; returns its onset in seconds.
    double AddAnnotation(const std::string& text);
    void AddAnnotationAt(double onset, const std::string& text);
    void Pause();
    void Resume();
    bool IsPaused() const { return m_bPaused; }

    // Places what has waited long enough and writes the records it completes; call a few times
    // a second.
    void Tick();
    // Places everything, completes the last record with "no data", closes the file and writes
    // the annotations into it. False with `error` when the file could not be completed.
    bool Close(std::string* error = nullptr);

    const std::string& Path() const { return m_strPath; }
    double ElapsedSeconds() const;
    const std::vector<CAnnotation>& Annotations() const { return m_annotations.All(); }
    long long RecordsWritten() const { return m_nRecords; }
    const std::string& LastError() const { return m_strError; }
    // The fitted rate of sensor `sensor` as the computer's clock sees it (0 before samples).
    double MeasuredRate(size_t sensor) const;

private:
    struct CSensorTrack;
    struct CSignalTrack {
        size_t m_nSensor = 0;
        CSignalSpec m_spec;
        int m_nPerRecord = 1;
        std::unique_ptr<CAxisResampler> m_axis;  // waveforms only
        std::vector<double> m_placed;            // placed and not yet written
        std::vector<int16_t> m_record;
    };

    void Place(int64_t untilNs);
    void WriteDueRecords(int64_t placedUntilNs);
    void Annotate(double onset, const std::string& text);
    void Fail(const std::string& error);

    const CRecordingClock& m_clock;
    int m_nHandle = -1;
    std::string m_strPath, m_strError;
    std::vector<std::unique_ptr<CSensorTrack>> m_sensors;
    std::vector<CSignalTrack> m_signals;
    CRecordingAnnotations m_annotations;
    int64_t m_nStartNs = 0;  // the axis's 0 on the steady clock
    long long m_nRecords = 0;
    bool m_bPaused = false;
};

}  // namespace somatrix
