/*
 * Moves storing off the exchange's thread: submit counts a batch in m_pending and posts it to the
 * queue, and storeBatch writes it on the queue's thread into a PunchWriter group. That group is
 * committed by size, by age or by flush. m_mutex guards m_pending, m_failed, m_waitingUntil and
 * m_report, which are shared by both threads. fail marks the whole download as failed, and done
 * lowers the count, waking the exchange only when the count reaches the level it waits for. A
 * download runs begin, then submit calls, then flush, with take called along the way to drain the
 * report.
 */
#include "terminals/records/RecordStore.h"

#include "core/database/DbConnection.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <atomic>
#include <utility>

namespace terminals {

namespace {

// Each store's thread, and with it its connection, has a name of its own: two downloads may store
// at once (the scheduled download beside an operation of the terminal worker).
QString nextThreadName()
{
    // Atomic, so stores made on different threads still get distinct names.
    static std::atomic<int> counter{0};
    return QStringLiteral("record-store-%1").arg(++counter);
}

} // namespace

struct RecordStore::Worker {
    explicit Worker(QString other) : otherConnection(std::move(other)) {}

    QString otherConnection;
    QString connectionName;
    std::unique_ptr<PunchWriter> writer;
    // The open transaction's batches.
    int records = 0;
    int stored = 0;
    int duplicates = 0;
    bool reportNewRows = false;
    QElapsedTimer age;

    void resetGroup() { records = stored = duplicates = 0; }
};

RecordStore::RecordStore(const QSqlDatabase &db)
    : m_worker(std::make_unique<Worker>(db.connectionName())), m_queue(nextThreadName())
{
}

RecordStore::~RecordStore()
{
    // Runs on the store thread, which owns the connection and writer, queued behind the batches
    // still pending.
    m_queue.post([this] {
        Worker &w = *m_worker;
        if (!w.writer)
            return;
        commit(); // a download that ended without flush() keeps what it stored
        // The writer goes first: its statements belong to the connection closed next.
        w.writer.reset();
        core::closeDatabase(w.connectionName);
    });
    m_queue.finish();
    m_queue.wait();
}

void RecordStore::begin()
{
    QMutexLocker lock(&m_mutex);
    // Clears the previous download's failure and report, so one store can serve several downloads.
    m_failed = false;
    m_report = {};
}

bool RecordStore::submit(std::vector<PunchRecord> punches, int received, bool reportNewRows)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_pending >= kMaxPendingBatches) {
            // Back-pressure: at 400 pending batches the exchange waits until 200 remain or storing
            // fails, and done wakes it only when the count hits 200.
            m_waitingUntil = kMaxPendingBatches / 2;
            while (m_pending > m_waitingUntil && !m_failed)
                m_changed.wait(&m_mutex);
            m_waitingUntil = -1;
        }
        if (m_failed)
            return false;
        // Counted before posting so that the task's done() balances it; a refused post undoes it
        // just below.
        ++m_pending;
    }
    if (!m_queue.post([this, punches = std::move(punches), received, reportNewRows] {
            storeBatch(punches, received, reportNewRows);
        })) {
        done();
        return false;
    }
    return true;
}

void RecordStore::flush()
{
    {
        QMutexLocker lock(&m_mutex);
        // Flush counts as a task too, and its commit is queued after every batch handed over
        // before it.
        ++m_pending;
    }
    if (!m_queue.post([this] {
            commit();
            done();
        }))
        done();
    QMutexLocker lock(&m_mutex);
    // done wakes this wait only when m_pending reaches zero.
    m_waitingUntil = 0;
    while (m_pending > 0)
        m_changed.wait(&m_mutex);
    m_waitingUntil = -1;
}

StoreReport RecordStore::take()
{
    QMutexLocker lock(&m_mutex);
    // Leaves an empty report, so each result is taken once.
    return std::exchange(m_report, {});
}

// On the store thread from here on.

void RecordStore::storeBatch(const std::vector<PunchRecord> &punches, int received, bool reportNewRows)
{
    // done() runs on every return below, including the failures.
    const auto finish = qScopeGuard([this] { done(); });
    {
        QMutexLocker lock(&m_mutex);
        if (m_failed)
            return; // the download has ended its storing; it fetches these again next time
    }
    Worker &w = *m_worker;
    if (!w.writer) {
        // Opened lazily on this thread as a sibling of the constructing connection; if it cannot
        // be opened, storing ends.
        w.connectionName = core::threadConnectionName();
        const core::DbOpenResult opened = core::openSiblingDatabase(w.otherConnection, w.connectionName);
        if (!opened.ok)
            return fail(opened.error);
        w.writer = std::make_unique<PunchWriter>(QSqlDatabase::database(w.connectionName, false));
    }
    if (!w.writer->inGroup()) {
        if (!w.writer->beginGroup())
            return fail(w.writer->lastError());
        w.age.start();
    }
    const PunchBatchResult result = w.writer->store(punches);
    if (!result.ok) {
        fail(result.error);
        // The writer has already undone the refused batch, so the open group holds only good
        // batches.
        return commit(); // the batches before it are good
    }
    w.records += int(punches.size());
    w.stored += result.stored;
    w.duplicates += result.duplicates;
    // The last batch's flag decides whether the whole group's new rows are reported.
    w.reportNewRows = reportNewRows;
    {
        QMutexLocker lock(&m_mutex);
        m_report.received += received;
    }
    // The age is checked only when a batch arrives, so an idle group waits for the next batch or
    // for flush.
    if (w.records >= kGroupRecords || w.age.elapsed() >= kGroupMs)
        commit();
}

void RecordStore::commit()
{
    Worker &w = *m_worker;
    if (!w.writer || !w.writer->inGroup())
        return;
    std::vector<PunchRecord> newRows;
    if (!w.writer->commitGroup(w.reportNewRows ? &newRows : nullptr)) {
        // A failed commit stored nothing, so the group's counts are dropped rather than reported.
        w.resetGroup();
        return fail(w.writer->lastError());
    }
    QMutexLocker lock(&m_mutex);
    m_report.stored += w.stored;
    m_report.duplicates += w.duplicates;
    if (m_report.newRows.empty())
        m_report.newRows = std::move(newRows);
    else
        m_report.newRows.insert(m_report.newRows.end(), std::make_move_iterator(newRows.begin()),
                                std::make_move_iterator(newRows.end()));
    lock.unlock();
    w.resetGroup();
}

void RecordStore::fail(const QString &error)
{
    QMutexLocker lock(&m_mutex);
    // Only the first failure's reason is kept.
    if (m_failed)
        return;
    m_failed = true;
    m_report.failed = true;
    m_report.error = error;
    // Wakes a waiting submit, whose loop ends on m_failed.
    m_changed.wakeAll();
}

void RecordStore::done()
{
    QMutexLocker lock(&m_mutex);
    --m_pending;
    // An exact match, so a waiting exchange is woken once per threshold rather than on every
    // batch.
    if (m_pending == m_waitingUntil)
        m_changed.wakeAll();
}

} // namespace terminals
