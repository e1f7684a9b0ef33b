/*
 * Shows a class to the teacher: it connects to the class's subscription as a listener, not as a
 * station. The link's handlers only append to a shared, mutex-guarded inbox that holds at most
 * kMaxWaiting messages and counts the overflow; a timer every kBatchMs drains it on the GUI thread
 * in TakeBatch, feeds the model and calls Refresh when the model's revision or the connection
 * changed, or a second passed. Refresh rewrites the station table, appends new result rows,
 * rebuilds the chart of first against latest heart rate per station and updates the state line.
 * The model's results can be exported as CSV.
 */
#include "ui/classroom/class_board.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "classroom/class_csv.h"
#include "classroom/class_topics.h"
#include "classroom/mqtt_link.h"
#include "ui/classroom/class_chart.h"
#include "ui/classroom/class_texts.h"
#include "ui/shell/message_box.h"

namespace somatrix {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Any other value gives an empty text.
QString StateText(EStationState state) {
    switch (state) {
        case EStationState::kIdle:
            return Text(texts::kStateIdle);
        case EStationState::kMeasuring:
            return Text(texts::kStateMeasuring);
        case EStationState::kRecording:
            return Text(texts::kStateRecording);
        case EStationState::kOffline:
            return Text(texts::kStateOffline);
    }
    return QString();
}

QString AgeText(double seconds) {
    // Negative ages show as 0; under two minutes in seconds (119.7 gives 119), from then in whole
    // minutes (130 gives 2).
    const int whole = static_cast<int>(std::max(0.0, std::floor(seconds)));
    return whole < 120 ? Text(texts::kSecondsAgo).arg(whole)
                       : Text(texts::kMinutesAgo).arg(whole / 60);
}

QString Number(const std::optional<double>& value) {
    // One decimal, empty when the value is absent.
    return value ? QString::number(*value, 'f', 1) : QString();
}

QString Joined(const std::vector<std::string>& texts, const char* separator) {
    QStringList list;
    for (const std::string& text : texts) {
        list << QString::fromStdString(text);
    }
    return list.join(QLatin1String(separator));
}

// Sets the cell's text only when it changed (an unchanged table repaints nothing).
void SetCell(QTableWidget* table, int row, int column, const QString& text, bool dim = false) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        // The flags leave out editing, so cells are read-only even without the table's edit
        // triggers.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column, item);
    }
    if (item->text() != text) {
        item->setText(text);
    }
    // Dim cells take the palette's disabled text brush; like the text, the brush is set only when
    // it differs.
    const QBrush ink = dim ? table->palette().brush(QPalette::Disabled, QPalette::Text)
                           : table->palette().brush(QPalette::Text);
    if (item->foreground() != ink) {
        item->setForeground(ink);
    }
}

QTableWidget* MakeTable(const char* name, const char* caption, const char* const* columns,
                        int count) {
    auto* table = new QTableWidget(0, count);
    table->setObjectName(QLatin1String(name));
    table->setAccessibleName(Text(caption));
    QStringList headers;
    for (int i = 0; i < count; ++i) {
        headers << Text(columns[i]);
    }
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    // Compact rows: forty stations fit a 768-pixel-high screen.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 1);
    table->setWordWrap(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QWidget* Captioned(const char* caption, QWidget* content) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(Text(caption));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setBuddy(content);
    layout->addWidget(label);
    layout->addWidget(content, 1);
    return box;
}

}  // namespace

