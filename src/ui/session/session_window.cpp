/*
 * Builds and drives a window of several sensors measured together, over a CLiveSession that it
 * creates and owns. The constructor adds one member for each chosen sensor, each on its own serial
 * link, then builds one row (header labels and a CChannelPlot) for each member the session
 * accepted. The session reports back through the CSessionObserver overrides: samples go straight
 * to a row's plot, and member changes only mark the row dirty. A 100 ms timer ticks the session
 * and repaints dirty rows, and every tenth tick it starts a worker-thread search for one member
 * whose device is awaited. Start, stop, recording and markers all go through the session, and the
 * publishing object is told each time a recording stops.
 */
#include "ui/session/session_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>

#include "discovery/device_search.h"
#include "discovery/port_scanner.h"
#include "platform/program_folder.h"
#include "recording/recording_signals.h"
#include "ui/classroom/class_settings_store.h"
#include "ui/classroom/session_station_source.h"
#include "ui/classroom/station_publishing.h"
#include "ui/monitor/device_access.h"
#include "ui/session/channel_plot.h"
#include "ui/session/session_texts.h"

namespace somatrix {

namespace {

// Every text constant is a UTF-8 literal, so it is converted with fromUtf8 and not as Latin-1.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Any state other than the three named ones falls to the idle text.
QString StateText(ELinkState state) {
    switch (state) {
        case ELinkState::kMeasuring:
            return Text(texts::kStateMeasuring);
        case ELinkState::kWaiting:
            return Text(texts::kStateWaiting);
        case ELinkState::kLost:
            return Text(texts::kStateLost);
        default:
            return Text(texts::kStateIdle);
    }
}

}  // namespace

CSessionWindow::CSessionWindow(CDeviceAccess& devices, const std::vector<CSessionChoice>& chosen,
                               QWidget* parent)
    : QMainWindow(parent), m_devices(devices) {
    setWindowTitle(Text(texts::kSessionTitle));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window passes itself as the session's observer, but the rows that those callbacks index
    // are only created further down, after every member has been added.
    m_pSession = std::make_unique<CLiveSession>(m_clock, static_cast<CSessionObserver&>(*this));
    for (const CSessionChoice& choice : chosen) {
        // A link is taken for every choice and kept in m_links, which must outlive the session. If
        // AddMember refuses the sensor, its link is dropped again, so a refused choice gets no
        // link and no row, and its error text is not shown.
        m_links.push_back(devices.NewSessionLink());
        std::string error;
        if (!m_pSession->AddMember(choice.m_finding, choice.m_nType, *m_links.back(), GetIniPath(),
                                   error)) {
            m_links.pop_back();
        }
    }

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    // The caption starts as Stop, but the click handler decides by IsRunning and not by the
    // caption.
    m_pStartStop = new QPushButton(Text(texts::kSessionStop), central);
    m_pRecord = new QPushButton(Text(texts::kSessionRecord), central);
    m_pRecord->setCheckable(true);
    m_pMarker = new QPushButton(Text(texts::kSessionMarker), central);
    m_pTransit = new QLabel(Text(texts::kTransitNone), central);
    // The accessible name is the part of the transit text before its first colon. A screen reader
    // keeps that fixed name, while OnTransitTime puts the changing value into the description.
    m_pTransit->setAccessibleName(Text(texts::kTransitNone).section(QLatin1Char(':'), 0, 0));
    // The transit line is shown only when the session can measure a transit time; otherwise it
    // stays hidden with its placeholder text.
    m_pTransit->setVisible(m_pSession->HasTransitTime());
    bar->addWidget(m_pStartStop);
    bar->addWidget(m_pRecord);
    bar->addWidget(m_pMarker);
    bar->addSpacing(16);
    bar->addWidget(m_pTransit);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_pSplitter = new QSplitter(Qt::Vertical, central);
    // Dragging the splitter cannot shrink a channel to zero height.
    m_pSplitter->setChildrenCollapsible(false);
    // There is one row for each member the session kept, in member order, so row k and member k
    // always refer to the same sensor.
    m_rows.resize(m_pSession->MemberCount());
    for (size_t k = 0; k < m_rows.size(); ++k) {
        m_pSplitter->addWidget(BuildRow(k));
    }
    layout->addWidget(m_pSplitter, 1);
    setCentralWidget(central);
    m_pRecordingLabel = new QLabel(statusBar());
    statusBar()->addWidget(m_pRecordingLabel, 1);

    connect(m_pStartStop, &QPushButton::clicked, this,
            [this] { m_pSession->IsRunning() ? StopSession() : StartSession(); });
    connect(m_pRecord, &QPushButton::clicked, this, [this] { ToggleRecording(); });
    connect(m_pMarker, &QPushButton::clicked, this, [this] { AddMarker(); });

    // The class hears what the session does while the station is set up.
    m_pStationSource = std::make_unique<CSessionStationSource>(*m_pSession);
    // Publishing is a child of this window, but the destructor deletes it explicitly after the
    // last recording has been stopped, so it still receives that RecordingStopped.
    m_pPublishing = new CStationPublishing(*m_pStationSource, this);
    connect(this, &CSessionWindow::RecordingStopped, m_pPublishing,
            &CStationPublishing::OnRecordingStopped);
    // The station setup is loaded and applied once, at construction.
    m_pPublishing->Configure(LoadStationSetup());

    // The 100 ms tick drives the session and the row refresh, and ten ticks give the one-second
    // cadence of the device search.
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, [this] { OnTick(); });
    m_tick.start();

