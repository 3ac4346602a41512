/*
 * Builds and runs the SQL for one RecordQuery against V_Record, in the order recordOrderBy gives.
 * Pages are keyset reads: afterStatement and beforeStatement add a bound past a RecordKey taken
 * with keyOf. readInBlock and readFromEnd use OFFSET, counted from a block's id or from the end,
 * for when no key is known. Both run overloads read a statement to its end, finish it and keep any
 * database error in m_error for lastError. countBlocks supplies the per-id counts that give a
 * caller the total and where each id starts.
 */
#include "attendance/records/RecordPageReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace attendance {

namespace {
// Positions of the key columns in recordColumns; keyOf and selectSql both rely on them.
constexpr int kUserid = 1, kCheckTime = 2, kLogid = 0;
}

const QStringList &recordColumns()
{
    // This order is the RecordRow order that every index into a row uses, including the grid's
    // column map.
    static const QStringList columns = {
        QStringLiteral("Logid"), QStringLiteral("Userid"), QStringLiteral("CheckTime"), QStringLiteral("usercode"),
        QStringLiteral("Name"), QStringLiteral("StatusChar"), QStringLiteral("StatusText"),
        QStringLiteral("Sensorid"), QStringLiteral("Clientid"), QStringLiteral("ClientName"),
        QStringLiteral("DeptName"), QStringLiteral("Duty"), QStringLiteral("WorkType"), QStringLiteral("AttFlag"),
        QStringLiteral("OpenDoorFlag")};
    return columns;
}

RecordPageReader::RecordPageReader(QSqlDatabase db, RecordQuery query) : m_db(db), m_query(std::move(query)) {}

RecordKey RecordPageReader::keyOf(const RecordRow &row)
{
    return {row.at(kUserid).toString(), row.at(kCheckTime).toString(), row.at(kLogid).toLongLong()};
}

bool RecordPageReader::run(const QString &sql, const QVariantList &values, std::vector<RecordRow> &rows)
{
    // The vector is cleared first, so a failed read leaves only the rows read before the error.
    rows.clear();
    return run(sql, values, [&rows](const RecordRow &row) {
        rows.push_back(row);
        return true;
    });
}

bool RecordPageReader::run(const QString &sql, const QVariantList &values,
                           const std::function<bool(const RecordRow &)> &visit)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok) {
        m_error = q.lastError().text();
        return false;
    }
    const int columns = recordColumns().size();
    RecordRow row;
    row.reserve(columns);
    while (q.next()) {
        row.clear();
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        // A visitor returning false stops the read early; the statement is still finished below.
        if (!visit(row))
            break;
    }
    // An error while stepping through the rows fails the read even after some rows were visited.
    if (q.lastError().isValid()) {
        m_error = q.lastError().text();
        return false;
    }
    q.finish();
    return true;
}

bool RecordPageReader::readAll(int pageSize, const std::function<bool(const RecordRow &)> &visit)
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    if (dialect.isSqlite()) {
        // One statement: SQLite plans the whole range (the day range's index and one sort).
        return run(selectSql(m_query.where, recordOrderBy(dialect)), m_query.values, visit);
    }
    // Other dialects read keyset pages: with pageSize 1000 and 2500 rows the reads return 1000,
    // 1000 and 500, and the short page ends it; with exactly 2000 rows a third read returns none.
    std::optional<RecordKey> after;
    std::vector<RecordRow> rows;
    while (true) {
        if (!readAfter(after, pageSize, rows))
            return false;
        // A visitor that returns false ends the read as a success.
        for (const RecordRow &row : rows)
            if (!visit(row))
                return true;
        if (int(rows.size()) < pageSize)
            return true;
        after = keyOf(rows.back());
    }
}

QString RecordPageReader::selectSql(const QString &where, const QString &orderBy) const
{
    QStringList columns = recordColumns();
    for (int c = 0; c < columns.size(); ++c) {
        // The key columns are always read, because keyOf needs them; other unread columns become
        // NULL in place, so every column keeps its index.
        const bool key = c == kLogid || c == kUserid || c == kCheckTime;
        if (!key && !m_columnsRead.isEmpty() && !m_columnsRead.contains(c))
            columns[c] = QStringLiteral("NULL");
    }
    return QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM V_Record WHERE ") + where
           + QStringLiteral(" ORDER BY ") + orderBy;
}

