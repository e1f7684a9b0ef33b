#pragma once
// The class's independent listener: a mosquitto_sub on a test broker, everything it hears kept
// in order as (last topic level, JSON payload).
#include <QProcess>
#include <QString>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace somatrix::test {

class CClassListener {
public:
    // `filter` as MQTT topics are filtered, "somatrix/9A/#".
    CClassListener(int port, const QString& filter) {
        m_process.start(QStringLiteral("mosquitto_sub"),
                        {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(port), QStringLiteral("-q"), QStringLiteral("1"),
                         QStringLiteral("-v"), QStringLiteral("-t"), filter});
    }
    ~CClassListener() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // The payloads heard so far on topics ending in "/`kind`" (topics hold no spaces here, so
    // the "-v" lines split at the first).
    std::vector<nlohmann::json> Of(const QString& kind) {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            const qsizetype space = line.indexOf(' ');
            m_heard.emplace_back(
                QString::fromUtf8(line.left(space)).section(QLatin1Char('/'), -1),
                nlohmann::json::parse(line.mid(space + 1).toStdString(), nullptr, false));
        }
        std::vector<nlohmann::json> out;
        for (const auto& [k, payload] : m_heard) {
            if (k == kind) {
                out.push_back(payload);
            }
        }
        return out;
    }
    bool HasState(const char* state) {
        for (const nlohmann::json& status : Of(QStringLiteral("status"))) {
            if (status.value("state", "") == state) {
                return true;
            }
        }
        return false;
    }
    std::string LastState() {
        const std::vector<nlohmann::json> statuses = Of(QStringLiteral("status"));
        return statuses.empty() ? std::string() : statuses.back().value("state", "");
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
    std::vector<std::pair<QString, nlohmann::json>> m_heard;
};

}  // namespace somatrix::test
