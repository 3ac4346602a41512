#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/realtime/LivePunch.h"
#include "terminals/server/PushQueue.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace core {
class ThreadDatabase;
} // namespace core

namespace terminals {

class PunchWriter;

// Stores pushed records on a thread of its own ("terminal-server-store") with its own database
// connection, so that the server thread answers keep-alives without waiting for the database. The
// pushes that queued up while a transaction ran are stored together in the next one (at most
// kMaxBatch), in arrival order, under RecLock; a punch already stored is skipped.
//
// The punches stored reach the user-interface thread one batch a signal. At most kMaxUnshownBatches
// wait there to be shown (shown() counts them off): while more wait, storing pauses, the queue
// fills and the server stops reading the pushing connections, so a flood never piles up in memory.
class PushStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxBatch = 250;
    static constexpr int kMaxUnshownBatches = 8;

    PushStore(std::optional<core::DbConnectionInfo> database, std::shared_ptr<PushQueue> queue);
    ~PushStore() override;

    // Store thread: stores what the queue holds (the server calls it when the queue was empty).
    void flush();
    // Store thread: a batch of stored punches was shown.
    void shown();
    // Store thread: stores what is queued and closes the connection (before the thread ends).
    void close();
    // Store thread: where the next records go.
    void setDatabase(std::optional<core::DbConnectionInfo> database);

signals:
    void stored(const QList<terminals::LivePunch> &punches);
    void storeFailed(const QString &error);
    // The queue has room again for the connections that waited.
    void roomAgain();

private:
    void storeQueued(bool untilEmpty);
    bool ensureOpen();

    std::optional<core::DbConnectionInfo> m_info;
    std::shared_ptr<PushQueue> m_queue;
    std::unique_ptr<core::ThreadDatabase> m_db;
    std::unique_ptr<PunchWriter> m_writer;
    int m_unshown = 0;
};

} // namespace terminals
