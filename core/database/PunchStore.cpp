/*
 * Stores batches of punches in Checkinout through a single insert-or-ignore statement, prepared in
 * the constructor in the connection's dialect. store runs each batch in one transaction and binds
 * every punch in turn. A punch counts as new when the insert affected a row and as a duplicate
 * when the ignore clause skipped it. Any failure rolls back the whole batch, so earlier punches of
 * that batch are not kept.
 */
#include "core/database/PunchStore.h"

#include "core/database/Dialect.h"

#include <QSqlError>

namespace core {

PunchWriter::PunchWriter(const QSqlDatabase &db) : m_db(db), m_insert(db)
{
    const Dialect d = Dialect::of(db);
    // A failed prepare is remembered here, and every store then returns the statement's error
    // without touching the database.
    m_prepared = m_insert.prepare(d.insertIgnore(
        QStringLiteral("Checkinout"), {QStringLiteral("Userid"), QStringLiteral("Checktime"), QStringLiteral("Checktype"),
                                       QStringLiteral("Sensorid"), QStringLiteral("WorkType"), QStringLiteral("AttFlag"),
                                       QStringLiteral("OpenDoorFlag")}));
}

PunchBatchResult PunchWriter::store(const std::vector<PunchRecord> &batch)
{
    PunchBatchResult result;
    if (!m_prepared) {
        result.error = m_insert.lastError().text();
        return result;
    }
    // An empty batch succeeds without opening a transaction.
    if (batch.empty()) {
        result.ok = true;
        return result;
    }
    if (!m_db.transaction()) {
        result.error = m_db.lastError().text();
        return result;
    }
    for (const PunchRecord &p : batch) {
        // A punch without a time fails the whole batch, and rows of this batch that were already
        // inserted are rolled back.
        if (p.Checktime.isNull()) {
            result.error = QStringLiteral("a punch without its time");
            m_db.rollback();
            result.inserted.clear();
            return result;
        }
        m_insert.bindValue(QStringLiteral(":Userid"), p.Userid);
        bindDateTime(m_insert, QStringLiteral(":Checktime"), p.Checktime);
        m_insert.bindValue(QStringLiteral(":Checktype"), p.Checktype);
        m_insert.bindValue(QStringLiteral(":Sensorid"), p.Sensorid);
        m_insert.bindValue(QStringLiteral(":WorkType"), p.WorkType);
        m_insert.bindValue(QStringLiteral(":AttFlag"), p.AttFlag);
        bindBool(m_insert, QStringLiteral(":OpenDoorFlag"), p.OpenDoorFlag);
        if (!m_insert.exec()) {
            result.error = m_insert.lastError().text();
            m_db.rollback();
            result.stored = result.duplicates = 0;
            result.inserted.clear();
            return result;
        }
        // Zero affected rows means the ignore clause skipped the row. Example: a batch of three
        // whose second punch is already stored gives inserted {true, false, true}, stored 2 and
        // duplicates 1.
        const bool isNew = m_insert.numRowsAffected() > 0;
        result.inserted.push_back(isNew);
        if (isNew)
            ++result.stored;
        else
            ++result.duplicates;
    }
    if (!m_db.commit()) {
        result.error = m_db.lastError().text();
        // The rollback follows a failed commit so that the connection is not left inside the
        // transaction.
        m_db.rollback();
        result.stored = result.duplicates = 0;
        result.inserted.clear();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace core
