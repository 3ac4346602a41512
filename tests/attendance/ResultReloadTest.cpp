// Saved results reloaded, on SQLite and PostgreSQL: the rows come back column by column for the
// exact person and range, and the totals are computed from the stored shifts and intervals.

#include "attendance/engine/ResultRows.h"
#include "attendance/engine/StatColumns.h"
#include "attendance/results/ResultReload.h"
#include "attendance/results/ResultSave.h"
#include "attendance/results/SavedRows.h"
#include "core/language/LanguageTexts.h"
#include "personnel/params/AttParams.h"
#include "terminals/params/StatusList.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "StatScenario.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Uid is Userid read as a number, so "00123" and "123" share Uid 123. Only Userid, UidS and Ucode
// can tell them apart on reload.
template <class Row>
void identify(Row &r, const char *userid, const char *name)
{
    r.Userid = QString::fromLatin1(userid);
    r.Uid = r.Userid.toDouble();
    r.UidS = uidText(r.Userid);
    r.Ucode = r.Userid;
    r.Udept = QStringLiteral("Sales");
    r.Uname = QString::fromLatin1(name);
}

// Every saved column holds a value other than its default, so a column lost in saving or reloading
// shows up as a mismatch.
attendance::TMemRecordRow punch(const char *userid, const char *name, const char *time)
{
    attendance::TMemRecordRow r;
    identify(r, userid, name);
    r.Checktime = QString::fromLatin1(time);
    r.Utype = 1;
    r.Utypename = QStringLiteral("Out");
    r.Sensorid = 3;
    r.Timename = QStringLiteral("Day");
    r.Disposeplan = QStringLiteral("In");
    r.Errorshow = QStringLiteral("手工处理");
    r.Checked = true;
    r.UAttFlag = 1;
    r.UAttFlagName = QStringLiteral("FP");
    r.UWorktype = 7;
    r.ULogid = QStringLiteral("42");
    return r;
}

// The shift is 09:00 to 17:00, checked in at 09:30. TLate of 00:30 agrees with that, and AbnorFlag
// marks the row as abnormal.
attendance::TMemUClassRow shift(const char *userid, const char *name, const char *day)
{
    attendance::TMemUClassRow r;
    identify(r, userid, name);
    r.UDate = QString::fromLatin1(day);
    r.TimeName = QStringLiteral("Day");
    r.OnTime = r.UDate + QStringLiteral(" 09:00");
    r.OffTime = r.UDate + QStringLiteral(" 17:00");
    r.SOntime = r.UDate + QStringLiteral(" 07:00");
    r.EOntime = r.UDate + QStringLiteral(" 12:00");
    r.SOfftime = r.UDate + QStringLiteral(" 15:00");
    r.EOfftime = r.UDate + QStringLiteral(" 23:00");
    r.LateTime = 5;
    r.EarlyTime = 5;
    r.OnFlag = r.OffFlag = true;
    r.Workday = 1;
    r.WorkLong = 480;
    r.AOntime = r.UDate + QStringLiteral(" 09:30:00");
    r.AOfftime = r.UDate + QStringLiteral(" 17:00:00");
    r.TLate = QStringLiteral("00:30:00");
    r.AbnorFlag = 1;
    r.AOntime2 = QStringLiteral("09:30:00");
    r.AOfftime2 = QStringLiteral("17:00:00");
    // UWorktime (07:30) and AWorktime (07:00) differ on purpose. The totals below read
    // StatWorktime 7.5 from the first and StatUWorktime 7 from the second, so a swap would be
    // caught.
    r.UWorktime = QStringLiteral("07:30:00");
    r.AWorktime = QStringLiteral("07:00:00");
    r.OnTime2 = QStringLiteral("09:00");
    r.OffTime2 = QStringLiteral("17:00");
    r.ShiftTime = QStringLiteral("09:00-17:00");
    return r;
}

// One sick interval of 8 hours, counted as one workday of 480 minutes.
attendance::TMemAbnorRow interval(const char *userid, const char *name, const char *begin, const char *end)
{
    attendance::TMemAbnorRow r;
    identify(r, userid, name);
    r.Begintime = QString::fromLatin1(begin);
    r.Endtime = QString::fromLatin1(end);
    r.Abnorshow = QStringLiteral("Sick");
    r.Timelong = QStringLiteral("08:00:00");
    r.Workday = 1;
    r.Worklong = QStringLiteral("480");
    r.Remark = QStringLiteral("doctor");
    return r;
}