CClassBoard::CClassBoard(const CStationSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_setup(setup),
      m_pModel(std::make_unique<CClassModel>(setup.m_strClass.toStdString())) {
    setWindowTitle(Text(texts::kBoardTitle) + QStringLiteral(" - ") + setup.m_strClass);
    setAccessibleName(Text(texts::kBoardTitle));
    m_clock.start();

    m_pState = new QLabel;
    m_pState->setObjectName(QStringLiteral("boardState"));
    m_pState->setAccessibleName(Text(texts::kBoardTitle));
    m_pRejected = new QLabel;
    m_pRejected->setObjectName(QStringLiteral("rejected"));
    m_pExport = new QPushButton(Text(texts::kExportCsv));
    m_pExport->setObjectName(QStringLiteral("exportCsv"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_pState, 1);
    top->addWidget(m_pRejected);
    top->addSpacing(12);
    top->addWidget(m_pExport);

    m_pStations = MakeTable("stations", texts::kStationsCaption, texts::kStationColumns, 5);
    m_pResults = MakeTable("results", texts::kResultsCaption, texts::kResultColumns, 9);
    // Columns as wide as their usual contents, measured once (not on every refresh).
    const QFontMetrics metrics = m_pStations->fontMetrics();
    // Each width is the wider of a typical content and the header, plus one font height of
    // padding; tableWidth adds the frame, 4 pixels and a scroll bar to their sum so the station
    // pane fits its columns exactly.
    const char* const stationSamples[] = {"Gruppe 12WW", "测量中WW", "CE CA C7W", "心率WW",
                                          "59 分钟前W"};
    int tableWidth = 2 * m_pStations->frameWidth() + 4 +
                     m_pStations->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < 5; ++column) {
        const int width =
            std::max(metrics.horizontalAdvance(Text(stationSamples[column])),
                     metrics.horizontalAdvance(Text(texts::kStationColumns[column]))) +
            metrics.height();
        m_pStations->setColumnWidth(column, width);
        tableWidth += width;
    }
    // With no stretched last section the measured widths hold.
    m_pStations->horizontalHeader()->setStretchLastSection(false);
    const char* const resultSamples[] = {"Gruppe 12W",
                                         "ECG_20261213_101500.edf",
                                         "2026-12-13T10:15:00",
                                         "时长(秒)W",
                                         "心搏WW",
                                         "平均心率W",
                                         "SDNN(ms)W",
                                         "RMSSD(ms)W"};
    // Only the first eight result columns are sized; the ninth, the markers, takes the stretched
    // last section.
    for (int column = 0; column < 8; ++column) {
        m_pResults->setColumnWidth(
            column, metrics.horizontalAdvance(Text(resultSamples[column])) + metrics.height() / 2);
    }
    m_pChart = new CClassChart;
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(Captioned(texts::kChartCaption, m_pChart));
    right->addWidget(Captioned(texts::kResultsCaption, m_pResults));
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    // The station table as wide as its columns; the chart and the results take the rest.
    QWidget* stations = Captioned(texts::kStationsCaption, m_pStations);
    stations->setMinimumWidth(tableWidth);
    stations->setMaximumWidth(tableWidth);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(stations);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    connect(m_pExport, &QPushButton::clicked, this, &CClassBoard::OnExportCsv);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &CClassBoard::TakeBatch);
    Refresh();
}

CClassBoard::~CClassBoard() {
    if (m_pLink) {
        m_pLink->Disconnect();  // its thread ends here; nothing calls into the inbox afterwards
    }
}

bool CClassBoard::Start() {
    // Without a class nothing connects; the state line shows why.
    if (!m_setup.HasClass()) {
        m_strConnection = Text(texts::kBoardNotSet);
        ShowState();
        return false;
    }
    CClassSettings settings = ToClassSettings(m_setup);
    settings.m_strStation.clear();   // the teacher listens; it is no station
    settings.m_bKeepSession = true;  // results sent while the board's link is down still come
    m_pLink = MakeMosquittoLink();
    // The handlers capture a copy of the shared inbox, not the board, and touch nothing else.
    std::shared_ptr<CInbox> inbox = m_pInbox;
    m_pLink->SetMessageHandler([inbox](const std::string& topic, const std::string& payload) {
        std::lock_guard<std::mutex> lock(inbox->m_mutex);
        // Past kMaxWaiting a message is dropped and counted; the count joins the model's
        // rejections in RejectedCount.
        if (inbox->m_messages.size() < kMaxWaiting) {
            inbox->m_messages.emplace_back(topic, payload);
        } else {
            ++inbox->m_nOverflow;
        }
    });
    // Only the latest connection state is kept and flagged; TakeBatch applies it on the GUI
    // thread.
    m_pLink->SetConnectionHandler([inbox](bool connected, const std::string& text) {
        std::lock_guard<std::mutex> lock(inbox->m_mutex);
        inbox->m_bConnected = connected;
        inbox->m_strConnection = text;
        inbox->m_bConnectionChanged = true;
    });
    m_pLink->SetPublishedHandler([](int) {});
    std::string error;
    // On failure the link is released, so the destructor does not disconnect it, and the error
    // becomes the state text.
    if (!m_pLink->Connect(settings, std::nullopt, error)) {
        m_pLink.reset();
        m_strConnection = QString::fromStdString(error);
        ShowState();
        return false;
    }
    m_pLink->Subscribe(ClassSubscription(settings.m_strClass), 1);
    m_strConnection = Text(texts::kBoardConnecting);
    ShowState();
    // The batch timer runs only after a successful connect.
    m_batch.start();
    return true;
}

