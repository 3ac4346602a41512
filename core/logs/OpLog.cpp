#include "core/logs/OpLog.h"

#include "platform/Clock.h"

#include <QSqlQuery>
#include <QVariant>

namespace core {

namespace {

constexpr int kOplogWidth = 250;

OpLogTarget &target()
{
    static OpLogTarget t;
    return t;
}

} // namespace

void setOpLogTarget(OpLogTarget t)
{
    target() = std::move(t);
}

void AddOpLog(const QString &text)
{
    const OpLogTarget &t = target();
    if (!t.database)
        return;
    QSqlDatabase db = t.database();
    if (!db.isOpen())
        return;
    // Our own query, so that the operation-log page's query keeps its rows.
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("Insert into Oplog(Opid,Oplog,Optime) values(:Opid,:Oplog,:Optime)")))
        return;
    query.bindValue(QStringLiteral(":Opid"), t.operatorId ? t.operatorId() : 0);
    query.bindValue(QStringLiteral(":Oplog"), text.left(kOplogWidth));
    query.bindValue(QStringLiteral(":Optime"), platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    query.exec(); // an error leaves the action standing; nothing to report
}

} // namespace core
