/*
 * Moves the station setup between the operator's form, QSettings and the link. LoadStationSetup
 * and StoreStationSetup read and write the same seven keys under one group. ToClassSettings
 * converts the setup to the link's std::string settings, and CheckStationSetup validates a setup
 * before it is saved. TestStationConnection builds the link settings the same way and blocks on
 * one broker connection attempt.
 */
#include "ui/classroom/class_settings_store.h"

#include <QFileInfo>
#include <QSettings>

#include "classroom/class_topics.h"
#include "ui/classroom/class_texts.h"

namespace somatrix {

namespace {

// Every key that LoadStationSetup and StoreStationSetup use lives under this group; renaming it
// would leave saved setups unread.
const QString kGroup = QStringLiteral("ClassData");

}  // namespace

// Only the broker is trimmed, so a broker made of spaces counts as missing while a class made of
// spaces does not.
bool CStationSetup::HasClass() const {
    return !m_strBroker.trimmed().isEmpty() && !m_strClass.isEmpty();
}

bool CStationSetup::IsConfigured() const {
    return HasClass() && !m_strStation.isEmpty();
}

CStationSetup LoadStationSetup() {
    QSettings settings;
    settings.beginGroup(kGroup);
    CStationSetup setup;
    // Keys never stored read back as empty strings and Tls as false, which yields an unconfigured
    // setup.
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

CClassSettings ToClassSettings(const CStationSetup& setup) {
    CClassSettings settings;
    // The broker is trimmed here as in HasClass and CheckStationSetup, so spaces typed around the
    // address never reach the link; the other texts pass as typed.
    settings.m_strBroker = setup.m_strBroker.trimmed().toStdString();
    settings.m_strClass = setup.m_strClass.toStdString();
    settings.m_strStation = setup.m_strStation.toStdString();
    settings.m_strUser = setup.m_strUser.toStdString();
    settings.m_strPassword = setup.m_strPassword.toStdString();
    settings.m_bTls = setup.m_bTls;
    settings.m_strCaFile = setup.m_strCaFile.toStdString();
    return settings;
}

QString CheckStationSetup(const CStationSetup& setup) {
    // User, password, TLS and CA file do not count toward this: a setup with only those filled in
    // is accepted as empty.
    const bool anyName = !setup.m_strBroker.trimmed().isEmpty() || !setup.m_strClass.isEmpty() ||
                         !setup.m_strStation.isEmpty();
    if (!anyName) {
        return QString();
    }
    // The checks run in this order and stop at the first failure, so the operator sees one reason
    // at a time; a missing class, for example, is reported before a malformed broker address.
    if (setup.m_strBroker.trimmed().isEmpty() || setup.m_strClass.isEmpty()) {
        return QString::fromUtf8(texts::kIncomplete);
    }
    std::string error;
    if (!ParseBrokerUrl(setup.m_strBroker.trimmed().toStdString(), error)) {
        return QString::fromStdString(error);
    }
    if (!IsValidClassName(setup.m_strClass.toStdString())) {
        return QString::fromUtf8(texts::kNameRule).arg(QString::fromUtf8(texts::kClassLabel));
    }
    // An empty station is allowed (publishing stays off), but a given one must follow the same
    // name rule as the class.
    if (!setup.m_strStation.isEmpty() && !IsValidClassName(setup.m_strStation.toStdString())) {
        return QString::fromUtf8(texts::kNameRule).arg(QString::fromUtf8(texts::kStationLabel));
    }
    // The CA file is checked only when TLS is on and a file is named, so an empty path passes.
    if (setup.m_bTls && !setup.m_strCaFile.isEmpty() && !QFileInfo::exists(setup.m_strCaFile)) {
        return QString::fromUtf8(texts::kCaFileMissing).arg(setup.m_strCaFile);
    }
    return QString();
}

}  // namespace somatrix

namespace somatrix {

QString TestStationConnection(const CStationSetup& setup) {
    // 5.0 is the connection time limit, which the header gives as at most 5 s.
    return QString::fromStdString(TestBrokerConnection(ToClassSettings(setup), 5.0));
}

}  // namespace somatrix
