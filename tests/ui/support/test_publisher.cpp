/*
 * Publishes to a localhost broker by running mosquitto_pub: Publish and PublishLines pick the
 * message options, and Run appends host, port and credentials, feeds the input on stdin, and
 * succeeds only on a normal exit with code 0.
 */
#include "support/test_publisher.h"

#include <QProcess>

namespace somatrix::test {

CTestPublisher::CTestPublisher(int port, QString user, QString password)
    : m_nPort(port), m_strUser(std::move(user)), m_strPassword(std::move(password)) {}

bool CTestPublisher::Run(QStringList args, const QByteArray& input) const {
    args << QStringLiteral("-h") << QStringLiteral("127.0.0.1") << QStringLiteral("-p")
         << QString::number(m_nPort);
    // An empty user sends no -u or -P, so the client connects anonymously.
    if (!m_strUser.isEmpty()) {
        args << QStringLiteral("-u") << m_strUser << QStringLiteral("-P") << m_strPassword;
    }
    QProcess pub;
    pub.start(QStringLiteral("mosquitto_pub"), args);
    if (!pub.waitForStarted(5000)) {
        return false;
    }
    pub.write(input);
    // Closing stdin ends the -s or -l input so the process can finish.
    pub.closeWriteChannel();
    return pub.waitForFinished(10000) && pub.exitStatus() == QProcess::NormalExit &&
           pub.exitCode() == 0;
}

bool CTestPublisher::Publish(const QString& topic, const QByteArray& payload, bool retain) const {
    QStringList args = {QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), topic,
                        QStringLiteral("-s")};
    if (retain) {
        args << QStringLiteral("-r");
    }
    return Run(args, payload);
}

bool CTestPublisher::PublishLines(const QString& topic, const QByteArray& lines) const {
    return Run({QStringLiteral("-t"), topic, QStringLiteral("-l")}, lines);
}

}  // namespace somatrix::test
