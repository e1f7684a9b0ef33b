#include "ui/classroom/class_settings_store.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include "ui/classroom/class_texts.h"

namespace somatrix {

namespace {

const QString kGroup = QStringLiteral("ClassData");

}  // namespace

bool CStationSetup::IsConfigured() const {
    return !m_strBroker.trimmed().isEmpty() && !m_strClass.isEmpty() && !m_strStation.isEmpty();
}

CStationSetup LoadStationSetup() {
    QSettings settings;
    settings.beginGroup(kGroup);
    CStationSetup setup;
    setup.m_strBroker = settings.value(QStringLiteral("Broker")).toString();
    setup.m_strClass = settings.value(QStringLiteral("Class")).toString();
    setup.m_strStation = settings.value(QStringLiteral("Station")).toString();
    setup.m_strUser = settings.value(QStringLiteral("User")).toString();
    setup.m_strPassword = settings.value(QStringLiteral("Password")).toString();
    setup.m_bTls = settings.value(QStringLiteral("Tls"), false).toBool();
    setup.m_strCaFile = settings.value(QStringLiteral("CaFile")).toString();
    return setup;
}

void StoreStationSetup(const CStationSetup& setup) {
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("Broker"), setup.m_strBroker);
    settings.setValue(QStringLiteral("Class"), setup.m_strClass);
    settings.setValue(QStringLiteral("Station"), setup.m_strStation);
    settings.setValue(QStringLiteral("User"), setup.m_strUser);
    settings.setValue(QStringLiteral("Password"), setup.m_strPassword);
    settings.setValue(QStringLiteral("Tls"), setup.m_bTls);
    settings.setValue(QStringLiteral("CaFile"), setup.m_strCaFile);
}

bool IsTopicName(const QString& name) {
    if (name.isEmpty() || name.size() > 64) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') ||
            c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

bool ParseBrokerAddress(const QString& address, bool tls, QString& host, int& port) {
    QString text = address.trimmed();
    if (text.isEmpty()) {
        return false;
    }
    if (!text.contains(QStringLiteral("://"))) {
        text.prepend(tls ? QStringLiteral("mqtts://") : QStringLiteral("mqtt://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() ||
        !url.userInfo().isEmpty()) {
        return false;
    }
    host = url.host();
    port = url.port(tls || scheme == QLatin1String("mqtts") ? 8883 : 1883);
    return port > 0 && port <= 65535;
}

QString CheckStationSetup(const CStationSetup& setup) {
    const bool anyName =
        !setup.m_strBroker.trimmed().isEmpty() || !setup.m_strClass.isEmpty() ||
        !setup.m_strStation.isEmpty();
    if (!anyName) {
        return QString();
    }
    if (!setup.IsConfigured()) {
        return QString::fromUtf8(texts::kIncomplete);
    }
    QString host;
    int port = 0;
    if (!ParseBrokerAddress(setup.m_strBroker, setup.m_bTls, host, port)) {
        return QString::fromUtf8(texts::kBrokerRule);
    }
    if (!IsTopicName(setup.m_strClass)) {
        return QString::fromUtf8(texts::kNameRule).arg(QString::fromUtf8(texts::kClassLabel));
    }
    if (!IsTopicName(setup.m_strStation)) {
        return QString::fromUtf8(texts::kNameRule).arg(QString::fromUtf8(texts::kStationLabel));
    }
    if (setup.m_bTls && !setup.m_strCaFile.isEmpty() && !QFileInfo::exists(setup.m_strCaFile)) {
        return QString::fromUtf8(texts::kCaFileMissing).arg(setup.m_strCaFile);
    }
    return QString();
}

}  // namespace somatrix
