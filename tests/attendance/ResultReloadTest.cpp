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

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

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

core::TMemRecordRow punch(const char *userid, const char *name, const char *time)
{
    core::TMemRecordRow r;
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

core::TMemUClassRow shift(const char *userid, const char *name, const char *day)
{
    core::TMemUClassRow r;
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
    r.UWorktime = QStringLiteral("07:30:00");
    r.AWorktime = QStringLiteral("07:00:00");
    r.OnTime2 = QStringLiteral("09:00");
    r.OffTime2 = QStringLiteral("17:00");
    r.ShiftTime = QStringLiteral("09:00-17:00");
    return r;
}

core::TMemAbnorRow interval(const char *userid, const char *name, const char *begin, const char *end)
{
    core::TMemAbnorRow r;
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
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << table.value(r, f).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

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
        personnel::BasePar = personnel::TBasePar{};
        personnel::BasePar.Workdaylong = 480;
        for (auto &r : personnel::StatRules)
            r = personnel::TRULE{}; // minutes, no step
        for (int k = 0; k < terminals::kStatusCount; ++k)
            terminals::StatusList[std::size_t(k)].StatusText = QString::number(k); // none named
        QSqlQuery q(s->db());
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
    saved.intervals = {interval("00123", "Zero", "2026-02-28 09:00:00", "2026-03-02 17:00:00")}; // overlaps
    core::SilentJobProgress progress;
    const SaveTexts texts = SaveTexts::load();
    ASSERT_EQ(saveResults(s->db(), saved, texts, progress).outcome, SaveOutcome::Completed);
    ASSERT_EQ(saveResults(s->db(), saved, texts, progress).outcome, SaveOutcome::Completed); // twice: no duplicates

    const ReloadResult result = reload(QDate(2026, 3, 2), QDate(2026, 3, 3));
    ASSERT_EQ(result.outcome, StatisticsRun::Outcome::Completed) << result.failure.toStdString();
    const ResultTables t = tables.tables();

    core::TMemRecord records{QStringLiteral("expected")};
    core::defineMemRecord2(records);
    records.append(saved.records[0]);
    records.append(saved.records[1]);
    EXPECT_EQ(savedFields(*t.MemRecord2, kRecordFields), savedFields(records, kRecordFields));

    core::TMemUClass shifts{QStringLiteral("expected")};
    core::defineMemUClass(shifts);
    shifts.append(saved.shifts[0]);
    shifts.append(saved.shifts[1]);
    EXPECT_EQ(savedFields(*t.MemUClass, kShiftFields), savedFields(shifts, kShiftFields));

    core::TMemAbnor intervals{QStringLiteral("expected")};
    core::defineMemAbnor(intervals);
    intervals.append(saved.intervals[0]);
    EXPECT_EQ(savedFields(*t.MemAbnor, kIntervalFields), savedFields(intervals, kIntervalFields));

    // Totals from the stored shift: 480 scheduled minutes, 30 late, the stored hours.
    ASSERT_EQ(t.MemStat->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(t.MemStat->value(row, StatNormal).toDouble(), 480);
        EXPECT_EQ(t.MemStat->value(row, StatActual).toDouble(), 480);
        EXPECT_EQ(t.MemStat->value(row, StatLatetime).toDouble(), 30);
        // The stored presence (AWorktime) and worked time (UWorktime) of the shift row.
        EXPECT_EQ(t.MemStat->value(row, StatWorktime).toDouble(), 7.5);
        EXPECT_EQ(t.MemStat->value(row, StatUWorktime).toDouble(), 7);
        EXPECT_EQ(t.MemStat->value(row, StatAttrate).toDouble(), 100);
        EXPECT_EQ(t.MemStat->value(row, QStringLiteral("Day")).toInt(), 1);
    }
    QSqlQuery q(s->db());
    ASSERT_TRUE(q.exec(QStringLiteral("Select count(*) from MemStat")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_P(ResultReloadTest, AnUnknownPeriodIsSkippedAndToldOnce)
{
    SavedResults saved;
    saved.shifts = {shift("123", "Plain", "2026-03-02"), shift("123", "Plain", "2026-03-03")};
    saved.shifts[0].TimeName = saved.shifts[1].TimeName = QStringLiteral("Gone");
    saved.shifts[1].UDate = QStringLiteral("2026-03-03");
    core::SilentJobProgress progress;
    ASSERT_EQ(saveResults(s->db(), saved, SaveTexts::load(), progress).outcome, SaveOutcome::Completed);
    const ReloadResult result = reload(QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(result.outcome, StatisticsRun::Outcome::Completed) << result.failure.toStdString();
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
    for (const Case &c : {Case{"09:07:00", "08:00:00"}, Case{"07:00:00", "07:30:00"}, Case{"", ""},
                          Case{"", "00:00:00"}}) {
        core::TMemUClassRow saved = shift("00123", "Zero", "2026-03-02");
        saved.AWorktime = QString::fromLatin1(c.presence);
        saved.UWorktime = QString::fromLatin1(c.worked);
        core::TMemUClass rows{QStringLiteral("rows")};
        core::defineMemUClass(rows);
        rows.append(saved);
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
    EXPECT_EQ(spanDays(QStringLiteral("36:00:00")), Real(1.5));
    EXPECT_EQ(spanDays(QStringLiteral("00:30:00")), Real(1800) / 86400);
    EXPECT_EQ(spanDays(QStringLiteral("bad")), 0);
    EXPECT_EQ(spanDays(QString()), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, ResultReloadTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
