/*
 * Shared helpers for the server tests, all run on the test thread. waitUntil spins that thread's
 * event loop so that signals queued from the server's threads arrive. addTerminal and countRows
 * read and write the FingerClient and Checkinout tables directly. ServerEvents must be watching
 * before the server starts emitting, so that no signal goes unrecorded. RawPeer is a blocking
 * socket whose read keeps any surplus bytes for the next call.
 */
#pragma once

// A terminal server on 127.0.0.1 with an ephemeral port, a database with registered terminals and
// helpers to wait for what arrives from the server's threads.

#include "support/SchemaDatabase.h"
#include "support/simterminal/SimHost.h"
#include "terminals/server/TerminalServer.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>

namespace servertest {

// Processes the test thread's events (queued signals from the server) until pred holds.
template <typename P>
bool waitUntil(P pred, int ms = 5000)
{
    // Returns as soon as pred holds, or false once ms (5 s by default) have passed without it.
    return QTest::qWaitFor(pred, ms);
}

inline void addTerminal(const QSqlDatabase &db, int clientNumber, qint64 machineNo, const QString &name,
                        core::LinkMode linkMode,
                        int recStatus = 0)
{
    QSqlQuery q(db);
    // The machine number is stored as text in Clientid, and the link mode in its stored form; the
    // insert's outcome is not reported to the caller.
    q.prepare(QStringLiteral("insert into FingerClient(ClientNumber, Clientid, ClientName, LinkMode, RecStatus) "
                             "values(:n, :id, :name, :mode, :rs)"));
    q.bindValue(QStringLiteral(":n"), clientNumber);
    q.bindValue(QStringLiteral(":id"), QString::number(machineNo));
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":mode"), core::ToStored(linkMode));
    q.bindValue(QStringLiteral(":rs"), recStatus);
    q.exec();
}

inline int countRows(const QSqlDatabase &db, const QString &where = QString())
{
    QSqlQuery q(db);
    // where is appended as it stands, so it must begin with a space, e.g. " where Userid = '42'".
    q.exec(QStringLiteral("select count(*) from Checkinout") + where);
    q.next();
    return q.value(0).toInt();
}

// What the server reported to the user-interface thread.
struct ServerEvents {
    std::vector<std::pair<int, qint64>> online;
    std::vector<std::tuple<int, qint64, QString>> offline;
    std::vector<int> alarms;
    std::vector<terminals::LivePunch> punches;
    QStringList dropped;

    // The lambdas hold this, so the object must stay at its address for as long as the server can
    // emit.
    void watch(terminals::TerminalServer &server)
    {
        using terminals::TerminalServer;
        QObject::connect(&server, &TerminalServer::terminalOnline, [this](int n, qint64 m) { online.emplace_back(n, m); });
        QObject::connect(&server, &TerminalServer::terminalOffline,
                         [this](int n, qint64 m, const QString &t) { offline.emplace_back(n, m, t); });
        QObject::connect(&server, &TerminalServer::terminalAlarm, [this](int n, qint64) { alarms.push_back(n); });
        QObject::connect(&server, &TerminalServer::punchStored, [this](const terminals::LivePunch &p) { punches.push_back(p); });
        QObject::connect(&server, &TerminalServer::frameDropped, [this](const QString &r) { dropped << r; });
    }
};

// A bare TCP peer on the test thread for byte-exact checks.
class RawPeer {
public:
    explicit RawPeer(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The result is not checked: a failed connect shows up later as a socket that is not in
        // ConnectedState.
        socket.waitForConnected(3000);
    }
    // Polls in 20 ms steps until n bytes are buffered or ms run out. It returns at most n bytes,
    // fewer or none on timeout, and keeps the rest in buffer for the next call.
    QByteArray read(int n, int ms = 3000)
    {
        QDeadlineTimer deadline(ms);
        while (buffer.size() < n && !deadline.hasExpired())
            if (socket.waitForReadyRead(20))
                buffer += socket.readAll();
        QByteArray out = buffer.left(n);
        buffer.remove(0, out.size());
        return out;
    }
    void write(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    bool closedByServer(int ms = 3000)
    {
        QDeadlineTimer deadline(ms);
        // waitForReadyRead lets the socket notice the remote close; bytes that arrive meanwhile
        // stay in the socket, not in buffer.
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
            socket.waitForReadyRead(20);
        return socket.state() != QAbstractSocket::ConnectedState;
    }

    QTcpSocket socket;
    QByteArray buffer;
};

} // namespace servertest
