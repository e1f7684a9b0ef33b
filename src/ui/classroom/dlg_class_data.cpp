/*
 * Builds the class data settings dialog, fills it from a CStationSetup and reads it back through
 * Setup(). CheckStationSetup guards both the test button and OK, and only an accepted OK calls
 * StoreStationSetup. A test runs the given CConnectionTest on a detached std::thread and posts its
 * answer back to the GUI thread through qApp. A QPointer drops the answer if the dialog has gone
 * meanwhile. m_bTesting keeps the test button off until the answer arrives, and UpdateStates
 * recomputes the enabled states and the publishing line whenever TLS or the broker, class or
 * station fields change.
 */
#include "ui/classroom/dlg_class_data.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "ui/classroom/class_texts.h"

namespace somatrix {

namespace {

// Every text constant of the dialog goes through this.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The form row takes ownership of the new edit, and the label is also set as the accessible name
// so a screen reader names the field.
QLineEdit* AddField(QFormLayout* form, const char* label, const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(Text(label));
    form->addRow(Text(label), edit);
    return edit;
}

}  // namespace

CDlgClassData::CDlgClassData(const CStationSetup& setup, CConnectionTest test, QWidget* parent)
    : QDialog(parent), m_test(std::move(test)) {
    setWindowTitle(Text(texts::kClassDataTitle));
    setAccessibleName(Text(texts::kClassDataTitle));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Text(texts::kClassDataIntro));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    m_pBroker = AddField(form, texts::kBrokerLabel, "broker");
    m_pBroker->setPlaceholderText(Text(texts::kBrokerHint));
    m_pClass = AddField(form, texts::kClassLabel, "classCode");
    m_pStation = AddField(form, texts::kStationLabel, "station");
    m_pUser = AddField(form, texts::kUserLabel, "user");
    m_pPassword = AddField(form, texts::kPasswordLabel, "password");
    m_pPassword->setEchoMode(QLineEdit::Password);
    auto* stored = new QLabel(Text(texts::kPasswordStored));
    stored->setObjectName(QStringLiteral("passwordStored"));
    stored->setWordWrap(true);
    // An empty label puts the note under the field column instead of under a caption.
    form->addRow(QString(), stored);
    m_pTls = new QCheckBox(Text(texts::kTlsCheck));
    m_pTls->setObjectName(QStringLiteral("tls"));
    form->addRow(QString(), m_pTls);
    m_pCaFile = new QLineEdit;
    m_pCaFile->setObjectName(QStringLiteral("caFile"));
    m_pCaFile->setAccessibleName(Text(texts::kCaFileLabel));
    m_pBrowse = new QPushButton(Text(texts::kBrowse));
    // The label is combined with the button text so the button's accessible name says which file
    // it browses for.
    m_pBrowse->setAccessibleName(Text(texts::kCaFileLabel) + Text(texts::kBrowse));
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_pCaFile, 1);
    caRow->addWidget(m_pBrowse);
    form->addRow(Text(texts::kCaFileLabel), caRow);
    layout->addLayout(form);

    m_pTest = new QPushButton(Text(texts::kTestConnection));
    m_pTest->setObjectName(QStringLiteral("testConnection"));
    m_pResult = new QLabel;
    m_pResult->setObjectName(QStringLiteral("testResult"));
    m_pResult->setAccessibleName(Text(texts::kTestResult));
    m_pResult->setWordWrap(true);
    m_pResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_pTest, 0, Qt::AlignTop);
    testRow->addWidget(m_pResult, 1);
    layout->addLayout(testRow);
    m_pState = new QLabel;
    m_pState->setObjectName(QStringLiteral("publishingState"));
    m_pState->setWordWrap(true);
    layout->addWidget(m_pState);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgClassData::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgClassData::reject);
    connect(m_pTest, &QPushButton::clicked, this, &CDlgClassData::OnTest);
    connect(m_pBrowse, &QPushButton::clicked, this, &CDlgClassData::OnBrowseCaFile);
    connect(m_pTls, &QCheckBox::toggled, this, &CDlgClassData::UpdateStates);
    // Only these three fields affect what UpdateStates shows, so edits to the user, password or CA
    // file fields do not trigger it.
    for (QLineEdit* edit : {m_pBroker, m_pClass, m_pStation}) {
        connect(edit, &QLineEdit::textChanged, this, &CDlgClassData::UpdateStates);
    }
    // Fill also calls UpdateStates itself, because setChecked(false) on a box that is already
    // unchecked emits no toggled, and the CA row would otherwise keep its initial enabled state.
    Fill(setup);
    // Roughly seventy average characters wide, so the intro and the notes wrap at a readable
    // width.
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
}

