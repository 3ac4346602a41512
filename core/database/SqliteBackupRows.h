#pragma once

#include "core/database/BackupRows.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace core {

// The largest single value a SQLite backup may hold; a larger one refuses the backup, so memory
// stays bounded whatever the file holds.
inline constexpr int kMaxBackupValueBytes = 16 * 1024 * 1024;

// A SQLite backup read as data only: opened read-only with its schema untrusted (triggers, views
// and functions of the file never run), our tables found by name without regard to case, every
// "sqlite_" object and everything not ours ignored. A table of ours that is a view, a virtual
// table, WITHOUT ROWID or has generated columns is refused.
class SqliteBackupRows : public BackupRows {
public:
    explicit SqliteBackupRows(const QString &file);
    ~SqliteBackupRows() override;
    SqliteBackupRows(const SqliteBackupRows &) = delete;
    SqliteBackupRows &operator=(const SqliteBackupRows &) = delete;

    std::optional<std::vector<BackupTable>> tables(const QStringList &ourTables, RestoreRefusal *refusal) override;
    bool readRows(const BackupTable &table, const QStringList &columns, const BackupRowSink &sink,
                  RestoreRefusal *refusal) override;
    std::optional<std::map<QString, qint64>> counters(RestoreRefusal *refusal) override;

private:
    bool unreadable(RestoreRefusal *refusal, const QString &detail) const;

    sqlite3 *m_db = nullptr;
    int m_openCode = 0; // SQLite's result code of the opening
    QString m_openError;
    std::map<QString, QString> m_spelled; // our table's lower-case name -> as the backup spells it
};

} // namespace core
