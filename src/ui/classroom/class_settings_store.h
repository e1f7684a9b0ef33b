#pragma once
// The station's class-data settings as the operator typed them, kept in QSettings (group
// "ClassData"): the broker's address, the class code, the station's name, the user name and
// password (stored as typed; the dialog says so), TLS and its CA file. Publishing stays off
// until the broker, the class and the station are all set; the teacher's board needs only the
// broker and the class. GUI thread.
#include <QString>

#include "classroom/mqtt_link.h"

namespace somatrix {

struct CStationSetup {
    QString m_strBroker;  // "mqtt://host:1883", "mqtts://host:8883" or a bare host name
    QString m_strClass;
    QString m_strStation;
    QString m_strUser;
    QString m_strPassword;
    bool m_bTls = false;
    QString m_strCaFile;

    // Broker and class given: the board can listen (the teacher's machine needs no station).
    bool HasClass() const;
    // Broker, class and station given: the station publishes.
    bool IsConfigured() const;
    bool operator==(const CStationSetup&) const = default;
};

CStationSetup LoadStationSetup();
void StoreStationSetup(const CStationSetup& setup);

// The same for the link.
CClassSettings ToClassSettings(const CStationSetup& setup);

// What is wrong with `setup` in the operator's words, or empty when it may be saved (all empty
// is allowed, and so is an empty station: publishing off).
QString CheckStationSetup(const CStationSetup& setup);

}  // namespace somatrix

namespace somatrix {

// Connects once to the broker of `setup` (at most 5 s) and says in Chinese what failed, or
// returns an empty text. Blocks: call it off the window's thread.
QString TestStationConnection(const CStationSetup& setup);

}  // namespace somatrix
