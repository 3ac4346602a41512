#pragma once

#include "core/database/DbDateTime.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace attendance {

// One operation-log row with its operator's name.
struct OperationLogRow {
    qint64 logId = 0;
    QString opName;
    QString opTime;
    QString text;
};

// The operation log from `from` 00:00:00 to the midnight after `to` (both included), of one
// operator (by name; an unknown name lists nothing) or of all, in log order.
std::optional<QList<OperationLogRow>> ReadOperationLog(QSqlDatabase db, const QDate &from, const QDate &to,
                                                       const std::optional<QString> &opName);

// One edit-log row with the person's name and department and the status's name.
struct EditLogRow {
    qint64 logId = 0;
    QString userId, name, deptName;
    QString checkTime;
    int checkType = 0;
    QString statusText;
    int opFlag = 0;
    QString whys, opName, dTime;
};

// The edit log of the punches from `from` 00:00:00 to the midnight after `to`, of one person or of
// the people of the departments, in punch-time order.
std::optional<QList<EditLogRow>> ReadEditLog(QSqlDatabase db, const QDate &from, const QDate &to,
                                             const std::optional<QString> &personId, const QList<int> &deptIds);

// The undo of edit-log rows: each row's change is undone in its own transaction together with the
// removal of its log row. A row whose undo fails (nothing to undo, a punch already back, an unknown
// kind) stays in the log.
struct RestoreOutcome {
    QList<qint64> restored;
    QList<qint64> failed;
};
RestoreOutcome RestoreEditLog(QSqlDatabase db, const QList<qint64> &logIds);

} // namespace attendance
