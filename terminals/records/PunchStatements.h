#pragma once

#include "core/database/Dialect.h"
#include "terminals/records/PunchStore.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace terminals {

// The statements PunchWriter runs on one connection: the insert that skips a punch already stored,
// and the transaction and savepoint controls around it.
class PunchStatements {
public:
    enum class Control { Begin, Commit, Rollback, Savepoint, RollbackToSavepoint };
    enum class Insert { Stored, Duplicate, Failed };

    virtual ~PunchStatements() = default;
    virtual bool prepared() const = 0;
    // Rollback ends a transaction after a failure and leaves error() to that failure: the database
    // may have ended the transaction itself on it (a full disk), and what the rollback then says
    // would hide why.
    virtual bool run(Control control) = 0;
    virtual Insert insert(const PunchRecord &punch) = 0;
    virtual QString error() const = 0;

    // SQLite: the C API on the connection's own handle; otherwise QtSql.
    static std::unique_ptr<PunchStatements> forConnection(const QSqlDatabase &db);
};

// The columns of Checkinout a punch fills, in binding order.
QStringList PunchColumns();

// The insert of one punch. A duplicate is the same person at the same second (the unique index
// IX_Checkinout) and nothing else: it is skipped; a clash with any other unique index is an
// error, so the batch fails and a download stops before the terminal's marks are cleared.
QString PunchInsertSql(const core::Dialect &dialect);

} // namespace terminals
