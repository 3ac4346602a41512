/*
 * Appends one row to the punch edit log from an EditLogEntry, binding named values. The
 * transaction is left to the caller.
 */
#include "attendance/exceptions/EditLog.h"

#include "core/database/Dialect.h"

#include <QSqlQuery>

namespace attendance {

namespace {
QVariant optionalInt(const std::optional<int> &value)
{
    // A missing value is bound as a typed integer NULL, so an unknown terminal is stored as NULL,
    // while a missing work type or flag is written as 0.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}
} // namespace

bool WriteEditLog(QSqlDatabase db, const EditLogEntry &entry)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO CheckLog (Userid, Checktime, Checktype, Sensorid, worktype, attflag, OPFlag, "
                             "Whys, OPname) VALUES (:u, :t, :c, :s, :w, :a, :f, :why, :op)"));
    q.bindValue(QStringLiteral(":u"), entry.userId);
    core::bindDateTime(q, QStringLiteral(":t"), entry.checkTime);
    q.bindValue(QStringLiteral(":c"), entry.checkType);
    q.bindValue(QStringLiteral(":s"), optionalInt(entry.sensorId));
    q.bindValue(QStringLiteral(":w"), entry.workType.value_or(0));
    q.bindValue(QStringLiteral(":a"), entry.attFlag.value_or(0));
    q.bindValue(QStringLiteral(":f"), int(entry.edit));
    // The reason and the operator name are cut to 250 and 50 characters.
    q.bindValue(QStringLiteral(":why"), entry.whys.left(250));
    q.bindValue(QStringLiteral(":op"), entry.opName.left(50));
    return q.exec();
}

} // namespace attendance
