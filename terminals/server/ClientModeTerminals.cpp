/*
 * Keeps the registered client-mode (ServerPeer link) terminals in a mutex-guarded hash keyed by
 * the frame id that TerminalIdFor derives from each machine number. LoadClientModeTerminals builds
 * a fresh hash from FingerClient. replace swaps it in and carries over models already read, while
 * setModel, addAlias, renumber and forget change single entries between loads. find hands out a
 * copy, so the caller's entry stays the same after the lock is released.
 */
#include "terminals/server/ClientModeTerminals.h"

#include "core/database/TerminalKinds.h"
#include "terminals/protocol/TerminalId.h"

#include <QSqlQuery>

namespace terminals {

void ClientModeDirectory::replace(QHash<quint32, ClientModeTerminal> terminals)
{
    // A model carries over only when the same id still has the same machine number. Another
    // terminal that maps to that id starts with an empty model.
    QMutexLocker lock(&m_mutex);
    // A model read earlier stays known.
    for (auto it = terminals.begin(); it != terminals.end(); ++it)
        if (it->model.isEmpty())
            if (auto old = m_terminals.constFind(it.key()); old != m_terminals.cend() && old->machineNo == it->machineNo)
                it->model = old->model;
    // The whole hash is swapped under the lock, so find never sees a half-built directory.
    m_terminals = std::move(terminals);
}

std::optional<ClientModeTerminal> ClientModeDirectory::find(quint32 terminalId) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_terminals.constFind(terminalId);
    if (it == m_terminals.cend())
        return std::nullopt;
    return *it;
}

void ClientModeDirectory::setModel(qint64 machineNo, const QString &model)
{
    QMutexLocker lock(&m_mutex);
    // The entry must also carry this machine number, so a model is never recorded on an entry that
    // only shares the id.
    const auto it = m_terminals.find(TerminalIdFor(quint64(machineNo)));
    if (it != m_terminals.end() && it->machineNo == machineNo)
        it->model = model;
}

void ClientModeDirectory::addAlias(quint32 oldId, quint32 newId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_terminals.constFind(oldId);
    // Equal or unknown ids change nothing. The copy under newId has machineNo set to newId, and it
    // overwrites any entry already under newId.
    if (it == m_terminals.cend() || oldId == newId)
        return;
    ClientModeTerminal t = *it;
    t.machineNo = newId;
    m_terminals.insert(newId, t);
}

void ClientModeDirectory::renumber(quint32 oldId, quint32 newId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_terminals.constFind(oldId);
    if (it == m_terminals.cend() || oldId == newId)
        return;
    ClientModeTerminal t = *it;
    t.machineNo = newId;
    // Erase and insert happen under one lock, so no find between them misses the terminal.
    m_terminals.erase(it);
    m_terminals.insert(newId, t);
}

void ClientModeDirectory::forget(quint32 terminalId)
{
    QMutexLocker lock(&m_mutex);
    m_terminals.remove(terminalId);
}

int ClientModeDirectory::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_terminals.size());
}

std::optional<QHash<quint32, ClientModeTerminal>> LoadClientModeTerminals(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ClientNumber, Clientid, ClientName, RecStatus from FingerClient "
                             "where LinkMode = :mode order by ClientNumber"));
    q.bindValue(QStringLiteral(":mode"), core::ToStored(core::LinkMode::ServerPeer));
    if (!q.exec())
        return std::nullopt;
    QHash<quint32, ClientModeTerminal> out;
    while (q.next()) {
        bool ok = false;
        // Machine numbers come from the text column Clientid. A blank, non-numeric, zero or
        // negative number, or one that MachineNoFitsId refuses, is skipped.
        const qint64 machineNo = q.value(1).toString().trimmed().toLongLong(&ok);
        if (!ok || machineNo <= 0 || !MachineNoFitsId(quint64(machineNo)))
            continue; // such a number cannot be told apart on the wire
        ClientModeTerminal t;
        t.machineNo = machineNo;
        t.clientNumber = q.value(0).toInt();
        t.clientName = q.value(2).toString();
        t.recStatus = q.value(3).toInt();
        const quint32 id = TerminalIdFor(quint64(machineNo));
        // Rows come by ascending ClientNumber, so of two rows that map to one id, the lower
        // terminal number is kept.
        if (!out.contains(id)) // the first of a repeated id wins
            out.insert(id, t);
    }
    return out;
}

bool AnyClientModeTerminal(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from FingerClient where LinkMode = :mode"));
    q.bindValue(QStringLiteral(":mode"), core::ToStored(core::LinkMode::ServerPeer));
    // A failed query counts as no terminal.
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

} // namespace terminals
