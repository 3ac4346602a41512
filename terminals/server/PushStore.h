#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/protocol/Record.h"
#include "terminals/realtime/LivePunch.h"
#include "terminals/server/ClientModeTerminals.h"

#include <QMetaType>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace core {
class PunchWriter;
class ThreadDatabase;
} // namespace core

namespace terminals {

// A record a registered client-mode terminal pushed, with that terminal.
struct PushedRecord {
    AttendanceRecord record;
    ClientModeTerminal terminal;
};

// Stores pushed records on a thread of its own ("terminal-server-store") with its own database
// connection, so that the server thread answers keep-alives without waiting for the database. The
// pushes that queued up while a transaction ran are stored together in the next one (at most
// kMaxBatch), in arrival order, under RecLock; a punch already stored is skipped.
class PushStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxBatch = 250;

    explicit PushStore(std::optional<core::DbConnectionInfo> database);
    ~PushStore() override;

    // Store thread: queues a record and arranges a store after the pushes already waiting.
    void push(const PushedRecord &record);
    // Store thread: stores what is queued and closes the connection (before the thread ends).
    void close();
    // Store thread: where the next records go.
    void setDatabase(std::optional<core::DbConnectionInfo> database);

signals:
    void stored(const LivePunch &punch);
    void storeFailed(const QString &error);

private:
    void flush();
    bool ensureOpen();

    std::optional<core::DbConnectionInfo> m_info;
    std::unique_ptr<core::ThreadDatabase> m_db;
    std::unique_ptr<core::PunchWriter> m_writer;
    std::vector<PushedRecord> m_queue;
    bool m_flushQueued = false;
};

} // namespace terminals

Q_DECLARE_METATYPE(terminals::PushedRecord)