bool CClassBoard::IsConnected() const {
    return m_bConnected;
}

uint64_t CClassBoard::RejectedCount() const {
    return m_pModel->RejectedCount() + m_nOverflow;
}

void CClassBoard::TakeBatch() {
    std::vector<std::pair<std::string, std::string>> batch;
    bool connectionChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_pInbox->m_mutex);
        // Swapping takes every waiting message and empties the inbox under one short lock; the
        // model works on them after the lock is released.
        batch.swap(m_pInbox->m_messages);
        m_nOverflow = m_pInbox->m_nOverflow;
        if (m_pInbox->m_bConnectionChanged) {
            connectionChanged = true;
            m_pInbox->m_bConnectionChanged = false;
            m_bConnected = m_pInbox->m_bConnected;
            m_strConnection = QString::fromStdString(m_pInbox->m_strConnection);
        }
    }
    // All messages of one batch are stamped with the same time.
    const double now = Now();
    for (const auto& [topic, payload] : batch) {
        m_pModel->OnMessage(topic, payload, now);
    }
    // The ages in the table move once a second even when nothing arrives.
    if (connectionChanged || m_pModel->Revision() != m_nShownRevision ||
        now - m_dLastRefresh >= 1.0) {
        Refresh();
    }
}

void CClassBoard::Refresh() {
    ++m_nRefreshes;
    // The time and revision shown are kept for TakeBatch's comparison.
    m_dLastRefresh = Now();
    m_nShownRevision = m_pModel->Revision();
    // Updates are off while the rows are filled, so the table repaints once.
    m_pStations->setUpdatesEnabled(false);
    FillStations();
    m_pStations->setUpdatesEnabled(true);
    AppendResults();
    UpdateChart();
    ShowState();
}

void CClassBoard::FillStations() {
    const std::vector<CClassStation> stations = m_pModel->Stations();
    const double now = Now();
    // The row count follows the model's station list, dropping surplus rows.
    m_pStations->setRowCount(static_cast<int>(stations.size()));
    for (int row = 0; row < static_cast<int>(stations.size()); ++row) {
        const CClassStation& station = stations[static_cast<size_t>(row)];
        const bool offline = station.m_state == EStationState::kOffline;
        const bool live = station.m_state == EStationState::kMeasuring ||
                          station.m_state == EStationState::kRecording;
        SetCell(m_pStations, row, 0, QString::fromStdString(station.m_strName), offline);
        SetCell(m_pStations, row, 1, station.m_bHasStatus ? StateText(station.m_state) : QString(),
                offline);
        SetCell(m_pStations, row, 2, Joined(station.m_sensors, " "), offline);
        // The heart rate shows only while measuring or recording, as whole beats.
        SetCell(m_pStations, row, 3,
                live && station.m_liveHr ? QString::number(*station.m_liveHr, 'f', 0) : QString(),
                offline);
        SetCell(m_pStations, row, 4, AgeText(now - station.m_dLastHeard), offline);
    }
}

