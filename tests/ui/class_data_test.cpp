// Class data through the windows, against a real mosquitto on a free localhost port: the
// settings dialog (a refused password, then a good connection, then the stored settings) and
// the teacher's board fed by a publisher on the broker (rows, results, chart, refused messages,
// CSV).
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "classroom/test_broker.h"
#include "display/info_panel.h"
#include "support/test_publisher.h"
#include "ui/classroom/class_board.h"
#include "ui/classroom/class_chart.h"
#include "ui/classroom/dlg_class_data.h"
#include "ui/classroom/panel_reading.h"

using namespace somatrix;
using somatrix::test::CTestPublisher;
using somatrix::testing::CTestBroker;

namespace {

// Builds one result message as JSON bytes for a station and file. hrMean fills two fields:
// truncated to int as "beats" and as-is as "hr_mean". For example, 70 gives beats 70 and hr_mean
// 70, which the CSV later writes as "70" and "70.0". The marker holds non-ASCII text so the board
// table and the CSV can both be checked for it.
QByteArray Result(const char* station, const char* file, double hrMean) {
    return QStringLiteral(
               "{\"station\":\"%1\",\"file\":\"%2\",\"start\":\"2026-12-13T10:00:00\","
               "\"duration_s\":60,\"sensors\":[\"CE\"],\"beats\":%3,\"hr_mean\":%4,"
               "\"hr_min\":60,\"hr_max\":150,\"sdnn_ms\":42.5,\"rmssd_ms\":30,\"markers\":[\"标记 "
               "1\"]}")
        .arg(QString::fromUtf8(station), QString::fromUtf8(file))
        .arg(static_cast<int>(hrMean))
        .arg(hrMean)
        .toUtf8();
}

// Returns an empty string for a cell with no item instead of dereferencing null, so empty cells
// can be compared with QString().
QString Cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

class CClassDataTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void SettingsDialogTestsAndStores();
    void BoardShowsTheClass();
    void LiveValuesAreThePanels();

private:
    static constexpr const char* kUser = "station";
    static constexpr const char* kPassword = "richtig";
    // The broker accepts only this user and password. It is declared before m_pub because members
    // are built in declaration order, and m_pub reads m_broker.Port().
    CTestBroker m_broker{{std::string(kUser) + ":" + kPassword}};
    CTestPublisher m_pub{m_broker.Port(), QLatin1String(kUser), QLatin1String(kPassword)};
    QString Url() const { return QString::fromStdString(m_broker.Url()); }
};

void CClassDataTest::initTestCase() {
    // Every test needs the broker, so the run fails here with a clear message instead of timing
    // out in each test.
    QVERIFY2(m_broker.Usable(), "mosquitto could not be started");
}

