#pragma once
// The station's class-data settings as the operator typed them, kept in QSettings (group
// "ClassData"): the broker's address, the class code, the station's name, the user name and
// password (stored as typed; the dialog says so), TLS and its CA file. Publishing stays off
// until the broker, the class and the station are all set. GUI thread.
#include <QString>

namespace somatrix {

struct CStationSetup {
    QString m_strBroker;  // "mqtt://host:1883", "mqtts://host:8883" or a bare host name
    QString m_strClass;
    QString m_strStation;
    QString m_strUser;
    QString m_strPassword;
    bool m_bTls = false;
    QString m_strCaFile;

    // All three names given: the station publishes, the board listens.
    bool IsConfigured() const;
    bool operator==(const CStationSetup&) const = default;
};

CStationSetup LoadStationSetup();
void StoreStationSetup(const CStationSetup& setup);

// Whether `name` may stand in a topic: not empty, at most 64 characters, no '/', '+', '#' and
// no control characters.
bool IsTopicName(const QString& name);

// The broker's host and port from "mqtt://host:port", "mqtts://host:port", "host:port" or
// "host" (1883, or 8883 with TLS); false when the address is malformed.
bool ParseBrokerAddress(const QString& address, bool tls, QString& host, int& port);

// What is wrong with `setup` in the operator's words, or empty when it may be saved (all empty
// is allowed: publishing off).
QString CheckStationSetup(const CStationSetup& setup);

}  // namespace somatrix
