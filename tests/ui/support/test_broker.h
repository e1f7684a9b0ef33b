#pragma once
// A real mosquitto broker for a test: its own folder, a free localhost port, a password file
// with one user, no anonymous clients. Stopped and removed with the object. Publishing helpers
// run mosquitto_pub against it.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace somatrix::test {

class CTestBroker {
public:
    static constexpr const char* kUser = "station";
    static constexpr const char* kPassword = "richtig";

    CTestBroker();
    ~CTestBroker();
    CTestBroker(const CTestBroker&) = delete;
    CTestBroker& operator=(const CTestBroker&) = delete;

    // Started and accepting connections (within 10 s).
    bool Start();
    int Port() const { return m_nPort; }
    QString Url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(m_nPort); }
    // Publishes `payload` on `topic` (QoS 1, optionally retained) as the broker's user; true when
    // mosquitto_pub succeeded.
    bool Publish(const QString& topic, const QByteArray& payload, bool retain = false) const;
    // Publishes each of `lines` as one message on `topic` through one client, as fast as it can.
    bool PublishLines(const QString& topic, const QByteArray& lines) const;
    QString Log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_nPort = 0;
};

// Whether mosquitto and its tools are installed (tests are skipped otherwise).
bool HaveMosquitto();

}  // namespace somatrix::test
