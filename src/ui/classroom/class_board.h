#pragma once
// "班级看板": the teacher's window on the class. It listens to every station of the class on the
// broker and shows a table of the stations (name, state, sensors, live heart rate, how long ago
// each was last heard), the results as they arrive, the class chart, and how many messages were
// refused; "导出CSV…" writes the results.
//
// The link's network thread only appends messages to an inbox; the window takes them in batches
// on its own thread a few times a second, feeds them to the class model and redraws what
// changed, so forty stations sending every second cost a few repaints a second, not one each.
// GUI thread (the inbox is the only thing shared).
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "classroom/class_model.h"
#include "ui/classroom/class_settings_store.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace somatrix {

class CClassChart;
class CMqttLink;

class CClassBoard : public QWidget {
    Q_OBJECT
public:
    // Messages held for the next batch at most; more are refused and counted.
    static constexpr size_t kMaxWaiting = 20000;
    static constexpr int kBatchMs = 250;

    explicit CClassBoard(const CStationSetup& setup, QWidget* parent = nullptr);
    ~CClassBoard() override;

    // Connects and subscribes (in the background); false with the reason shown when the
    // settings cannot work.
    bool Start();

    const CClassModel& Model() const { return *m_pModel; }
    bool IsConnected() const;
    // Refused messages: the model's and those the inbox had no room for.
    uint64_t RejectedCount() const;
    QTableWidget* StationTable() const { return m_pStations; }
    QTableWidget* ResultTable() const { return m_pResults; }
    CClassChart* Chart() const { return m_pChart; }
    QLabel* StateLabel() const { return m_pState; }
    QLabel* RejectedLabel() const { return m_pRejected; }
    QPushButton* ExportButton() const { return m_pExport; }
    // The table refreshes so far (each one a batch of messages or the clock).
    int RefreshCount() const { return m_nRefreshes; }

    // Writes the results as CSV (as `somatrix-cli class --csv` does); false with `error` in
    // Chinese.
    bool ExportCsv(const QString& path, QString& error) const;
    // Asks for a file and writes it.
    void OnExportCsv();

private:
    struct CInbox {
        std::mutex m_mutex;
        std::vector<std::pair<std::string, std::string>> m_messages;
        uint64_t m_nOverflow = 0;
        bool m_bConnected = false;
        std::string m_strConnection;  // the last connection text
        bool m_bConnectionChanged = false;
    };

    void TakeBatch();
    void Refresh();
    void FillStations();
    void AppendResults();
    void UpdateChart();
    void ShowState();
    double Now() const { return static_cast<double>(m_clock.elapsed()) / 1000.0; }

    CStationSetup m_setup;
    std::unique_ptr<CClassModel> m_pModel;
    std::shared_ptr<CInbox> m_pInbox = std::make_shared<CInbox>();
    std::unique_ptr<CMqttLink> m_pLink;
    QElapsedTimer m_clock;
    QTimer m_batch;
    uint64_t m_nShownRevision = ~0ULL;
    uint64_t m_nOverflow = 0;
    size_t m_nShownResults = 0;
    bool m_bConnected = false;
    QString m_strConnection;
    double m_dLastRefresh = -1;

    QLabel* m_pState = nullptr;
    QLabel* m_pRejected = nullptr;
    QPushButton* m_pExport = nullptr;
    QTableWidget* m_pStations = nullptr;
    QTableWidget* m_pResults = nullptr;
    CClassChart* m_pChart = nullptr;
    int m_nRefreshes = 0;
};

}  // namespace somatrix
