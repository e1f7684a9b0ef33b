// "多通道测量…" of the View menu and the toolbar: the choice of sensors, then the live channels
// in a window of their own beside the one-sensor panel, which keeps working as before.
#include <QMenu>

#include "ui/classroom/station_publishing.h"
#include "ui/session/dlg_session_choice.h"
#include "ui/session/session_texts.h"
#include "ui/session/session_window.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/main_frame.h"

namespace somatrix {

void CMainFrame::AddSessionItem(QMenu* menu) {
    QAction* item = AddCommand(menu, ids::kMultiChannel, QString::fromUtf8(texts::kMultiChannel),
                               [this] { OpenSessionChoice(); });
    item->setStatusTip(QString::fromUtf8(texts::kMultiChannelTip));
}

void CMainFrame::OpenSessionChoice() {
    // Not modal, so the panel goes on measuring while the ports are scanned.
    auto* choice = new CDlgSessionChoice(*m_pDevices, this);
    choice->setAttribute(Qt::WA_DeleteOnClose);
    connect(choice, &QDialog::accepted, this, [this, choice] {
        auto* window = new CSessionWindow(*m_pDevices, choice->Chosen(), this);
        window->setWindowFlag(Qt::Window);
        // The session said "offline" for the station as it closed; the station is still here.
        connect(window, &QObject::destroyed, this, [this] {
            if (m_pPublishing != nullptr && m_pPublishing->IsPublishing()) {
                m_pPublishing->Configure(m_pPublishing->Setup());
            }
        });
        window->show();
        window->StartSession();
    });
    choice->open();
}

}  // namespace somatrix
