/*
 * Holds the terminal server's connection records in the order they were added, behind one mutex,
 * and ties each record to a terminal through its decimal MachineIdText. bind clears that text on
 * older records with the same id and returns them for disconnecting. findBound searches open
 * records newest first; rebind searches them oldest first.
 */
#include "terminals/server/ConnList.h"

#include "terminals/protocol/TerminalId.h"

#include <algorithm>

namespace terminals {

std::shared_ptr<IPeerConnection> ConnList::findBound(qint64 machineNo)
{
    // Records are matched by text, so the number is turned into text before the lock is taken.
    const QString id = QString::number(machineNo);
    QMutexLocker lock(&m_mutex);
    // The newest binding counts: an older connection of the same terminal is on its way out.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        if ((*it)->MachineIdText == id && !(*it)->closed())
            return *it;
    return nullptr;
}

void ConnList::add(std::shared_ptr<TPeerRecord> record)
{
    QMutexLocker lock(&m_mutex);
    m_records.push_back(std::move(record));
}

bool ConnList::remove(const std::shared_ptr<TPeerRecord> &record)
{
    QMutexLocker lock(&m_mutex);
    // A record not in the list leaves the list unchanged. A record never bound has an empty
    // MachineIdText and gives false at once.
    std::erase(m_records, record);
    if (record->MachineIdText.isEmpty())
        return false;
    return std::any_of(m_records.begin(), m_records.end(), [&](const auto &r) {
        return r->MachineIdText == record->MachineIdText && !r->closed();
    });
}

std::vector<std::shared_ptr<TPeerRecord>> ConnList::bind(const std::shared_ptr<TPeerRecord> &record, quint32 id,
                                                         const QString &clientNumberText)
{
    const QString idText = QString::number(id);
    std::vector<std::shared_ptr<TPeerRecord>> older;
    QMutexLocker lock(&m_mutex);
    for (const auto &r : m_records)
        if (r != record && r->MachineIdText == idText) {
            older.push_back(r);
            r->MachineIdText.clear(); // it no longer stands for the terminal
        }
    // The new record's fields are set under the same lock that clears the older ones, so findBound
    // never finds both bound.
    record->MachineIdText = idText;
    record->ClientNumberText = clientNumberText;
    record->boundId = id;
    return older;
}

bool ConnList::rebind(quint32 oldId, quint32 newId)
{
    const QString oldText = QString::number(oldId);
    QMutexLocker lock(&m_mutex);
    for (const auto &r : m_records) {
        // Only the first open record moves; any later record with the old id keeps it.
        if (r->MachineIdText == oldText && !r->closed()) {
            r->MachineIdText = QString::number(newId);
            r->boundId = newId;
            return true;
        }
    }
    return false;
}

std::vector<std::shared_ptr<TPeerRecord>> ConnList::takeAll()
{
    QMutexLocker lock(&m_mutex);
    // Leaves the list empty and hands every record to the caller in one step.
    return std::exchange(m_records, {});
}

std::vector<std::shared_ptr<TPeerRecord>> ConnList::records() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy of the pointers, so the caller can iterate without the lock.
    return m_records;
}

std::vector<PeerInfo> ConnList::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    std::vector<PeerInfo> out;
    out.reserve(m_records.size());
    for (const auto &r : m_records)
        out.push_back({r->PeerIP, r->ConnectTime, r->MachineIdText, r->ClientNumberText});
    return out;
}

int ConnList::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_records.size());
}

} // namespace terminals