void CClassDataTest::SettingsDialogTestsAndStores() {
    // The dialog starts from whatever setup is stored and is given TestStationConnection, the
    // function its test button runs.
    CDlgClassData dialog(LoadStationSetup(), TestStationConnection);
    dialog.show();
    QVERIFY(!dialog.TestButton()->isEnabled());  // nothing to connect to yet
    QTest::keyClicks(dialog.BrokerEdit(), Url());
    QTest::keyClicks(dialog.ClassEdit(), QStringLiteral("7B"));
    // The slash in this name is what the first click on the test button refuses.
    QTest::keyClicks(dialog.StationEdit(), QStringLiteral("Platz/3"));
    QTest::keyClicks(dialog.UserEdit(), QLatin1String(kUser));
    QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("falsch"));
    QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog.CaFileEdit()->isEnabled());
    // Toggling TLS enables the CA file field. The second click turns TLS off again, which the
    // stored setup confirms through !m_bTls.
    dialog.TlsCheck()->click();
    QVERIFY(dialog.CaFileEdit()->isEnabled());
    dialog.TlsCheck()->click();

    // A station name that would reach into other topics is refused before anything connects.
    QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);
    QCOMPARE(dialog.ResultLabel()->text(),
             QStringLiteral("工位名称不能为空，也不能包含 /、+、# 或控制字符。"));
    // A valid name, so the next click gets past the local check and reaches the broker.
    dialog.StationEdit()->setText(QStringLiteral("Platz 3"));

    // The test runs beside the window: the click returns at once, the answer comes later.
    QSignalSpy finished(&dialog, &CDlgClassData::TestFinished);
    QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);
    QVERIFY(dialog.IsTesting());
    QVERIFY(!dialog.TestButton()->isEnabled());
    QCOMPARE(dialog.ResultLabel()->text(), QStringLiteral("正在连接服务器…"));
    // The password typed earlier is wrong, so the broker refuses the login. The signal's first
    // argument carries the error text shown in the label.
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.takeFirst().at(0).toString(), QStringLiteral("代理服务器拒绝了用户名或密码"));
    QCOMPARE(dialog.ResultLabel()->text(), QStringLiteral("代理服务器拒绝了用户名或密码"));

    dialog.PasswordEdit()->setText(QLatin1String(kPassword));
    QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);
    QVERIFY(finished.wait(15000));
    // On success the signal's argument is an empty string.
    QCOMPARE(finished.takeFirst().at(0).toString(), QString());
    QCOMPARE(dialog.ResultLabel()->text(),
             QStringLiteral("连接成功：服务器接受了本工位的用户名和密码。"));

    // Accepting stores the setup, and LoadStationSetup reads it back for the checks below.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const CStationSetup stored = LoadStationSetup();
    QCOMPARE(stored.m_strBroker, Url());
    QCOMPARE(stored.m_strClass, QStringLiteral("7B"));
    QCOMPARE(stored.m_strStation, QStringLiteral("Platz 3"));
    QCOMPARE(stored.m_strPassword, QLatin1String(kPassword));
    QVERIFY(stored.IsConfigured() && !stored.m_bTls);

    // A class without a broker is not kept.
    CDlgClassData again(stored, TestStationConnection);
    QCOMPARE(again.StationEdit()->text(), QStringLiteral("Platz 3"));
    // The class code stays filled in while the broker field is emptied. That half-filled setup is
    // refused, the dialog stays open, and the stored setup is left unchanged.
    again.BrokerEdit()->clear();
    again.accept();
    QVERIFY(again.result() != QDialog::Accepted);
    QCOMPARE(again.ResultLabel()->text(),
             QStringLiteral("请同时填写服务器地址和班级代码（全部留空则不使用班级数据）。"));
    QCOMPARE(LoadStationSetup(), stored);
}