void CClassBoard::AppendResults() {
    const std::vector<CClassResult>& results = m_pModel->Results();
    // Rows are only appended: from m_nShownResults on. If the model's list shrank the table is
    // rebuilt, so 50 shown and 40 kept clears it and writes all 40.
    if (results.size() == m_nShownResults) {
        return;
    }
    if (results.size() < m_nShownResults) {
        m_nShownResults = 0;  // the model dropped its oldest: show what it keeps
        m_pResults->setRowCount(0);
    }
    m_pResults->setRowCount(static_cast<int>(results.size()));
    for (size_t i = m_nShownResults; i < results.size(); ++i) {
        const CRecordingResult& r = results[i].m_result;
        const int row = static_cast<int>(i);
        SetCell(m_pResults, row, 0, QString::fromStdString(r.m_strStation));
        SetCell(m_pResults, row, 1, QString::fromStdString(r.m_strFile));
        SetCell(m_pResults, row, 2, QString::fromStdString(r.m_strStart));
        SetCell(m_pResults, row, 3, QString::number(r.m_dDurationS, 'f', 0));
        SetCell(m_pResults, row, 4, r.m_beats ? QString::number(*r.m_beats) : QString());
        SetCell(m_pResults, row, 5, Number(r.m_hrMean));
        SetCell(m_pResults, row, 6, Number(r.m_sdnnMs));
        SetCell(m_pResults, row, 7, Number(r.m_rmssdMs));
        SetCell(m_pResults, row, 8, Joined(r.m_markers, "; "));
    }
    m_nShownResults = results.size();
    // Keeps the newest result in view.
    m_pResults->scrollToBottom();
}

void CClassBoard::UpdateChart() {
    // Per station its first and its latest recording with a heart rate, in arrival order.
    std::map<std::string, CChartPoint> byStation;
    std::map<std::string, int> counts;
    for (const CClassResult& entry : m_pModel->Results()) {
        const CRecordingResult& r = entry.m_result;
        if (!r.m_hrMean) {
            continue;
        }
        CChartPoint& point = byStation[r.m_strStation];
        if (counts[r.m_strStation]++ == 0) {
            point.m_strStation = QString::fromStdString(r.m_strStation);
            point.m_fFirst = *r.m_hrMean;
        }
        point.m_fLatest = *r.m_hrMean;
    }
    std::vector<CChartPoint> points;
    for (auto& [name, point] : byStation) {
        if (counts[name] >= 2) {
            points.push_back(point);
        }
    }
    m_pChart->SetPoints(std::move(points));
}

void CClassBoard::ShowState() {
    const QString counts = Text(texts::kBoardListening)
                               .arg(m_setup.m_strClass)
                               .arg(m_pModel->Stations().size())
                               .arg(m_pModel->Results().size());
    // Connected, only the counts show; otherwise the connection text follows them.
    const QString state = m_bConnected ? counts : counts + QStringLiteral("  ") + m_strConnection;
    if (m_pState->text() != state) {
        m_pState->setText(state);
        m_pState->setAccessibleDescription(state);
    }
    const uint64_t rejected = RejectedCount();
    const QString text = Text(texts::kBoardRejected).arg(rejected);
    if (m_pRejected->text() != text) {
        m_pRejected->setText(text);
        m_pRejected->setAccessibleName(text);
        // Red whenever anything was rejected; the tooltip lists the model's last rejections as
        // topic and reason.
        m_pRejected->setStyleSheet(rejected > 0 ? QStringLiteral("color:#b00000") : QString());
        QStringList reasons;
        for (const CRejectedMessage& message : m_pModel->LastRejected()) {
            reasons << QString::fromStdString(message.m_strTopic + ": " + message.m_strReason);
        }
        m_pRejected->setToolTip(reasons.join(QLatin1Char('\n')));
    }
}

bool CClassBoard::ExportCsv(const QString& path, QString& error) const {
    QFile file(path);
    const std::string csv = ClassResultsCsv(m_pModel->Results());
    // Truncate replaces an existing file; a failed open, a short write or a failed flush all give
    // the same error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.flush()) {
        error = Text(texts::kCsvWriteFailed).arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

void CClassBoard::OnExportCsv() {
    const QString path = QFileDialog::getSaveFileName(this, Text(texts::kExportCsv),
                                                      m_setup.m_strClass + QStringLiteral(".csv"),
                                                      Text(texts::kCsvFilter));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    QString error;
    if (!ExportCsv(path, error)) {
        ShowMessageBox(this, error);
        return;
    }
    // The confirmation stays in the state label until ShowState writes a different text.
    m_pState->setText(Text(texts::kCsvWritten)
                          .arg(m_pModel->Results().size())
                          .arg(QDir::toNativeSeparators(path)));
}

}  // namespace somatrix
