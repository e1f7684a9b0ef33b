/*
 * Lets the user tick two to four sensors for a session, after a scan of every port that runs on a
 * worker thread on the first show or on each click of Scan. The worker reports progress through
 * CProgressSink, which queues each update onto the dialog's thread and drops it if the dialog is
 * gone; the findings return the same way to OnScanDone, which lists each online sensor as a
 * checkable row. Ticking keeps one sensor per port and four at most, and Start is enabled only
 * with two to four ticked and no scan running. The destructor raises the cancel flag and joins the
 * worker, so the worker's captured this stays valid for the whole scan.
 */
#include "ui/session/dlg_session_choice.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/program_folder.h"
#include "ui/monitor/device_access.h"
#include "ui/session/session_texts.h"

namespace somatrix {

namespace {
// Per-row data: the row's index into m_found, and the sensor's type.
constexpr int kFindingRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kMaxTicks = 4;
}  // namespace

// The scan's progress, from the worker thread to the dialog's.
class CDlgSessionChoice::CProgressSink : public CMonitorSink {
public:
    explicit CProgressSink(CDlgSessionChoice* dialog) : m_dialog(dialog) {}
    void SetProgressVisible(bool visible) override {
        Post([visible](CDlgSessionChoice* d) { d->m_pProgress->setVisible(visible); });
    }
    void SetProgress(int position) override {
        Post([position](CDlgSessionChoice* d) { d->m_pProgress->setValue(position); });
    }
    void SetStatusText(const std::string& text) override {
        Post([text](CDlgSessionChoice* d) { d->m_pStatus->setText(QString::fromStdString(text)); });
    }

private:
    // The QPointer is checked when the queued call runs on the dialog's thread; an update that
    // arrives after the dialog is deleted is dropped.
    template <typename F>
    void Post(F f) {
        QPointer<CDlgSessionChoice> dialog = m_dialog;
        QMetaObject::invokeMethod(
            m_dialog,
            [dialog, f] {
                if (dialog) {
                    f(dialog.data());
                }
            },
            Qt::QueuedConnection);
    }
    CDlgSessionChoice* m_dialog;
};

CDlgSessionChoice::CDlgSessionChoice(CDeviceAccess& devices, QWidget* parent)
    : QDialog(parent), m_devices(devices) {
    setWindowTitle(QString::fromUtf8(texts::kSessionTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(texts::kChoiceHint), this));
    m_pList = new QTreeWidget(this);
    m_pList->setAccessibleName(QString::fromUtf8(texts::kSensorList));
    m_pList->setRootIsDecorated(false);
    m_pList->setHeaderLabels({QString::fromUtf8(texts::kColumnPort),
                              QString::fromUtf8(texts::kColumnSensor),
                              QString::fromUtf8(texts::kColumnNumber)});
    m_pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_pList, 1);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 100);
    m_pProgress->hide();
    layout->addWidget(m_pProgress);
    m_pStatus = new QLabel(this);
    layout->addWidget(m_pStatus);
    auto* buttons = new QHBoxLayout;
    m_pScan = new QPushButton(QString::fromUtf8(texts::kScanAllPorts), this);
    m_pStart = new QPushButton(QString::fromUtf8(texts::kSessionStart), this);
    m_pStart->setDefault(true);
    buttons->addWidget(m_pScan);
    buttons->addStretch(1);
    buttons->addWidget(m_pStart);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(m_pScan, &QPushButton::clicked, this, [this] { StartScan(); });
    connect(m_pStart, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pList, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { OnItemChanged(item); });
    // No row is ticked yet, so Start begins disabled.
    UpdateStart();
}

CDlgSessionChoice::~CDlgSessionChoice() {
    // Raising the flag first lets a running scan stop early instead of holding up the join.
    m_bCancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CDlgSessionChoice::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show starts a scan; later shows keep the list as it is.
    if (!m_bScannedOnce) {
        m_bScannedOnce = true;
        StartScan();
    }
}

