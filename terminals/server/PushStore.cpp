/*
 * Drains the shared push queue on the store thread: each batch of up to kMaxBatch pushes becomes
 * punches, written under RecLock through a database opened on first need, and the newly inserted
 * ones leave as one stored signal. The count of unshown batches, lowered by shown(), pauses this
 * loop, while close() drains the queue regardless before dropping the writer and database.
 */
#include "terminals/server/PushStore.h"

#include "core/database/DbConnection.h"
#include "terminals/records/PunchStore.h"
#include "terminals/records/RecordStorage.h"
#include "terminals/server/RecLock.h"

namespace terminals {

namespace {

RecordStorageRules rulesOf(const ClientModeTerminal &terminal)
{
    RecordStorageRules rules;
    rules.model = terminal.model;
    rules.rebuildLongIds = !terminal.model.isEmpty();
    rules.recStatus = terminal.recStatus;
    rules.sensorId = terminal.clientNumber;
    rules.pushed = true;
    return rules;
}

} // namespace

PushStore::PushStore(std::optional<core::DbConnectionInfo> database, std::shared_ptr<PushQueue> queue)
    : m_info(std::move(database)), m_queue(std::move(queue))
{
}

PushStore::~PushStore() = default;

bool PushStore::ensureOpen()
{
    if (m_writer)
        return true;
    if (!m_info)
        return false;
    // A failed open emits storeFailed and leaves m_writer empty, so the next batch tries to open
    // again.
    m_db = std::make_unique<core::ThreadDatabase>(*m_info);
    if (!m_db->isOpen()) {
        emit storeFailed(m_db->error());
        m_db.reset();
        return false;
    }
    m_writer = std::make_unique<PunchWriter>(m_db->database());
    return true;
}

void PushStore::flush()
{
    storeQueued(false);
}

void PushStore::shown()
{
    // Only the step from kMaxUnshownBatches to one below restarts storing, e.g. 8 to 7, since that
    // is where the loop stopped; lower counts mean it was not paused.
    if (m_unshown > 0 && --m_unshown == kMaxUnshownBatches - 1)
        storeQueued(false); // storing paused for the grid: it goes on
}

void PushStore::storeQueued(bool untilEmpty)
{
    while (untilEmpty || m_unshown < kMaxUnshownBatches) {
        bool roomAgain = false;
        // roomAgain is emitted before the empty check, so waiting connections hear of room even
        // when this take empties the queue.
        const std::vector<PushedRecord> pushes = m_queue->take(kMaxBatch, roomAgain);
        if (roomAgain)
            emit this->roomAgain();
        if (pushes.empty())
            return;
        if (!ensureOpen()) {
            // The terminals keep the records marked as new: a later download stores them.
            emit storeFailed(QStringLiteral("no database for pushed records"));
            // Without a database the queue is emptied and discarded, still signalling roomAgain,
            // so paused connections are not held.
            while (!m_queue->take(kMaxBatch, roomAgain).empty() || roomAgain)
                if (roomAgain)
                    emit this->roomAgain();
            return;
        }
        std::vector<PunchRecord> punches;
        // Kept index-aligned with punches, since pushes that yield no punch are skipped.
        std::vector<const PushedRecord *> sources;
        punches.reserve(pushes.size());
        for (const PushedRecord &p : pushes)
            if (auto punch = PunchFromRecord(p.record, rulesOf(p.terminal))) {
                punches.push_back(std::move(*punch));
                sources.push_back(&p);
            }
        PunchBatchResult result;
        {
            QMutexLocker lock(&RecLock);
            result = m_writer->store(punches);
        }
        if (!result.ok) {
            emit storeFailed(result.error);
            // A failed write loses this batch and the loop goes on with the next.
            continue;
        }
        QList<LivePunch> shownNext;
        for (size_t i = 0; i < punches.size(); ++i) {
            // A punch already stored is not shown again.
            if (!result.inserted[i])
                continue;
            LivePunch live;
            live.punch = punches[i];
            live.machineNo = sources[i]->terminal.machineNo;
            live.clientNumber = sources[i]->terminal.clientNumber;
            live.clientName = sources[i]->terminal.clientName;
            live.pushed = true;
            shownNext.push_back(std::move(live));
        }
        if (!shownNext.isEmpty()) {
            // At kMaxUnshownBatches the loop stops unless draining.
            ++m_unshown;
            emit stored(shownNext);
        }
    }
}

void PushStore::setDatabase(std::optional<core::DbConnectionInfo> database)
{
    close();
    m_info = std::move(database);
}

void PushStore::close()
{
    storeQueued(true);
    m_writer.reset();
    m_db.reset();
}

} // namespace terminals
