#pragma once

#include "attendance/records/RecordQuery.h"

#include <QSqlDatabase>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace attendance {

// One V_Record row as the grid and the exports read it: values in V_Record's column order.
using RecordRow = QVariantList;

// The V_Record columns a page reads, in order.
const QStringList &recordColumns();

// Where a page ends: the key of its last row (numeric id, time, record key).
struct RecordKey {
    QString userId;
    QString checkTime;
    qint64 logId = 0;
};

// The rows of one numeric id (ids such as "7" and "07" share one) in a record query: a block of the
// grid's order, since the order leads with the numeric id.
struct IdBlock {
    QString userId; // one id of the block, to seek to it
    int rows = 0;
};

// Reads a record query page by page in the grid's order. Each page is one statement read to its end
// and finished, so no cursor stays open between pages (a SQLite reader would hold its snapshot, and
// the PostgreSQL driver loads a whole result at once).
class RecordPageReader {
public:
    RecordPageReader(QSqlDatabase db, RecordQuery query);
    // Reads only these columns (indexes into recordColumns) besides the key; the others are null.
    // A sort then carries less, as an export of a few fields needs.
    void setColumnsRead(const QList<int> &columns) { m_columnsRead = columns; }

    // The rows after `after` (from the start when empty), at most `size`. False on a database error.
    bool readAfter(const std::optional<RecordKey> &after, int size, std::vector<RecordRow> &rows);
    // Every row in the grid's order to `visit` until it returns false. SQLite reads one statement to
    // its end (the reader's connection keeps its snapshot meanwhile, so give it one of its own);
    // PostgreSQL reads pages of `pageSize`, as its driver would load a whole result at once.
    bool readAll(int pageSize, const std::function<bool(const RecordRow &)> &visit);
    // The rows before `before`, at most `size`, in the grid's order: read backwards through the
    // order's index, as a page scrolled up from the one below it.
    bool readBefore(const RecordKey &before, int size, std::vector<RecordRow> &rows);
    // The rows from position `offset` of the id block of `blockUserId` on: a seek to the block and
    // a skip within it, for a jump where no neighbouring key is known.
    bool readInBlock(const QString &blockUserId, int offset, int size, std::vector<RecordRow> &rows);
    // The `size` rows that end `offsetFromEnd` rows before the last one, in the grid's order: read
    // backwards through the order's index, so the last page is a seek from the end.
    bool readFromEnd(int offsetFromEnd, int size, std::vector<RecordRow> &rows);
    // The id blocks in the grid's order with their numbers of rows (together the count). False on a
    // database error.
    bool countBlocks(std::vector<IdBlock> &blocks);

    // The statement readAfter runs and its values (its plan can be checked).
    struct Statement {
        QString sql;
        QVariantList values;
    };
    Statement afterStatement(const std::optional<RecordKey> &after, int size) const;
    Statement beforeStatement(const RecordKey &before, int size) const;

    static RecordKey keyOf(const RecordRow &row);
    QString lastError() const { return m_error; }

private:
    QString selectSql(const QString &where, const QString &orderBy) const;
    bool run(const QString &sql, const QVariantList &values, std::vector<RecordRow> &rows);
    bool run(const QString &sql, const QVariantList &values, const std::function<bool(const RecordRow &)> &visit);

    QSqlDatabase m_db;
    RecordQuery m_query;
    QString m_error;
    QList<int> m_columnsRead; // empty: every column
};

} // namespace attendance
