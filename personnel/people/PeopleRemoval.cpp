#include "personnel/people/PeopleRemoval.h"

#include "core/dialogs/ProgressRun.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "personnel/enrol/TemplateTable.h"
#include "personnel/people/PersonStore.h"

#include <QSqlQuery>

namespace personnel {

std::vector<TerminalRight> SnapshotTerminalRights(QSqlDatabase db, const QStringList &userids)
{
    std::vector<TerminalRight> rights;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = :Userid ORDER BY ClientNumber"));
    for (const QString &userid : userids) {
        q.bindValue(QStringLiteral(":Userid"), userid);
        if (!q.exec())
            continue;
        while (q.next())
            rights.push_back({userid, q.value(0).toInt()});
    }
    return rights;
}

RemovalOutcome RemovePeople(QSqlDatabase db, const QStringList &userids, Removal kind)
{
    const QString resource = QStringLiteral("Resource");
    const bool deleting = kind == Removal::Delete;
    const QString title = deleting
        ? core::GetLangText(resource, QStringLiteral("DeleteUserFromDB"), QStringLiteral("删除数据库中的人员信息"))
        : core::GetLangText(resource, QStringLiteral("LeaveUserFromDB"), QStringLiteral("人员离职"));
    const QString logText = deleting
        ? core::GetLangText(resource, QStringLiteral("WriteOPLog6"), QStringLiteral("删除员工"))
        : core::GetLangText(resource, QStringLiteral("WriteOPLog20"), QStringLiteral("人员离职"));

    RemovalOutcome outcome;
    PersonStore store(db);
    core::ProgressRun run(int(userids.size()));
    run.caption(title);
    run.step(title);
    run.line(core::ProgressMemoLine(QString(), title + QStringLiteral("...")));
    for (const QString &userid : userids) {
        if (run.stopRequested()) {
            outcome.stopped = true;
            break;
        }
        const StoreResult result = deleting ? store.deletePerson(userid) : store.markLeft(userid);
        if (result.ok) {
            core::AddOpLog(logText + userid);
            if (deleting)
                SharedTemplateTable().removeUser(userid); // the 1:N check no longer finds a deleted person
            outcome.done << userid;
        } else {
            run.line(core::ProgressMemoLine(QString(), userid + QStringLiteral(": ") + result.error));
            outcome.failed << userid;
        }
        run.advance();
    }
    QString end = outcome.stopped
        ? core::GetLangText(resource, QStringLiteral("CommProcess3"), QStringLiteral("操作被终止"))
        : core::GetLangText(resource, QStringLiteral("CommProcess2"), QStringLiteral("操作完成"));
    if (!outcome.failed.isEmpty())
        end = core::FormatLangText(core::GetLangText(resource, QStringLiteral("RemovePeopleFailed"),
                                                     QStringLiteral("数据库拒绝，以下人员未处理：%s")),
                                   {outcome.failed.join(QStringLiteral(", "))});
    run.line(core::ProgressMemoLine(QString(), end));
    run.step(end);
    run.finish();
    return outcome;
}

RemovalOutcome RemovePeopleAndFromTerminals(QSqlDatabase db, const QStringList &userids, Removal kind,
                                            const TerminalUserBatch &terminalDelete)
{
    const std::vector<TerminalRight> rights =
        terminalDelete ? SnapshotTerminalRights(db, userids) : std::vector<TerminalRight>{};
    RemovalOutcome outcome = RemovePeople(db, userids, kind);
    if (!terminalDelete || outcome.stopped || outcome.done.isEmpty())
        return outcome;
    std::vector<TerminalRight> doneRights;
    for (const TerminalRight &right : rights)
        if (outcome.done.contains(right.userid))
            doneRights.push_back(right);
    terminalDelete(TerminalDeleteCode, outcome.done, doneRights);
    return outcome;
}

} // namespace personnel
