#pragma once

#include "core/database/PgCopyText.h"
#include "core/settings/ConnectionString.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core {

// Why an archive's rows cannot be read; what the operator is told is chosen by kind.
struct PgArchiveProblem {
    enum class Kind {
        NotAnArchive,   // not a pg_dump archive in the custom format pg_restore reads
        CutShort,       // one whose header or table of contents the file ends within
        TooManyEntries, // its table of contents holds more entries than a backup of ours (count: limit)
        TocTooLarge,    // its table of contents holds more bytes than pg_restore may take (count: limit)
        NotUtf8,        // its data is in another encoding (detail: the encoding)
        InsertFormat,   // its data is stored as INSERT statements (table)
        TwoEntries,     // two data entries for one table of ours (table)
        NotCopyData,    // an entry's output is not one COPY of the table's rows (table, row, detail)
        LineTooLong,    // a line of an entry's output is longer than the cap (table, row)
        BadCounter,     // a counter of the archive is not a number (table: the sequence)
        ToolFailed,     // pg_restore could not be run or failed (detail)
        Stopped,        // the operator pressed Stop
    };
    Kind kind = Kind::NotAnArchive;
    QString table;
    qint64 row = 0; // 1 for the first row; 0 when no row is concerned
    qint64 count = 0;
    QString detail;           // technical, for err.log
    QString describe() const; // for err.log
};

// The header of a custom-format archive as far as its table-of-contents count, read from the file
// itself before pg_restore sees it (pg_restore holds the whole table of contents in memory).
struct PgArchiveHeader {
    int versionMajor = 0, versionMinor = 0, versionRevision = 0;
    int intSize = 0, offSize = 0;
    qint64 entries = 0;
    qint64 tocStart = 0; // where the first entry begins
};
// `cutShort` (when given): the file begins as an archive and ends within its header.
std::optional<PgArchiveHeader> readPgArchiveHeader(const QString &file, QString *error, bool *cutShort = nullptr);

// What pg_restore holds in memory of an archive's table of contents: every entry's texts (its SQL,
// names, comments, dependencies) with their allocations, read field by field from the file as
// pg_restore reads them, and given up once past `maxBytes`.
struct PgArchiveTocSize {
    enum class Result { Fits, TooLarge, Cut, Stopped };
    Result result = Result::Cut;
    qint64 bytes = 0; // counted so far
    qint64 end = 0;   // where the table of contents ends in the file (when it fits)
};
PgArchiveTocSize measurePgArchiveToc(const QString &file, const PgArchiveHeader &header, qint64 maxBytes,
                                     const std::function<bool()> &stop = {});

// The most bytes of a table of contents taken (as measurePgArchiveToc counts them): a backup of
// ours holds some hundred kilobytes; each pg_restore run holds it whole.
inline constexpr qint64 kMaxPgArchiveTocBytes = qint64{4} * 1024 * 1024;

// A pg_dump archive read as data only: nothing of it is ever run. The table of contents is read
// first, capped; then each table's rows come from one pg_restore run of that table's data entry
// alone, written to a pipe and read as COPY text; the counters from the SEQUENCE SET entries'
// setval lines, read as numbers. Memory stays bounded whatever the archive holds.
class PgArchiveRows {
public:
    // `tables`: our tables (any letter case); `maxEntries`: the largest table of contents taken.
    PgArchiveRows(QString file, const QStringList &tables, qint64 maxEntries);
    ~PgArchiveRows();

    // Each reading takes `stop`, asked between pieces of pg_restore's output: true ends it with
    // the problem Stopped.

    // Reads the header and the table of contents. False with problem() set when the archive is
    // refused.
    bool open(const std::function<bool()> &stop = {});

    // Our tables with a data entry (lower case, as the archive names them).
    const QStringList &tables() const { return m_tableOrder; }

    // The columns each table's COPY names, by table (lower case), for every table of tables().
    // False with problem() set when an entry's output does not begin as a COPY of its rows. A
    // small table's whole output is kept for readRows, which then runs no pg_restore for it.
    bool readColumns(QHash<QString, QStringList> *columns, const std::function<bool()> &stop = {});

    // The rows of one table, in the archive's column order (`columns`, lower case), handed to
    // `row` one at a time; a callback returning false stops the reading (and the result is then
    // false without a problem). False with problem() set when the output is not COPY text of the
    // table's rows ended by "\.".
    bool readRows(const QString &table, const std::function<bool(const QStringList &columns)> &header,
                  const std::function<bool(const PgCopyRow &row)> &row, const std::function<bool()> &stop = {});

    // The archive's sequence counters by sequence name (lower case): the value its setval sets,
    // with whether it was called (a counter not called hands out that value next).
    struct Counter {
        qint64 value = 0;
        bool called = false;
    };
    bool readCounters(QHash<QString, Counter> *counters, const std::function<bool()> &stop = {});

    const std::optional<PgArchiveProblem> &problem() const { return m_problem; }

    // Inside readRows' row callback: the row's line as the archive holds it, when it has no escape
    // but "\N" (PgCopyDecoder::plainLine); empty otherwise.
    QByteArrayView currentPlainLine() const { return m_currentPlainLine; }

private:
    struct EntryRun;
    bool refuse(PgArchiveProblem problem);
    // Starts pg_restore on the data entry of `name` alone (`forRows`: to read all its rows, with
    // room for a row's block); null with problem() set when it cannot.
    std::unique_ptr<EntryRun> startTableRun(const QString &name, bool forRows);
    // Reads a run's output up to its rows: the frame, the encoding, the COPY line and its columns.
    bool readUpToRows(const QString &name, EntryRun &run, QStringList *columns, const std::function<bool()> &stop);

    QString m_file;
    QStringList m_ourTables;
    qint64 m_maxEntries;
    QHash<QString, int> m_dataEntries; // table (lower case) -> dump id
    QStringList m_tableOrder;
    std::vector<int> m_sequenceSetEntries; // dump ids
    QHash<QString, QByteArray> m_keptOutputs; // table -> its entry's whole output (small tables)
    std::optional<PgArchiveProblem> m_problem;
    QByteArrayView m_currentPlainLine;
};

// The cap on a table of contents for a schema of `tables` tables: a backup of ours holds a few
// entries per table (table, data, sequence, its counter, keys, indexes, defaults) and a few more.
qint64 pgArchiveEntryLimit(int tables);

} // namespace core
