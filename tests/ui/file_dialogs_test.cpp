// The file dialogs of review as a lesson meets them through the main window: open, save, CSV
// export and PDF, where each starts, what it suggests, and what the status bar says afterwards.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "ui/monitor/device_access.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/review/file_dialog.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/review/wave_info_bar.h"
#include "ui/review/worksheet_dialog.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/message_box.h"
#include "ui/shell/status_panes.h"

using namespace somatrix;

namespace {

// A recording of 36000 samples, checked after it is opened.
const QString kSimFile = QStringLiteral(SOMATRIX_TEST_DATA "/sim_review_3min.dat");
// Command ids that ExecuteCommand runs as open and save, as the checks below show.
constexpr int kOpen = 57601;
constexpr int kSave = 57603;

// The Data folder beside the program (the test's own folder is writable).
QString DataFolder() {
    // canonicalPath is empty when the folder does not exist, which is why the test also checks
    // that DataFolder is not empty.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/Data")).canonicalPath();
}

QString Canonical(const QString& folder) {
    return QDir(folder).canonicalPath();
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Looks at the next real file dialog once it shows, then cancels it.
void LookAtNextDialog(std::function<void(QFileDialog*)> look) {
    // The timer has no parent and fires every 20 ms. It keeps running inside the modal dialog's
    // own event loop, so it sees the dialog. Once found, it stops, deletes itself later, hands the
    // dialog to look, then rejects it so the command returns.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            look(dialog);
            dialog->reject();
        }
    });
    timer->start();
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

