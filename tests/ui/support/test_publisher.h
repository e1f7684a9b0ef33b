#pragma once
// A station that is not this program: publishes to a test broker with mosquitto_pub, as the
// given user (empty for an anonymous one).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace somatrix::test {

class CTestPublisher {
public:
    CTestPublisher(int port, QString user, QString password);
    // One message (QoS 1); true when mosquitto_pub succeeded.
    bool Publish(const QString& topic, const QByteArray& payload, bool retain = false) const;
    // Each line of `lines` as one message on `topic` through one client, as fast as it can.
    bool PublishLines(const QString& topic, const QByteArray& lines) const;

private:
    bool Run(QStringList args, const QByteArray& input) const;

    int m_nPort;
    QString m_strUser;
    QString m_strPassword;
};

}  // namespace somatrix::test
