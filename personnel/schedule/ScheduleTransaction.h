#pragma once

#include "personnel/schedule/ScheduleResult.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

// One transaction on a connection: rolled back unless commit() succeeded.
class ScheduleTransaction {
public:
    explicit ScheduleTransaction(QSqlDatabase db) : m_db(db), m_open(db.transaction()) {}
    ~ScheduleTransaction()
    {
        if (m_open)
            m_db.rollback();
    }
    ScheduleTransaction(const ScheduleTransaction &) = delete;
    ScheduleTransaction &operator=(const ScheduleTransaction &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_db.lastError().text(); }
    bool commit()
    {
        if (!m_open || !m_db.commit())
            return false;
        m_open = false;
        return true;
    }

private:
    QSqlDatabase m_db;
    bool m_open;
};

// Runs a prepared statement; on failure gives the database's text.
inline bool runStatement(QSqlQuery &q, QString &error)
{
    if (q.exec())
        return true;
    error = q.lastError().text();
    return false;
}

} // namespace personnel
