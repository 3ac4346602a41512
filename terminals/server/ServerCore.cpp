#include "terminals/server/ServerCore.h"

#include "core/shutdown/ClosingFlag.h"
#include "platform/Clock.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/protocol/CommandCodes.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTerminalServer, "palvenora.terminalserver")

namespace terminals {

namespace {

constexpr int kListenQueue = 20;          // connections accepted but not yet taken up
constexpr int kPeerIpWidth = 20;
constexpr qint64 kSocketBuffer = qint64{64} * 1024; // what a connection may have read ahead of the server
constexpr int kBadFramesLogged = 3;       // bad frames in a row written one by one, the rest summed up
constexpr int kDropsReported = 10;        // dropped frames reported per connection

// The work code a terminal puts into a push that carries no punch.
bool isEmptyPush(const Frame &frame)
{
    return quint8(frame.data[11]) == 0x0F && quint8(frame.data[12]) == 0xF0 && quint8(frame.data[13]) == 0x00;
}

QString nowText()
{
    return platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

ServerCore::ServerCore(std::shared_ptr<ConnList> connections, std::shared_ptr<ClientModeDirectory> terminals,
                       std::shared_ptr<PushQueue> pushes)
    : m_connections(std::move(connections)), m_terminals(std::move(terminals)), m_pushes(std::move(pushes)),
      m_server(new QTcpServer(this)), m_sweep(new QTimer(this))
{
    m_server->setMaxPendingConnections(kListenQueue);
    connect(m_server, &QTcpServer::newConnection, this, &ServerCore::onNewConnection);
    connect(m_sweep, &QTimer::timeout, this, &ServerCore::sweep);
}

void ServerCore::setLimits(const ServerLimits &limits)
{
    if (limits.refusedIdsRemembered != m_limits.refusedIdsRemembered
        || limits.refusedReportIntervalMs != m_limits.refusedReportIntervalMs) {
        reportRefused(platform::Clock::now(), true);
        m_refused = RefusedIds(limits.refusedIdsRemembered, limits.refusedReportIntervalMs);
    }
    m_limits = limits;
    if (m_sweep->isActive())
        m_sweep->start(m_limits.sweepIntervalMs);
}

bool ServerCore::listen(const QHostAddress &address, quint16 port, QString *error)
{
    stop();
    // Many terminals connect at once after a power cut: the kernel's default queue of 50 overflows,
    // and a terminal left half-open by a SYN cookie waits for ever, since the server speaks first.
    m_server->setListenBacklogSize(m_limits.listenBacklog);
    if (m_server->listen(address, port)) {
        m_sweep->start(m_limits.sweepIntervalMs);
        return true;
    }
    if (error)
        *error = m_server->errorString();
    return false;
}

quint16 ServerCore::port() const
{
    return m_server->serverPort();
}

bool ServerCore::isListening() const
{
    return m_server->isListening();
}

void ServerCore::stop()
{
    m_server->close();
    m_sweep->stop();
    reportRefused(platform::Clock::now(), true);
    for (const Record &record : std::exchange(m_paused, {}))
        if (record->heldPush && m_pushes->add(*std::exchange(record->heldPush, std::nullopt)))
            emit pushesWaiting(); // read from a registered terminal: it is stored
    for (const Record &record : m_connections->takeAll()) {
        const bool wasBound = !record->MachineIdText.isEmpty(); // the list is out of reach now
        record->detach();
        flushBadFrameSummary(record);
        if (QTcpSocket *socket = record->socket) {
            record->socket = nullptr;
            QObject::disconnect(socket, nullptr, this, nullptr);
            socket->abort();
            socket->deleteLater();
        }
        if (wasBound && !core::Closing)
            if (auto t = m_terminals->find(record->boundId))
                emit terminalOffline(t->clientNumber, t->machineNo, nowText());
    }
}

void ServerCore::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (core::Closing || !makeRoomForConnection()) {
            if (!core::Closing)
                emit connectionClosed(socket->peerAddress().toString(), QStringLiteral("too many connections"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const QDateTime now = platform::Clock::now();
        auto record = std::make_shared<TPeerRecord>(socket->peerAddress().toString().left(kPeerIpWidth), now, this);
        record->socket = socket;
        socket->setParent(this);
        socket->setReadBufferSize(kSocketBuffer);
        connect(socket, &QTcpSocket::readyRead, this, [this, record] { onReadyRead(record); });
        connect(socket, &QTcpSocket::disconnected, this, [this, record] { onDisconnected(record); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, record](QAbstractSocket::SocketError) {
            if (record->socket && record->socket->state() != QAbstractSocket::ConnectedState)
                onDisconnected(record);
        });
        m_connections->add(record);
        socket->write(GreetingFrame());
    }
}

// At the cap a connection bound to an id that is not registered makes room first (any peer on the
// LAN can answer the greeting with a made-up id), then the oldest one that has not said who it is;
// when every connection is a registered terminal's, the newcomer is refused.
bool ServerCore::makeRoomForConnection()
{
    if (m_connections->size() < m_limits.maxConnections)
        return true;
    const std::vector<Record> records = m_connections->records();
    for (const Record &record : records)
        if (record->socket && boundToUnregisteredId(*record)) {
            const quint32 id = record->boundId;
            closeConnection(record, QStringLiteral("terminal id %1 is not registered, closed to make room").arg(id));
            m_refused.add(id);
            return m_connections->size() < m_limits.maxConnections;
        }
    for (const Record &record : records)
        if (!record->identified && record->socket) {
            closeConnection(record, QStringLiteral("unidentified, closed to make room"));
            return m_connections->size() < m_limits.maxConnections;
        }
    return false;
}

bool ServerCore::boundToUnregisteredId(const TPeerRecord &record) const
{
    // Asked now, not at binding: a terminal registered since then keeps its connection.
    return record.identified && !m_terminals->find(record.boundId);
}

void ServerCore::onDisconnected(const Record &record)
{
    QTcpSocket *socket = record->socket;
    if (!socket)
        return; // already handled
    record->socket = nullptr;
    socket->deleteLater();
    record->detach();
    flushBadFrameSummary(record);
    const bool wasBound = !record->MachineIdText.isEmpty();
    const bool stillConnected = m_connections->remove(record);
    if (!wasBound || stillConnected || core::Closing)
        return;
    if (auto t = m_terminals->find(record->boundId))
        emit terminalOffline(t->clientNumber, t->machineNo, nowText());
}

void ServerCore::onReadyRead(const Record &record)
{
    QTcpSocket *socket = record->socket;
    if (!socket || record->paused)
        return; // a paused connection's bytes wait in its bounded socket buffer
    const ReadTime now(platform::Clock::now());
    record->reader.append(socket->readAll());
    readFrames(record, now);
    // A frame left incomplete starts its clock here; the sweep gives up on it when it stays so.
    if (record->reader.pending() == 0) {
        record->stallPosition = -1;
    } else if (record->stallPosition != record->reader.position()) {
        record->stallPosition = record->reader.position();
        record->stallSince = now.at;
    }
}

void ServerCore::readFrames(const Record &record, const ReadTime &now)
{
    while (!record->paused) {
        if (core::Closing)
            return;
        std::optional<FrameReader::Item> item = record->reader.next();
        if (!item)
            return;
        switch (item->verdict) {
        case FrameReader::Verdict::Frame:
            flushBadFrameSummary(record);
            record->badInRow = 0;
            record->LastFrameTime = now.at;
            handleFrame(record, item->frame, now);
            break;
        case FrameReader::Verdict::Garbage:
            break;
        case FrameReader::Verdict::BadLength:
        case FrameReader::Verdict::BadChecksum:
        case FrameReader::Verdict::Abandoned:
            noteBadFrame(record, item->span, item->bytes);
            break;
        }
        if (!record->socket)
            return; // the frame ended the connection
    }
}

void ServerCore::noteBadFrame(const Record &record, qsizetype span, const QByteArray &head)
{
    ++record->badInRow;
    if (record->badLogged < kBadFramesLogged) {
        ++record->badLogged;
        if (m_log)
            m_log->badReply(head, span);
    } else {
        ++record->badSuppressed;
        record->badSuppressedBytes += span;
    }
    if (record->badInRow >= m_limits.badFramesInRow)
        closeConnection(record, QStringLiteral("%1 bad frames without a good one").arg(record->badInRow));
}

void ServerCore::flushBadFrameSummary(const Record &record)
{
    if (record->badSuppressed > 0 && m_log)
        m_log->suppressedBadFrames(record->badSuppressed, record->badSuppressedBytes);
    record->badSuppressed = record->badSuppressedBytes = 0;
    record->badLogged = 0;
}

void ServerCore::handleFrame(const Record &record, const Frame &frame, const ReadTime &now)
{
    ++record->framesIn;
    switch (frame.command) {
    case cmd::KeepAlive: {
        ++record->keepAlives;
        if (record->lastKeepAliveMs)
            record->keepAlivePeriodMs = std::max(record->keepAlivePeriodMs, now.msecs - *record->lastKeepAliveMs);
        record->lastKeepAliveMs = now.msecs;
        if (frame.id != 0)
            bindTo(record, frame.id, false);
        if (record->socket)
            record->socket->write(KeepAliveAnswerFrame(frame.id));
        return;
    }
    case cmd::GreetingReply:
        if (frame.id != 0)
            bindTo(record, frame.id, true);
        return;
    case cmd::PushedRecord:
        if (frame.data.size() != kRecordSize || isEmptyPush(frame))
            return;
        handlePush(record, frame);
        return;
    case cmd::KeepAliveAnswer:
        return;
    default:
        break;
    }
    // A reply, or a status report.
    if (m_log)
        m_log->reply(frame.raw);
    if (record->deliverReply(frame))
        return;
    if (frame.command == cmd::StatusReport) {
        if (auto t = boundTerminal(record, frame, "status report"); t && !frame.data.isEmpty() && (quint8(frame.data[0]) & 0x02))
            emit terminalAlarm(t->clientNumber, t->machineNo);
        return;
    }
    drop(record, QStringLiteral("reply 0x%1 with no request waiting for it").arg(frame.command, 2, 16, QLatin1Char('0')));
}

void ServerCore::handlePush(const Record &record, const Frame &frame)
{
    const std::optional<ClientModeTerminal> terminal = boundTerminal(record, frame, "pushed record");
    if (!terminal)
        return;
    PushedRecord push{DecodeRecord(frame.data), *terminal};
    if (m_pushes->full()) {
        // The store is behind: this connection waits, and TCP holds its terminal back.
        record->heldPush = std::move(push);
        record->paused = true;
        m_pushes->noteWaiting();
        m_paused.push_back(record);
        emit readingPaused(int(m_paused.size()));
        return;
    }
    if (m_pushes->add(std::move(push)))
        emit pushesWaiting();
}

void ServerCore::resumeReading()
{
    const ReadTime now(platform::Clock::now());
    for (const Record &record : std::exchange(m_paused, {})) {
        if (record->heldPush && m_pushes->add(*std::exchange(record->heldPush, std::nullopt)))
            emit pushesWaiting();
        record->paused = false;
        if (!record->socket)
            continue; // it ended while it waited
        record->LastFrameTime = now.at; // the wait was the server's, not the terminal's silence
        readFrames(record, now);
        onReadyRead(record); // what its socket buffered meanwhile
    }
    emit readingPaused(int(m_paused.size()));
}

void ServerCore::reportRefused(const QDateTime &now, bool force)
{
    if (const std::optional<RefusedIds::Report> report = m_refused.due(now, force))
        emit unregisteredRefused(report->count, report->lastId);
}

void ServerCore::sweep()
{
    const QDateTime now = platform::Clock::now();
    reportRefused(now, false);
    for (const Record &record : m_connections->records()) {
        if (!record->socket || record->paused)
            continue;
        if (!record->identified) {
            if (record->ConnectTime.msecsTo(now) > m_limits.identifyTimeoutMs) {
                closeConnection(record, QStringLiteral("did not identify itself in %1 s").arg(m_limits.identifyTimeoutMs / 1000));
                continue;
            }
        } else if (record->LastFrameTime.msecsTo(now) > silenceLimitMs(*record)) {
            closeConnection(record, QStringLiteral("silent for %1 s").arg(record->LastFrameTime.msecsTo(now) / 1000));
            continue;
        }
        if (record->reader.pending() > 0 && record->stallPosition == record->reader.position()
            && record->stallSince.msecsTo(now) > m_limits.partialFrameTimeoutMs) {
            // A start byte whose frame never completes: give it up and read on after it.
            if (std::optional<FrameReader::Item> item = record->reader.abandonStart())
                noteBadFrame(record, item->span, item->bytes);
            if (record->socket) {
                readFrames(record, ReadTime(now));
                record->stallPosition = record->reader.pending() > 0 ? record->reader.position() : -1;
                record->stallSince = now;
            }
        }
    }
}

// Learned from the terminal's longest gap between keep-alives, but never shorter than the limit of a
// terminal that sent a single one: a few quick keep-alives after connecting must not shorten it.
qint64 ServerCore::silenceLimitMs(const TPeerRecord &record) const
{
    const qint64 periods = m_limits.silentKeepAlivePeriods;
    const qint64 learned = record.keepAlivePeriodMs * periods;
    const qint64 standard = qint64(m_limits.keepAlivePeriodMs) * periods;
    return std::max({learned, standard, qint64(m_limits.minSilenceMs)});
}

void ServerCore::bindTo(const Record &record, quint32 id, bool announce)
{
    record->identified = true;
    const bool newBinding = record->boundId != id || record->MachineIdText.isEmpty();
    const std::optional<ClientModeTerminal> terminal = m_terminals->find(id);
    const QString clientNumberText = terminal ? QString::number(terminal->clientNumber) : QString();
    const auto older = m_connections->bind(record, id, clientNumberText);
    for (const Record &old : older) {
        old->detach(); // an exchange waiting on it ends now and finds the new connection
        if (old->socket)
            old->socket->abort();
    }
    if (!terminal) {
        if (newBinding)
            drop(record, QStringLiteral("terminal id %1 is not registered in client mode").arg(id));
        return;
    }
    if (announce || newBinding)
        emit terminalOnline(terminal->clientNumber, terminal->machineNo);
}

std::optional<ClientModeTerminal> ServerCore::boundTerminal(const Record &record, const Frame &frame, const char *what)
{
    if (record->MachineIdText.isEmpty() || frame.id != record->boundId) {
        drop(record, QStringLiteral("%1 for id %2 on a connection bound to %3")
                         .arg(QLatin1String(what))
                         .arg(frame.id)
                         .arg(record->MachineIdText.isEmpty() ? QStringLiteral("nothing") : record->MachineIdText));
        return std::nullopt;
    }
    auto terminal = m_terminals->find(frame.id);
    if (!terminal)
        drop(record, QStringLiteral("%1 from terminal id %2, not registered in client mode").arg(QLatin1String(what)).arg(frame.id));
    return terminal;
}

void ServerCore::drop(const Record &record, const QString &reason)
{
    // A peer that sends nothing but frames to drop must not flood the log and the window.
    if (record->dropsReported > kDropsReported)
        return;
    const bool last = ++record->dropsReported > kDropsReported;
    const QString text = record->PeerIP + QStringLiteral(": ")
        + (last ? QStringLiteral("further dropped frames are not reported") : reason);
    qCInfo(lcTerminalServer).noquote() << text;
    emit frameDropped(text);
}

void ServerCore::closeConnection(const Record &record, const QString &reason)
{
    qCInfo(lcTerminalServer).noquote() << record->PeerIP + QStringLiteral(": closed, ") + reason;
    emit connectionClosed(record->PeerIP, reason);
    if (record->socket)
        record->socket->abort();
}

} // namespace terminals