    // Four channels and the status bar within a 1024 × 768 screen's free area.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    // Example: a 1920 × 1080 free area gives min(1904, 1280) = 1280 by min(1040, 720) = 720. A
    // 1024 × 768 area gives 1008 by min(728, 720) = 720.
    resize(std::min(screen.width() - 16, 1280), std::min(screen.height() - 40, 720));
}

// The order of teardown matters. The cancel flag ends a running search, which is joined before
// anything else goes. An open recording is closed through ToggleRecording so RecordingStopped
// still reaches publishing. Publishing is deleted only after that, and the session is shut down
// last, while m_links still exist.
CSessionWindow::~CSessionWindow() {
    m_bCancel = true;
    if (m_search.joinable()) {
        m_search.join();
    }
    if (m_pSession->IsRecording()) {
        ToggleRecording();
    }
    delete m_pPublishing;  // keeps the result of that recording, says "offline"
    m_pPublishing = nullptr;
    m_pSession->Shutdown();
    m_pSession.reset();
}

// Fills m_rows[k], which must already exist, and returns the row widget for the splitter. n is the
// 1-based channel number used in accessible names, so k = 0 gives channel 1.
QWidget* CSessionWindow::BuildRow(size_t k) {
    const CSessionMember& member = m_pSession->Member(k);
    const QString name = QString::fromStdString(member.Name());
    const int n = static_cast<int>(k) + 1;
    auto* row = new QWidget(m_pSplitter);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(1);
    auto* header = new QHBoxLayout;
    CRow& r = m_rows[k];
    // Name and port are HTML-escaped because the label renders rich text for the bold name.
    r.m_pName = new QLabel(
        QStringLiteral("<b>%1</b>  %2")
            .arg(name.toHtmlEscaped(), QString::fromStdString(member.Port()).toHtmlEscaped()),
        row);
    r.m_pState = new QLabel(row);
    r.m_pState->setContentsMargins(8, 0, 0, 0);
    r.m_pValues = new QLabel(row);
    r.m_pValues->setAccessibleName(Text(texts::kValuesName).arg(n).arg(name));
    r.m_pValues->setTextInteractionFlags(Qt::TextSelectableByMouse);
    r.m_pLock = new QCheckBox(Text(texts::kLockScale), row);
    header->addWidget(r.m_pName);
    header->addWidget(r.m_pState);
    header->addSpacing(12);
    header->addWidget(r.m_pValues, 1);
    header->addWidget(r.m_pLock);
    layout->addLayout(header);
    // The plot reads the current session time through this callback and draws from the session's
    // marker list.
    r.m_pPlot =
        new CChannelPlot([this] { return m_pSession->NowSec(); }, m_pSession->Markers(), row);
    r.m_pPlot->setAccessibleName(Text(texts::kChannelName).arg(n).arg(name));
    r.m_pPlot->SetRate(member.NominalRate());
    layout->addWidget(r.m_pPlot, 1);
    // k is captured by value. m_rows is not resized after construction, so m_rows[k] stays valid
    // for this lambda.
    connect(r.m_pLock, &QCheckBox::toggled, this,
            [this, k](bool locked) { m_rows[k].m_pPlot->SetLocked(locked); });
    // Fills the header once now; later updates come from OnTick, for dirty rows only.
    ShowRow(k);
    return row;
}

