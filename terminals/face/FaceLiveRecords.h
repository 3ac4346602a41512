#pragma once

#include "terminals/face/FaceEvents.h"
#include "terminals/realtime/LivePunch.h"

#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <optional>

namespace terminals {

class IFaceServer;

// The face server's own events on the user-interface thread: live recognitions stored in
// Checkinout, connections marked on the terminal list. A live record (status 1) is stored only when
// its serial is a registered face terminal's FingerClient.IPAddress (case ignored), with that
// terminal's number and RecStatus, verify flag 16, once per person and second; records of other
// serials are logged and dropped, like the pushes of unregistered terminals.
class FaceLiveRecords : public QObject {
    Q_OBJECT
public:
    // database: the user-interface thread's connection (none or closed: nothing is stored).
    FaceLiveRecords(IFaceServer &server, std::function<QSqlDatabase()> database, QObject *parent = nullptr);

    // The serial of the last terminal that connected; "0" before any (the add-terminal panel's prefill).
    const QString &lastConnectedSerial() const { return m_lastSerial; }

    void handleTrapAccess(const terminals::FaceEventHeader &header, const terminals::FaceLiveRecord &record);
    void handleConnect(const terminals::FaceEventHeader &header);

signals:
    void punchStored(const terminals::LivePunch &punch);
    void terminalOnline(int clientNumber);
    void recordDropped(const QString &reason);

private:
    struct Terminal {
        int clientNumber = 0;
        qint64 machineNo = 0;
        QString name;
        int recStatus = 0;
    };
    std::optional<Terminal> registeredFaceTerminal(const QSqlDatabase &db, const QString &serial) const;
    void drop(const QString &reason);

    std::function<QSqlDatabase()> m_database;
    QString m_lastSerial = QStringLiteral("0");
};

} // namespace terminals
