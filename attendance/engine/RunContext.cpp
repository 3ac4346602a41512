/*
 * Builds the state a run reads throughout. The texts come once from the language resources, with
 * built-in defaults. The parameters, rules and statuses are copied by value from the process-wide
 * ones. The result tables are held as a bundle of pointers. RunContext fixes RangeStart, RangeEnd
 * and LongRange from From and To when it is constructed. statColumn finds nothing until
 * buildStatColumns has filled statColumnByName. PersonContext carries one person's working tables,
 * and clearWorkingTables empties them between people.
 */
#include "attendance/engine/RunContext.h"

#include "attendance/engine/CalcTables.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"

namespace attendance {

RunTexts RunTexts::load()
{
    using core::GetLangText;
    const QString r = QStringLiteral("Resource");
    RunTexts t;
    t.recordNormal = GetLangText(r, QStringLiteral("RecordErrorType1"), QStringLiteral("正常记录"));
    t.recordInvalid = GetLangText(r, QStringLiteral("RecordErrorType3"), QStringLiteral("无效记录"));
    t.recordWrongStatus = GetLangText(r, QStringLiteral("RecordErrorType4"), QStringLiteral("状态错误"));
    // A non-empty process-wide DisposeRecordText takes precedence over the language resource.
    t.disposeRecord = core::DisposeRecordText.isEmpty()
                          ? GetLangText(r, QStringLiteral("DisposeRecord"), QStringLiteral("删除"))
                          : core::DisposeRecordText;
    t.beaway = GetLangText(r, QStringLiteral("Beaway"), QStringLiteral("公出"));
    t.scheduleType1 = GetLangText(r, QStringLiteral("ScheduleType1"), QStringLiteral("不排班"));
    t.attFlag = {GetLangText(r, QStringLiteral("AttFlag0"), QStringLiteral("指纹")),
                 GetLangText(r, QStringLiteral("AttFlag1"), QStringLiteral("指纹1")),
                 GetLangText(r, QStringLiteral("AttFlag2"), QStringLiteral("指纹2")),
                 GetLangText(r, QStringLiteral("AttFlag3"), QStringLiteral("密码")),
                 GetLangText(r, QStringLiteral("AttFlag4"), QStringLiteral("卡")),
                 GetLangText(r, QStringLiteral("AttFlag5"), QStringLiteral("人脸")),
                 GetLangText(r, QStringLiteral("AttFlag6"), QStringLiteral("虹膜"))};
    const QString s = QStringLiteral("ReportSource");
    t.week = {GetLangText(s, QStringLiteral("Week1"), QStringLiteral("日")),
              GetLangText(s, QStringLiteral("Week2"), QStringLiteral("一")),
              GetLangText(s, QStringLiteral("Week3"), QStringLiteral("二")),
              GetLangText(s, QStringLiteral("Week4"), QStringLiteral("三")),
              GetLangText(s, QStringLiteral("Week5"), QStringLiteral("四")),
              GetLangText(s, QStringLiteral("Week6"), QStringLiteral("五")),
              GetLangText(s, QStringLiteral("Week7"), QStringLiteral("六"))};
    return t;
}

RunParameters RunParameters::current()
{
    // The three members are value types, so later changes to the process-wide settings do not
    // reach a run already holding them.
    return {personnel::BasePar, personnel::StatRules, terminals::StatusList};
}

ResultTables ResultTables::of(CalcTables &tables)
{
    return {&tables.MemRecord2, &tables.MemRec2, &tables.MemUClass,  &tables.MemAbnor,
            &tables.MemStat,    &tables.MemDay,  &tables.MemDayHour, &tables.MemDayList2};
}

std::vector<platform::AbstractMemTable *> ResultTables::all() const
{
    // The order matches the members of ResultTables and ResultTableSet::tables.
    return {MemRecord2, MemRec2, MemUClass, MemAbnor, MemStat, MemDay, MemDayHour, MemDayList2};
}

StatColumns RunContext::buildStatColumns()
{
    leaveClasses = repo.leaveClasses();
    workCodes = repo.workCodes();
    StatColumnSources sources;
    for (const LeaveClassRow &l : leaveClasses)
        sources.leaveClasses << l.Classname;
    for (const PreparedPeriod *p : reference.periodsInOrder())
        sources.periods << p->row.Timename;
    for (const WorkCodeRow &w : workCodes)
        sources.workCodes << w.Workname;
    // The names are gathered first because the column builder takes only names: leave classes in
    // repository order, periods in reference order, then work codes.
    StatColumns columns = BuildStatColumns(*results.MemStat, sources, params.statuses, params.rules);
    statLayout = columns.layout;
    statColumnByName.clear();
    const auto &fields = results.MemStat->fields();
    // Only columns from firstLeaveClass up to, but not including, uidS are indexed, and never past
    // the actual field count. statColumn therefore returns -1 for every fixed column.
    for (int c = statLayout.firstLeaveClass; c < statLayout.uidS && c < fields.size(); ++c)
        statColumnByName.insert(fields.at(c).name.toLower(), c);
    return columns;
}

QString uidText(const QString &userid)
{
    QString id = userid.trimmed();
    // An empty or blank id is not numeric and comes back empty.
    bool digitsOnly = !id.isEmpty();
    for (QChar c : id)
        digitsOnly = digitsOnly && c.isDigit() && c.unicode() < 128;
    if (!digitsOnly)
        return id;
    qsizetype zeros = 0;
    // The loop stops one short of the end, so "0000" keeps its last zero and gives "0", while "
    // 00420 " gives "420".
    while (zeros < id.size() - 1 && id.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return id.mid(zeros);
}

Seconds rangeStartOf(DayNumber from)
{
    // Example: for From on day d, the range starts at startOfDay(d - 1) + 50400 s, which is 14:00
    // the afternoon before.
    return startOfDay(from - 1) + Seconds(14) * 3600;
}

Seconds rangeEndOf(DayNumber to)
{
    // Example: for To on day d, the range ends at startOfDay(d + 1) + 43200 s, which is noon the
    // day after.
    return startOfDay(to + 1) + Seconds(12) * 3600;
}

bool isLongRange(DayNumber from, DayNumber to)
{
    // The test is on the difference of day numbers: days 1 to 31 differ by 30 and are not long,
    // while days 1 to 32 differ by 31 and are.
    return to - from > 30;
}

RunContext::RunContext(AttendanceRepository &r, ResultTables res, DayNumber from, DayNumber to)
    : RunContext(r, res, from, to, RunParameters::current(), RunTexts::load())
{
}

RunContext::RunContext(AttendanceRepository &r, ResultTables res, DayNumber from, DayNumber to, RunParameters p,
                       RunTexts t)
    : repo(r), reference(r), results(res), params(std::move(p)), texts(std::move(t)), From(from), To(to),
      RangeStart(rangeStartOf(from)), RangeEnd(rangeEndOf(to)), LongRange(isLongRange(from, to))
{
}

PersonContext::PersonContext(const Person &p)
    : person(p), Uid(p.Userid.toDouble()), Ucode(p.UserCode.isEmpty() ? p.Userid : p.UserCode)
{
}

void PersonContext::clearWorkingTables()
{
    MemTab.clear();
    MemTabTemp.clear();
    MemRec.clear();
    MemRecord.clear();
    MemDayList.clear();
    punches.clear();
}

} // namespace attendance
