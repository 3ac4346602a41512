#include "core/database/SqlErrors.h"

namespace core {

namespace {

// PostgreSQL's unique_violation.
const QString kPgUniqueViolation = QStringLiteral("23505");
// SQLite's extended result codes (which QSQLITE reports): SQLITE_CONSTRAINT_PRIMARYKEY and
// SQLITE_CONSTRAINT_UNIQUE.
const QString kSqlitePrimaryKey = QStringLiteral("1555");
const QString kSqliteUnique = QStringLiteral("2067");

} // namespace

bool IsUniqueViolation(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode();
    return code == kPgUniqueViolation || code == kSqlitePrimaryKey || code == kSqliteUnique;
}

} // namespace core
