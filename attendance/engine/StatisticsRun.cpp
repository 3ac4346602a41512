#include "attendance/engine/StatisticsRun.h"

#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"

#include <memory>

namespace attendance {

namespace {

QString resourceText(const char *key, const char *defaultText)
{
    return core::GetLangText(QStringLiteral("Resource"), QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

QString messageCaption()
{
    return core::MsgCaption1.isEmpty()
               ? core::GetLangText(QStringLiteral("Message"), QStringLiteral("MsgCaption1"), QStringLiteral("系统提示"))
               : core::MsgCaption1;
}

QString confirmCaption()
{
    return core::MsgCaption2.isEmpty()
               ? core::GetLangText(QStringLiteral("Message"), QStringLiteral("MsgCaption2"), QStringLiteral("请确认..."))
               : core::MsgCaption2;
}

QList<int> parseIds(const QString &list)
{
    QList<int> ids;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

// The tables whose grids are detached for the run.
std::vector<platform::AbstractMemTable *> gridTables(const ResultTables &r)
{
    return {r.MemRecord2, r.MemUClass, r.MemStat, r.MemAbnor};
}

} // namespace

QList<int> departmentIds(const DeptSelection &s, const QString &operatorDeptList)
{
    switch (s.kind) {
    case DeptSelection::Kind::Node: {
        QList<int> ids{s.checked ? s.deptId : 0};
        ids += s.checkedBelow;
        return ids;
    }
    case DeptSelection::Kind::OtherRoot:
        return {-1};
    case DeptSelection::Kind::None:
    case DeptSelection::Kind::FirstRoot:
        break;
    }
    return parseIds(operatorDeptList);
}

StatisticsRun::StatisticsRun(AttendanceRepository &repo, ResultTables results, StatRunHooks hooks)
    : m_repo(repo), m_results(results), m_hooks(std::move(hooks))
{
}

StatisticsRun::Outcome StatisticsRun::execute(const StatRunRequest &request)
{
    m_failure.clear();
    m_evaluated = 0;
    if (!request.from.isValid() || !request.to.isValid() || request.from > request.to)
        return Outcome::NotStarted;
    if (core::AskSure(confirmCaption(), resourceText("AskStatAtt", "确定要进行考勤统计分析吗？")) != 1)
        return Outcome::Cancelled;

    const DayNumber from = dayFromDate(request.from);
    const DayNumber to = dayFromDate(request.to);
    std::vector<Person> people;
    try {
        if (request.personIndex > 0) {
            const int blanks = int(request.personItem.indexOf(QStringLiteral("    ")));
            const QString id = (blanks < 0 ? request.personItem : request.personItem.left(blanks)).trimmed();
            people = m_repo.personById(id);
        } else {
            people = m_repo.peopleOfDepartments(departmentIds(request.dept, request.operatorDeptList));
        }
    } catch (const EngineError &e) {
        m_failure = e.message();
        core::ShowInfoBox(messageCaption(), m_failure, 2);
        return Outcome::Failed;
    }
    if (people.empty()) {
        core::ShowInfoBox(messageCaption(), resourceText("NoUser", "选择的部门没有员工，请重新选择！"), 1);
        return Outcome::NoPeople;
    }

    const bool longRange = isLongRange(from, to);
    Outcome outcome = Outcome::Failed;
    bool detached = false;
    std::unique_ptr<core::ProgressRun> progress;
    try {
        if (m_hooks.prepareCommands)
            m_hooks.prepareCommands(longRange);
        RunContext run(m_repo, m_results, from, to);
        if (m_hooks.reopenStatusQuery)
            m_hooks.reopenStatusQuery();
        const StatColumns columns = run.buildStatColumns();
        if (m_hooks.statColumnsBuilt)
            m_hooks.statColumnsBuilt(columns);

        m_results.MemRecord2->clear();
        m_results.MemRecord2->sortBy({QStringLiteral("Lsh")});
        m_results.MemRec2->clear();
        m_results.MemRec2->sortBy({QStringLiteral("Lsh")});
        m_results.MemUClass->clearFilter();
        m_results.MemUClass->clear();
        m_results.MemAbnor->clear();
        m_results.MemStat->clear();
        m_results.MemDay->clear();
        m_results.MemDayHour->clear();
        m_results.MemDayList2->clear();
        for (platform::AbstractMemTable *t : gridTables(m_results))
            t->disableControls();
        detached = true;

        m_repo.prepareSqlMemStat();

        if (m_hooks.setRibbonEnabled)
            m_hooks.setRibbonEnabled(false);
        progress = std::make_unique<core::ProgressRun>(int(people.size()));
        progress->caption(resourceText("StatAtt", "考勤统计分析"));
        const QString startText = resourceText("StatAttProcess1", "正在进行考勤统计分析，请稍等……");
        progress->step(startText);
        progress->line(core::ProgressMemoLine(QString(), startText));

        outcome = runPeople(run, people, *progress);
        m_repo.flushSqlMemStat();

        const QString endText = outcome == Outcome::Stopped ? resourceText("CommProcess3", "考勤统计分析被终止！ ")
                                                            : resourceText("StatAttProcess3", "考勤统计分析完成！ ");
        progress->step(endText);
        progress->line(core::ProgressMemoLine(QString(), endText));
        progress->finish();
    } catch (const EngineError &e) {
        m_failure = e.message();
    } catch (const std::exception &e) {
        m_failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        m_failure = resourceText("StatAttFailed", "考勤统计分析出错，统计已停止。");
    }

    if (outcome == Outcome::Failed) {
        // The rows of the people completed before the failure are kept, as after Stop.
        try {
            m_repo.flushSqlMemStat();
        } catch (const EngineError &) {
        }
        if (m_failure.isEmpty())
            m_failure = resourceText("StatAttFailed", "考勤统计分析出错，统计已停止。");
        if (progress) {
            progress->step(m_failure);
            progress->line(core::ProgressMemoLine(QString(), m_failure));
            progress->finish();
        }
        core::OpRunning = false;
    }
    finishTables(detached);
    if (m_hooks.setRibbonEnabled)
        m_hooks.setRibbonEnabled(true);
    if (outcome == Outcome::Failed) {
        core::ShowInfoBox(messageCaption(), m_failure, 2);
    } else if (m_hooks.finishCommands) {
        m_hooks.finishCommands();
    }
    core::OpRunning = false;
    return outcome;
}

StatisticsRun::Outcome StatisticsRun::runPeople(RunContext &run, const std::vector<Person> &people,
                                                core::ProgressRun &progress)
{
    const QString stepPattern = resourceText("StatAttProcess2", "正在审核员工 %s 的考勤数据……");
    for (const Person &p : people) {
        // Stop takes effect between people: the person under way is always finished.
        if (progress.stopRequested())
            return Outcome::Stopped;
        progress.step(core::FormatLangText(stepPattern, {p.Name + QLatin1Char('(') + p.Userid + QLatin1Char(')')}));
        progress.advance();
        if (!p.Isatt)
            continue;
        PersonContext person(p);
        EvaluatePerson(run, person, *m_stages);
        ++m_evaluated;
    }
    return Outcome::Completed;
}

void StatisticsRun::finishTables(bool detached)
{
    m_results.MemAbnor->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid"), QStringLiteral("Begintime")});
    m_results.MemStat->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid")});
    m_results.MemUClass->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid"), QStringLiteral("Ontime")});
    m_results.MemDay->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid")});
    m_results.MemDayHour->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid")});
    m_results.MemDayList2->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid"), QStringLiteral("Udate")});
    m_results.MemAbnor->clearFilter();
    if (detached)
        for (platform::AbstractMemTable *t : gridTables(m_results))
            t->enableControls();
}

} // namespace attendance
