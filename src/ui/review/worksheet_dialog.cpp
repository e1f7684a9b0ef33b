/*
 * Builds the worksheet dialog: a lesson choice filled from lesson files, three text fields
 * (student, class, date) and the Print, Preview, Save PDF and Close buttons. Printing, previewing
 * and saving all draw from the same three inputs, Fields(), Pages() and ChosenLesson(), read at
 * the moment of output, so edits made while the dialog is open show up in the next output. Pages()
 * hands out pointers into m_pages, which stay valid only as long as the dialog does; m_pKeepAlive
 * is held for the same span. Item i + 1 of the lesson box maps to m_lessons[i], because
 * SetLessonFiles puts "none" first and stores one template per file, read or not.
 */
#include "ui/review/worksheet_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "platform/lesson_folder.h"
#include "report/report_texts.h"
#include "ui/review/file_dialog.h"
#include "ui/review/review_texts.h"
#include "ui/shell/message_box.h"

namespace somatrix {

namespace {

// A4 portrait with 10 mm margins on every side, set the same way for printing and previewing so
// both lay out the pages alike; the printed document takes the report's title as its name.
void SetUpPrinter(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    printer.setDocName(report::Title());
}

}  // namespace

CWorksheetDialog::CWorksheetDialog(QWidget* parent, std::vector<CWorksheetRecording> pages,
                                   std::shared_ptr<const void> keepAlive)
    : QDialog(parent), m_pages(std::move(pages)), m_pKeepAlive(std::move(keepAlive)) {
    setWindowTitle(review::WorksheetTitle());
    setAccessibleName(review::WorksheetTitle());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pLesson = new QComboBox(this);
    m_pLesson->setAccessibleName(review::LessonField());
    form->addRow(review::LessonField(), m_pLesson);
    // Needs m_pLesson to exist already, since SetLessonFiles fills it.
    SetLessonFiles(FindLessonFiles());
    // Index 0, 1 and 2 are student, class and date; Fields() returns them in this same order.
    const QString labels[3] = {report::StudentField(), report::ClassField(), report::DateField()};
    for (int i = 0; i < 3; ++i) {
        m_pFields[i] = new QLineEdit(this);
        m_pFields[i]->setAccessibleName(labels[i]);
        form->addRow(labels[i], m_pFields[i]);
    }
    // The date field starts at today's date in yyyy-MM-dd form and can be overwritten.
    m_pFields[2]->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole buttons neither accept nor reject the dialog, so it stays open after a print,
    // preview or save.
    const auto add = [&](const QString& text, void (CWorksheetDialog::*slot)()) {
        QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        button->setAccessibleName(text);
        connect(button, &QPushButton::clicked, this, slot);
    };
    add(review::PrintButton(), &CWorksheetDialog::OnPrint);
    add(review::PreviewButton(), &CWorksheetDialog::OnPreview);
    add(review::SavePdfButton(), &CWorksheetDialog::OnSavePdf);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(review::CloseButton());
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Fixed width of 460; the height comes from the layout's size hint.
    resize(460, sizeHint().height());
}

void CWorksheetDialog::SetLessonFiles(const std::vector<std::string>& files) {
    // The box and m_lessons are both cleared before refilling so that the i + 1 mapping starts
    // over.
    m_pLesson->clear();
    m_lessons.clear();
    m_pLesson->addItem(review::NoLesson());
    for (const std::string& file : files) {
        CLessonTemplate lesson;
        std::string error;
        const QString path = QString::fromStdString(file);
        // The path goes to the loader in the file system's local 8-bit encoding, since the loader
        // takes a std::string.
        const bool read = LoadLessonTemplate(QFile::encodeName(path).toStdString(), lesson, &error);
        const QString name = QFileInfo(path).completeBaseName();
        // A readable template shows its title, or the file's base name when the title is empty; an
        // unreadable one shows the base name inserted into the "unreadable" text.
        m_pLesson->addItem(
            read ? (lesson.m_strTitle.empty() ? name : QString::fromStdString(lesson.m_strTitle))
                 : review::LessonUnreadable().arg(name));
        // The tooltip of the item just added shows the full path with native separators.
        m_pLesson->setItemData(m_pLesson->count() - 1, QDir::toNativeSeparators(path),
                               Qt::ToolTipRole);
        if (!read) {
            // Shown, so the teacher sees it is there, but not to be chosen.
            if (auto* model = qobject_cast<QStandardItemModel*>(m_pLesson->model())) {
                model->item(m_pLesson->count() - 1)->setEnabled(false);
            }
        }
        // Stored even when reading failed, so every file keeps its slot and the i + 1 mapping
        // holds.
        m_lessons.push_back(std::move(lesson));
    }
}

const CLessonTemplate* CWorksheetDialog::ChosenLesson() const {
    // "None" (index 0) gives -1, and an empty box (currentIndex -1) gives -2; both return null
    // below.
    const int index = m_pLesson->currentIndex() - 1;
    // A template with neither a title nor any questions counts as no lesson.
    if (index < 0 || index >= int(m_lessons.size()) ||
        (m_lessons[size_t(index)].m_strTitle.empty() &&
         m_lessons[size_t(index)].m_questions.empty())) {
        return nullptr;
    }
    // Points into m_lessons, so it is valid only until the next SetLessonFiles.
    return &m_lessons[size_t(index)];
}

CWorksheetFields CWorksheetDialog::Fields() const {
    return {m_pFields[0]->text(), m_pFields[1]->text(), m_pFields[2]->text()};
}

// Rebuilt on every call, one pointer per stored page in the same order.
std::vector<const CWorksheetRecording*> CWorksheetDialog::Pages() const {
    std::vector<const CWorksheetRecording*> pages;
    for (const CWorksheetRecording& page : m_pages) {
        pages.push_back(&page);
    }
    return pages;
}

void CWorksheetDialog::Paint(QPrinter& printer) {
    PaintWorksheet(printer, Fields(), Pages(), ChosenLesson());
}

// Nothing is printed if the print dialog is cancelled.
void CWorksheetDialog::OnPrint() {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        Paint(printer);
    }
}

void CWorksheetDialog::OnPreview() {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer);
    // The preview sends paintRequested each time it has to render, so each render goes through
    // Paint with the current fields and lesson; the printer on the stack outlives exec().
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
            [this](QPrinter* target) { Paint(*target); });
    preview.resize(800, 900);
    preview.exec();
}

void CWorksheetDialog::OnSavePdf() {
    CFileDialogRequest request;
    request.m_bSave = true;
    request.m_strTitle = review::SavePdfButton();
    request.m_strFilter = review::PdfFilter();
    request.m_strDefaultSuffix = QStringLiteral("pdf");
    // Named after the (first) recording.
    QString name =
        m_pages.empty() ? QString() : QFileInfo(m_pages.front().m_strName).completeBaseName();
    if (name.isEmpty()) {
        name = review::UnnamedRecording();
    }
    request.m_strSuggestedName = name + review::WorksheetFileSuffix() + QStringLiteral(".pdf");
    const QString path = AskFilePath(this, request);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    QString error;
    // On failure the writer's error text is shown and no confirmation follows.
    if (!WriteWorksheetPdf(path, Fields(), Pages(), &error, ChosenLesson())) {
        ShowMessageBox(this, error);
        return;
    }
    // The confirmation shows the absolute path with native separators.
    ConfirmFileWritten(
        this, review::PdfSaved().arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

}  // namespace somatrix