void CDlgClassData::Fill(const CStationSetup& setup) {
    m_pBroker->setText(setup.m_strBroker);
    m_pClass->setText(setup.m_strClass);
    m_pStation->setText(setup.m_strStation);
    m_pUser->setText(setup.m_strUser);
    m_pPassword->setText(setup.m_strPassword);
    m_pTls->setChecked(setup.m_bTls);
    m_pCaFile->setText(setup.m_strCaFile);
    UpdateStates();
}

// Broker, class, station and CA file are trimmed, but user and password are kept exactly as typed
// so spaces in a password survive.
CStationSetup CDlgClassData::Setup() const {
    CStationSetup setup;
    setup.m_strBroker = m_pBroker->text().trimmed();
    setup.m_strClass = m_pClass->text().trimmed();
    setup.m_strStation = m_pStation->text().trimmed();
    setup.m_strUser = m_pUser->text();
    setup.m_strPassword = m_pPassword->text();
    setup.m_bTls = m_pTls->isChecked();
    setup.m_strCaFile = m_pCaFile->text().trimmed();
    return setup;
}

void CDlgClassData::UpdateStates() {
    m_pCaFile->setEnabled(m_pTls->isChecked());
    m_pBrowse->setEnabled(m_pTls->isChecked());
    const CStationSetup setup = Setup();
    // While a test runs the button stays off, so no second worker thread can start.
    m_pTest->setEnabled(!m_bTesting && setup.HasClass());
    m_pState->setText(setup.IsConfigured()
                          ? Text(texts::kPublishingOn).arg(setup.m_strClass, setup.m_strStation)
                          : Text(texts::kPublishingOff));
}

void CDlgClassData::ShowResult(const QString& text, bool failed) {
    m_pResult->setText(text);
    m_pResult->setAccessibleDescription(text);
    // A failure is drawn in dark red, and anything else resets the text to the application
    // palette's colour so an earlier red does not stay.
    QPalette palette = m_pResult->palette();
    palette.setColor(
        QPalette::WindowText,
        failed ? QColor(0xb0, 0, 0) : QApplication::palette().color(QPalette::WindowText));
    m_pResult->setPalette(palette);
}

void CDlgClassData::OnTest() {
    const CStationSetup setup = Setup();
    const QString problem = CheckStationSetup(setup);
    // Invalid fields show their problem in red. Valid fields with no test function give an empty
    // problem, so the label is simply cleared.
    if (!problem.isEmpty() || !m_test) {
        ShowResult(problem, true);
        return;
    }
    // The flag is set before UpdateStates so that call already disables the button.
    m_bTesting = true;
    UpdateStates();
    ShowResult(Text(texts::kTesting), false);
    // The worker keeps copies only; its answer comes back through the application object and
    // reaches the dialog only if it is still open.
    QPointer<CDlgClassData> self(this);
    // The lambda captures copies of the test function and the setup plus the QPointer, so the
    // worker never reads the dialog's members.
    std::thread([test = m_test, setup, self] {
        const QString error = test(setup);
        // The queued call runs on the GUI thread, the same thread that deletes the dialog, so the
        // pointer cannot go stale between the check and the call.
        QMetaObject::invokeMethod(
            qApp,
            [self, error] {
                if (self) {
                    self->OnTestDone(error);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void CDlgClassData::OnTestDone(const QString& error) {
    m_bTesting = false;
    UpdateStates();
    // An empty error means the broker accepted the station and is shown as a pass in normal
    // colour.
    ShowResult(error.isEmpty() ? Text(texts::kTestPassed) : error, !error.isEmpty());
    // Emitted after the label and button are updated, so a receiver sees the finished state.
    emit TestFinished(error);
}

void CDlgClassData::OnBrowseCaFile() {
    const QString file = QFileDialog::getOpenFileName(
        this, Text(texts::kCaFileLabel), m_pCaFile->text(), Text(texts::kCaFileFilter));
    // A cancelled file dialog returns an empty name, which leaves the current path in place.
    if (!file.isEmpty()) {
        m_pCaFile->setText(file);
    }
}

// On a problem the dialog stays open with the reason in red. Otherwise the setup is stored before
// QDialog::accept, so the settings are written by the time exec returns.
void CDlgClassData::accept() {
    const CStationSetup setup = Setup();
    const QString problem = CheckStationSetup(setup);
    if (!problem.isEmpty()) {
        ShowResult(problem, true);
        return;
    }
    StoreStationSetup(setup);
    QDialog::accept();
}

}  // namespace somatrix