void CClassDataTest::BoardShowsTheClass() {
    CStationSetup setup;
    setup.m_strBroker = Url();
    setup.m_strClass = QStringLiteral("8C");
    setup.m_strUser = QLatin1String(kUser);
    setup.m_strPassword = QLatin1String(kPassword);
    // The board only listens to the class, so its setup has no station name.
    CClassBoard board(setup);
    board.resize(1200, 700);
    board.show();
    // Start returns before the connection exists, so the connected state is polled for up to 10 s.
    QVERIFY(board.Start());
    QTRY_VERIFY_WITH_TIMEOUT(board.IsConnected(), 10000);

    // Retained statuses show the board is subscribed; then live values, results and junk.
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/Anna/status"),
                          R"({"station":"Anna","state":"measuring","sensors":["CE"],)"
                          R"("version":"1.0","time":"2026-12-13T10:00:00Z"})",
                          true));
    // The leading '=' tests both the sort order of stations and the guard in the CSV export.
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/=Ben/status"),
                          R"({"station":"=Ben","state":"idle","sensors":[],)"
                          R"("version":"1.0","time":"2026-12-13T10:00:00Z"})",
                          true));
    QTRY_COMPARE_WITH_TIMEOUT(board.StationTable()->rowCount(), 2, 10000);
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/Anna/live"),
                          R"({"time":"2026-12-13T10:00:01Z","sensor":"CE","hr":73})"));
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/Anna/result"),
                          Result("Anna", "ECG_rest.edf", 70)));
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/=Ben/result"),
                          Result("=Ben", "ECG_rest.edf", 80)));
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/Anna/result"),
                          Result("Anna", "ECG_run.edf", 120)));
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/=Ben/result"),
                          Result("=Ben", "ECG_run.edf", 140)));
    // Truncated JSON and a non-numeric hr: these two messages make up the count of 2 rejections
    // checked below.
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/Anna/live"), "{\"hr\":"));
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/Anna/live"),
                          R"({"time":"t","sensor":"CE","hr":"fast"})"));
    // Four results, each a distinct station and file pair.
    QTRY_COMPARE_WITH_TIMEOUT(board.ResultTable()->rowCount(), 4, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(board.RejectedCount(), uint64_t{2}, 10000);

    // Stations by name: "=Ben" sorts before "Anna".
    const QTableWidget* stations = board.StationTable();
    // '=' has a lower code point than 'A', so "=Ben" is row 0 and Anna is row 1.
    QCOMPARE(Cell(stations, 1, 0), QStringLiteral("Anna"));
    QCOMPARE(Cell(stations, 1, 1), QStringLiteral("测量中"));
    QCOMPARE(Cell(stations, 1, 2), QStringLiteral("CE"));
    // 73 comes from Anna's one accepted live message. Ben sent none, so Ben's cell stays empty.
    QCOMPARE(Cell(stations, 1, 3), QStringLiteral("73"));
    QVERIFY(Cell(stations, 1, 4).endsWith(QStringLiteral(" 秒前")));
    QCOMPARE(Cell(stations, 0, 0), QStringLiteral("=Ben"));
    QCOMPARE(Cell(stations, 0, 1), QStringLiteral("空闲"));
    QCOMPARE(Cell(stations, 0, 3), QString());
    const QTableWidget* results = board.ResultTable();
    // The results were published in the order Anna, Ben, Anna, Ben, so row 2 is Anna's
    // ECG_run.edf. Its hr_mean of 120 is shown with one decimal.
    QCOMPARE(Cell(results, 2, 0), QStringLiteral("Anna"));
    QCOMPARE(Cell(results, 2, 1), QStringLiteral("ECG_run.edf"));
    QCOMPARE(Cell(results, 2, 5), QStringLiteral("120.0"));
    QCOMPARE(Cell(results, 2, 6), QStringLiteral("42.5"));
    QCOMPARE(Cell(results, 2, 8), QStringLiteral("标记 1"));
    QCOMPARE(board.RejectedLabel()->text(), QStringLiteral("拒收的消息：2"));

    // Each station a point (first recording across, latest down), with the class mean.
    QTRY_COMPARE(board.Chart()->Points().size(), size_t{2});
    double first = 0;
    double latest = 0;
    // Mean takes the class averages: first recordings (70+80)/2 = 75 and latest recordings
    // (120+140)/2 = 130.
    QVERIFY(board.Chart()->Mean(first, latest));
    QCOMPARE(first, 75.0);
    QCOMPARE(latest, 130.0);
    QCOMPARE(board.Chart()->accessibleDescription(),
             QStringLiteral("班级平均 75.0 / 130.0 次/分，2 个工位"));

    // The same result delivered again is shown once.
    QVERIFY(m_pub.Publish(QStringLiteral("somatrix/8C/Anna/result"),
                          Result("Anna", "ECG_run.edf", 120)));
    // The test waits three batch periods, long enough for a second copy to have appeared if it
    // were added.
    QTest::qWait(3 * CClassBoard::kBatchMs);
    QCOMPARE(board.ResultTable()->rowCount(), 4);

    // A flood from one station is refused and counted, and the board takes it in a few batches
    // rather than redrawing for each message.
    QByteArray flood;
    // A thousand identical live lines from one station, sent in one go.
    for (int i = 0; i < 1000; ++i) {
        flood += R"({"time":"2026-12-13T10:00:02Z","sensor":"CE","hr":74})"
                 "\n";
    }
    const int refreshes = board.RefreshCount();
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(m_pub.PublishLines(QStringLiteral("somatrix/8C/Anna/live"), flood));
    // The test needs only 900 of the 1000 lines refused, not all of them.
    QTRY_VERIFY_WITH_TIMEOUT(board.RejectedCount() >= 900, 10000);
    // The number of batch periods elapsed plus two for slack. If the flood took ten kBatchMs
    // periods, at most 12 redraws pass.
    const qint64 batches = elapsed.elapsed() / CClassBoard::kBatchMs + 2;
    QVERIFY2(board.RefreshCount() - refreshes <= batches,
             qPrintable(QStringLiteral("%1 refreshes in %2 batches")
                            .arg(board.RefreshCount() - refreshes)
                            .arg(batches)));
    // The label catches up with the counter on a later batch, so it is polled rather than read
    // once.
    QTRY_COMPARE(board.RejectedLabel()->text(),
                 QStringLiteral("拒收的消息：%1").arg(board.RejectedCount()));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("8C.csv"));
    QString error;
    QVERIFY(board.ExportCsv(path, error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file ends with a newline, so split leaves an empty last element. Lines end in CRLF, so
    // each element keeps its '\r'.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 6);  // header, four results, the empty end
    QCOMPARE(lines[0],
             QByteArray("\xEF\xBB\xBFstation,file,start,duration_s,sensors,beats,hr_mean,hr_min,"
                        "hr_max,sdnn_ms,rmssd_ms,ptt_mean_ms,markers\r"));
    // A duration of 60 is written as "60.0" while beats stays an integer. ptt_mean_ms is empty
    // because Result gives no such field.
    QCOMPARE(lines[1], QByteArray("Anna,ECG_rest.edf,2026-12-13T10:00:00,60.0,CE,70,70.0,60.0,"
                                  "150.0,42.5,30.0,,标记 1\r"));
    // A station's name from the network cannot become a spreadsheet formula.
    QCOMPARE(lines[4], QByteArray("'=Ben,ECG_run.edf,2026-12-13T10:00:00,60.0,CE,140,140.0,60.0,"
                                  "150.0,42.5,30.0,,标记 1\r"));
    // The "missing" folder does not exist and is not created. The export fails, and the error
    // names the path with native separators.
    QVERIFY(!board.ExportCsv(folder.filePath(QStringLiteral("missing/8C.csv")), error));
    QCOMPARE(error,
             QStringLiteral("无法写入文件 %1。")
                 .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("missing/8C.csv")))));
}

