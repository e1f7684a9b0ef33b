/*
 * Routes each file choice through AskFilePath, which settles the start folder and a free suggested
 * name and then asks either the hook set by SetFileDialogHook or a modal QFileDialog. Any
 * non-empty path it returns stores that path's folder in QSettings, so the next dialog of any kind
 * starts there. With no usable remembered folder, the folder GetLogFolder names is used and
 * created if missing. ConfirmFileWritten walks up from a widget to its main window and shows a
 * note in that window's status bar.
 */
#include "ui/review/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>

#include "platform/program_folder.h"
#include "ui/shell/status_panes.h"

namespace somatrix {

namespace {

constexpr const char* kLastFolderKey = "FileDialog/LastFolder";

// A function-local static, so the hook exists on first use; an empty std::function means no hook
// is installed.
CFileDialogHook& Hook() {
    static CFileDialogHook hook;
    return hook;
}

}  // namespace

void SetFileDialogHook(CFileDialogHook hook) {
    Hook() = std::move(hook);
}

QString DialogStartFolder() {
    const QString last = QSettings().value(QLatin1String(kLastFolderKey)).toString();
    // A remembered folder that has since been removed is skipped, so the dialog never starts in a
    // path that is not a directory.
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    // Native separators are turned into '/' as Qt paths use them; mkpath also makes missing
    // parents and succeeds when the folder already exists.
    const QString data = QDir::fromNativeSeparators(QString::fromStdString(GetLogFolder()));
    QDir().mkpath(data);
    return data;
}

QString FreeFileName(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (!dir.exists(name)) {
        return name;
    }
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    // Example: with "report.tar.gz" taken, base is "report.tar" and suffix ".gz", so
    // "report.tar_2.gz", "report.tar_3.gz", … are tried; "notes" with no suffix gives "notes_2".
    // The loop has no upper bound and stops at the first free name.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        if (!dir.exists(candidate)) {
            return candidate;
        }
    }
}

QString AskFilePath(QWidget* parent, const CFileDialogRequest& asked) {
    // A copy, so the caller's request stays as it was while the hook and the dialog see the
    // settled folder and name.
    CFileDialogRequest request = asked;
    if (request.m_strFolder.isEmpty()) {
        request.m_strFolder = DialogStartFolder();
    }
    if (!request.m_strSuggestedName.isEmpty()) {
        request.m_strSuggestedName = FreeFileName(request.m_strFolder, request.m_strSuggestedName);
    }
    QString path;
    if (Hook()) {
        path = Hook()(request);
    } else {
        QFileDialog dialog(parent, request.m_strTitle, request.m_strFolder);
        dialog.setNameFilters(request.m_strFilter.split(QStringLiteral(";;")));
        dialog.setDefaultSuffix(request.m_strDefaultSuffix);
        if (request.m_bSave) {
            // Asks before replacing an existing file.
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (!request.m_strSuggestedName.isEmpty()) {
            dialog.selectFile(QDir(request.m_strFolder).filePath(request.m_strSuggestedName));
        }
        // Cancel, or acceptance with nothing selected, leaves the path empty, which callers read
        // as Cancel.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            path = dialog.selectedFiles().front();
        }
    }
    if (!path.isEmpty()) {
        // The folder of the chosen file, not the file itself, is remembered, and this happens for
        // hook answers too.
        QSettings().setValue(QLatin1String(kLastFolderKey), QFileInfo(path).absolutePath());
    }
    return path;
}

void ConfirmFileWritten(QWidget* from, const QString& text) {
    // A dialog is a window of its own: the main window is found above it.
    for (QWidget* window = from ? from->window() : nullptr; window != nullptr;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        // Stops at the first QMainWindow found; when there is none, nothing is shown.
        if (auto* frame = qobject_cast<QMainWindow*>(window)) {
            if (auto* panes = qobject_cast<CStatusPanes*>(frame->statusBar())) {
                panes->ShowFileNote(text);
            } else {
                frame->statusBar()->showMessage(text);
            }
            return;
        }
    }
}

}  // namespace somatrix
