#pragma once
// "班级数据…" of the View menu: where the station sends its class data. The fields are stored
// in QSettings when the operator presses OK; "测试连接" tries the broker with what is typed, on a
// thread of its own, and says in Chinese what failed, so the window never waits for the network.
#include <QDialog>
#include <functional>

#include "ui/classroom/class_settings_store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace somatrix {

// Connects to the broker of `setup` and returns what failed in the operator's words, or an empty
// text when the broker accepted the station. Runs on a worker thread; must not touch widgets.
using CConnectionTest = std::function<QString(const CStationSetup& setup)>;

class CDlgClassData : public QDialog {
    Q_OBJECT
public:
    CDlgClassData(const CStationSetup& setup, CConnectionTest test, QWidget* parent = nullptr);

    // What the fields say now.
    CStationSetup Setup() const;
    // Checks and stores the fields; stays open and says why when they are not acceptable.
    void accept() override;

    QLineEdit* BrokerEdit() const { return m_pBroker; }
    QLineEdit* ClassEdit() const { return m_pClass; }
    QLineEdit* StationEdit() const { return m_pStation; }
    QLineEdit* UserEdit() const { return m_pUser; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QCheckBox* TlsCheck() const { return m_pTls; }
    QLineEdit* CaFileEdit() const { return m_pCaFile; }
    QPushButton* TestButton() const { return m_pTest; }
    // What the last test or check said.
    QLabel* ResultLabel() const { return m_pResult; }
    bool IsTesting() const { return m_bTesting; }

signals:
    // A connection test ended; `error` is empty when it passed.
    void TestFinished(const QString& error);

private:
    void Fill(const CStationSetup& setup);
    void OnTest();
    void OnTestDone(const QString& error);
    void OnBrowseCaFile();
    void UpdateStates();
    void ShowResult(const QString& text, bool failed);

    CConnectionTest m_test;
    QLineEdit* m_pBroker = nullptr;
    QLineEdit* m_pClass = nullptr;
    QLineEdit* m_pStation = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QCheckBox* m_pTls = nullptr;
    QLineEdit* m_pCaFile = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pTest = nullptr;
    QLabel* m_pResult = nullptr;
    QLabel* m_pState = nullptr;
    bool m_bTesting = false;
};

}  // namespace somatrix
