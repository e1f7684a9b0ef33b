/*
 * Manages one recording file at a time and reports its state to the interface through
 * StateChanged, and its end through Stopped with the file's path and any close error. Start opens
 * a file named after the sensor tag and the wall-clock time and starts a 250 ms tick that advances
 * the recorder. Losing and regaining the link brackets a gap in the recording. The end of a link
 * wait, a change of sensor, or measurement flags showing the measurement is over all end the
 * recording. StateText formats elapsed time, sensor, rate, marker count and file size for the
 * status bar.
 */
#include "ui/monitor/wave_recorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ui/shell/shell_texts.h"

namespace somatrix {

namespace {

// Below 1 MiB the size is rounded up to whole KB: 1 byte gives "1 KB" and 1536 gives "2 KB". From
// 1 MiB it is shown in MB with one decimal, so 1572864 gives "1.5 MB".
QString FileSizeText(qint64 bytes) {
    if (bytes < 1024 * 1024) {
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    }
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

}  // namespace

CWaveRecorder::CWaveRecorder(QObject* parent) : QObject(parent) {
    // Ticks let time pass for slow sensors and stalls, and move the status bar's clock.
    m_tick.setInterval(250);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        m_recorder.Tick();
        if (!m_recorder.IsOpen()) {
            Stop();  // the file could not be written
            return;
        }
        emit StateChanged();
    });
}

CWaveRecorder::~CWaveRecorder() {
    m_tick.stop();
    m_recorder.Close();
}

bool CWaveRecorder::Start(const QString& folder, const CRecordingInfo& info, QString& error) {
    if (IsRecording()) {
        return false;
    }
    QDir().mkpath(folder);
    // The wall clock in nanoseconds becomes milliseconds, shown in local time in the name's
    // yyyyMMdd_HHmmss part.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock.WallNs() / 1'000'000);
    const QString name = QStringLiteral("%1_%2.edf")
                             .arg(QString::fromStdString(SensorTag(info.m_nType)),
                                  now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QString path = QDir(folder).filePath(name);
    std::string why;
    // The path goes to the recorder in the file system's encoded byte form. On failure the
    // recorder's reason is returned in `error` and nothing else changes.
    if (!m_recorder.Open(QFile::encodeName(path).toStdString(), info, why)) {
        error = QString::fromStdString(why);
        return false;
    }
    m_strPath = path;
    m_strSensor = QString::fromStdString(info.m_strSensor);
    // Marker numbers restart at 1 for each file. m_bMeasured is what lets FlagsChanged end the
    // recording later.
    m_nMarkers = 0;
    m_bMeasured = true;
    m_tick.start();
    emit StateChanged();
    return true;
}

void CWaveRecorder::TogglePause() {
    if (!IsRecording()) {
        return;
    }
    if (m_recorder.IsPaused()) {
        m_recorder.Resume();
    } else {
        m_recorder.Pause();
    }
    emit StateChanged();
}

void CWaveRecorder::AddMarker() {
    if (!IsRecording()) {
        return;
    }
    ++m_nMarkers;
    m_recorder.AddAnnotation(QString::fromUtf8(texts::kMarkerName).arg(m_nMarkers).toStdString());
    emit StateChanged();
}

void CWaveRecorder::Stop() {
    m_tick.stop();
    // After one Stop has closed the file and cleared the path, a further call only stops the
    // timer.
    if (!m_recorder.IsOpen() && m_strPath.isEmpty()) {
        return;
    }
    // The stop note is written before Close so that it lands in the file. An empty note is
    // skipped.
    if (m_recorder.IsOpen() && m_stopNote) {
        if (const std::string note = m_stopNote(); !note.empty()) {
            m_recorder.AddAnnotation(note);
        }
    }
    m_bInLinkGap = false;
    std::string error;
    m_recorder.Close(&error);
    // The path is copied before it is cleared, because Stopped carries it.
    const QString path = m_strPath;
    m_strPath.clear();
    m_bMeasured = false;
    emit Stopped(path, QString::fromStdString(error));
}

void CWaveRecorder::SetResultValues(int a, int b, int c, int d) {
    m_recorder.SetResultValues(a, b, c, d);
    // The values always reach the recorder. Only a recording with a non-negative second value
    // signals a state change.
    if (IsRecording() && b >= 0) {
        emit StateChanged();
    }
}

void CWaveRecorder::SetSensor(uint8_t /*type*/, const std::string& /*shortName*/) {
    if (IsRecording()) {
        Stop();  // another device: this recording is complete
    }
}

void CWaveRecorder::LinkWaitStarted(const std::string& /*lostPort*/) {
    if (IsRecording()) {
        m_bInLinkGap = true;
        m_recorder.BeginGap();
        emit StateChanged();
    }
}

void CWaveRecorder::LinkRestored(const std::string& /*port*/) {
    // EndGap runs only after a BeginGap from LinkWaitStarted; a restore with no gap open is
    // ignored.
    if (IsRecording() && m_bInLinkGap) {
        m_bInLinkGap = false;
        m_recorder.EndGap();
        emit StateChanged();
    }
}

void CWaveRecorder::LinkWaitEnded() {
    if (IsRecording()) {
        Stop();
    }
}

void CWaveRecorder::FlagsChanged(const CMeasurementFlags& flags) {
    // During a link gap the flags are ignored, so a lost link waiting to return does not end the
    // recording. Otherwise it ends once neither a measurement nor a start request is in progress.
    if (IsRecording() && m_bMeasured && !m_bInLinkGap && !flags.m_bMeasuring &&
        !flags.m_bStartRequested) {
        Stop();  // the measurement ended (Stop, a blood-pressure result, the link lost)
    }
}

QString CWaveRecorder::StateText() const {
    if (!IsRecording()) {
        return {};
    }
    // Hours do not wrap: 3725 s reads "01:02:05" and 360000 s reads "100:00:00".
    const auto seconds = static_cast<qint64>(m_recorder.ElapsedSeconds());
    const QString elapsed = QStringLiteral("%1:%2:%3")
                                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const QString rate = m_recorder.Rate() > 0 ? QStringLiteral("%1 Hz").arg(m_recorder.Rate())
                                               : QString::fromUtf8(texts::kMeasuringRate);
    const char* state =
        m_recorder.IsPaused() ? texts::kRecordingPausedState : texts::kRecordingState;
    // Each arg call fills the lowest-numbered placeholders still left, in order: elapsed time,
    // sensor and rate first, then the marker count, then the file size.
    return QString::fromUtf8(state)
        .arg(elapsed, m_strSensor, rate)
        .arg(m_nMarkers)
        .arg(FileSizeText(QFileInfo(m_strPath).size()));
}

}  // namespace somatrix
