/*
 * Removes a list of people as a background job, either deleting them or moving them to the leaving
 * staff. The constructor loads the texts for the chosen kind. run then snapshots the people's
 * terminal rights and passes each person through PersonStore, filing them under done or failed in
 * the outcome while it reports progress. finished uses that outcome to write the operation log,
 * prune the template table, send the handled people to the terminal delete and call ended. The
 * snapshot must be taken before the first deletion, because deletePerson removes the UserPower
 * rows it reads.
 */
#include "personnel/people/PeopleRemoval.h"

#include "core/dialogs/ProgressRun.h"
#include "core/jobs/JobContext.h"
#include "core/language/LangFormat.h"
#include "core/language/LangTextTable.h"
#include "core/logs/OpLog.h"
#include "personnel/enrol/TemplateTable.h"
#include "personnel/people/PersonStore.h"

#include <QSqlQuery>

namespace personnel {

// One prepared query is reused for each userid. A userid whose query fails adds no rights and the
// loop goes on. The result follows the order of the given userids, and within each one the
// ClientNumber order: ids {"7","2"} with rights 7→{3,1} and 2→{5} give (7,1), (7,3), (2,5).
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

namespace {

// Each entry ties a RemovalTexts member to its language section, key and default text. The two
// tables differ only in title and log.
constexpr core::LangTextEntry<RemovalTexts> kDeleteTexts[] = {
    {&RemovalTexts::title, "Resource", "DeleteUserFromDB", "删除数据库中的人员信息"},
    {&RemovalTexts::log, "Resource", "WriteOPLog6", "删除员工"},
    {&RemovalTexts::done, "Resource", "CommProcess2", "操作完成"},
    {&RemovalTexts::stopped, "Resource", "CommProcess3", "操作被终止"},
    {&RemovalTexts::refused, "Resource", "RemovePeopleFailed", "数据库拒绝，以下人员未处理：%s"},
};
constexpr core::LangTextEntry<RemovalTexts> kLeaveTexts[] = {
    {&RemovalTexts::title, "Resource", "LeaveUserFromDB", "人员离职"},
    {&RemovalTexts::log, "Resource", "WriteOPLog20", "人员离职"},
    {&RemovalTexts::done, "Resource", "CommProcess2", "操作完成"},
    {&RemovalTexts::stopped, "Resource", "CommProcess3", "操作被终止"},
    {&RemovalTexts::refused, "Resource", "RemovePeopleFailed", "数据库拒绝，以下人员未处理：%s"},
};

// Integer division rounds down, so 2 of 3 gives 66. An empty list reports 100, so a run with no
// people still shows as complete.
int percent(qsizetype done, qsizetype total)
{
    return total > 0 ? int(done * 100 / total) : 100;
}

} // namespace

// Called from the constructor, so the texts are read on the thread that builds the job.
RemovalTexts RemovalTexts::current(Removal kind)
{
    return kind == Removal::Delete ? core::loadLangTexts(kDeleteTexts) : core::loadLangTexts(kLeaveTexts);
}

PeopleRemovalJob::PeopleRemovalJob(QStringList userids, Removal kind, TerminalUserBatch terminalDelete,
                                   std::function<void(const RemovalOutcome &)> ended)
    : m_userids(std::move(userids)), m_kind(kind), m_terminalDelete(std::move(terminalDelete)),
      m_ended(std::move(ended)), m_texts(RemovalTexts::current(kind))
{
}

// When the connection is not open, the database error goes to the progress memo and the same
// connection is still handed to the work.
void PeopleRemovalJob::run(core::JobContext &context)
{
    QSqlDatabase db = context.database();
    if (!db.isOpen())
        context.progressLine(core::ProgressMemoLine(QString(), context.databaseError()));
    run(db, context);
}

void PeopleRemovalJob::run(QSqlDatabase db, core::JobProgress &progress)
{
    // The snapshot is taken only when a terminal delete is given, and before the loop. After a
    // Delete the person's UserPower rows are gone and nothing could be sent.
    if (m_terminalDelete)
        m_rights = SnapshotTerminalRights(db, m_userids);
    progress.progressText(m_texts.title);
    progress.progressLine(core::ProgressMemoLine(QString(), m_texts.title + QStringLiteral("...")));
    PersonStore store(db);
    for (qsizetype i = 0; i < m_userids.size(); ++i) {
        // Stop is checked only between people, so a person who was started is finished. The people
        // not yet reached appear in neither done nor failed.
        if (progress.stopRequested()) {
            m_outcome.stopped = true;
            break;
        }
        const QString &userid = m_userids[i];
        // Delete removes the person and his dependent rows in one transaction. Leave only sets his
        // department to -1.
        const StoreResult result = m_kind == Removal::Delete ? store.deletePerson(userid) : store.markLeft(userid);
        if (result.ok) {
            m_outcome.done << userid;
        } else {
            progress.progressLine(core::ProgressMemoLine(QString(), userid + QStringLiteral(": ") + result.error));
            m_outcome.failed << userid;
        }
        // Reported after each person, so the third of four shows 75.
        progress.progressPercent(percent(i + 1, m_userids.size()));
    }
    // Failures take priority over done and stopped. The failed ids are joined with ", " into the
    // refused text, for example "4, 9".
    QString end = m_outcome.stopped ? m_texts.stopped : m_texts.done;
    if (!m_outcome.failed.isEmpty())
        end = core::FormatLangText(m_texts.refused, {m_outcome.failed.join(QStringLiteral(", "))});
    progress.progressLine(core::ProgressMemoLine(QString(), end));
    progress.progressText(end);
}

void PeopleRemovalJob::finished(const core::JobEnd &end)
{
    // This runs even when run ended on an error. The people already in done are still logged
    // below.
    if (!end.error.isEmpty())
        m_outcome.stopped = true; // the run broke off: the terminals are left alone
    // Each handled person is logged as the log text followed by his id, and is removed from the
    // shared template table only on Delete.
    for (const QString &userid : m_outcome.done) {
        core::AddOpLog(m_texts.log + userid);
        if (m_kind == Removal::Delete)
            SharedTemplateTable().removeUser(userid); // the 1:N check no longer finds a deleted person
    }
    // Only the rights of handled people are forwarded, so a refused person keeps his terminals.
    // Rights (7,1), (2,5) with done {"7"} send only (7,1) with code 5.
    if (m_terminalDelete && !m_outcome.stopped && !m_outcome.done.isEmpty()) {
        std::vector<TerminalRight> doneRights;
        for (const TerminalRight &right : m_rights)
            if (m_outcome.done.contains(right.userid))
                doneRights.push_back(right);
        m_terminalDelete(TerminalDeleteCode, m_outcome.done, doneRights);
    }
    // Called last, after the terminal delete has been dispatched, with the final outcome.
    if (m_ended)
        m_ended(m_outcome);
}

} // namespace personnel
