#pragma once

#include "core/database/BackupRows.h"

#include <QString>
#include <functional>
#include <memory>

struct sqlite3;

namespace core {

// The largest single value a SQLite backup may hold; a larger one refuses the backup, so memory
// stays bounded whatever the file holds.
inline constexpr int kMaxBackupValueBytes = 16 * 1024 * 1024;

// The largest row (all its stored columns together) a SQLite backup may hold: a value at the cap
// with room for the rest of its row. A larger one is refused before SQLite loads any of it.
inline constexpr qint64 kMaxBackupRowBytes = kMaxBackupValueBytes + qint64{1024} * 1024;

// The largest schema table a SQLite backup may hold; ours takes a few tens of KiB. SQLite parses
// the whole schema before any statement runs, at many times its size in memory, so a larger one is
// refused before SQLite sees it.
inline constexpr qint64 kMaxBackupSchemaBytes = qint64{1024} * 1024;

class SqliteInterruptOnStop;
struct SqliteTreeDamage;

// What our own reading of a file found damaged in `where` (a table, SqliteSchemaTableWord), in the
// chosen language: the program's words, so they carry no "SQLite:" mark.
QString SqliteTreeDamageText(const QString &where, const SqliteTreeDamage &damage);
QString SqliteSchemaTableWord();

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

    // Asked between pages and rows, and watched meanwhile: when it says so, SQLite is interrupted
    // wherever it is (the schema's parsing included). Empty to end the watch.
    void setStopRequested(std::function<bool()> stopRequested);

private:
    bool unreadable(RestoreRefusal *refusal, const QString &detail) const;
    bool damaged(RestoreRefusal *refusal, const QString &where, const QString &whereLogged,
                 const SqliteTreeDamage &damage) const;
    bool tooLarge(const BackupTable &table, RestoreRefusal *refusal) const;
    bool schemaWithinBound(RestoreRefusal *refusal);
    bool rowsWithinBound(const BackupTable &table, RestoreRefusal *refusal);

    QString m_file;
    std::function<bool()> m_stopRequested;
    std::unique_ptr<SqliteInterruptOnStop> m_interrupt;

    sqlite3 *m_db = nullptr;
    int m_openCode = 0; // SQLite's result code of the opening
    QString m_openError;
    std::map<QString, QString> m_spelled; // our table's lower-case name -> as the backup spells it
};

} // namespace core
