#pragma once
// "多通道测量…": every sensor that a scan of every port finds (port, sensor name, device number),
// up to four to tick, one a port, and "开始". The scan runs on a worker thread with its progress
// shown, as the panel's scan does, so the window keeps painting. GUI thread.
#include <QDialog>
#include <atomic>
#include <thread>
#include <vector>

#include "discovery/port_scanner.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace somatrix {

class CDeviceAccess;

// One ticked sensor: the port's finding and the sensor's type.
struct CSessionChoice {
    CPortFinding m_finding;
    uint8_t m_nType = 0;
};

class CDlgSessionChoice : public QDialog {
    Q_OBJECT
public:
    CDlgSessionChoice(CDeviceAccess& devices, QWidget* parent = nullptr);
    ~CDlgSessionChoice() override;

    // Scans every port (the dialog does so when it opens); false while a scan runs.
    bool StartScan();
    bool IsScanning() const { return m_bScanning; }
    QTreeWidget* SensorList() const { return m_pList; }
    QPushButton* StartButton() const { return m_pStart; }
    QPushButton* ScanButton() const { return m_pScan; }
    // The ticked sensors, in list order.
    std::vector<CSessionChoice> Chosen() const;

signals:
    void ScanFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class CProgressSink;
    void OnScanDone(std::vector<CPortFinding> found);
    void OnItemChanged(QTreeWidgetItem* item);
    void UpdateStart();

    CDeviceAccess& m_devices;
    QTreeWidget* m_pList;
    QPushButton* m_pScan;
    QPushButton* m_pStart;
    QProgressBar* m_pProgress;
    QLabel* m_pStatus;
    std::vector<CPortFinding> m_found;
    std::thread m_worker;
    std::atomic<bool> m_bCancel{false};
    bool m_bScanning = false;
    bool m_bScannedOnce = false;
    bool m_bUpdating = false;
};

}  // namespace somatrix
