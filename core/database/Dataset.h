#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace core {

// A named query of the data module: its design SQL, the SQL text a caller last set, and the query
// on the data module's connection. A caller that uses a scratch dataset sets its text, binds and
// opens it; the content is not to be relied on after calling another routine.
class TDataset {
public:
    explicit TDataset(QString name, QString designSql = {});

    const QString &name() const { return m_name; }
    const QString &designSql() const { return m_designSql; }
    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql) { m_sql = sql; }
    void resetSql() { m_sql = m_designSql; }
    // Applied to the SQL text on each opening (the record query adds its empty first column).
    void setBeforeOpen(std::function<QString(const QString &)> rewrite) { m_beforeOpen = std::move(rewrite); }

    // Prepares the current text, binds the named values and executes it. False with lastError()
    // when there is no connection or the statement fails.
    bool open(const QVariantMap &params = {});
    // Sets the text and opens it.
    bool open(const QString &sql, const QVariantMap &params = {});
    void close();
    bool isActive() const { return m_query.isActive(); }
    QString lastError() const;

    QSqlQuery &query() { return m_query; }

    // Binds to the data module's connection, or to none.
    void attach(const QSqlDatabase &db);
    void detach();

private:
    QString m_name;
    QString m_designSql;
    QString m_sql;
    std::function<QString(const QString &)> m_beforeOpen;
    QSqlQuery m_query;
    bool m_attached = false;
};

} // namespace core
