#include "attendance/records/RecordPageReader.h"

#include <QSqlError>
#include <QSqlQuery>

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

RecordPageReader::RecordPageReader(QSqlDatabase db, RecordQuery query) : m_db(std::move(db)), m_query(std::move(query)) {}

RecordKey RecordPageReader::keyOf(const RecordRow &row)
{
    return {row.at(kUserid).toString(), row.at(kCheckTime).toString(), row.at(kLogid).toLongLong()};
}

bool RecordPageReader::run(const QString &sql, const QVariantList &values, std::vector<RecordRow> &rows)
{
    rows.clear();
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
    while (q.next()) {
        RecordRow row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows.push_back(std::move(row));
    }
    q.finish();
    return true;
}

bool RecordPageReader::readAfter(const std::optional<RecordKey> &after, int size, std::vector<RecordRow> &rows)
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    QString where = m_query.where;
    QVariantList values = m_query.values;
    if (after) {
        // A row-value bound, so both databases seek in the order's index instead of filtering.
        where += QStringLiteral(" AND (%1, Checktime, Logid) > (%2, ?, ?)")
                     .arg(dialect.numeric(QStringLiteral("Userid")), dialect.numeric(QStringLiteral("?")));
        values << after->userId << after->checkTime << after->logId;
    }
    const QString sql = QStringLiteral("SELECT ") + recordColumns().join(QLatin1Char(','))
                        + QStringLiteral(" FROM V_Record WHERE ") + where + QStringLiteral(" ORDER BY ")
                        + recordOrderBy(dialect) + dialect.limit(size);
    return run(sql, values, rows);
}

bool RecordPageReader::readAt(int offset, int size, std::vector<RecordRow> &rows)
{
    const core::Dialect dialect = core::Dialect::of(m_db);
    const QString sql = QStringLiteral("SELECT ") + recordColumns().join(QLatin1Char(','))
                        + QStringLiteral(" FROM V_Record WHERE ") + m_query.where + QStringLiteral(" ORDER BY ")
                        + (m_orderBy.isEmpty() ? recordOrderBy(dialect) : m_orderBy) + dialect.limit(size) + QStringLiteral(" OFFSET %1").arg(offset);
    return run(sql, m_query.values, rows);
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
