#include "support/test_broker.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace somatrix::test {

namespace {

// An empty result means neither PATH nor the two sbin folders hold the broker, and HaveMosquitto
// and Start then report false.
QString Mosquitto() {
    QString path = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                              {QStringLiteral("/usr/sbin"),
                                               QStringLiteral("/usr/local/sbin")});
    }
    return path;
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the system just handed out and took back (the broker binds it moments later).
int FreePort() {
    // Binding port 0 lets the system pick a free port, which getsockname then reads back; any
    // failure leaves 0, which Start treats as failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// One connect attempt on loopback, closed at once: true only while something listens on `port`.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool ok =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

}  // namespace

bool HaveMosquitto() {
    return !Mosquitto().isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("mosquitto_pub")).isEmpty();
}

CTestBroker::CTestBroker() = default;

CTestBroker::~CTestBroker() {
    // Terminate lets the broker shut down on its own; kill follows only if it is still running
    // after 3 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool CTestBroker::Start() {
    if (!m_dir.isValid() || !HaveMosquitto()) {
        return false;
    }
    const QString passwords = m_dir.filePath(QStringLiteral("passwd"));
    // -c creates the file anew and -b takes the password from the command line instead of
    // prompting.
    if (QProcess::execute(QStringLiteral("mosquitto_passwd"),
                          {QStringLiteral("-b"), QStringLiteral("-c"), passwords,
                           QLatin1String(kUser), QLatin1String(kPassword)}) != 0) {
        return false;
    }
    m_nPort = FreePort();
    QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (m_nPort == 0 || !config.open(QIODevice::WriteOnly)) {
        return false;
    }
    config.write(QStringLiteral("listener %1 127.0.0.1\n"
                                "allow_anonymous false\n"
                                "password_file %2\n"
                                "persistence false\n")
                     .arg(m_nPort)
                     .arg(passwords)
                     .toUtf8());
    config.close();
    // Merged channels let Log read the broker's stdout and stderr as one stream.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(Mosquitto(), {QStringLiteral("-c"), config.fileName()});
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    // 100 tries 100 ms apart give the 10 s the header promises; a broker that has already exited,
    // for example over its config, ends the wait early with false.
    for (int i = 0; i < 100; ++i) {
        if (Accepts(m_nPort)) {
            return true;
        }
        if (m_process.state() == QProcess::NotRunning) {
            return false;
        }
        QThread::msleep(100);
    }
    return false;
}

namespace {

bool RunPublisher(const QStringList& args, const QByteArray& input) {
    QProcess pub;
    pub.start(QStringLiteral("mosquitto_pub"), args);
    if (!pub.waitForStarted(5000)) {
        return false;
    }
    // Closing stdin gives mosquitto_pub its end of input, without which -s or -l would keep
    // waiting until the 10 s timeout.
    pub.write(input);
    pub.closeWriteChannel();
    return pub.waitForFinished(10000) && pub.exitStatus() == QProcess::NormalExit &&
           pub.exitCode() == 0;
}

}  // namespace

bool CTestBroker::PublishLines(const QString& topic, const QByteArray& lines) const {
    // Without -q, mosquitto_pub's default QoS applies here, unlike the QoS 1 of Publish.
    return RunPublisher({QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(m_nPort), QStringLiteral("-u"), QLatin1String(kUser),
                         QStringLiteral("-P"), QLatin1String(kPassword), QStringLiteral("-t"),
                         topic, QStringLiteral("-l")},
                        lines);
}

bool CTestBroker::Publish(const QString& topic, const QByteArray& payload, bool retain) const {
    QStringList args = {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                        QString::number(m_nPort),  QStringLiteral("-u"), QLatin1String(kUser),
                        QStringLiteral("-P"),      QLatin1String(kPassword), QStringLiteral("-q"),
                        QStringLiteral("1"),       QStringLiteral("-t"), topic,
                        QStringLiteral("-s")};
    if (retain) {
        args << QStringLiteral("-r");
    }
    return RunPublisher(args, payload);
}

QString CTestBroker::Log() const {
    // readAll needs a non-const QProcess; it returns only what arrived since the previous read.
    return QString::fromUtf8(const_cast<QProcess&>(m_process).readAll());
}

}  // namespace somatrix::test