bool CDlgSessionChoice::StartScan() {
    if (m_bScanning) {
        return false;
    }
    // Here a previous worker has already posted its result or been cancelled, so this join only
    // reclaims the thread.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_bScanning = true;
    m_bCancel = false;
    // Old findings and rows are cleared together, so a row's index never points into a stale
    // m_found.
    m_found.clear();
    m_pList->clear();
    m_pScan->setEnabled(false);
    m_pStatus->setText(QString::fromUtf8(texts::kScanningPorts));
    m_pProgress->setValue(0);
    m_pProgress->show();
    UpdateStart();
    // The catalogue is set up from the profile on the dialog's thread and moved into the worker.
    CCatalogue catalogue;
    catalogue.ApplyProfile(GetIniPath());
    m_worker = std::thread([this, catalogue = std::move(catalogue)] {
        CProgressSink progress(this);
        CPortScanner scanner(m_devices.Ports(), m_devices.Clock(), progress, {}, kProbeWaitMs);
        scanner.SetCancelFlag(&m_bCancel);
        std::vector<CPortFinding> found = scanner.ScanAllPorts(catalogue);
        // A cancelled scan posts nothing.
        if (scanner.IsCancelled()) {
            return;  // the dialog is going
        }
        QMetaObject::invokeMethod(
            this, [this, found = std::move(found)]() mutable { OnScanDone(std::move(found)); },
            Qt::QueuedConnection);
    });
    return true;
}

void CDlgSessionChoice::OnScanDone(std::vector<CPortFinding> found) {
    m_bScanning = false;
    m_found = std::move(found);
    // setCheckState below emits itemChanged; m_bUpdating makes OnItemChanged skip its rules for
    // these rows.
    m_bUpdating = true;
    int sensors = 0;
    for (size_t p = 0; p < m_found.size(); ++p) {
        const CCatalogue& catalogue = m_found[p].m_catalogue;
        for (size_t i = 0; i < catalogue.GetCount(); ++i) {
            const _ZP_Device_Info& info = catalogue.At(static_cast<int>(i));
            // Only online sensors get a row; a port may give several rows.
            if (!info.m_bOnline) {
                continue;
            }
            auto* item = new QTreeWidgetItem(m_pList, {QString::fromStdString(m_found[p].m_strPort),
                                                       QString::fromStdString(info.m_szShortName),
                                                       QString::fromStdString(info.m_szDevNum)});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setData(0, kFindingRole, static_cast<int>(p));
            item->setData(0, kTypeRole, static_cast<int>(info.m_nType));
            ++sensors;
        }
    }
    m_bUpdating = false;
    m_pProgress->hide();
    m_pScan->setEnabled(true);
    // The count of rows added fills the %1 placeholder.
    m_pStatus->setText(sensors > 0 ? QString::fromUtf8(texts::kFoundSensors).arg(sensors)
                                   : QString::fromUtf8(texts::kFoundNone));
    UpdateStart();
    emit ScanFinished();
}

void CDlgSessionChoice::OnItemChanged(QTreeWidgetItem* item) {
    // Unticking, or a change made by this code itself, only refreshes Start.
    if (m_bUpdating || item->checkState(0) != Qt::Checked) {
        UpdateStart();
        return;
    }
    m_bUpdating = true;
    // One port carries one measurement, and a session four at most.
    int ticked = 0;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* other = m_pList->topLevelItem(i);
        if (other == item || other->checkState(0) != Qt::Checked) {
            continue;
        }
        // A tick on the same port replaces the older one; ticks on other ports are counted.
        if (other->data(0, kFindingRole) == item->data(0, kFindingRole)) {
            other->setCheckState(0, Qt::Unchecked);
        } else {
            ++ticked;
        }
    }
    // For example, with four ticks on other ports, ticked is 4 and the new tick is undone. With
    // three on other ports plus one on the same port, the old one is unticked and ticked is 3, so
    // the new tick stays.
    if (ticked >= kMaxTicks) {
        item->setCheckState(0, Qt::Unchecked);
    }
    m_bUpdating = false;
    UpdateStart();
}

std::vector<CSessionChoice> CDlgSessionChoice::Chosen() const {
    std::vector<CSessionChoice> chosen;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            const auto p = static_cast<size_t>(item->data(0, kFindingRole).toInt());
            // Each chosen sensor carries a copy of its port's finding and the type stored on its
            // row.
            chosen.push_back({m_found[p], static_cast<uint8_t>(item->data(0, kTypeRole).toInt())});
        }
    }
    return chosen;
}

void CDlgSessionChoice::UpdateStart() {
    // While a scan runs, n is 0 and Start stays disabled.
    const size_t n = m_bScanning ? 0 : Chosen().size();
    m_pStart->setEnabled(n >= 2 && n <= static_cast<size_t>(kMaxTicks));
}

}  // namespace somatrix
