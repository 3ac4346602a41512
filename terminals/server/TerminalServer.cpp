/*
 * Drives the terminal server from the user-interface thread. The first start creates a ServerCore
 * and a PushStore that share one PushQueue, moves each onto its own thread and wires them
 * together. The core's pushesWaiting makes the store flush, and the store's roomAgain lets the
 * core read again. The core's status signals are passed on as this object's signals. Every call
 * into the core or the store is a blocking queued invocation, so it runs on that object's thread
 * while the caller waits. Settings given before the threads exist are kept in members and handed
 * over when the objects are created.
 */
#include "terminals/server/TerminalServer.h"

#include "core/logs/ErrLog.h"
#include "terminals/server/PushStore.h"
#include "terminals/server/ServerCore.h"

namespace terminals {

TerminalServer::TerminalServer(QObject *parent) : QObject(parent)
{
    // Registered so that LivePunch values and lists can cross threads in the queued stored signal.
    qRegisterMetaType<LivePunch>();
    qRegisterMetaType<QList<LivePunch>>();
}

TerminalServer::~TerminalServer()
{
    // Nothing was ever started, so there are no objects or threads to end.
    if (!m_core)
        return;
    ServerCore *core = m_core;
    PushStore *store = m_store;
    // Connections first, then what they pushed; each object is deleted when its thread ends.
    QMetaObject::invokeMethod(core, [core] { core->stop(); }, Qt::BlockingQueuedConnection);
    // The server thread has ended before the store is closed, so the core is gone before the
    // store's last write.
    m_serverThread.quit();
    m_serverThread.wait();
    QMetaObject::invokeMethod(store, [store] { store->close(); }, Qt::BlockingQueuedConnection);
    m_storeThread.quit();
    m_storeThread.wait();
}

// Creates the worker objects once; later calls return at once. The push queue is sized from
// m_limits here, so a capacity set later does not change it.
void TerminalServer::ensureThreads()
{
    if (m_core)
        return;
    m_serverThread.setObjectName(QStringLiteral("terminal-server"));
    m_storeThread.setObjectName(QStringLiteral("terminal-server-store"));
    m_pushes = std::make_shared<PushQueue>(m_limits.pushQueueCapacity);
    m_core = new ServerCore(m_connections, m_terminals, m_pushes);
    m_core->setLimits(m_limits);
    m_store = new PushStore(m_database, m_pushes);
    // Both objects move before their threads start, so each of their slots runs on its own thread
    // from the first event.
    m_core->moveToThread(&m_serverThread);
    m_store->moveToThread(&m_storeThread);
    // Each object is deleted once its thread has finished, which is why the destructor and stop
    // only quit and wait.
    connect(&m_serverThread, &QThread::finished, m_core, &QObject::deleteLater);
    connect(&m_storeThread, &QThread::finished, m_store, &QObject::deleteLater);
    // These connections cross threads and are queued: pushesWaiting schedules flush on the store
    // thread, and roomAgain later resumes paused connections on the server thread.
    connect(m_core, &ServerCore::pushesWaiting, m_store, &PushStore::flush);
    connect(m_store, &PushStore::roomAgain, m_core, &ServerCore::resumeReading);
    connect(m_core, &ServerCore::terminalOnline, this, &TerminalServer::terminalOnline);
    connect(m_core, &ServerCore::terminalOffline, this, &TerminalServer::terminalOffline);
    connect(m_core, &ServerCore::terminalAlarm, this, &TerminalServer::terminalAlarm);
    connect(m_core, &ServerCore::frameDropped, this, &TerminalServer::frameDropped);
    connect(m_core, &ServerCore::connectionClosed, this, &TerminalServer::connectionClosed);
    // Off the window's thread: err.log is read and rewritten whole for each entry.
    connect(m_core, &ServerCore::unregisteredRefused, m_store, [](int count, quint32 lastId) {
        core::WriteErrLog(
            QStringLiteral("TerminalServer unregistered"),
            QStringLiteral("connections of %1 terminal ids that are not registered were closed to make room, "
                           "the last of them %2")
                .arg(count)
                .arg(lastId));
    });
    connect(m_core, &ServerCore::unregisteredRefused, this, &TerminalServer::unregisteredRefused);
    connect(m_core, &ServerCore::readingPaused, this, &TerminalServer::readingPaused);
    // Each stored batch is announced one punch at a time on this thread; the store is then told
    // through a queued call that it was shown.
    connect(m_store, &PushStore::stored, this, [this](const QList<LivePunch> &punches) {
        for (const LivePunch &punch : punches)
            emit punchStored(punch);
        PushStore *store = m_store;
        QMetaObject::invokeMethod(store, [store] { store->shown(); }, Qt::QueuedConnection);
    });
    connect(m_store, &PushStore::storeFailed, this, &TerminalServer::storeFailed);
    m_storeThread.start();
    m_serverThread.start();
}

// The info is kept for ensureThreads; an existing store gets it on its own thread before this
// returns.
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

void TerminalServer::setLimits(const ServerLimits &limits)
{
    // Reaches an existing core at once, but the push queue keeps the capacity it was created with.
    m_limits = limits;
    if (m_core) {
        ServerCore *core = m_core;
        QMetaObject::invokeMethod(core, [core, limits] { core->setLimits(limits); }, Qt::BlockingQueuedConnection);
    }
}

// Runs one sweep on the server thread and waits for it; does nothing before the first start.
void TerminalServer::checkLimits()
{
    if (!m_core)
        return;
    ServerCore *core = m_core;
    QMetaObject::invokeMethod(core, [core] { core->sweep(); }, Qt::BlockingQueuedConnection);
}

void TerminalServer::setClientModeTerminals(QHash<quint32, ClientModeTerminal> terminals)
{
    m_terminals->replace(std::move(terminals));
}

void TerminalServer::expectMachineNumber(quint32 oldId, quint32 newId)
{
    m_terminals->addAlias(oldId, newId);
}

// The registration moves first, then any connection bound to oldId; the result is true when newId
// has a bound connection by either path.
bool TerminalServer::machineNumberChanged(quint32 oldId, quint32 newId)
{
    m_terminals->renumber(oldId, newId);
    m_connections->rebind(oldId, newId); // unless a frame under the new number bound it already
    return m_connections->findBound(newId) != nullptr;
}

void TerminalServer::machineNumberKept(quint32 oldId, quint32 newId)
{
    // With equal numbers newId is the terminal's own number, so it is not forgotten.
    if (oldId != newId)
        m_terminals->forget(newId);
}

bool TerminalServer::reloadClientModeTerminals(const QSqlDatabase &db)
{
    // An empty result means the load failed; the current list is kept and false returned.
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
    // Capturing locals by reference works because the blocking invocation returns only after the
    // lambda has run on the server thread.
    QMetaObject::invokeMethod(
        core,
        [&] {
            // The traffic log is handed over on every start, so one set before the threads existed
            // reaches the core.
            core->setTrafficLog(log);
            ok = core->listen(address, port, &error);
        },
        Qt::BlockingQueuedConnection);
    m_lastError = error;
    return ok;
}

// Unlike the destructor, both threads keep running, so a later start reuses them.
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

// Asks the core on its own thread; false before the first start.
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
    // Zero before the first start.
    if (!m_core)
        return 0;
    ServerCore *core = m_core;
    quint16 p = 0;
    QMetaObject::invokeMethod(core, [&] { p = core->port(); }, Qt::BlockingQueuedConnection);
    return p;
}

} // namespace terminals
