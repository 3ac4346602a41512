/*
 * Chooses how punches are inserted into Checkinout for a connection. forConnection builds one
 * insert-ignore statement keyed on Userid and Checktime for the connection's dialect, tries the
 * SQLite statements first and otherwise falls back to QtSqlPunchStatements, which prepares that
 * insert once, rebinds it per punch and gives transaction and savepoint control.
 */
#include "terminals/records/PunchStatements.h"

#include "core/database/Dialect.h"
#include "terminals/records/SqlitePunchStatements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace terminals {

namespace {

// The statements through QtSql (PostgreSQL). Values are bound by position.
class QtSqlPunchStatements : public PunchStatements {
public:
    QtSqlPunchStatements(const QSqlDatabase &db, const QString &insertSql) : m_db(db), m_insert(db)
    {
        m_prepared = m_insert.prepare(insertSql);
        // A failed prepare is kept for prepared() and error(); callers check prepared() before
        // inserting.
        if (!m_prepared)
            m_error = m_insert.lastError().text();
    }

    bool prepared() const override { return m_prepared; }

    bool run(Control control) override
    {
        bool ok = false;
        switch (control) {
        case Control::Begin: ok = m_db.transaction(); break;
        case Control::Commit: ok = m_db.commit(); break;
        // The rollback's own result is returned but its error is not stored, so error() still
        // names the failure that led to it.
        case Control::Rollback: return m_db.rollback(); // the failure before it stays the error
        case Control::Savepoint: return exec(QStringLiteral("SAVEPOINT punch_group"));
        case Control::RollbackToSavepoint: return exec(QStringLiteral("ROLLBACK TO SAVEPOINT punch_group"));
        }
        if (!ok)
            m_error = m_db.lastError().text();
        return ok;
    }

    Insert insert(const PunchRecord &p) override
    {
        // Positions follow PunchColumns: Userid, Checktime, Checktype, Sensorid, WorkType,
        // AttFlag, OpenDoorFlag.
        m_insert.bindValue(0, p.Userid);
        m_insert.bindValue(1, p.Checktime.toDb());
        m_insert.bindValue(2, p.Checktype);
        m_insert.bindValue(3, p.Sensorid);
        m_insert.bindValue(4, p.WorkType);
        m_insert.bindValue(5, p.AttFlag);
        m_insert.bindValue(6, p.OpenDoorFlag ? 1 : 0);
        if (!m_insert.exec()) {
            m_error = m_insert.lastError().text();
            return Insert::Failed;
        }
        // An insert-ignore that meets an existing Userid and Checktime pair affects no row, which
        // is reported as Duplicate rather than as a failure.
        return m_insert.numRowsAffected() > 0 ? Insert::Stored : Insert::Duplicate;
    }

    QString error() const override { return m_error; }

private:
    bool exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (q.exec(sql))
            return true;
        m_error = q.lastError().text();
        return false;
    }

    QSqlDatabase m_db;
    QSqlQuery m_insert;
    bool m_prepared = false;
    QString m_error;
};

} // namespace

QStringList PunchColumns()
{
    return {QStringLiteral("Userid"),      QStringLiteral("Checktime"), QStringLiteral("Checktype"),
            QStringLiteral("Sensorid"),    QStringLiteral("WorkType"),  QStringLiteral("AttFlag"),
            QStringLiteral("OpenDoorFlag")};
}

QString PunchInsertSql(const core::Dialect &dialect)
{
    return dialect.insertIgnore(QStringLiteral("Checkinout"), PunchColumns(),
                                {QStringLiteral("Userid"), QStringLiteral("Checktime")});
}

std::unique_ptr<PunchStatements> PunchStatements::forConnection(const QSqlDatabase &db)
{
    const QString insertSql = PunchInsertSql(core::Dialect::of(db));
    // When open yields nothing, the generic QtSql statements are used with the same insert text.
    if (auto native = SqlitePunchStatements::open(db, insertSql))
        return native;
    return std::make_unique<QtSqlPunchStatements>(db, insertSql);
}

} // namespace terminals
