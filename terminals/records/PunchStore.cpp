/*
 * Stores punch batches through PunchStatements, each batch all or nothing: outside a group a batch
 * gets its own Begin and Commit, inside one it joins the group's transaction, which holds a single
 * savepoint taken by beginGroup. A refused batch in a group is undone by rolling back to that
 * savepoint and inserting m_groupRows again. If that restore fails, m_groupLost blocks every later
 * batch and the commit. Calls go beginGroup, any number of store calls, then commitGroup or
 * rollbackGroup; the destructor rolls back a group left open.
 */
#include "terminals/records/PunchStore.h"

#include "terminals/records/PunchStatements.h"

#include <utility>

namespace terminals {

using Control = PunchStatements::Control;

PunchWriter::PunchWriter(const QSqlDatabase &db) : m_statements(PunchStatements::forConnection(db)) {}

PunchWriter::~PunchWriter()
{
    // A group still open here is discarded, not committed.
    if (m_inGroup)
        rollbackGroup();
}

QString PunchWriter::lastError() const
{
    // Once a group is lost, its cause is reported rather than whatever later statements said.
    return m_groupLost.isEmpty() ? m_statements->error() : m_groupLost;
}

bool PunchWriter::beginGroup()
{
    // A second beginGroup joins the open group instead of nesting.
    if (m_inGroup)
        return true;
    if (!m_statements->prepared() || !m_statements->run(Control::Begin))
        return false;
    // Without the savepoint a refused batch could not be undone, so the fresh transaction is ended
    // too.
    if (!m_statements->run(Control::Savepoint)) {
        m_statements->run(Control::Rollback);
        return false;
    }
    m_inGroup = true;
    m_groupRows.clear();
    m_groupLost.clear();
    return true;
}

bool PunchWriter::commitGroup(std::vector<PunchRecord> *committedRows)
{
    if (!m_inGroup)
        return true;
    m_inGroup = false;
    // A lost group is never committed: rolling back to the savepoint left it without rows already
    // counted as stored.
    const bool committed = m_groupLost.isEmpty() && m_statements->run(Control::Commit);
    if (!committed)
        m_statements->run(Control::Rollback);
    else if (committedRows)
        *committedRows = std::exchange(m_groupRows, {});
    m_groupRows.clear(); // its buffer serves the next group
    return committed;
}

void PunchWriter::rollbackGroup()
{
    if (!m_inGroup)
        return;
    m_inGroup = false;
    m_groupRows.clear();
    m_statements->run(Control::Rollback);
}

// Undoes the refused batch: alone in its own transaction, or in a group by going back to the
// group's start and storing the group's earlier new rows again.
PunchBatchResult PunchWriter::refuse(QString error, size_t groupRowsBefore)
{
    // Drops this batch's new rows: with 5 rows kept before and 3 added by this batch, the size
    // goes from 8 back to 5, and only those 5 are inserted again.
    m_groupRows.resize(groupRowsBefore);
    if (!m_inGroup)
        m_statements->run(Control::Rollback);
    else if (m_groupLost.isEmpty() && !restoreGroup())
        m_groupLost = error;
    PunchBatchResult result;
    result.error = std::move(error);
    return result;
}

bool PunchWriter::restoreGroup()
{
    // Fails when the database has already ended the transaction (a full disk, an I/O error).
    if (!m_statements->run(Control::RollbackToSavepoint))
        return false;
    for (const PunchRecord &p : m_groupRows)
        if (m_statements->insert(p) == PunchStatements::Insert::Failed)
            return false;
    return true;
}

PunchBatchResult PunchWriter::store(const std::vector<PunchRecord> &batch)
{
    PunchBatchResult result;
    // Until the next beginGroup clears m_groupLost, every batch is refused without touching the
    // database.
    if (!m_statements->prepared() || !m_groupLost.isEmpty()) {
        result.error = lastError();
        return result;
    }
    if (batch.empty()) {
        result.ok = true;
        return result;
    }
    if (!m_inGroup && !m_statements->run(Control::Begin)) {
        result.error = m_statements->error();
        return result;
    }
    // Where this batch's rows start in m_groupRows, so refuse can cut them off.
    const size_t groupRowsBefore = m_groupRows.size();
    result.inserted.reserve(batch.size());
    for (const PunchRecord &p : batch) {
        if (p.Checktime.isNull())
            return refuse(QStringLiteral("a punch without its time"), groupRowsBefore);
        const PunchStatements::Insert outcome = m_statements->insert(p);
        if (outcome == PunchStatements::Insert::Failed)
            return refuse(m_statements->error(), groupRowsBefore);
        const bool isNew = outcome == PunchStatements::Insert::Stored;
        result.inserted.push_back(isNew);
        // A batch of 4 punches with the second already stored gives stored 3, duplicates 1 and
        // inserted {true, false, true, true}.
        ++(isNew ? result.stored : result.duplicates);
        // Only new rows are kept for a restore: a duplicate's row was already in the table before
        // the savepoint or is among the group's kept rows.
        if (isNew && m_inGroup)
            m_groupRows.push_back(p);
    }
    if (!m_inGroup && !m_statements->run(Control::Commit)) {
        const QString error = m_statements->error();
        return refuse(error, groupRowsBefore);
    }
    result.ok = true;
    return result;
}

} // namespace terminals
