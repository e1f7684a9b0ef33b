// The main frame's command toolbar, status bar, look and bar items of the View menu, print items,
// accelerator table and the toolbar's commands.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

#include "ui/monitor/dlg_oper.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/shell/app_look.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/command_toolbar.h"
#include "ui/shell/dlg_customize.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/platform_commands.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/status_panes.h"
#include "ui/shell/view_printer.h"

namespace somatrix {

namespace {

// The text constants are UTF-8 byte strings, decoded here into QString.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The main window's accelerator table: a command and its keys.
struct CAccelerator {
    int m_nId;
    // These are two key slots. An unused slot is a default QKeyCombination, whose key() is
    // Qt::Key_unknown, and AddAccelerators skips it.
    QKeyCombination m_keys[2];
};
const CAccelerator kAccelerators[] = {
    {ids::kNew, {Qt::CTRL | Qt::Key_N, {}}},
    {ids::kOpen, {Qt::CTRL | Qt::Key_O, {}}},
    {ids::kSave, {Qt::CTRL | Qt::Key_S, {}}},
    {ids::kPrint, {Qt::CTRL | Qt::Key_P, {}}},
    {ids::kUndo, {Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace}},
    {ids::kCut, {Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete}},
    {ids::kCopy, {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert}},
    {ids::kPaste, {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}},
    {ids::kNextPane, {Qt::Key_F6, {}}},
    {ids::kPrevPane, {Qt::SHIFT | Qt::Key_F6, {}}},
};

}  // namespace

void CMainFrame::CreateCommandBars() {
    // Toolbar buttons report command ids, which OnToolCommand dispatches.
    m_pToolBar = new CCommandToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    connect(m_pToolBar, &CCommandToolBar::CommandTriggered, this,
            [this](int id) { OnToolCommand(id); });
    m_pStatusPanes = new CStatusPanes(this);
    setStatusBar(m_pStatusPanes);
    m_pPrinter = new CViewPrinter(this);
    // Sets the toolbar's record button and pane 101 from the panel's log state before the window
    // is shown.
    UpdateRecordState();
}

void CMainFrame::AddPrintItems(QMenu* menu) {
    AddCommand(menu, ids::kPrint, Text(texts::kPrint), [this] { m_pPrinter->OnPrint(m_pView); });
    AddCommand(menu, ids::kPrintPreview, Text(texts::kPrintPreview),
               [this] { m_pPrinter->OnPrintPreview(m_pView); });
    AddCommand(menu, ids::kPrintSetup, Text(texts::kPrintSetup),
               [this] { m_pPrinter->OnPrintSetup(); });
    AddCommand(menu, ids::kPrintWorksheet, Text(texts::kPrintWorksheet),
               [this] { m_pView->ReviewDisplay().PrintWorksheet(); });
}

void CMainFrame::AddBarItems(QMenu* menu) {
    // "工具栏和停靠窗口": a check item for the command toolbar, then the customize command.
    QMenu* bars = menu->addMenu(Text(texts::kToolbarsMenu));
    // The toolbar's own toggle action gets the command id so FindAction reaches it. Qt keeps its
    // check state in step with the toolbar's visibility.
    QAction* toolbar = m_pToolBar->toggleViewAction();
    toolbar->setData(ids::kViewToolbar);
    toolbar->setText(Text(texts::kCommandToolbar));
    bars->addAction(toolbar);
    bars->addSeparator();
    AddCommand(bars, ids::kCustomize, Text(texts::kCustomize), [this] { OnCustomize(); });

    // This item has no handler: toggling it shows or hides the status panes. It starts checked
    // because the bar starts out shown.
    QAction* status = AddCommand(menu, ids::kViewStatusBar, Text(texts::kStatusBarItem), {});
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, m_pStatusPanes, &QWidget::setVisible);

    m_pLooks = new CLookMenu(this);
    menu->addMenu(m_pLooks->Menu());
    // The look menu's choice is passed on as the frame's own LookChanged signal.
    connect(m_pLooks, &CLookMenu::LookChanged, this, &CMainFrame::LookChanged);
}

void CMainFrame::AddCopyCommand() {
    // Ctrl+C of the accelerator table copies the review's statistics while review is shown.
    if (QAction* copy = FindAction(ids::kCopy)) {
        // This handler is added beside whatever the copy action already does. Outside review mode
        // it does nothing.
        connect(copy, &QAction::triggered, this, [this] {
            if (m_pView->GetMode() == CSomatrixView::kModeReview) {
                m_pView->ReviewDisplay().CopyStatistics();
            }
        });
    }
}

void CMainFrame::AddAccelerators() {
    for (const CAccelerator& accelerator : kAccelerators) {
        QList<QKeySequence> keys;
        for (const QKeyCombination& key : accelerator.m_keys) {
            // Empty slots are dropped, so an entry with one key yields one sequence.
            if (key.key() != Qt::Key_unknown) {
                keys.append(QKeySequence(key));
            }
        }
        // A command of the menu gets the keys on its item; the others (new document and the edit
        // commands, which the program does not handle) are keys that do nothing.
        QAction* action = FindAction(accelerator.m_nId);
        // An id with no menu item gets a fresh action added to the frame itself. Its shortcut then
        // works anywhere in the window even though it sits in no menu.
        if (action == nullptr) {
            action = new QAction(this);
            action->setData(accelerator.m_nId);
            addAction(action);
        }
        // Keys the action already had are appended only when the table lacks them, so the table's
        // keys come first. For Open, the table's Ctrl+O and the item's Ctrl+O merge into one
        // sequence.
        for (const QKeySequence& key : action->shortcuts()) {
            if (!keys.contains(key)) {
                keys.append(key);
            }
        }
        action->setShortcuts(keys);
    }
}

