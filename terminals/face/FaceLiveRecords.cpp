/*
 * Receives the live recognitions and connection notices that face terminals push to the server,
 * and matches the sending serial to a registered face terminal in FingerClient. Each live
 * recognition is stored as a punch. Both signals are queued onto this object's thread, so the
 * database connection from the supplied function is used there. Records that cannot be stored are
 * logged and announced through recordDropped, and only a newly stored punch is announced through
 * punchStored.
 */
#include "terminals/face/FaceLiveRecords.h"

#include "terminals/face/FaceOperations.h"
#include "terminals/face/IFaceServer.h"
#include "terminals/records/PunchStore.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QVariant>

namespace terminals {

namespace {

constexpr int kLiveStatus = 1; // other statuses of a recognition are not attendance
Q_LOGGING_CATEGORY(faceLiveLog, "palvenora.face.live")

} // namespace

FaceLiveRecords::FaceLiveRecords(IFaceServer &server, std::function<QSqlDatabase()> database, QObject *parent)
    : QObject(parent), m_database(std::move(database))
{
    // Queued to this object's thread whichever thread the server emits on.
    connect(&server, &IFaceServer::OnEventCTrapAccess, this, &FaceLiveRecords::handleTrapAccess, Qt::QueuedConnection);
    connect(&server, &IFaceServer::OnEventCConnect, this,
            [this](const FaceEventHeader &header, const FaceConnection &) { handleConnect(header); }, Qt::QueuedConnection);
}

std::optional<FaceLiveRecords::Terminal> FaceLiveRecords::registeredFaceTerminal(const QSqlDatabase &db,
                                                                                 const QString &serial) const
{
    // A blank serial is never looked up, so it matches no terminal.
    if (serial.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q(db);
    // The serial is kept in IPaddress and compared case-insensitively; DeviceType 1 limits the
    // match to face terminals, and only the first row is used.
    q.prepare(QStringLiteral("SELECT ClientNumber, Clientid, ClientName, RecStatus FROM FingerClient "
                             "WHERE lower(IPaddress) = lower(:sn) AND DeviceType = 1"));
    q.bindValue(QStringLiteral(":sn"), serial.trimmed());
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Terminal{q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toInt()};
}

void FaceLiveRecords::drop(const QString &reason)
{
    qCInfo(faceLiveLog).noquote() << reason;
    emit recordDropped(reason);
}

void FaceLiveRecords::handleConnect(const FaceEventHeader &header)
{
    // The serial is remembered even when no database is open or the terminal is not registered.
    m_lastSerial = header.devSn;
    const QSqlDatabase db = m_database ? m_database() : QSqlDatabase();
    if (!db.isOpen())
        return;
    if (const auto terminal = registeredFaceTerminal(db, header.devSn))
        emit terminalOnline(terminal->clientNumber);
}

void FaceLiveRecords::handleTrapAccess(const FaceEventHeader &header, const FaceLiveRecord &record)
{
    // This is checked before the database is touched, so non-attendance recognitions are dropped
    // silently rather than through drop().
    if (record.status != kLiveStatus)
        return;
    const QSqlDatabase db = m_database ? m_database() : QSqlDatabase();
    if (!db.isOpen()) {
        drop(QStringLiteral("face record of %1 from %2: no database").arg(record.userId).arg(header.devSn));
        return;
    }
    const auto terminal = registeredFaceTerminal(db, header.devSn);
    if (!terminal) {
        drop(QStringLiteral("face record of %1 from serial %2, not a registered face terminal").arg(record.userId).arg(header.devSn));
        return;
    }
    // The terminal's RecStatus and ClientNumber shape the punch, and FacePunch yields none when
    // recTime cannot be read.
    RecordStorageRules rules;
    rules.recStatus = terminal->recStatus;
    rules.sensorId = terminal->clientNumber;
    const auto punch = FacePunch(record.userId, record.recTime, record.recType, rules);
    if (!punch) {
        drop(QStringLiteral("face record of %1 from %2: unreadable time \"%3\"").arg(record.userId).arg(header.devSn, record.recTime));
        return;
    }
    PunchWriter writer(db);
    const PunchBatchResult r = writer.store({*punch});
    if (!r.ok || r.stored == 0)
        return; // already stored (the terminal repeats itself), or refused: nothing to show
    LivePunch live;
    live.punch = *punch;
    live.machineNo = terminal->machineNo;
    live.clientNumber = terminal->clientNumber;
    live.clientName = terminal->name;
    live.pushed = true;
    emit punchStored(live);
}

} // namespace terminals