// Every field the result tables keep, as text.
template <class Row>
QStringList savedFields(const platform::MemTable<Row> &table, const QStringList &fields)
{
    // Only the listed fields are read, by name, so the expected and reloaded tables compare the
    // same columns in the same order.
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << table.value(r, f).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// These three lists name the columns each saved table must bring back.
const QStringList kRecordFields{"Uid",       "UidS",     "Userid",    "Ucode",    "Checktime",   "Udept",
                                "Uname",     "Utype",    "Utypename", "Sensorid", "Timename",    "Disposeplan",
                                "Errorshow", "Checked",  "UAttFlag",  "UAttFlagName", "UWorktype", "ULogid"};
const QStringList kShiftFields{"Uid",      "UidS",     "Userid",   "Ucode",     "UDate",      "Udept",     "Uname",
                               "TimeName", "OnTime",   "OffTime",  "SOntime",   "SOfftime",   "EOntime",   "EOfftime",
                               "LateTime", "EarlyTime", "OnFlag",  "OffFlag",   "Workday",    "WorkLong",  "AOntime",
                               "AOfftime", "TLate",    "TEarly",   "TAdd",      "IsNoIn",     "IsNoOut",   "IsNowork",
                               "IsFreeTime", "IsOverTime", "Memo", "MemoTime",  "AbnorFlag",  "AOntime2",  "AOfftime2",
                               "UWorktime", "UWorkname", "AWorktime", "Checked", "OnTime2",   "OffTime2",  "ShiftTime"};
const QStringList kIntervalFields{"Uid",     "UidS",      "Userid",   "Ucode",   "Udept",    "Uname",
                                  "Begintime", "Endtime", "Abnorshow", "Timelong", "Workday", "Worklong", "Remark"};

class ResultReloadTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        core::setCurrentLanguage(QString());
        // BasePar, StatRules and StatusList are shared globals, and another fixture may have
        // changed them. Resetting them to defaults keeps earlier tests' settings out of these
        // totals.
        personnel::BasePar = personnel::TBasePar{};
        // 480 minutes per workday.
        personnel::BasePar.Workdaylong = 480;
        for (auto &r : personnel::StatRules)
            r = personnel::TRULE{}; // minutes, no step
        for (int k = 0; k < terminals::kStatusCount; ++k)
            terminals::StatusList[std::size_t(k)].StatusText = QString::number(k); // none named
        QSqlQuery q(s->db());
        // Both people are in Sales (department 2) and scheduled. Their Userids differ only by
        // leading zeros.
        for (const char *sql :
             {"Insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1)",
              "Insert into Userinfo (Userid, Name, Deptid, ClassFlag) values ('00123', 'Zero', 2, 1), ('123', 'Plain', 2, 1)",
              "Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, Latetime, "
              "Leavetime, WorkDays, Longtime, Mustin, Mustout) values "
              "(1, 'Day', '09:00', '17:00', '07:00', '12:00', '15:00', '23:00', 5, 5, 1, 480, 1, 1)"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
    }
    ReloadResult reload(const QDate &from, const QDate &to)
    {
        StatRunRequest request;
        request.from = from;
        request.to = to;
        // Only department 2 is reloaded, which holds both people.
        request.departmentIds = {2};
        core::SilentJobProgress progress;
        return reloadResults(s->db(), request, StatRunSnapshot::take(), tables.tables(), progress);
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    ResultTableSet tables;
};

} // namespace

TEST_P(ResultReloadTest, SavedRowsComeBackColumnByColumnForTheExactPerson)
{
    SavedResults saved;
    saved.records = {punch("00123", "Zero", "2026-03-02 17:00:00"), punch("123", "Plain", "2026-03-02 17:00:00"),
                     punch("00123", "Zero", "2026-03-01 18:00:00")}; // before the range: not reloaded
    saved.shifts = {shift("00123", "Zero", "2026-03-02"), shift("123", "Plain", "2026-03-02"),
                    shift("00123", "Zero", "2026-03-04")}; // the day after the range: not reloaded
    // The interval starts before the range and ends inside it. It overlaps the range and so comes
    // back.
    saved.intervals = {interval("00123", "Zero", "2026-02-28 09:00:00", "2026-03-02 17:00:00")}; // overlaps
    core::SilentJobProgress progress;
    const SaveTexts texts = SaveTexts::load();
    ASSERT_EQ(saveResults(s->db(), saved, texts, progress).outcome, SaveOutcome::Completed);
    // Saving the same rows again must replace them. Duplicates would add rows and fail the
    // comparisons below.
    ASSERT_EQ(saveResults(s->db(), saved, texts, progress).outcome, SaveOutcome::Completed); // twice: no duplicates

    const ReloadResult result = reload(QDate(2026, 3, 2), QDate(2026, 3, 3));
    ASSERT_EQ(result.outcome, StatisticsRun::Outcome::Completed) << result.failure.toStdString();
    const ResultTables t = tables.tables();

    // The expected tables are defined by the same functions as the result tables. Rows are
    // appended Zero before Plain, and that order is what reload must give back.
    attendance::TMemRecord records{QStringLiteral("expected")};
    attendance::defineMemRecord2(records);
    records.append(saved.records[0]);
    records.append(saved.records[1]);
    EXPECT_EQ(savedFields(*t.MemRecord2, kRecordFields), savedFields(records, kRecordFields));

    attendance::TMemUClass shifts{QStringLiteral("expected")};
    attendance::defineMemUClass(shifts);
    shifts.append(saved.shifts[0]);
    shifts.append(saved.shifts[1]);
    EXPECT_EQ(savedFields(*t.MemUClass, kShiftFields), savedFields(shifts, kShiftFields));

    attendance::TMemAbnor intervals{QStringLiteral("expected")};
    attendance::defineMemAbnor(intervals);
    intervals.append(saved.intervals[0]);
    EXPECT_EQ(savedFields(*t.MemAbnor, kIntervalFields), savedFields(intervals, kIntervalFields));

    // Totals from the stored shift: 480 scheduled minutes, 30 late, the stored hours.
    ASSERT_EQ(t.MemStat->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Both scheduled and actual time come from WorkLong, 480 minutes.
        EXPECT_EQ(t.MemStat->value(row, StatNormal).toDouble(), 480);
        EXPECT_EQ(t.MemStat->value(row, StatActual).toDouble(), 480);
        // The stored TLate of 00:30 gives 30 minutes.
        EXPECT_EQ(t.MemStat->value(row, StatLatetime).toDouble(), 30);
        // The stored presence (AWorktime) and worked time (UWorktime) of the shift row.
        EXPECT_EQ(t.MemStat->value(row, StatWorktime).toDouble(), 7.5);
        EXPECT_EQ(t.MemStat->value(row, StatUWorktime).toDouble(), 7);
        EXPECT_EQ(t.MemStat->value(row, StatAttrate).toDouble(), 100);
        EXPECT_EQ(t.MemStat->value(row, QStringLiteral("Day")).toInt(), 1);
    }
    // Reload also writes one MemStat row per person to the database, two here.
    QSqlQuery q(s->db());
    ASSERT_TRUE(q.exec(QStringLiteral("Select count(*) from MemStat")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_P(ResultReloadTest, AnUnknownPeriodIsSkippedAndToldOnce)
{
    SavedResults saved;
    saved.shifts = {shift("123", "Plain", "2026-03-02"), shift("123", "Plain", "2026-03-03")};
    // No TimeTable row is named "Gone". Both shifts still reload, but the period is noted as
    // unknown.
    saved.shifts[0].TimeName = saved.shifts[1].TimeName = QStringLiteral("Gone");
    saved.shifts[1].UDate = QStringLiteral("2026-03-03");
    core::SilentJobProgress progress;
    ASSERT_EQ(saveResults(s->db(), saved, SaveTexts::load(), progress).outcome, SaveOutcome::Completed);
    const ReloadResult result = reload(QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(result.outcome, StatisticsRun::Outcome::Completed) << result.failure.toStdString();
    // The name appears once although two rows carry it.
    EXPECT_EQ(result.notes.unknownColumns, QStringList{QStringLiteral("Gone")});
    EXPECT_EQ(tables.tables().MemUClass->rowCount(), 2);
}

// A stored shift row turned back into its instance gives the same result row: the presence and
// the worked time return to their places, and an empty worked time (a shift with a break and no
// work) stays empty.
TEST(SavedRows, AStoredShiftRowBuildsTheSameResultRow)
{
    struct Case {
        const char *presence, *worked;
    };
    // The cases cover presence above worked time, the reverse, both empty, and empty presence with
    // a zero worked time.
    for (const Case &c : {Case{"09:07:00", "08:00:00"}, Case{"07:00:00", "07:30:00"}, Case{"", ""},
                          Case{"", "00:00:00"}}) {
        attendance::TMemUClassRow saved = shift("00123", "Zero", "2026-03-02");
        saved.AWorktime = QString::fromLatin1(c.presence);
        saved.UWorktime = QString::fromLatin1(c.worked);
        attendance::TMemUClass rows{QStringLiteral("rows")};
        attendance::defineMemUClass(rows);
        rows.append(saved);
        // Row 0 is the stored row, and row 1 is rebuilt from it by savedShiftInstance and then
        // shiftResultRow. Every listed field must match.
        rows.append(shiftResultRow(savedShiftInstance(saved), saved.UidS));
        for (const QString &field : kShiftFields) {
            if (field == QLatin1String("Userid"))
                continue; // set by the builder from the person
            EXPECT_EQ(rows.value(1, field), rows.value(0, field)) << c.presence << "/" << c.worked << " " << field.toStdString();
        }
    }
}

TEST(SavedStatistics, SpanTextsReadBeyondOneDay)
{
    // 36 hours is 1.5 days, and 30 minutes is 1800 of 86400 seconds. Text that cannot be read, and
    // an empty text, both give 0.
    EXPECT_EQ(spanDays(QStringLiteral("36:00:00")), Real(1.5));
    EXPECT_EQ(spanDays(QStringLiteral("00:30:00")), Real(1800) / 86400);
    EXPECT_EQ(spanDays(QStringLiteral("bad")), 0);
    EXPECT_EQ(spanDays(QString()), 0);
}

// One person's totals from stored rows, case by case: the memory row (every total and run-time
// column not listed is 0), the database row (the same totals), the day hours and what is told.
TEST(SavedStatistics, TotalsFromStoredRows)
{
    using Totals = std::vector<std::pair<const char *, double>>;
    // A worked shift of 480 minutes on a Monday, nothing late, early, added or on leave.
    auto stored = [](const char *day, const std::function<void(attendance::TMemUClassRow &)> &change = {}) {
        // The base shift has no late time and no stored hours, so each case sets only what it
        // tests.
        attendance::TMemUClassRow r = shift("1", "Person", day);
        r.TLate.clear();
        r.AWorktime.clear();
        r.UWorktime.clear();
        if (change)
            change(r);
        return r;
    };
    auto unscheduled = [](const char *begin, const char *length, const char *remark = "") {
        // Begin and end are the same time, so only Timelong gives the interval its length.
        attendance::TMemAbnorRow r = interval("1", "Person", begin, begin);
        r.Abnorshow = QStringLiteral("No schedule");
        r.Timelong = QString::fromLatin1(length);
        // A remark can name a work code, matched without regard to case. In the third-day case,
        // "ASSEMBLY" puts 02:20, or 140 minutes, into the Assembly column, and Worktime shows 140
        // / 60 = 2.33 hours.
        r.Remark = QString::fromLatin1(remark);
        return r;
    };
    struct Case {
        const char *what;
        std::vector<attendance::TMemUClassRow> shifts;
        std::vector<attendance::TMemAbnorRow> intervals;
        Totals totals;
        std::function<void(RunParameters &)> rules = {};
        int classFlag = 1;
        double day3Hours = 0;
        bool dayOutsideMonth = false;
    };
    // A 3-hour Break interval against a stored worked time of 1 hour leaves Worktime at 1 - 3 =
    // -2, and Awaytime at 180 minutes.
    attendance::TMemAbnorRow longBreak = interval("1", "Person", "2024-05-06 12:00:00", "2024-05-06 15:00:00");
    longBreak.Abnorshow = QStringLiteral("Break"); // status 2: time out
    longBreak.Timelong = QStringLiteral("03:00:00");
    // Each case lists only the totals that are non-zero. Rates are whole numbers: 21 / 22 = 0.9545
    // gives 95.
    const Case cases[] = {
        {"no stored rows: zeros and a rate of 0", {}, {}, {}},
        {"an absent shift adds to the scheduled and absent time only",
         {stored("2024-05-06", [](auto &r) {
             // The late time and worked time set here appear in no total. For an absent shift,
             // only Normal and Absenttime count.
             r.IsNowork = r.IsNoIn = true;
             r.TLate = QStringLiteral("00:30:00");
             r.UWorktime = QStringLiteral("01:00:00");
         })},
         {},
         {{"Normal", 480}, {"Absenttime", 480}}},
        {"early leaving of ten minutes rounded up by steps of five stays 10",
         {stored("2024-05-06", [](auto &r) { r.TEarly = QStringLiteral("00:10:00"); })},
         {},
         {{"Normal", 480}, {"Actual", 480}, {"Earlytime", 10}, {"Day", 1}, {"Attrate", 100}},
         [](RunParameters &p) {
             // Ten minutes is already a multiple of the 5-minute step, so rounding up keeps 10.
             p.rules[personnel::ItemEarly].MinUnit = 5;
             p.rules[personnel::ItemEarly].SRControl = 1;
             p.rules[personnel::ItemLate].Units = 1;
         }},
        {"the trip text exactly is a business trip",
         {stored("2024-05-06", [](auto &r) {
             // "Trip" exactly moves 120 minutes from Actual (480 - 120 = 360) to Busyleave.
             r.Memo = QStringLiteral("Trip");
             r.MemoTime = QStringLiteral("02:00:00");
         })},
         {},
         {{"Normal", 480}, {"Actual", 360}, {"Busyleave", 120}, {"Day", 1}}},
        {"the trip text in another case is leave",
         {stored("2024-05-06", [](auto &r) {
             // The trip match is case-sensitive, so "TRIP" counts as plain leave.
             r.Memo = QStringLiteral("TRIP");
             r.MemoTime = QStringLiteral("02:00:00");
         })},
         {},
         {{"Normal", 480}, {"Actual", 360}, {"Leave", 120}, {"Day", 1}}},
        {"a leave class named in another case counts into its column",
         {stored("2024-05-06", [](auto &r) {
             // "sick" still finds the Sick class, so the 120 minutes count both in Leave and in
             // Sick's own column.
             r.Memo = QStringLiteral("sick");
             r.MemoTime = QStringLiteral("02:00:00");
         })},
         {},
         {{"Normal", 480}, {"Actual", 360}, {"Leave", 120}, {"Sick", 120}, {"Day", 1}}},
        {"overtime measured in minutes: the levels by day kind, weighted in both rows",
         {stored("2024-05-06", [](auto &r) { r.TAdd = QStringLiteral("01:30:00"); }),
          stored("2024-05-11", [](auto &r) { r.TAdd = QStringLiteral("01:00:00"); })}, // a Saturday
         {},
         {{"Normal", 960}, {"Actual", 960}, {"Overtime1", 90}, {"Overtime2", 60}, {"Overtime", 90 * 2 + 60 * 1.5},
          {"Day", 2}, {"Attrate", 100}},
         [](RunParameters &p) {
             // The expected total weights 6 May's 90 minutes by 2 and Saturday's 60 by 1.5: 180 +
             // 90 = 270.
             p.basePar.WOvertime = 2;
             p.basePar.HOvertime = 1.5;
         }},
        {"time out beyond the worked time leaves the worked hours negative",
         {stored("2024-05-06", [](auto &r) { r.UWorktime = QStringLiteral("01:00:00"); })},
         {longBreak},
         {{"Normal", 480}, {"Actual", 480}, {"Awaytime", 180}, {"Worktime", -2}, {"Day", 1}, {"Attrate", 100}}},
        {"21 of 22 days attended", {stored("2024-05-06", [](auto &r) { r.Workday = 21; }),
                                    stored("2024-05-07", [](auto &r) { r.IsNowork = true; })},
         {},
         {{"Normal", 960}, {"Actual", 480}, {"Absenttime", 480}, {"Day", 1}, {"Attrate", 95}}},
        {"43 of 43.5 days attended", {stored("2024-05-06", [](auto &r) { r.Workday = 43; }),
                                      stored("2024-05-07", [](auto &r) {
                                          // 43 of 43.5 days is 0.9885, which rounds to 99.
                                          r.Workday = 0.5;
                                          r.IsNowork = true;
                                      })},
         {},
         {{"Normal", 960}, {"Actual", 480}, {"Absenttime", 480}, {"Day", 1}, {"Attrate", 99}}},
        {"work without schedule on the third day: its hours to two decimals and its work code",
         {},
         {unscheduled("2024-05-03 09:00:00", "02:20:00", "ASSEMBLY")},
         {{"Worktime", 2.33}, {"UWorktime", 2.33}, {"Assembly", 140}},
         {},
         0,
         2.33},
        {"work without schedule before the range counts but has no day", {},
         {unscheduled("2024-04-30 09:00:00", "01:00:00"), unscheduled("2024-04-30 14:00:00", "01:00:00")},
         {{"Worktime", 2}, {"UWorktime", 2}},
         {},
         0,
         0,
         true},
    };
    // Each case builds a fresh scenario, so no totals carry over from one case to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        enginetest::StatScenario sc;
        // One officeDay timetable entry is pushed into the scenario's repository.
        sc.repo.timeTable.push_back(enginetest::officeDay());
        // The Sick class is counted with a MinUnit of 1 and SRControl 2.
        LeaveClassRow sick;
        sick.Classid = 1;
        sick.Classname = QStringLiteral("Sick");
        sick.MinUnit = 1;
        sick.SRControl = 2;
        sick.IsLeave = true;
        sc.repo.leaveClassRows.push_back(sick);
        // The Assembly work code, with Workid 3, is matched by name from the remarks.
        WorkCodeRow assembly;
        assembly.Workid = QStringLiteral("3");
        assembly.Workname = QStringLiteral("Assembly");
        assembly.MinUnit = 1;
        assembly.SRControl = 2;
        sc.repo.workCodeRows.push_back(assembly);
        // The two unscheduled-work cases use ClassFlag 0.
        sc.who.ClassFlag = c.classFlag;
        sc.startRun("2024-05-01", "2024-05-30");
        // Rule changes are applied after startRun and before any totals are computed.
        if (c.rules)
            c.rules(sc.run->params);
        // The month rows are inserted first. StatSavedUser then computes this one person's totals
        // from the case's stored rows.
        InsertMonthRows(*sc.run, *sc.person);
        SavedStatNotes notes;
        StatSavedUser(*sc.run, *sc.person, c.shifts, c.intervals, {}, notes);

        const attendance::TMemStat &stat = sc.calc.MemStat;
        ASSERT_EQ(stat.rowCount(), 1);
        // Every column from StatNormal up to, but not including, the uidS position must equal its
        // listed value, or 0 if unlisted.
        for (int f = StatNormal; f < sc.run->statLayout.uidS; ++f) {
            const QString name = stat.fieldDef(f).name;
            const auto listed = std::find_if(c.totals.begin(), c.totals.end(),
                                             [&](const auto &t) { return name == QLatin1String(t.first); });
            EXPECT_DOUBLE_EQ(stat.value(0, f).toDouble(), listed == c.totals.end() ? 0 : listed->second)
                << name.toStdString();
        }
        // Exactly one database row is written for the person.
        ASSERT_EQ(sc.repo.sqlMemStat.size(), 1u);
        const SqlMemStatRow &sql = sc.sqlRow();
        const std::pair<const char *, double> same[] = {
            {"Normal", sql.Normal},       {"Actual", sql.Actual},         {"Latetime", sql.Latetime},
            {"Earlytime", sql.Earlytime}, {"Absenttime", sql.Absenttime}, {"Overtime", sql.Overtime},
            {"Freeovertime", sql.Freeovertime}, {"Leave", sql.Leave},     {"Awaytime", sql.Awaytime},
            {"Busyleave", sql.BLeave},    {"Noin", double(sql.Noin)},     {"Noout", double(sql.Noout)},
            {"Worktime", sql.Worktime},   {"Attrate", sql.Attrate}};
        // Each database column must equal the memory total of the same name.
        for (const auto &[column, value] : same)
            EXPECT_DOUBLE_EQ(value, sc.stat(column)) << "database " << column;
        EXPECT_EQ(sql.Userid, QStringLiteral("1"));

        const attendance::TMemDayHourRow &hours = sc.calc.MemDayHour.row(0);
        // Only day 3 may hold hours. Unscheduled work before the range adds to the totals but to
        // no day.
        for (int d = 1; d <= 31; ++d)
            EXPECT_DOUBLE_EQ(hours.Day[std::size_t(d - 1)], d == 3 ? c.day3Hours : 0) << "Day" << d;
        // Only the case with work before the range sets dayOutsideMonth.
        EXPECT_EQ(notes.dayOutsideMonth, c.dayOutsideMonth);
        EXPECT_TRUE(notes.unknownColumns.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ResultReloadTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