private:
    CSystemDevices m_devices;
    // Serves as the program folder for every frame NewFrame builds, given with a trailing slash.
    QTemporaryDir m_program;
    QStringList m_messages;

    std::unique_ptr<CMainFrame> NewFrame() {
        auto frame = std::make_unique<CMainFrame>(m_devices, m_program.path() + QLatin1Char('/'));
        frame->resize(1366, 700);
        frame->show();
        return frame;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Removes any last folder kept from earlier runs, so the first open starts in the Data
        // folder.
        QSettings().clear();
        // Records every message box and answers Ok. Each test ends by checking that no message
        // appeared.
        SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons) {
            m_messages << text;
            return QMessageBox::Ok;
        });
    }

    void startInDataThenTheLastFolderSuggestNamesAndConfirm() {
        QTemporaryDir home;
        const QString lesson = home.filePath(QStringLiteral("lesson"));
        QVERIFY(QDir().mkpath(lesson));
        const QString recording = lesson + QStringLiteral("/sim_review_3min.dat");
        QVERIFY(QFile::copy(kSimFile, recording));
        std::unique_ptr<CMainFrame> frame = NewFrame();
        CWaveDispWnd& review = frame->View()->ReviewDisplay();
        QLabel* filePane = frame->StatusPanes()->Pane(101);
        QList<CFileDialogRequest> asked;
        QStringList answers;
        // Records each request and answers with the queued paths in turn. Once the queue is empty
        // it returns an empty string, which the command treats as a cancel.
        SetFileDialogHook([&](const CFileDialogRequest& request) {
            asked << request;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });

        // Open: in the Data folder, every kind of file review opens shown at once.
        answers << recording;
        QVERIFY(frame->ExecuteCommand(kOpen));
        QCOMPARE(asked.size(), 1);
        QVERIFY(!asked[0].m_bSave);
        QCOMPARE(asked[0].m_strTitle, QStringLiteral("打开脑电图数据文件"));
        QCOMPARE(asked[0].m_strFilter.section(QStringLiteral(";;"), 0, 0),
                 QStringLiteral("所有波形文件(*.dat *.eeg *.edf *.bdf)"));
        QVERIFY(asked[0].m_strFilter.contains(QStringLiteral("EDF/BDF 文件(*.edf *.bdf)")));
        QCOMPARE(Canonical(asked[0].m_strFolder), DataFolder());
        QVERIFY(!DataFolder().isEmpty());
        // The full sample count shows the chosen file was actually opened.
        QCOMPARE(review.Recording().SampleCount(), 36000u);

        // Save: its own title, the folder just used, and a name from the recording that does
        // not replace it.
        answers << lesson + QStringLiteral("/saved.dat");
        QVERIFY(frame->ExecuteCommand(kSave));
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[1].m_bSave);
        QCOMPARE(asked[1].m_strTitle, QStringLiteral("保存波形文档"));
        QCOMPARE(asked[1].m_strFolder, lesson);
        // The suffix _2 keeps the suggestion from replacing the opened recording, which lies in
        // the same folder.
        QCOMPARE(asked[1].m_strSuggestedName, QStringLiteral("sim_review_3min_2.dat"));
        QCOMPARE(QFileInfo(lesson + QStringLiteral("/saved.dat")).size(), 72022);
        QCOMPARE(filePane->text(),
                 QStringLiteral("已保存：") + Native(lesson + QStringLiteral("/saved.dat")));

        // CSV export through the review bar's button.
        answers << lesson + QStringLiteral("/readings.csv");
        review.InfoBar()->ExportCsvButton()->click();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[2].m_strTitle, QStringLiteral("导出 CSV"));
        QCOMPARE(asked[2].m_strFolder, lesson);
        QCOMPARE(asked[2].m_strSuggestedName, QStringLiteral("sim_review_3min.csv"));
        QVERIFY(QFileInfo(lesson + QStringLiteral("/readings.csv")).size() > 36000);
        QCOMPARE(filePane->text(),
                 QStringLiteral("已导出 CSV：") + Native(lesson + QStringLiteral("/readings.csv")));

        // The worksheet as PDF, from its dialog's button.
        answers << lesson + QStringLiteral("/report.pdf");
        {
            // The dialog is destroyed when this block ends. Every button with the PDF text is
            // clicked.
            std::unique_ptr<CWorksheetDialog> dialog(review.CreateWorksheetDialog());
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("保存为PDF…")) {
                    button->click();
                }
            }
        }
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked[3].m_strSuggestedName, QStringLiteral("sim_review_3min_实验报告.pdf"));
        QVERIFY(QFile::exists(lesson + QStringLiteral("/report.pdf")));
        QCOMPARE(filePane->text(),
                 QStringLiteral("已保存 PDF：") + Native(lesson + QStringLiteral("/report.pdf")));
        QVERIFY(filePane->toolTip() == filePane->text());

        // The last folder outlives the window; once it is gone, the Data folder again.
        frame = NewFrame();
        QVERIFY(frame->ExecuteCommand(kOpen));  // cancelled
        QCOMPARE(asked.size(), 5);
        QCOMPARE(asked[4].m_strFolder, lesson);
        // With the lesson folder gone, open falls back to the Data folder.
        QVERIFY(QDir(lesson).removeRecursively());
        QVERIFY(frame->ExecuteCommand(kOpen));
        QCOMPARE(asked.size(), 6);
        QCOMPARE(Canonical(asked[5].m_strFolder), DataFolder());
        QVERIFY(m_messages.isEmpty());
        SetFileDialogHook(nullptr);
    }

    void theRealDialogShowsWhatWasAsked() {
        // Without the hook the real QFileDialog shows. Removing the stored folder makes it start
        // in the Data folder.
        SetFileDialogHook(nullptr);
        QSettings().remove(QStringLiteral("FileDialog/LastFolder"));
        std::unique_ptr<CMainFrame> frame = NewFrame();
        QString title;
        QString filter;
        QString folder;
        LookAtNextDialog([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            filter = dialog->selectedNameFilter();
            folder = dialog->directory().canonicalPath();
        });
        QVERIFY(frame->ExecuteCommand(kOpen));
        QCOMPARE(title, QStringLiteral("打开脑电图数据文件"));
        QCOMPARE(filter, QStringLiteral("所有波形文件(*.dat *.eeg *.edf *.bdf)"));
        QCOMPARE(folder, DataFolder());

        // Opening the file directly gives save a recording to name. The dialog is rejected, so
        // selectedFiles holds only the suggested file.
        frame->View()->OpenReviewFile(kSimFile);
        QStringList chosen;
        LookAtNextDialog([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            chosen = dialog->selectedFiles();
        });
        QVERIFY(frame->ExecuteCommand(kSave));
        QCOMPARE(title, QStringLiteral("保存波形文档"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(QFileInfo(chosen.front()).fileName(), QStringLiteral("sim_review_3min.dat"));
        QCOMPARE(Canonical(QFileInfo(chosen.front()).absolutePath()), DataFolder());
        QVERIFY(m_messages.isEmpty());
    }
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
