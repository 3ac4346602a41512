#pragma once

#include "terminals/server/PeerRecord.h"

#include <QMutex>
#include <memory>
#include <vector>

namespace terminals {

// What the list shows of one connection.
struct PeerInfo {
    QString peerIp;
    QDateTime connectTime;
    QString machineIdText;
    QString clientNumberText;
};

// The terminal server's connections (`ConnList`). Every access takes its lock; the exchange finds a
// terminal's connection here (IPeerRegistry) while the server thread adds, binds and removes them.
class ConnList : public IPeerRegistry {
public:
    // IPeerRegistry: the open connection bound to the terminal, none when it is not connected.
    std::shared_ptr<IPeerConnection> findBound(qint64 machineNo) override;

    void add(std::shared_ptr<TPeerRecord> record);
    // Removes the record; true when another open connection is still bound to its terminal.
    bool remove(const std::shared_ptr<TPeerRecord> &record);
    // Binds the record to a terminal id. Returns the other connections bound to the same id, which
    // the caller disconnects (a terminal that reconnected replaces its older connection).
    std::vector<std::shared_ptr<TPeerRecord>> bind(const std::shared_ptr<TPeerRecord> &record, quint32 id,
                                                   const QString &clientNumberText);
    // The terminal took a new machine number: the first open connection bound to the old id is
    // bound to the new one. False when none was.
    bool rebind(quint32 oldId, quint32 newId);
    std::vector<std::shared_ptr<TPeerRecord>> takeAll();
    std::vector<std::shared_ptr<TPeerRecord>> records() const; // oldest first
    std::vector<PeerInfo> snapshot() const;
    int size() const;

private:
    mutable QMutex m_mutex;
    std::vector<std::shared_ptr<TPeerRecord>> m_records;
};

} // namespace terminals
