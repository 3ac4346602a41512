#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace core {

// What a refusal blames; the box's first line names it, so that a good backup is never called bad
// for what lies elsewhere.
enum class RestoreFault {
    File,          // a backup that cannot be restored as it is: damaged, values that do not fit, rows
                   // that clash, ids beyond the limit, a schema too large
    NotOurs,       // the chosen file is no database of this program at all: not a database or archive,
                   // or without our tables
    OtherSessions, // other workstations on the database
    Server,        // the database server or file failed (connection lost, I/O error)
    Scripts,       // our own scripts the database is made from (sql/) cannot be used: others may change them
    Room,          // not enough room on the database's volume, or a backup that unpacks far beyond its size
    Memory,        // the backup needs more memory than a restore may take
};

// Why a backup is refused: what the operator is told (in the chosen language, from the language
// files), the technical detail for err.log, and what is at fault.
struct RestoreRefusal {
    QString shown;
    QString logged;
    RestoreFault fault = RestoreFault::File;
};

// One of our tables as the backup holds it.
struct BackupTable {
    QString name;        // our table's name in lower case ("checkinout")
    QStringList columns; // the backup's columns of it, lower case, in the backup's order
};

// One row as read from a backup, in the order of the columns asked for. A value is a null QVariant
// (SQL NULL), a QString (its text; COPY text gives every value so, bytea in the "\x" hex form),
// a qlonglong, a double or a QByteArray (a SQLite blob). The copier checks each against its column.
using BackupRow = std::vector<QVariant>;

// Takes one row; false stops the reading (Stop pressed, or a value refused).
using BackupRowSink = std::function<bool(const BackupRow &row)>;

// A backup read as data only: nothing of it (statement, object, setting, trigger) ever runs. The
// restore asks for our tables by name and reads their rows column by column. Each call that can
// fail returns false (or nullopt) and fills `refusal`.
class BackupRows {
public:
    virtual ~BackupRows() = default;

    // The tables among `ourTables` (lower case) that the backup holds, with their columns. Tables
    // not ours, and everything that is no table of data, are left out.
    virtual std::optional<std::vector<BackupTable>> tables(const QStringList &ourTables, RestoreRefusal *refusal) = 0;

    // Reads every row of `table`, the values of `columns` (lower case, each one the backup holds)
    // in that order, into `sink`. False when the reading failed or the sink stopped it; a sink
    // stopping leaves `refusal` empty.
    virtual bool readRows(const BackupTable &table, const QStringList &columns, const BackupRowSink &sink,
                          RestoreRefusal *refusal) = 0;

    // Inside readRows' sink: the row as one line of PostgreSQL COPY text (no line feed) that says
    // exactly the values handed to the sink, in the columns asked for, when the backup holds it so;
    // empty otherwise. Lets a COPY writer pass on a row whose values all passed their checks.
    virtual QByteArrayView copyTextLine() const { return {}; }

    // The backup's own counters of generated ids, by our table's name (lower case), each read as a
    // number; a table without one is missing from the map.
    virtual std::optional<std::map<QString, qint64>> counters(RestoreRefusal *refusal) = 0;
};

} // namespace core
