#include "terminals/server/TerminalServer.h"

#include "core/shutdown/ClosingFlag.h"
#include "platform/Clock.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/server/PushStore.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcTerminalServer, "palvenora.terminalserver")

namespace terminals {

namespace {

constexpr int kListenQueue = 20;
constexpr int kPeerIpWidth = 20;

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

ServerCore::ServerCore(std::shared_ptr<ConnList> connections, std::shared_ptr<ClientModeDirectory> terminals)
    : m_connections(std::move(connections)), m_terminals(std::move(terminals)), m_server(new QTcpServer(this))
{
    m_server->setMaxPendingConnections(kListenQueue);
    connect(m_server, &QTcpServer::newConnection, this, &ServerCore::onNewConnection);
}

bool ServerCore::listen(const QHostAddress &address, quint16 port, QString *error)
{
    stop();
    if (m_server->listen(address, port))
        return true;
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
    for (const std::shared_ptr<TPeerRecord> &record : m_connections->takeAll()) {
        const bool wasBound = !record->MachineIdText.isEmpty(); // the list is out of reach now
        record->detach();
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
        if (core::Closing) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto record = std::make_shared<TPeerRecord>(socket->peerAddress().toString().left(kPeerIpWidth),
                                                    platform::Clock::now(), this);
        record->socket = socket;
        socket->setParent(this);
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

void ServerCore::onDisconnected(const std::shared_ptr<TPeerRecord> &record)
{
    QTcpSocket *socket = record->socket;
    if (!socket)
        return; // already handled
    record->socket = nullptr;
    socket->deleteLater();
    record->detach();
    const bool wasBound = !record->MachineIdText.isEmpty();
    const bool stillConnected = m_connections->remove(record);
    if (!wasBound || stillConnected || core::Closing)
        return;
    if (auto t = m_terminals->find(record->boundId))
        emit terminalOffline(t->clientNumber, t->machineNo, nowText());
}

void ServerCore::onReadyRead(const std::shared_ptr<TPeerRecord> &record)
{
    QTcpSocket *socket = record->socket;
    if (!socket)
        return;
    record->reader.append(socket->readAll());
    while (auto item = record->reader.next()) {
        if (core::Closing)
            return;
        record->LastFrameTime = platform::Clock::now();
        if (item->verdict == FrameReader::Verdict::Frame)
            handleFrame(record, item->frame);
        else if (item->verdict == FrameReader::Verdict::BadChecksum && m_log)
            m_log->badReply(item->bytes);
        if (!record->socket)
            return; // the frame ended the connection
    }
}

void ServerCore::handleFrame(const std::shared_ptr<TPeerRecord> &record, const Frame &frame)
{
    ++record->framesIn;
    switch (frame.command) {
    case cmd::KeepAlive:
        ++record->keepAlives;
        if (frame.id != 0)
            bindTo(record, frame.id, false);
        if (record->socket)
            record->socket->write(KeepAliveAnswerFrame(frame.id));
        return;
    case cmd::GreetingReply:
        if (frame.id != 0)
            bindTo(record, frame.id, true);
        return;
    case cmd::PushedRecord:
        if (frame.data.size() != kRecordSize || isEmptyPush(frame))
            return;
        if (auto t = boundTerminal(record, frame, "pushed record"))
            emit recordPushed(PushedRecord{DecodeRecord(frame.data), *t});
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

void ServerCore::bindTo(const std::shared_ptr<TPeerRecord> &record, quint32 id, bool announce)
{
    const bool newBinding = record->boundId != id || record->MachineIdText.isEmpty();
    const std::optional<ClientModeTerminal> terminal = m_terminals->find(id);
    const QString clientNumberText = terminal ? QString::number(terminal->clientNumber) : QString();
    const auto older = m_connections->bind(record, id, clientNumberText);
    for (const std::shared_ptr<TPeerRecord> &old : older) {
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

std::optional<ClientModeTerminal> ServerCore::boundTerminal(const std::shared_ptr<TPeerRecord> &record,
                                                            const Frame &frame, const char *what)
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

void ServerCore::drop(const std::shared_ptr<TPeerRecord> &record, const QString &reason)
{
    const QString text = record->PeerIP + QStringLiteral(": ") + reason;
    qCInfo(lcTerminalServer).noquote() << text;
    emit frameDropped(text);
}

TerminalServer::TerminalServer(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<LivePunch>();
    qRegisterMetaType<PushedRecord>();
}

TerminalServer::~TerminalServer()
{
    if (!m_core)
        return;
    ServerCore *core = m_core;
    PushStore *store = m_store;
    // Connections first, then what they pushed; each object is deleted when its thread ends.
    QMetaObject::invokeMethod(core, [core] { core->stop(); }, Qt::BlockingQueuedConnection);
    m_serverThread.quit();
    m_serverThread.wait();
    QMetaObject::invokeMethod(store, [store] { store->close(); }, Qt::BlockingQueuedConnection);
    m_storeThread.quit();
    m_storeThread.wait();
}

void TerminalServer::ensureThreads()
{
    if (m_core)
        return;
    m_serverThread.setObjectName(QStringLiteral("terminal-server"));
    m_storeThread.setObjectName(QStringLiteral("terminal-server-store"));
    m_core = new ServerCore(m_connections, m_terminals);
    m_store = new PushStore(m_database);
    m_core->moveToThread(&m_serverThread);
    m_store->moveToThread(&m_storeThread);
    connect(&m_serverThread, &QThread::finished, m_core, &QObject::deleteLater);
    connect(&m_storeThread, &QThread::finished, m_store, &QObject::deleteLater);
    connect(m_core, &ServerCore::recordPushed, m_store, &PushStore::push);
    connect(m_core, &ServerCore::terminalOnline, this, &TerminalServer::terminalOnline);
    connect(m_core, &ServerCore::terminalOffline, this, &TerminalServer::terminalOffline);
    connect(m_core, &ServerCore::terminalAlarm, this, &TerminalServer::terminalAlarm);
    connect(m_core, &ServerCore::frameDropped, this, &TerminalServer::frameDropped);
    connect(m_store, &PushStore::stored, this, &TerminalServer::punchStored);
    connect(m_store, &PushStore::storeFailed, this, &TerminalServer::storeFailed);
    m_storeThread.start();
    m_serverThread.start();
}

void TerminalServer::setDatabase(const core::DbConnectionInfo &info)
{
    m_database = info;
    if (m_store) {
        PushStore *store = m_store;
        QMetaObject::invokeMethod(store, [store, info] { store->setDatabase(info); }, Qt::BlockingQueuedConnection);
    }
}

void TerminalServer::setTrafficLog(TrafficLog *log)
{
    m_log = log;
    if (m_core) {
        ServerCore *core = m_core;
        QMetaObject::invokeMethod(core, [core, log] { core->setTrafficLog(log); }, Qt::BlockingQueuedConnection);
    }
}

void TerminalServer::setClientModeTerminals(QHash<quint32, ClientModeTerminal> terminals)
{
    m_terminals->replace(std::move(terminals));
}

bool TerminalServer::reloadClientModeTerminals(const QSqlDatabase &db)
{
    auto terminals = LoadClientModeTerminals(db);
    if (!terminals)
        return false;
    setClientModeTerminals(std::move(*terminals));
    return true;
}

void TerminalServer::noteModel(qint64 machineNo, const QString &model)
{
    m_terminals->setModel(machineNo, model);
}

bool TerminalServer::start(quint16 port, const QHostAddress &address)
{
    ensureThreads();
    ServerCore *core = m_core;
    TrafficLog *log = m_log;
    bool ok = false;
    QString error;
    QMetaObject::invokeMethod(
        core,
        [&] {
            core->setTrafficLog(log);
            ok = core->listen(address, port, &error);
        },
        Qt::BlockingQueuedConnection);
    m_lastError = error;
    return ok;
}

void TerminalServer::stop()
{
    if (!m_core)
        return;
    ServerCore *core = m_core;
    PushStore *store = m_store;
    QMetaObject::invokeMethod(core, [core] { core->stop(); }, Qt::BlockingQueuedConnection);
    // What was pushed is stored, and the database is let go (the database page and the restore
    // replace it); a later push opens it again.
    QMetaObject::invokeMethod(store, [store] { store->close(); }, Qt::BlockingQueuedConnection);
}

bool TerminalServer::isActive() const
{
    if (!m_core)
        return false;
    ServerCore *core = m_core;
    bool listening = false;
    QMetaObject::invokeMethod(core, [&] { listening = core->isListening(); }, Qt::BlockingQueuedConnection);
    return listening;
}

quint16 TerminalServer::port() const
{
    if (!m_core)
        return 0;
    ServerCore *core = m_core;
    quint16 p = 0;
    QMetaObject::invokeMethod(core, [&] { p = core->port(); }, Qt::BlockingQueuedConnection);
    return p;
}

} // namespace terminals
