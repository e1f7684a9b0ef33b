// The main frame's waveform recording: the three File-menu items, the marker command, the
// status bar's recording state and the action that opens a finished recording in review mode.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "protocol/oper_core.h"
#include "recording/edf_repair.h"
#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/monitor/wave_recorder.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/command_toolbar.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/shell_texts.h"

namespace somatrix {

// The recorder must exist before it is made the panel's sample tap and before the connections
// below refer to it. The state label and the "open in review" button are permanent status-bar
// widgets that stay hidden until there is something to show.
void CMainFrame::CreateWaveRecorder() {
    m_pWaveRecorder = new CWaveRecorder(this);
    Panel()->SetSampleTap(m_pWaveRecorder);
    m_pRecordingLabel = new QLabel(this);
    m_pRecordingLabel->setObjectName(QStringLiteral("recordingState"));
    m_pRecordingLabel->setAccessibleName(QString::fromUtf8(texts::kRecordWave));
    m_pRecordingLabel->setTextFormat(Qt::RichText);
    m_pRecordingLabel->hide();
    m_pOpenRecording = new QPushButton(QString::fromUtf8(texts::kOpenInReview), this);
    m_pOpenRecording->setObjectName(QStringLiteral("openRecording"));
    m_pOpenRecording->setAccessibleName(QString::fromUtf8(texts::kOpenInReview));
    m_pOpenRecording->setFlat(true);
    m_pOpenRecording->hide();
    statusBar()->addPermanentWidget(m_pRecordingLabel);
    statusBar()->addPermanentWidget(m_pOpenRecording);
    // This opens the last finished recording, and only when a path has been kept.
    connect(m_pOpenRecording, &QPushButton::clicked, this, [this] {
        if (!m_strLastRecording.isEmpty()) {
            m_pView->OpenReviewFile(m_strLastRecording);
        }
    });
    // Each state change of the recorder refreshes both the status text and the enabled menu items.
    connect(m_pWaveRecorder, &CWaveRecorder::StateChanged, this, [this] {
        ShowWaveState();
        UpdateWaveStates();
    });
    connect(m_pWaveRecorder, &CWaveRecorder::Stopped, this, &CMainFrame::OnWaveStopped);
    // Flags and selections change the items' states.
    connect(&m_pView->Panel(), &CDlgOper::MeasuringChanged, this, [this] { UpdateWaveStates(); });
    // Done last, once the status bar exists, so the number of recordings repaired in the log
    // folder can be reported there.
    RepairDataFolder();
}

// The pause item is checkable; UpdateWaveStates sets its check so it follows the recorder.
void CMainFrame::AddWaveItems(QMenu* menu) {
    AddCommand(menu, ids::kRecordWave, QString::fromUtf8(texts::kRecordWave),
               [this] { OnRecordWave(); });
    AddCommand(menu, ids::kPauseWave, QString::fromUtf8(texts::kPauseWave), [this] {
        m_pWaveRecorder->TogglePause();
    })->setCheckable(true);
    AddCommand(menu, ids::kStopWave, QString::fromUtf8(texts::kStopWave),
               [this] { m_pWaveRecorder->Stop(); });
    QAction* marker = AddCommand(menu, ids::kInsertMarker, QString::fromUtf8(texts::kInsertMarker),
                                 [this] { m_pWaveRecorder->AddMarker(); });
    marker->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // With an application-wide shortcut, Ctrl+M inserts a marker from any window of the program,
    // not only the main frame.
    marker->setShortcutContext(Qt::ApplicationShortcut);
}

// Record is enabled only while measuring and not recording; pause, stop and marker only while
// recording. This can be reached before CreateWaveRecorder, hence the null check.
void CMainFrame::UpdateWaveStates() {
    if (m_pWaveRecorder == nullptr) {
        return;
    }
    const bool recording = m_pWaveRecorder->IsRecording();
    const bool measuring = Panel() && Panel()->Core().GetFlags().m_bMeasuring != 0;
    if (QAction* action = FindAction(ids::kRecordWave)) {
        action->setEnabled(measuring && !recording);
    }
    if (QAction* action = FindAction(ids::kPauseWave)) {
        action->setEnabled(recording);
        action->setChecked(recording && m_pWaveRecorder->IsPaused());
    }
    for (int id : {ids::kStopWave, ids::kInsertMarker}) {
        if (QAction* action = FindAction(id)) {
            action->setEnabled(recording);
        }
    }
    if (m_pToolBar) {
        m_pToolBar->SetWaveRecording(recording);
    }
}

// One toolbar button both starts and stops: it runs the stop command while recording, otherwise
// the record command.
void CMainFrame::OnToolRecordWave() {
    if (m_pWaveRecorder->IsRecording()) {
        ExecuteCommand(ids::kStopWave);
    } else if (!ExecuteCommand(ids::kRecordWave)) {
        // Nothing is measured yet: say what comes first rather than do nothing.
        statusBar()->showMessage(QString::fromUtf8(texts::kMeasureBeforeRecording));
    }
    UpdateWaveStates();
}

// Nothing happens when no sensor is selected (index below 0) or a recording is already running.
// The file's header comes from the selected catalogue entry's type, name, number and date.
void CMainFrame::OnRecordWave() {
    CDlgOper* panel = Panel();
    const COperCore& core = panel->Core();
    const int index = core.GetSelectedDevice();
    if (index < 0 || m_pWaveRecorder->IsRecording()) {
        return;
    }
    const _ZP_Device_Info& device = core.GetCatalogue().At(index);
    const CRecordingInfo info{device.m_nType, device.m_szShortName, device.m_szDevNum,
                              device.m_szDate};
    QString error;
    if (!m_pWaveRecorder->Start(QString::fromStdString(core.GetLogFolder()), info, error)) {
        statusBar()->showMessage(QString::fromUtf8(texts::kRecordingFailed).arg(error));
        return;
    }
    // A new recording hides the button that opened the previous one.
    m_pOpenRecording->hide();
    ShowWaveState();
    UpdateWaveStates();
}

void CMainFrame::ShowWaveState() {
    // When not recording, the label is left as it is, so the saved or failed message of
    // OnWaveStopped stays visible.
    if (!m_pWaveRecorder->IsRecording()) {
        return;
    }
    // The red dot means samples are being written; a paused recording shows none.
    const QString dot = m_pWaveRecorder->IsPaused()
                            ? QString()
                            : QStringLiteral("<span style=\"color:#e00000\">●</span> ");
    // The label shows rich text, so the state text is escaped and only the dot keeps its markup.
    m_pRecordingLabel->setText(dot + m_pWaveRecorder->StateText().toHtmlEscaped());
    // The name says what the pane is; screen readers read the state from the description.
    m_pRecordingLabel->setAccessibleDescription(m_pWaveRecorder->StateText());
    m_pRecordingLabel->show();
}

void CMainFrame::OnWaveStopped(const QString& path, const QString& error) {
    // The path is kept even after a failure; the button below is shown only if the file exists.
    m_strLastRecording = path;
    const QString said = error.isEmpty() ? QString::fromUtf8(texts::kRecordingSaved).arg(path)
                                         : QString::fromUtf8(texts::kRecordingFailed).arg(error);
    m_pRecordingLabel->setText(said.toHtmlEscaped());
    m_pRecordingLabel->setAccessibleDescription(said);
    m_pRecordingLabel->show();
    m_pOpenRecording->setVisible(QFile::exists(path));
    UpdateWaveStates();
}

void CMainFrame::RepairDataFolder() {
    const std::vector<std::string> repaired = RepairRecordingsIn(Panel()->Core().GetLogFolder());
    if (!repaired.empty()) {
        statusBar()->showMessage(
            QString::fromUtf8(texts::kRecordingsRepaired).arg(repaired.size()));
    }
}

}  // namespace somatrix
