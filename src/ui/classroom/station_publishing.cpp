#include "ui/classroom/station_publishing.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "classroom/mqtt_link.h"
#include "classroom/recording_summary.h"
#include "classroom/result_outbox.h"
#include "classroom/station_publisher.h"
#include "protocol/oper_core.h"
#include "ui/classroom/class_texts.h"
#include "ui/classroom/panel_reading.h"
#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/info_scree_wnd.h"
#include "ui/monitor/wave_recorder.h"

namespace somatrix {

namespace {

// How long the last status and any result still on its way may take when the window closes.
constexpr double kStopSeconds = 1.0;
constexpr int kTickMs = 250;

// The monitor: the operation panel's measurement, the waveform recording, the information
// panel's values.
class CMonitorSource : public CStationSource {
public:
    CMonitorSource(CDlgOper& panel, CWaveRecorder& recorder)
        : m_panel(panel), m_recorder(recorder) {}
    EStationState State() const override {
        return m_recorder.IsRecording()                      ? EStationState::kRecording
               : m_panel.Core().GetFlags().m_bMeasuring != 0 ? EStationState::kMeasuring
                                                             : EStationState::kIdle;
    }
    std::vector<std::string> Sensors() const override {
        const COperCore& core = m_panel.Core();
        if (core.GetSelectedDevice() < 0) {
            return {};
        }
        return {SensorCode(core.GetCatalogue().At(core.GetSelectedDevice()).m_nType)};
    }
    CLiveReading Live(const std::string& time) const override {
        return LiveReadingFromPanel(m_panel.InfoPanel().Panel(), time);
    }

private:
    CDlgOper& m_panel;
    CWaveRecorder& m_recorder;
};

}  // namespace

CStationPublishing::CStationPublishing(CDlgOper& panel, CWaveRecorder& recorder, QObject* parent)
    : CStationPublishing(*new CMonitorSource(panel, recorder), parent) {
    m_pOwnSource.reset(&m_source);
    connect(&panel, &CDlgOper::MeasuringChanged, this, &CStationPublishing::UpdateState);
    connect(&recorder, &CWaveRecorder::StateChanged, this, &CStationPublishing::UpdateState);
    connect(&recorder, &CWaveRecorder::Stopped, this, &CStationPublishing::OnRecordingStopped);
}

CStationPublishing::CStationPublishing(CStationSource& source, QObject* parent)
    : QObject(parent), m_source(source) {
    m_pool.setMaxThreadCount(1);  // one recording after the other, in the order they ended
    m_clock.start();
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CStationPublishing::OnTick);
}

CStationPublishing::~CStationPublishing() {
    // A recording that just ended is still summed up and kept in the outbox: its result comes
    // back as a queued call, delivered here before this object goes.
    m_pool.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    Stop();
}

void CStationPublishing::Stop() {
    m_tick.stop();
    if (m_pPublisher) {
        m_pPublisher->Stop(kStopSeconds);
    }
    m_pPublisher.reset();
    m_pLink.reset();
    m_strLastError.clear();
}

void CStationPublishing::Configure(const CStationSetup& setup) {
    Stop();
    m_setup = setup;
    if (!setup.IsConfigured()) {
        return;
    }
    const CClassSettings settings = ToClassSettings(setup);
    const std::filesystem::path outbox =
        m_strOutbox.isEmpty() ? DefaultOutboxFolder(settings.m_strClass, settings.m_strStation)
                              : std::filesystem::path(m_strOutbox.toStdString());
    m_pLink = MakeMosquittoLink();
    m_pPublisher = std::make_unique<CStationPublisher>(*m_pLink, settings, outbox,
                                                       std::string(SOMATRIX_VERSION));
    std::string error;
    if (!m_pPublisher->Start(error)) {
        m_pPublisher.reset();
        m_pLink.reset();
        emit Note(QString::fromUtf8(texts::kPublishFailed).arg(QString::fromStdString(error)));
        return;
    }
    m_sensors.clear();
    UpdateState();
    m_pPublisher->SetState(m_state, m_sensors);  // the first status, whatever the state
    m_tick.start();
}

void CStationPublishing::UpdateState() {
    const EStationState before = m_state;
    m_state = m_source.State();
    m_sensors = m_source.Sensors();
    if (m_state == EStationState::kRecording && before != EStationState::kRecording) {
        m_recorded = m_sensors;
    }
    if (m_pPublisher) {
        m_pPublisher->SetState(m_state, m_sensors);
    }
}

void CStationPublishing::OnTick() {
    if (!m_pPublisher) {
        return;
    }
    UpdateState();
    if (m_state != EStationState::kIdle) {
        const CLiveReading live = m_source.Live(UtcTimeNow());
        m_pPublisher->OnLive(live, static_cast<double>(m_clock.elapsed()) / 1000.0);
    }
    // A connection lost or refused is said once, when it changes.
    const std::string error = m_pPublisher->LastError();
    if (error != m_strLastError) {
        m_strLastError = error;
        if (!error.empty()) {
            emit Note(QString::fromUtf8(texts::kPublishFailed).arg(QString::fromStdString(error)));
        }
    }
}

void CStationPublishing::OnRecordingStopped(const QString& path, const QString& error) {
    UpdateState();
    if (!m_pPublisher || !error.isEmpty() || !QFileInfo::exists(path)) {
        return;
    }
    // Reading a long recording takes a while: the analysis runs on the pool, the result comes
    // back to this thread (the pool is waited for before this object goes).
    const std::string file = path.toStdString();
    const std::string station = m_setup.m_strStation.toStdString();
    m_pool.start([this, file, station, sensors = m_recorded] {
        CRecordingResult result;
        std::string failure;
        if (SummariseRecordingFile(file, result, failure)) {
            result.m_strStation = station;
            // The file names its signals, not always the sensor they came from.
            if (result.m_sensors.empty()) {
                result.m_sensors = sensors;
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result), failure] {
                QueueResult(result, QString::fromStdString(failure));
            },
            Qt::QueuedConnection);
    });
}

void CStationPublishing::QueueResult(CRecordingResult result, const QString& failure) {
    if (!failure.isEmpty()) {
        emit Note(QString::fromUtf8(texts::kPublishFailed).arg(failure));
        return;
    }
    if (!m_pPublisher || result.m_strStation != m_setup.m_strStation.toStdString()) {
        return;  // set up anew meanwhile: the result belonged to the station that was
    }
    std::string error;
    if (!m_pPublisher->QueueResult(result, error)) {
        emit Note(QString::fromUtf8(texts::kPublishFailed).arg(QString::fromStdString(error)));
        return;
    }
    ++m_nQueued;
}

}  // namespace somatrix
