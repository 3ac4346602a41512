#include "terminals/server/PushStore.h"

#include "core/database/DbConnection.h"
#include "core/database/PunchStore.h"
#include "terminals/records/RecordStorage.h"
#include "terminals/server/RecLock.h"

namespace terminals {

PushStore::PushStore(std::optional<core::DbConnectionInfo> database) : m_info(std::move(database)) {}

PushStore::~PushStore() = default;

void PushStore::push(const PushedRecord &record)
{
    m_queue.push_back(record);
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &PushStore::flush, Qt::QueuedConnection);
    }
}

bool PushStore::ensureOpen()
{
    if (m_writer)
        return true;
    if (!m_info)
        return false;
    m_db = std::make_unique<core::ThreadDatabase>(*m_info);
    if (!m_db->isOpen()) {
        emit storeFailed(m_db->error());
        m_db.reset();
        return false;
    }
    m_writer = std::make_unique<core::PunchWriter>(m_db->database());
    return true;
}

void PushStore::flush()
{
    m_flushQueued = false;
    while (!m_queue.empty()) {
        if (!ensureOpen()) {
            emit storeFailed(QStringLiteral("no database for pushed records"));
            m_queue.clear();
            return;
        }
        const size_t n = std::min<size_t>(m_queue.size(), kMaxBatch);
        std::vector<core::PunchRecord> punches;
        std::vector<const PushedRecord *> sources;
        punches.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const PushedRecord &p = m_queue[i];
            RecordStorageRules rules;
            rules.model = p.terminal.model;
            rules.rebuildLongIds = !p.terminal.model.isEmpty();
            rules.recStatus = p.terminal.recStatus;
            rules.sensorId = p.terminal.clientNumber;
            rules.pushed = true;
            if (auto punch = PunchFromRecord(p.record, rules)) {
                punches.push_back(std::move(*punch));
                sources.push_back(&p);
            }
        }
        core::PunchBatchResult result;
        {
            QMutexLocker lock(&RecLock);
            result = m_writer->store(punches);
        }
        if (!result.ok) {
            // The terminal keeps the record marked as new: a later download stores it.
            emit storeFailed(result.error);
        } else {
            for (size_t i = 0; i < punches.size(); ++i) {
                if (!result.inserted[i])
                    continue;
                LivePunch live;
                live.punch = punches[i];
                live.machineNo = sources[i]->terminal.machineNo;
                live.clientNumber = sources[i]->terminal.clientNumber;
                live.clientName = sources[i]->terminal.clientName;
                live.pushed = true;
                emit stored(live);
            }
        }
        m_queue.erase(m_queue.begin(), m_queue.begin() + qsizetype(n));
    }
}

void PushStore::setDatabase(std::optional<core::DbConnectionInfo> database)
{
    close();
    m_info = std::move(database);
}

void PushStore::close()
{
    flush();
    m_writer.reset();
    m_db.reset();
}

} // namespace terminals
