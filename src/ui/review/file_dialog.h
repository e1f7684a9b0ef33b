#pragma once
// The file dialogs of review, the comparison and the worksheet go through here, so that tests
// can read the title, filter, folder and suggested name and answer with a path instead of
// blocking on a modal dialog. Without a hook the dialog is a real QFileDialog.
// Every dialog starts in the folder of the last file chosen in any of them (kept in the
// settings), or in the Data folder the recordings go to; a suggested name never names a file
// that is already there.
#include <QString>
#include <functional>

class QWidget;

namespace somatrix {

struct CFileDialogRequest {
    bool m_bSave = false;
    QString m_strTitle;
    QString m_strFilter;  // name filters separated by ";;"
    QString m_strFolder;  // empty: the start folder (DialogStartFolder)
    QString m_strDefaultSuffix;
    QString m_strSuggestedName;  // a file name offered in the name box; empty for none
};

// Returns the chosen path, or an empty text for Cancel. The hook sees the request with its
// folder and suggested name already settled.
using CFileDialogHook = std::function<QString(const CFileDialogRequest&)>;
void SetFileDialogHook(CFileDialogHook hook);

QString AskFilePath(QWidget* parent, const CFileDialogRequest& request);

// The last folder a file was chosen in while it exists, else the Data folder (made if missing).
QString DialogStartFolder();
// `name` in `folder` when no such file exists, else with "_2", "_3", … before its suffix.
QString FreeFileName(const QString& folder, const QString& name);
// Says in the main window's status bar that a file was written, `text` naming its path.
void ConfirmFileWritten(QWidget* from, const QString& text);

}  // namespace somatrix
