#include "attendance/records/RecordPageReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace attendance {

namespace {
constexpr int kUserid = 1, kCheckTime = 2, kLogid = 0;
}

const QStringList &recordColumns()
{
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
        if (!visit(row))
            break;
    }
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
    std::optional<RecordKey> after;
    std::vector<RecordRow> rows;
    while (true) {
        if (!readAfter(after, pageSize, rows))
            return false;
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
        const bool key = c == kLogid || c == kUserid || c == kCheckTime;
        if (!key && !m_columnsRead.isEmpty() && !m_columnsRead.contains(c))
            columns[c] = QStringLiteral("NULL");
    }
    return QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM V_Record WHERE ") + where
           + QStringLiteral(" ORDER BY ") + orderBy;
}

RecordPageReader::Statement RecordPageReader::afterStatement(const std::optional<RecordKey> &after, int size) const
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    QString where = m_query.orderedWhere(dialect);
    QVariantList values = m_query.values;
    if (after && dialect.isPostgres()) {
        // PostgreSQL seeks the order's index with a row-value bound.
        where += QStringLiteral(" AND (%1, Checktime, Logid) > (%2, ?, ?)")
                     .arg(dialect.numeric(QStringLiteral("Userid")), dialect.numeric(QStringLiteral("?")));
        values << after->userId << after->checkTime << after->logId;
    } else if (after) {
        // SQLite does not seek an expression index with a row value. Spelled out with the index's
        // leading expression, the first term is a seek to the last row's person and the rest
        // filters that person's rows.
        where += QStringLiteral(" AND %1 >= %2 AND (%1 > %2 OR (Checktime > ? OR (Checktime = ? AND Logid > ?)))")
                     .arg(dialect.numeric(QStringLiteral("Userid")), dialect.numeric(QStringLiteral("?")));
        values << after->userId << after->userId << after->checkTime << after->checkTime << after->logId;
    }
    return {selectSql(where, recordOrderBy(dialect)) + dialect.limit(size), values};
}

bool RecordPageReader::readAfter(const std::optional<RecordKey> &after, int size, std::vector<RecordRow> &rows)
{
    const Statement statement = afterStatement(after, size);
    return run(statement.sql, statement.values, rows);
}

bool RecordPageReader::readAt(int offset, int size, std::vector<RecordRow> &rows)
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    // Another order has no index to walk; the day range's index serves it better.
    const QString sql = (m_orderBy.isEmpty() ? selectSql(m_query.orderedWhere(dialect), recordOrderBy(dialect))
                                             : selectSql(m_query.where, m_orderBy))
                        + dialect.limit(size) + QStringLiteral(" OFFSET %1").arg(offset);
    return run(sql, m_query.values, rows);
}

bool RecordPageReader::readFromEnd(int offsetFromEnd, int size, std::vector<RecordRow> &rows)
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    const QString descending = dialect.numeric(QStringLiteral("Userid"))
                               + QStringLiteral(" DESC, Checktime DESC, Logid DESC");
    const QString sql = selectSql(m_query.orderedWhere(dialect), descending) + dialect.limit(size)
                        + QStringLiteral(" OFFSET %1").arg(offsetFromEnd);
    if (!run(sql, m_query.values, rows))
        return false;
    std::reverse(rows.begin(), rows.end());
    return true;
}

int RecordPageReader::count()
{
    QSqlQuery q(m_db);
    q.prepare(m_query.countSql());
    for (const QVariant &v : m_query.values)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        m_error = q.lastError().text();
        return -1;
    }
    const int n = q.value(0).toInt();
    q.finish();
    return n;
}

} // namespace attendance
