#pragma once

#include "core/jobs/WorkQueue.h"
#include "terminals/records/PunchStore.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QWaitCondition>
#include <memory>
#include <vector>

namespace terminals {

// What the store thread did with the batches handed over since the exchange last looked.
struct StoreReport {
    int received = 0;   // records of the batches stored into the open transaction
    int stored = 0;     // committed new rows
    int duplicates = 0; // committed: already stored and skipped
    std::vector<PunchRecord> newRows; // the committed new rows, in order, of batches that asked for them
    bool failed = false; // a batch or a commit was refused: nothing handed over later is stored
    QString error;
};

// Stores downloaded records on a thread of its own while the exchange asks for the next batch, so
// that storing adds nothing to a paused download and overlaps the exchange of a fast one. The
// thread has its own connection to the database of the connection the store is made with, opened
// on first use and closed with the store. Batches are stored in the order they were handed over,
// gathered into transactions of at most kGroupMs milliseconds (and kGroupRecords records), each
// batch all or nothing (PunchWriter's group): a commit rewrites every index page the punches
// touched, and punches of many people touch many, so commits are what storing costs beyond the
// inserts. Other writers (the push store's thread, the user's edits) wait at most that long for
// the database.
// A refused batch ends the download's storing: the batches before it are committed, nothing after
// it is stored. One download at a time: begin() starts one, flush() ends it, waiting until
// everything handed over is committed (only then may the terminal's new-record marks be cleared).
// The calls are made from one thread, the exchange's; none pumps events.
class RecordStore {
public:
    static constexpr int kGroupMs = 1000;
    // The time bounds a group; the count only caps the new rows a group keeps to restore itself
    // after a refused batch (a second of the fastest storing is under 200,000).
    static constexpr int kGroupRecords = 200000;
    // The exchange waits when this many batches are still to store, so memory stays flat, until
    // half of them are stored (one wake-up for many batches).
    static constexpr int kMaxPendingBatches = 400;

    explicit RecordStore(const QSqlDatabase &db);
    ~RecordStore(); // closes the connection on its thread and ends the thread
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    void begin();
    // Hands a batch over (received: the records it came with). False, with nothing handed over,
    // once storing has failed. The new rows it stores are reported when `reportNewRows` is set.
    bool submit(std::vector<PunchRecord> punches, int received, bool reportNewRows);
    // Commits the open transaction and waits until every batch handed over is done.
    void flush();
    // What was done since the last call.
    StoreReport take();

private:
    struct Worker; // the store thread's side: connection, writer, open transaction
    void storeBatch(const std::vector<PunchRecord> &punches, int received, bool reportNewRows);
    void commit();
    void fail(const QString &error);
    void done();

    std::unique_ptr<Worker> m_worker;
    QMutex m_mutex; // guards what follows
    QWaitCondition m_changed;
    int m_pending = 0; // tasks handed over and not yet done
    int m_waitingUntil = -1; // the exchange waits until m_pending is down to this
    bool m_failed = false;
    StoreReport m_report;
    core::WorkQueue m_queue; // last: ends before the rest goes
};

} // namespace terminals
