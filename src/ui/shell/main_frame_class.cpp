// The main frame's class data: "班级数据…" and "班级看板" of the View menu, and the station's
// publishing, which follows the settings from start-up on.
#include <QAction>
#include <QMenu>
#include <QStatusBar>

#include "ui/classroom/class_board.h"
#include "ui/classroom/class_texts.h"
#include "ui/classroom/dlg_class_data.h"
#include "ui/classroom/station_publishing.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/message_box.h"
#include "ui/shell/screen_fit.h"

namespace somatrix {

void CMainFrame::AddClassItems(QMenu* menu) {
    menu->addSeparator();
    AddCommand(menu, ids::kClassData, QString::fromUtf8(texts::kClassDataItem),
               [this] { OnClassData(); });
    AddCommand(menu, ids::kClassBoard, QString::fromUtf8(texts::kClassBoardItem),
               [this] { OnClassBoard(); });
    m_pPublishing = new CStationPublishing(*Panel(), *m_pWaveRecorder, this);
    connect(m_pPublishing, &CStationPublishing::Note, this,
            [this](const QString& text) { statusBar()->showMessage(text, 10000); });
    m_pPublishing->Configure(LoadStationSetup());
}

void CMainFrame::EndClassData() {
    delete m_pBoard;
    delete m_pPublishing;
    m_pPublishing = nullptr;
}

void CMainFrame::OnClassData() {
    CDlgClassData dialog(LoadStationSetup(), TestStationConnection, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const CStationSetup setup = LoadStationSetup();
    if (!(setup == m_pPublishing->Setup())) {
        m_pPublishing->Configure(setup);
        // A board listens to the class it was opened for; the next one to the new class.
        if (m_pBoard) {
            m_pBoard->close();
        }
    }
}

void CMainFrame::OnClassBoard() {
    if (m_pBoard) {
        m_pBoard->raise();
        m_pBoard->activateWindow();
        return;
    }
    const CStationSetup setup = LoadStationSetup();
    if (!setup.HasClass()) {
        ShowMessageBox(this, QString::fromUtf8(texts::kBoardNotSet));
        OnClassData();
        return;
    }
    m_pBoard = new CClassBoard(setup, this);
    m_pBoard->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_pBoard, &QObject::destroyed, this, [this] { m_pBoard = nullptr; });
    m_pBoard->Start();
    // A class of forty wants the whole of a small screen.
    ShowFitted(*m_pBoard, QSize(1280, 800));
}

}  // namespace somatrix