// Rewrites row k's state and values labels from member k and clears the row's dirty flag.
void CSessionWindow::ShowRow(size_t k) {
    CRow& r = m_rows[k];
    const CSessionMember& member = m_pSession->Member(k);
    QString state = StateText(member.State());
    // A message is appended only while the member is not measuring, as the state text followed by
    // the message in full-width parentheses. A measuring row shows the plain state.
    if (!member.Message().empty() && member.State() != ELinkState::kMeasuring) {
        state += QStringLiteral("（%1）").arg(QString::fromStdString(member.Message()));
    }
    r.m_pState->setText(state);
    // Every state other than measuring is drawn red and bold.
    r.m_pState->setStyleSheet(member.State() == ELinkState::kMeasuring
                                  ? QString()
                                  : QStringLiteral("color: #c0392b; font-weight: bold;"));
    QString values = QString::fromStdString(member.ValuesRow());
    // The values row may span lines and hold tabs. Newlines become three spaces and tabs become
    // single spaces, so it fits one label line.
    values.replace(QLatin1Char('\n'), QStringLiteral("   "))
        .replace(QLatin1Char('\t'), QLatin1Char(' '));
    r.m_pValues->setText(values);
    r.m_pValues->setAccessibleDescription(values);
    r.m_bDirty = false;
}

// Start returns false when not every member started. Failed members are those with neither the
// start-requested flag nor the measuring flag, joined with an ideographic comma into the status
// message. The caption becomes Stop in either case.
void CSessionWindow::StartSession() {
    const bool all = m_pSession->Start();
    m_pStartStop->setText(Text(texts::kSessionStop));
    if (!all) {
        QStringList failed;
        for (size_t k = 0; k < m_pSession->MemberCount(); ++k) {
            const CSessionMember& m = m_pSession->Member(k);
            if (!m.Core().GetFlags().m_bStartRequested && !m.Core().GetFlags().m_bMeasuring) {
                failed << QString::fromStdString(m.Name());
            }
        }
        statusBar()->showMessage(
            Text(texts::kSessionNotStarted).arg(failed.join(QStringLiteral("、"))));
    }
}

// An open recording is ended, and RecordingStopped emitted, before the sensors are stopped.
void CSessionWindow::StopSession() {
    if (m_pSession->IsRecording()) {
        ToggleRecording();
    }
    m_pSession->Stop();
    m_pStartStop->setText(Text(texts::kSessionStart));
}