// Reuses the View menu's toolbar toggle and customize actions, so their check state and handler
// are shared with the menu.
QMenu* CMainFrame::createPopupMenu() {
    auto* menu = new QMenu(this);
    menu->addAction(m_pToolBar->toggleViewAction());
    menu->addSeparator();
    if (QAction* customize = FindAction(ids::kCustomize)) {
        menu->addAction(customize);
    }
    return menu;
}

void CMainFrame::OnCustomize() {
    // The dialog edits the command toolbar directly, and it runs modally.
    CDlgCustomize dialog(*m_pToolBar, this);
    dialog.exec();
}

void CMainFrame::OnToolCommand(int id) {
    switch (id) {
        case ids::kToolSwitch:
            if (m_pView) {
                m_pView->OnSwitchInterface();
            }
            break;
        case ids::kToolDriver:
            OnInstallDriver(this, m_strProgramFolder);
            break;
        case ids::kToolScan:
            // Exactly as if the operator pressed the panel's scan button.
            if (m_pView) {
                // Clicking the real button keeps its enable state in force: while the button is
                // disabled, the toolbar command does nothing.
                auto* scan = qobject_cast<QPushButton*>(Panel()->Control(CDlgOper::kIdScan));
                if (scan && scan->isEnabled()) {
                    scan->click();
                }
            }
            break;
        case ids::kToolDocument:
            OnTechnicalDocument(this, m_strProgramFolder);
            break;
        case ids::kToolShop:
            if (m_pView) {
                // The settings path is the program folder plus the file name, which relies on the
                // folder ending with a separator.
                OnShopPage(this, m_strProgramFolder + QStringLiteral("Somatrix.ini"));
            }
            break;
        case ids::kToolStartRecord:
            OnStartRecord();
            break;
        case ids::kToolMultiChannel:
            // Goes through ExecuteCommand, so a disabled menu command is not carried out from the
            // toolbar either.
            ExecuteCommand(ids::kMultiChannel);
            break;
        case ids::kToolStopRecord:
            OnStopRecord();
            break;
        case ids::kToolPauseRecord:
            OnPauseRecord();
            break;
        case ids::kToolRecordWave:
            OnToolRecordWave();
            break;
        default:
            break;
    }
}

void CMainFrame::OnStartRecord() {
    // Only a raw log counts as recording. If a parsed log is open, the start command is disabled
    // and ExecuteCommand does nothing, so the button stays unpressed.
    if (m_bRecording || !m_pView) {
        return;
    }
    // Carried out only while the menu command is enabled (no log open). What the button shows
    // afterwards is whether the raw log really opened.
    ExecuteCommand(ids::kStartRawLog);
    UpdateRecordState();
}

void CMainFrame::OnStopRecord() {
    // When no raw log runs, Stop does nothing, even if a parsed log is open.
    if (!m_bRecording || !m_pView) {
        return;
    }
    ExecuteCommand(ids::kStopRawLog);
    UpdateRecordState();
}

void CMainFrame::OnPauseRecord() {
    // Pauses or resumes the open log, whichever it is; without one there is nothing to pause.
    if (m_pView && Panel()->IsLogOpen()) {
        COperCore& core = Panel()->Core();
        core.SetLogPaused(!core.GetLog().IsPaused());
    }
    UpdateRecordState();
}

void CMainFrame::UpdateRecordState() {
    // m_bRecording follows the raw log only, while paused follows whichever log is open.
    m_bRecording = m_pView && Panel()->Core().GetLog().IsRecordingRaw();
    const bool paused = m_pView && Panel()->Core().GetLog().IsPaused();
    if (m_pToolBar) {
        m_pToolBar->SetRecording(m_bRecording, paused);
    }
    ShowLogState();
}

void CMainFrame::ShowLogState() {
    if (!m_pStatusPanes || !m_pView) {
        return;
    }
    const CDataLog& log = Panel()->Core().GetLog();
    // After a log closes, the path remembered while it was open is shown once in a note and then
    // cleared, so the note does not repeat on later updates.
    if (!log.IsOpen()) {
        m_pStatusPanes->SetFileState(QString());
        if (!m_strLogPath.isEmpty()) {
            m_pStatusPanes->ShowFileNote(Text(texts::kLogSaved).arg(m_strLogPath));
            m_strLogPath.clear();
        }
        return;
    }
    // The absolute native path is stored on every update while the log is open, so that the note
    // has it once the log closes.
    m_strLogPath = QDir::toNativeSeparators(
        QFileInfo(QString::fromStdString(log.GetPath())).absoluteFilePath());
    // One of four texts is chosen by the kind of log (raw or parsed) and whether it is paused.
    const char* state = log.IsRecordingRaw()
                            ? (log.IsPaused() ? texts::kRawLogPaused : texts::kRawLogRunning)
                            : (log.IsPaused() ? texts::kParsedLogPaused : texts::kParsedLogRunning);
    m_pStatusPanes->SetFileState(Text(state).arg(m_strLogPath));
}

}  // namespace somatrix
