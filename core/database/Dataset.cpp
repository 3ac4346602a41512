#include "core/database/Dataset.h"

#include "core/database/Dialect.h"

#include <QSqlDriver>
#include <QSqlError>

namespace core {

TDataset::TDataset(QString name, QString designSql)
    : m_name(std::move(name)), m_designSql(std::move(designSql)), m_sql(m_designSql)
{
}

bool TDataset::open(const QVariantMap &params)
{
    if (!m_attached)
        return false;
    m_query.finish();
    const QString text = m_beforeOpen ? m_beforeOpen(m_sql) : m_sql;
    if (!m_query.prepare(text))
        return false;
    for (auto it = params.begin(); it != params.end(); ++it)
        m_query.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(),
                           toDbValue(it.value()));
    if (!m_query.exec())
        return false;
    // An SQLite statement that still has rows to give keeps a read transaction open: the
    // connection would go on seeing the database as it was (not the rows the terminal worker
    // writes) and its own writes would fail. The rows are read into the query's cache at once,
    // which ends the statement, and the query stands before the first row as after exec.
    if (m_query.driver() && m_query.driver()->dbmsType() == QSqlDriver::SQLite && m_query.isSelect()) {
        m_query.last();
        m_query.seek(QSql::BeforeFirstRow);
    }
    return true;
}

bool TDataset::open(const QString &sql, const QVariantMap &params)
{
    m_sql = sql;
    return open(params);
}

void TDataset::close()
{
    m_query.finish();
}

QString TDataset::lastError() const
{
    if (!m_attached)
        return QStringLiteral("no database connection");
    return m_query.lastError().text();
}

void TDataset::attach(const QSqlDatabase &db)
{
    m_query = QSqlQuery(db);
    m_attached = true;
}

void TDataset::detach()
{
    m_query = QSqlQuery();
    m_attached = false;
}

} // namespace core