void CClassDataTest::LiveValuesAreThePanels() {
    CInfoPanel panel;
    panel.SetSensor(0xC7, "血氧");
    panel.SetMeasuring(true);
    // -1 means no value, so with every value unknown there is no reading.
    panel.SetValues(-1, -1, -1, -1);
    QVERIFY(!LiveReadingFromPanel(panel, "t").HasReading());  // nothing shown yet
    panel.SetValues(48, 97, 71, -1);                          // volume, saturation, rate
    CLiveReading live = LiveReadingFromPanel(panel, "2026-12-13T10:00:00Z");
    // Sensor 0xC7 is reported as the hex text "C7".
    QCOMPARE(live.m_strSensor, std::string("C7"));
    QCOMPARE(live.m_strTime, std::string("2026-12-13T10:00:00Z"));
    QCOMPARE(live.m_spo2, std::optional<double>(97));
    QCOMPARE(live.m_pr, std::optional<double>(71));
    // This sensor fills only saturation and pulse rate. The last value, -1, adds nothing.
    QVERIFY(!live.m_hr && !live.m_temp);
    // The values are still set, but when not measuring no reading is produced.
    panel.SetMeasuring(false);
    QVERIFY(!LiveReadingFromPanel(panel, "t").HasReading());

    panel.SetSensor(0xC9, "体温");
    panel.SetMeasuring(true);
    // 368 tenths becomes 36.8.
    panel.SetValues(368, -1, -1, -1);  // tenths of a degree, shown as 36.8
    QCOMPARE(LiveReadingFromPanel(panel, "t").m_temp, std::optional<double>(36.8));

    panel.SetSensor(0xCE, "心电");
    // For this sensor the first value is not a reading. Only the heart rate row counts: -1 gives
    // nothing and 64 gives m_hr.
    panel.SetValues(512, -1, -1, -1);
    panel.ShowHeartRate(true);
    panel.SetHeartRate(-1);  // shown as "心率: --"
    QVERIFY(!LiveReadingFromPanel(panel, "t").HasReading());
    panel.SetHeartRate(64);
    live = LiveReadingFromPanel(panel, "t");
    QCOMPARE(live.m_hr, std::optional<double>(64));
    QVERIFY(!live.m_pr);
}

QTEST_MAIN(CClassDataTest)
#include "class_data_test.moc"
