// The engine's repository on SQLite and PostgreSQL.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/ScheduleExpansion.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "core/language/LanguageTexts.h"
#include "EngineTestData.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

class EngineDatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Each test runs against a fresh schema database on its backend, and the current language
        // setting is reset before the test body.
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        core::setCurrentLanguage(QString());
    }
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        if (values.isEmpty()) { // PostgreSQL cannot prepare DDL
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            return;
        }
        // When values are given, the statement is prepared and each value is bound in order to a
        // '?'.
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    int count(const QString &sql)
    {
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        // Returns the first column of the first result row, or -1 when the query gives no row.
        q.exec(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
};

} // namespace

TEST_P(EngineDatabaseTest, RepositoryReadsSchedulesAndExpandsThem)
{
    // Person 11 sits in department -1, outside the departments asked for next; people 9 and 10 are
    // in department 1.
    exec(QStringLiteral("Insert into Userinfo (Userid, Name, UserCode, Deptid, ClassFlag, Isrest) values "
                        "('10', 'Ten', '', 1, 1, 1), ('9', 'Nine', 'N9', 1, 1, 0), ('11', 'Gone', '', -1, 1, 0)"));
    exec(QStringLiteral("Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, "
                        "Eouttime, WorkDays, Longtime) values (1, 'Night', '22:00', '06:00', '21:00', '23:00', "
                        "'05:00', '07:00', 1, 480), (2, 'Day', '08:00', '17:00', '07:00', '09:00', '16:00', '18:00', 1, 480)"));
    exec(QStringLiteral("Insert into Schedule (Schid, Schname, Cycles, Units) values (1, 'Rota', 2, 0)"));
    // Slot 0 of the two-day cycle holds the Day period. Slot 1 holds the Night period and period
    // 77, which has no TimeTable row.
    exec(QStringLiteral("Insert into Schtime (Schid, BeginDay, Timeid) values (1, 0, 2), (1, 1, 1), (1, 1, 77)"));
    exec(QStringLiteral("Insert into Usershift (Userid, Schid, BeginDate, EndDate) values ('10', 1, '2024-05-01', '2099-12-31')"));
    exec(QStringLiteral("Insert into Holiday (Name, BDate, Days) values ('H', '2024-05-03 00:00:00', 1)"));
    exec(QStringLiteral("Insert into UserTempshift (Userid, Timeid, Workdate) values ('10', -1, '2024-05-04')"));

    SqlAttendanceRepository repo(s->db());
    // Numeric order puts 9 before 10, though as texts 10 would sort first.
    const auto people = repo.peopleOfDepartments({0, 1});
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].Userid, QStringLiteral("9")); // numeric order of the ids
    EXPECT_EQ(people[1].Userid, QStringLiteral("10"));
    EXPECT_TRUE(people[1].Isrest);
    EXPECT_EQ(people[1].Deptname, QStringLiteral("总公司"));
    // Department -1 can be asked for directly, and it yields only person 11.
    EXPECT_EQ(repo.peopleOfDepartments({-1}).size(), 1u);
    // An id text carrying quotes and an always-true clause matches nobody, so the id is compared
    // as one whole value.
    EXPECT_EQ(repo.personById(QStringLiteral("9' or '1'='1")).size(), 0u);

    attendance::CalcTables calc;
    // Twoday 0 places the night shift starting on its own day.
    personnel::BasePar.Twoday = 0;
    RunContext run(repo, ResultTables::of(calc), enginetest::day("2024-05-01"), enginetest::day("2024-05-05"));
    PersonContext person(people[1]);
    // From 2024-05-01 the two slots alternate, so Day falls on the 1st, 3rd and 5th and Night on
    // the 2nd and 4th. The holiday then removes the 3rd and the temporary free day removes the
    // 4th.
    ExpandFixedSchedule(run, person);
    // Slot 1's missing period 77 gives nothing; the holiday and the free temporary day are gone.
    EXPECT_EQ(enginetest::instanceLines(person.MemTab),
              (QStringList{"2024-05-01 Day 08:00-17:00", "2024-05-02 Night 22:00-2024-05-03 06:00",
                           "2024-05-05 Day 08:00-17:00"}));
}

TEST_P(EngineDatabaseTest, PunchesOfTheRunsRangeWithoutAccessOnlyTerminals)
{
    exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('1', 'One', 1)"));
    exec(QStringLiteral("Insert into FingerClient (ClientNumber, Clientid, ClientName, deviceflag) values "
                        "(1, '1', 'Att', 0), (2, '2', 'Door', 1)"));
    // Each pair of times sits one second apart around a range edge: 13:59:59 and 14:00:00 on
    // 2024-04-30, and 12:00:00 and 12:00:01 on 2024-06-01.
    const char *times[] = {"2024-04-30 13:59:59", "2024-04-30 14:00:00", "2024-05-02 08:00:00",
                           "2024-06-01 12:00:00", "2024-06-01 12:00:01"};
    for (const char *t : times)
        exec(QStringLiteral("Insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values ('1', ?, 0, 1)"),
             {QString::fromLatin1(t)});
    // This punch comes from terminal 2, whose deviceflag is 1, and the expected list leaves it
    // out.
    exec(QStringLiteral("Insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values "
                        "('1', '2024-05-02 09:00:00', 0, 2)"));

    SqlAttendanceRepository repo(s->db());
    const DayNumber from = enginetest::day("2024-05-01"), to = enginetest::day("2024-05-31");
    QStringList got;
    for (const PunchRow &p : repo.punches(QStringLiteral("1"), rangeStartOf(from), rangeEndOf(to)))
        got << secondText(p.Checktime);
    // Both edges are inclusive, so the run from 2024-05-01 to 2024-05-31 reads punches from
    // 2024-04-30 14:00:00 to 2024-06-01 12:00:00.
    EXPECT_EQ(got, (QStringList{"2024-04-30 14:00:00", "2024-05-02 08:00:00", "2024-06-01 12:00:00"}));
}

TEST_P(EngineDatabaseTest, SqlMemStatIsPreparedAndWritten)
{
    // Dropping MemStat first makes prepareSqlMemStat create the table itself.
    exec(QStringLiteral("Drop table MemStat"));
    SqlAttendanceRepository repo(s->db());
    repo.prepareSqlMemStat();
    SqlMemStatRow row;
    row.Userid = QStringLiteral("1");
    // A 60-character department and a fractional work time are written.
    row.Udept = QString(60, QLatin1Char('d'));
    row.Worktime = 31.72;
    repo.insertSqlMemStat(row);
    repo.flushSqlMemStat();
    // The count is taken only after flushSqlMemStat, so inserted rows need not reach the table
    // before the flush.
    EXPECT_EQ(count(QStringLiteral("select count(*) from MemStat")), 1);
    // Preparing again empties the table of earlier rows.
    repo.prepareSqlMemStat();
    EXPECT_EQ(count(QStringLiteral("select count(*) from MemStat")), 0);
}

// Every test here runs once on SQLite and once on PostgreSQL, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Databases, EngineDatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
