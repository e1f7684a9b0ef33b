#pragma once
// The window's side of class data: while the station is set up ("班级数据…"), it tells the class
// what the monitor does. The status (idle, measuring, recording) follows the operation panel and
// the waveform recording; the live values go out once a second while measuring, as the
// information panel shows them; when a recording ends, its result is worked out of the file by
// the review's analysis on a pool thread and handed to the publisher, which keeps it on disk
// until the broker has it. Nothing here waits for the network: the publisher returns at once
// and its link runs its own thread. GUI thread.
#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <memory>

#include "classroom/class_messages.h"
#include "ui/classroom/class_settings_store.h"

namespace somatrix {

class CDlgOper;
class CMqttLink;
class CStationPublisher;
class CWaveRecorder;

class CStationPublishing : public QObject {
    Q_OBJECT
public:
    CStationPublishing(CDlgOper& panel, CWaveRecorder& recorder, QObject* parent = nullptr);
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

signals:
    // Something the operator should know (a connection lost, a result that could not be kept),
    // in Chinese, for the status bar.
    void Note(const QString& text);

private:
    void Stop();
    void UpdateState();
    void OnTick();
    void OnRecordingStopped(const QString& path, const QString& error);
    void QueueResult(CRecordingResult result, const QString& failure);

    CDlgOper& m_panel;
    CWaveRecorder& m_recorder;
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