// Decides by the session's recording state, not by the button's check, and sets the check itself
// in every branch.
void CSessionWindow::ToggleRecording() {
    if (m_pSession->IsRecording()) {
        std::string error;
        const bool ok = m_pSession->StopRecording(error);
        const QString said = ok ? Text(texts::kSessionSaved).arg(m_strLastRecording)
                                : Text(texts::kSessionFailed).arg(QString::fromStdString(error));
        m_pRecordingLabel->setText(said);
        m_pRecordingLabel->setAccessibleDescription(said);
        m_pRecord->setChecked(false);
        m_pRecord->setText(Text(texts::kSessionRecord));
        // Publishing receives the path together with an empty error on success, or with the error
        // text on failure.
        emit RecordingStopped(m_strLastRecording, ok ? QString() : QString::fromStdString(error));
        return;
    }
    // Named as the one-sensor recording is: its sensors and the local start time.
    QStringList tags;
    for (size_t k = 0; k < m_pSession->MemberCount(); ++k) {
        // Tags follow member order. For example, members tagged A and B give a name of "A-B_",
        // then the local date and time as yyyyMMdd_HHmmss, then ".edf".
        tags << QString::fromStdString(SensorTag(m_pSession->Member(k).Type()));
    }
    // An empty m_strFolder falls back to the log folder, and mkpath creates the folder when it is
    // missing.
    const QString folder =
        m_strFolder.isEmpty() ? QString::fromStdString(GetLogFolder()) : m_strFolder;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1_%2.edf")
            .arg(tags.join(QLatin1Char('-')),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    std::string error;
    // The path is passed in the file-system encoding so a folder name with non-ASCII characters
    // reaches the session as the file system expects it.
    if (!m_pSession->StartRecording(QFile::encodeName(path).toStdString(), error)) {
        m_pRecord->setChecked(false);
        m_pRecordingLabel->setText(Text(texts::kSessionFailed).arg(QString::fromStdString(error)));
        return;
    }
    // The marker count restarts with each recording, so the first marker of every recording is
    // number 1.
    m_strLastRecording = path;
    m_nMarkers = 0;
    m_pRecord->setChecked(true);
    m_pRecord->setText(Text(texts::kSessionStopRecord));
    m_pRecordingLabel->setText(Text(texts::kSessionRecording).arg(path));
}

namespace {
// Ctrl alone with M matches, and the keypad modifier is ignored; Shift or Alt together with Ctrl
// do not match.
bool IsMarkerKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_M &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
}  // namespace

bool CSessionWindow::event(QEvent* event) {
    // Ctrl+M in this window marks the session, never the one-sensor recording, whose marker
    // command listens application-wide: the key is claimed before shortcuts are looked at.
    if (event->type() == QEvent::ShortcutOverride && IsMarkerKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which
        // keyPressEvent turns into a marker.
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
}

void CSessionWindow::keyPressEvent(QKeyEvent* event) {
    if (IsMarkerKey(event)) {
        AddMarker();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CSessionWindow::AddMarker() {
    // The pre-increment numbers the marker before it is formatted, so the third marker since the
    // recording started gets number 3.
    m_pSession->AddMarker(Text(texts::kSessionMarkerName).arg(++m_nMarkers).toStdString());
}

// Samples go straight to row member's plot, without touching the dirty flag.
void CSessionWindow::OnSamples(size_t member, const double* sec, const double* values, size_t n) {
    m_rows[member].m_pPlot->AddSamples(sec, values, n);
}

void CSessionWindow::OnTransitTime(const CBeatDelay& delay) {
    // The delay is rounded to whole milliseconds, so 212.5 ms shows as 213.
    const QString text = Text(texts::kTransitTime).arg(std::lround(delay.m_fMs));
    m_pTransit->setText(text);
    m_pTransit->setAccessibleDescription(text);
}

// Both arguments are unused. Each plot already holds the session's marker list, so the plots only
// need redrawing.
void CSessionWindow::OnMarker(double, const std::string&) {
    for (CRow& r : m_rows) {
        r.m_pPlot->Refresh();
    }
}

// m_nTicks counts every tick. At 100 ms per tick, ticks 10, 20, 30 and so on start a search once a
// second.
void CSessionWindow::OnTick() {
    m_pSession->Tick();
    for (size_t k = 0; k < m_rows.size(); ++k) {
        if (m_rows[k].m_bDirty) {
            ShowRow(k);
        }
    }
    if (++m_nTicks % 10 == 0) {
        SearchLostDevices();
    }
}

// At most one search runs at a time, and it looks only for the first waiting member; the others
// wait for later seconds.
void CSessionWindow::SearchLostDevices() {
    const std::vector<size_t> waiting = m_pSession->Waiting();
    if (waiting.empty() || m_bSearching) {
        return;
    }
    // A finished search thread is joined before m_search is assigned again, because assigning to a
    // joinable std::thread terminates the program.
    if (m_search.joinable()) {
        m_search.join();
    }
    const size_t k = waiting.front();
    // The awaited identity is copied on the GUI thread, so the worker does not read the session
    // while it searches.
    const CDeviceIdentity device = m_pSession->Member(k).Core().GetAwaitedDevice();
    m_bSearching = true;
    QPointer<CSessionWindow> self = this;
    m_search = std::thread([this, self, k, device] {
        CDeviceSearch search(m_devices.Ports(), m_devices.Clock(), kProbeWaitMs);
        // m_bCancel, set by the destructor, lets Find stop early, and the destructor joins this
        // thread before the window goes.
        search.SetCancelFlag(&m_bCancel);
        const std::string port = search.Find(device);
        // The flag is cleared before the result is posted, so a later tick may start the next
        // search.
        m_bSearching = false;
        if (port.empty() || m_bCancel) {
            return;
        }
        // The result is queued back to the GUI thread. There, the QPointer check skips a window
        // that is gone, and the still-waiting check skips a member that recovered in the meantime.
        QMetaObject::invokeMethod(
            this,
            [this, self, k, port] {
                if (self && m_pSession->Member(k).Core().IsWaitingForDevice()) {
                    m_pSession->OnDeviceFound(k, port);
                }
            },
            Qt::QueuedConnection);
    });
}

}  // namespace somatrix