namespace {

// The condition of the rows after (`forwards`) or before a key in the grid's order.
QString keyBound(const core::Dialect &dialect, const RecordKey &key, bool forwards, QVariantList &values)
{
    const QString id = dialect.numeric(QStringLiteral("Userid")), bound = dialect.numeric(QStringLiteral("?"));
    const QString beyond = forwards ? QStringLiteral(">") : QStringLiteral("<");
    // The bound's values are appended after the query's own, matching the placeholder order, since
    // the bound follows the query's where.
    if (dialect.isPostgres()) {
        // PostgreSQL seeks the order's index with a row-value bound.
        values << key.userId << key.checkTime << key.logId;
        return QStringLiteral(" AND (%1, Checktime, Logid) %3 (%2, ?, ?)").arg(id, bound, beyond);
    }
    // SQLite does not seek an expression index with a row value. Spelled out with the index's
    // leading expression, the first term is a seek to the key's person and the rest filters that
    // person's rows.
    values << key.userId << key.userId << key.checkTime << key.checkTime << key.logId;
    // Forwards from id 7 this reads id >= 7 AND (id > 7 OR (Checktime > t OR (Checktime = t AND
    // Logid > k))), the order of the three keys in turn; backwards uses <= and <.
    return QStringLiteral(" AND %1 %3= %2 AND (%1 %3 %2 OR (Checktime %3 ? OR (Checktime = ? AND Logid %3 ?)))")
        .arg(id, bound, beyond);
}

QString descendingOrder(const core::Dialect &dialect)
{
    // The exact reverse of recordOrderBy, used by backward reads, whose callers reverse the rows
    // back into grid order.
    return dialect.numeric(QStringLiteral("Userid")) + QStringLiteral(" DESC, Checktime DESC, Logid DESC");
}

} // namespace

RecordPageReader::Statement RecordPageReader::afterStatement(const std::optional<RecordKey> &after, int size) const
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    // On SQLite orderedWhere makes the time terms unindexable, so the plan is not built around the
    // day range.
    QString where = m_query.orderedWhere(dialect);
    QVariantList values = m_query.values;
    if (after)
        where += keyBound(dialect, *after, true, values);
    return {selectSql(where, recordOrderBy(dialect)) + dialect.limit(size), values};
}

RecordPageReader::Statement RecordPageReader::beforeStatement(const RecordKey &before, int size) const
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    QVariantList values = m_query.values;
    const QString where = m_query.orderedWhere(dialect) + keyBound(dialect, before, false, values);
    return {selectSql(where, descendingOrder(dialect)) + dialect.limit(size), values};
}

bool RecordPageReader::readAfter(const std::optional<RecordKey> &after, int size, std::vector<RecordRow> &rows)
{
    const Statement statement = afterStatement(after, size);
    return run(statement.sql, statement.values, rows);
}

bool RecordPageReader::readBefore(const RecordKey &before, int size, std::vector<RecordRow> &rows)
{
    const Statement statement = beforeStatement(before, size);
    if (!run(statement.sql, statement.values, rows))
        return false;
    // Rows arrive nearest the key first; reversing them restores the grid's order.
    std::reverse(rows.begin(), rows.end());
    return true;
}

bool RecordPageReader::readInBlock(const QString &blockUserId, int offset, int size, std::vector<RecordRow> &rows)
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    // Every row from the block's id on qualifies, so the page may run into later blocks: offset 50
    // with size 200 reads rows 50 to 249, counted from the block's start.
    const QString where = m_query.orderedWhere(dialect)
        + QStringLiteral(" AND %1 >= %2")
              .arg(dialect.numeric(QStringLiteral("Userid")), dialect.numeric(QStringLiteral("?")));
    QVariantList values = m_query.values;
    values << blockUserId;
    const QString sql =
        selectSql(where, recordOrderBy(dialect)) + dialect.limit(size) + QStringLiteral(" OFFSET %1").arg(offset);
    return run(sql, values, rows);
}

bool RecordPageReader::readFromEnd(int offsetFromEnd, int size, std::vector<RecordRow> &rows)
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    // Descending order with OFFSET: offset 0 and size 150 gives the last 150 rows, which are
    // reversed into grid order below.
    const QString sql = selectSql(m_query.orderedWhere(dialect), descendingOrder(dialect)) + dialect.limit(size)
        + QStringLiteral(" OFFSET %1").arg(offsetFromEnd);
    if (!run(sql, m_query.values, rows))
        return false;
    std::reverse(rows.begin(), rows.end());
    return true;
}

bool RecordPageReader::countBlocks(std::vector<IdBlock> &blocks)
{
    blocks.clear();
    const core::Dialect dialect = core::Dialect::of(m_db);
    // The count's own plan (the day range's index) with one sort of the ids: on SQLite the unary
    // plus keeps the order's index out, as walking it would read every row at random.
    const QString id =
        (dialect.isSqlite() ? QStringLiteral("+") : QString()) + dialect.numeric(QStringLiteral("Userid"));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // MIN(Userid) picks one spelling of each numeric id for later seeks, and the count uses the
    // plain where.
    bool ok = q.prepare(QStringLiteral("SELECT MIN(Userid), COUNT(*) FROM V_Record WHERE ") + m_query.where
                        + QStringLiteral(" GROUP BY ") + id + QStringLiteral(" ORDER BY ") + id);
    for (const QVariant &v : m_query.values)
        q.addBindValue(v);
    ok = ok && q.exec();
    while (ok && q.next())
        blocks.push_back({q.value(0).toString(), q.value(1).toInt()});
    // A failure after some groups were read still empties blocks, so a caller never sees a partial
    // count.
    if (!ok || q.lastError().isValid()) {
        m_error = q.lastError().text();
        blocks.clear();
        return false;
    }
    q.finish();
    return true;
}

} // namespace attendance
