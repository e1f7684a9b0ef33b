#pragma once
// The live channels of a session: every sensor's channel stacked on one time axis, each with its
// name, link state, values row and plot (own height in a splitter, scale automatic or locked),
// the pulse transit time line where ECG and pulse run together, Ctrl+M markers as flags across
// all channels, and one record button for the whole session. A sensor that drops out says so in
// its own row; its device is looked for once a second on a worker thread while the others go
// on. The session's logic is CLiveSession; this window shows it. GUI thread.
#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "recording/recording_clock.h"
#include "session/live_session.h"
#include "ui/session/dlg_session_choice.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;

namespace somatrix {

class CChannelPlot;
class CDeviceAccess;
class CSessionStationSource;
class CStationPublishing;

class CSessionWindow : public QMainWindow, private CSessionObserver {
    Q_OBJECT
public:
    CSessionWindow(CDeviceAccess& devices, const std::vector<CSessionChoice>& chosen,
                   QWidget* parent = nullptr);
    ~CSessionWindow() override;

    CLiveSession& Session() { return *m_pSession; }
    // Starts or stops every sensor.
    void StartSession();
    void StopSession();
    // The record button: starts the session's recording or stops it.
    void ToggleRecording();
    void AddMarker();
    // Where recordings go (the Data folder unless set).
    void SetRecordingFolder(const QString& folder) { m_strFolder = folder; }

    CChannelPlot* Plot(size_t k) const { return m_rows[k].m_pPlot; }
    QLabel* ValuesLabel(size_t k) const { return m_rows[k].m_pValues; }
    QLabel* StateLabel(size_t k) const { return m_rows[k].m_pState; }
    QLabel* TransitLabel() const { return m_pTransit; }
    QPushButton* RecordButton() const { return m_pRecord; }
    QPushButton* StartButton() const { return m_pStartStop; }
    QString LastRecording() const { return m_strLastRecording; }
    // The status bar's text: what is recorded where, or the file just saved.
    QLabel* RecordingLabel() const { return m_pRecordingLabel; }
    // What the class is told while the station is set up ("班级数据…").
    CStationPublishing* Publishing() const { return m_pPublishing; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

signals:
    void RecordingStopped(const QString& path, const QString& error);

private:
    struct CRow {
        QLabel* m_pName = nullptr;
        QLabel* m_pState = nullptr;
        QLabel* m_pValues = nullptr;
        QCheckBox* m_pLock = nullptr;
        CChannelPlot* m_pPlot = nullptr;
        bool m_bDirty = true;
    };

    // CSessionObserver.
    void OnSamples(size_t member, const double* sec, const double* values, size_t n) override;
    void OnMemberChanged(size_t member) override { m_rows[member].m_bDirty = true; }
    void OnTransitTime(const CBeatDelay& delay) override;
    void OnMarker(double sec, const std::string& text) override;

    QWidget* BuildRow(size_t k);
    void ShowRow(size_t k);
    void OnTick();
    void SearchLostDevices();

    CDeviceAccess& m_devices;
    CSystemRecordingClock m_clock;
    std::vector<std::unique_ptr<CSerialLink>> m_links;  // outlive the session
    std::unique_ptr<CLiveSession> m_pSession;
    std::vector<CRow> m_rows;
    QSplitter* m_pSplitter = nullptr;
    QLabel* m_pTransit = nullptr;
    QPushButton* m_pStartStop = nullptr;
    QPushButton* m_pRecord = nullptr;
    QPushButton* m_pMarker = nullptr;
    QLabel* m_pRecordingLabel = nullptr;
    QString m_strLastRecording;
    QString m_strFolder;
    int m_nMarkers = 0;
    QTimer m_tick;
    int m_nTicks = 0;
    std::thread m_search;
    std::atomic<bool> m_bSearching{false};
    std::atomic<bool> m_bCancel{false};
    std::unique_ptr<CSessionStationSource> m_pStationSource;
    CStationPublishing* m_pPublishing = nullptr;
};

}  // namespace somatrix
