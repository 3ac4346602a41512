#include "terminals/records/PunchStore.h"

#include "terminals/records/PunchStatements.h"

namespace terminals {

using Control = PunchStatements::Control;

PunchWriter::PunchWriter(const QSqlDatabase &db) : m_statements(PunchStatements::forConnection(db)) {}

PunchWriter::~PunchWriter()
{
    if (m_inGroup)
        rollbackGroup();
}

QString PunchWriter::lastError() const
{
    return m_statements->error();
}

bool PunchWriter::beginGroup()
{
    if (m_inGroup)
        return true;
    m_inGroup = m_statements->prepared() && m_statements->run(Control::Begin);
    return m_inGroup;
}

bool PunchWriter::commitGroup()
{
    if (!m_inGroup)
        return true;
    m_inGroup = false;
    if (m_statements->run(Control::Commit))
        return true;
    m_statements->run(Control::Rollback);
    return false;
}

void PunchWriter::rollbackGroup()
{
    if (!m_inGroup)
        return;
    m_inGroup = false;
    m_statements->run(Control::Rollback);
}

PunchBatchResult PunchWriter::store(const std::vector<PunchRecord> &batch)
{
    PunchBatchResult result;
    auto fail = [&](QString error) {
        result = PunchBatchResult{};
        result.error = std::move(error);
        return result;
    };
    if (!m_statements->prepared())
        return fail(m_statements->error());
    if (batch.empty()) {
        result.ok = true;
        return result;
    }
    const Control open = m_inGroup ? Control::Savepoint : Control::Begin;
    const Control undo = m_inGroup ? Control::RollbackToSavepoint : Control::Rollback;
    if (!m_statements->run(open))
        return fail(m_statements->error());
    auto undoBatch = [&](QString error) {
        m_statements->run(undo);
        if (m_inGroup)
            m_statements->run(Control::Release); // the savepoint itself goes too
        return fail(std::move(error));
    };
    result.inserted.reserve(batch.size());
    for (const PunchRecord &p : batch) {
        if (p.Checktime.isNull())
            return undoBatch(QStringLiteral("a punch without its time"));
        const PunchStatements::Insert outcome = m_statements->insert(p);
        if (outcome == PunchStatements::Insert::Failed)
            return undoBatch(m_statements->error());
        const bool isNew = outcome == PunchStatements::Insert::Stored;
        result.inserted.push_back(isNew);
        ++(isNew ? result.stored : result.duplicates);
    }
    if (!m_statements->run(m_inGroup ? Control::Release : Control::Commit)) {
        const QString error = m_statements->error();
        return undoBatch(error);
    }
    result.ok = true;
    return result;
}

} // namespace terminals
