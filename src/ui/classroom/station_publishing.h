#pragma once
// A window's side of class data: while the station is set up ("班级数据…"), it tells the class
// what the window does. The status (idle, measuring, recording) and the live values come from
// a CStationSource: the one-sensor monitor's operation panel and waveform recording, or a live
// session's sensors. The live values go out once a second while measuring, as the window shows
// them; when a recording ends, its result is worked out of the file by the review's analysis on
// a pool thread and handed to the publisher, which keeps it on disk until the broker has it.
// Nothing here waits for the network: the publisher returns at once and its link runs its own
// thread. GUI thread.
#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "classroom/class_messages.h"
#include "ui/classroom/class_settings_store.h"

namespace somatrix {

class CDlgOper;
class CMqttLink;
class CStationPublisher;
class CWaveRecorder;

// What a window tells its station; read on the GUI thread a few times a second.
class CStationSource {
public:
    virtual ~CStationSource() = default;
    virtual EStationState State() const = 0;
    virtual std::vector<std::string> Sensors() const = 0;
    // What the window shows now; `time` as the message carries it.
    virtual CLiveReading Live(const std::string& time) const = 0;
};

class CStationPublishing : public QObject {
    Q_OBJECT
public:
    // The one-sensor monitor: its panel and its waveform recording.
    CStationPublishing(CDlgOper& panel, CWaveRecorder& recorder, QObject* parent = nullptr);
    // Any other window: `source` outlives this object; the window calls UpdateState when its
    // state may have changed (it is also read on every tick) and OnRecordingStopped.
    explicit CStationPublishing(CStationSource& source, QObject* parent = nullptr);
    ~CStationPublishing() override;

    // Starts publishing with `setup` (stops what ran before); off when it is not configured.
    void Configure(const CStationSetup& setup);
    bool IsPublishing() const { return m_pPublisher != nullptr; }
    const CStationSetup& Setup() const { return m_setup; }
    // The state the class was last told.
    EStationState State() const { return m_state; }
    // Results handed to the publisher since start (a test waits for the analysis by it).
    int QueuedResults() const { return m_nQueued; }
    // Lets a test put the outbox into a folder of its own (before Configure).
    void SetOutboxFolder(const QString& folder) { m_strOutbox = folder; }

    void UpdateState();
    // A recording of the window ended: its result goes out (none for an `error`).
    void OnRecordingStopped(const QString& path, const QString& error);

signals:
    // Something the operator should know (a connection lost, a result that could not be kept),
    // in Chinese, for the status bar.
    void Note(const QString& text);

private:
    void Stop();
    void OnTick();
    void QueueResult(CRecordingResult result, const QString& failure);

    std::unique_ptr<CStationSource> m_pOwnSource;  // the monitor's
    CStationSource& m_source;
    CStationSetup m_setup;
    QString m_strOutbox;
    std::unique_ptr<CMqttLink> m_pLink;
    std::unique_ptr<CStationPublisher> m_pPublisher;  // before the link goes
    EStationState m_state = EStationState::kIdle;
    std::vector<std::string> m_sensors;
    std::vector<std::string> m_recorded;  // the sensors of the recording that runs or ran last
    QTimer m_tick;
    QElapsedTimer m_clock;
    std::string m_strLastError;
    int m_nQueued = 0;
    QThreadPool m_pool;  // the analyses of finished recordings; waited for at the end
};

}  // namespace somatrix
