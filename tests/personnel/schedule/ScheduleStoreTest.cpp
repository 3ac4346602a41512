// Periods, shifts and people's schedules in the database, on SQLite and PostgreSQL: names that
// cannot repeat, refusals while in use, one transaction per change (a failure keeps the data), the
// copy of a schedule to other people with Stop, temporary schedules and the engine's preview.

#include "core/database/Dialect.h"
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/SchedulePreview.h"
#include "personnel/schedule/Shifts.h"
#include "personnel/schedule/StaffSchedules.h"
#include "personnel/schedule/StaffSchedulesSaveJob.h"
#include "support/RecordingProgress.h"
#include "support/SchedulePreviewWiring.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

// Every test gets a fresh schema database for the backend in its parameter; db is a handle to that
// database's connection.
class ScheduleStore : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        db = s->db();
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
    }
    // Each row is returned as its fields converted to text and joined with '|'. For example, a
    // Usershift row reads "2026-01-01|2026-12-31".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    // The check-in and check-out windows are fixed at 06:00-10:00 and 15:00-19:00; only the name
    // and the on and off times vary. The new id is returned.
    int period(const char *name, const char *in = "08:00", const char *out = "17:00")
    {
        PeriodRow p;
        p.Timename = QString::fromUtf8(name);
        p.Intime = QLatin1String(in);
        p.Outtime = QLatin1String(out);
        p.Bintime = QStringLiteral("06:00");
        p.Eintime = QStringLiteral("10:00");
        p.Bouttime = QStringLiteral("15:00");
        p.Eouttime = QStringLiteral("19:00");
        const ScheduleResult r = AddPeriod(db, p);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.id;
    }
    int weekdayShift(const char *name, const QString &periodName, bool isDefault = false)
    {
        // Seven day slots with the period in the first position of slots 1 to 5. Slots 0 and 6
        // stay empty, giving five working days per one-week cycle.
        ShiftDays days(7);
        for (int d = 1; d <= 5; ++d)
            days[size_t(d)][0] = periodName;
        // Id 0 makes SaveShift add a new shift, with a cycle of 1 week.
        const ScheduleResult r = SaveShift(db, {0, QString::fromUtf8(name), 1, cycleUnit::Weeks, isDefault}, days, true);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.id;
    }
    void person(const char *userid, const char *name, int dept = 1)
    {
        // Name and userid are pasted into the SQL unescaped, so a caller must double any quote, as
        // the search test does for Ann's.
        exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid, ClassFlag) VALUES ('%1', '%2', %3, 0)")
                 .arg(QLatin1String(userid), QString::fromUtf8(name))
                 .arg(dept));
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    QSqlDatabase db;
};

TEST_P(ScheduleStore, APeriodNameIsTakenOnceAndAPeriodInUseStays)
{
    const int day = period("Day");
    PeriodRow again;
    again.Timename = QStringLiteral("DAY");
    // "DAY" clashes with the existing "Day", so names are compared without regard to case.
    EXPECT_EQ(AddPeriod(db, again).outcome, ScheduleOutcome::DuplicateName);
    const int night = period("Night", "22:00", "06:00");
    // The lookup by name is case-insensitive too: "night" finds "Night".
    PeriodRow renamed = *FindPeriodByName(db, QStringLiteral("night"));
    EXPECT_EQ(renamed.Timeid, night);
    renamed.Timename = QStringLiteral("day");
    // A rename to another period's name is refused in any case. Renaming the period to a free name
    // succeeds.
    EXPECT_EQ(UpdatePeriod(db, renamed).outcome, ScheduleOutcome::DuplicateName);
    renamed.Timename = QStringLiteral("Late");
    EXPECT_TRUE(UpdatePeriod(db, renamed).ok());

    // A shift's day and a temporary schedule keep the period.
    const QString uses[] = {
        QStringLiteral("INSERT INTO Schtime (Schid, BeginDay, Timeid) VALUES (1, 0, %1)"),
        QStringLiteral("INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES ('1', %1, '2026-01-01')")};
    // Each use is tried alone: both tables are emptied after each check, so only one kind of
    // reference blocks the delete at a time.
    for (const QString &use : uses) {
        exec(use.arg(day));
        EXPECT_EQ(DeletePeriod(db, day).outcome, ScheduleOutcome::InUse) << use.toStdString();
        exec(QStringLiteral("DELETE FROM Schtime"));
        exec(QStringLiteral("DELETE FROM UserTempshift"));
    }
    // A period that is only a candidate of automatic scheduling is deleted, its candidate rows with
    // it; the other period's candidates stay.
    exec(QStringLiteral("INSERT INTO UserAutoClass (Userid, Timeid) VALUES ('1', %1)").arg(day));
    exec(QStringLiteral("INSERT INTO UserAutoClass (Userid, Timeid) VALUES ('2', %1)").arg(day));
    exec(QStringLiteral("INSERT INTO UserAutoClass (Userid, Timeid) VALUES ('1', %1)").arg(night));
    EXPECT_TRUE(DeletePeriod(db, day).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT Timename FROM TimeTable")), QStringList{"Late"});
    // Only the night period's candidate row survives; both of the day period's candidate rows went
    // with it.
    EXPECT_EQ(rows(QStringLiteral("SELECT Timeid FROM UserAutoClass")), QStringList{QString::number(night)});
}

TEST_P(ScheduleStore, AShiftKeepsItsDaysAndExactlyOneDefault)
{
    period("Day");
    period("Late", "14:00", "22:00");
    // Fourteen slots cover the two-week cycle. Slot 8 holds Day and Late in its first two
    // positions.
    ShiftDays days(14);
    days[8] = {QStringLiteral("Day"), QStringLiteral("Late"), QString(), QString()};
    const ScheduleResult first = SaveShift(db, {0, QStringLiteral("Two weeks"), 2, cycleUnit::Weeks, true}, days, true);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    const ShiftDays back = ReadShiftDays(db, first.id, 14);
    EXPECT_EQ(back[8], days[8]); // row 9, the Monday of the second week
    // Each period of a day becomes its own Schtime row, so day 8 gives two rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT BeginDay FROM Schtime")), (QStringList{"8", "8"}));

    // With id 0 nothing is excluded, so the existing default, "Two weeks", is reported.
    EXPECT_EQ(OtherDefaultShift(db, 0), QStringLiteral("Two weeks"));
    const int second = weekdayShift("Office", QStringLiteral("Day"), true);
    // Saving Office as default leaves it the only shift with IsDefault 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT Schid FROM Schedule WHERE IsDefault=1")), QStringList{QString::number(second)});
    EXPECT_EQ(SaveShift(db, {0, QStringLiteral("office"), 1, cycleUnit::Weeks, false}, {}, true).outcome,
              ScheduleOutcome::DuplicateName);

    // A name that matches no period is reported and the shift keeps its days.
    ShiftDays unknown = back;
    unknown[0][0] = QStringLiteral("Gone");
    // The save is refused with the unknown name listed, and the stored days are left as they were.
    const ScheduleResult r = SaveShift(db, {first.id, QStringLiteral("Two weeks"), 2, cycleUnit::Weeks, false}, unknown, true);
    EXPECT_EQ(r.outcome, ScheduleOutcome::UnknownPeriods);
    EXPECT_EQ(r.names, QStringList{"Gone"});
    EXPECT_EQ(ReadShiftDays(db, first.id, 14)[8], days[8]);
}

TEST_P(ScheduleStore, AFailureWhileSavingTheDaysKeepsTheOldDays)
{
    period("Day");
    const int late = period("Late", "14:00", "22:00");
    const int schid = weekdayShift("Office", QStringLiteral("Day"));
    // The database refuses the second period part-way through the save.
    if (GetParam() == Backend::Sqlite) {
        exec(QStringLiteral("CREATE TRIGGER refuse_late BEFORE INSERT ON Schtime WHEN NEW.Timeid=%1 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(late));
    } else {
        exec(QStringLiteral("CREATE FUNCTION refuse_late() RETURNS trigger AS $$ BEGIN IF NEW.Timeid=%1 THEN "
                            "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                 .arg(late));
        exec(QStringLiteral("CREATE TRIGGER refuse_late BEFORE INSERT ON Schtime FOR EACH ROW EXECUTE FUNCTION refuse_late()"));
    }
    ShiftDays days = ReadShiftDays(db, schid, 7);
    const QStringList before = rows(QStringLiteral("SELECT BeginDay, Timeid FROM Schtime ORDER BY BeginDay"));
    days[6][0] = QStringLiteral("Late");
    const ScheduleResult r = SaveShiftDays(db, schid, days);
    EXPECT_EQ(r.outcome, ScheduleOutcome::DatabaseError);
    EXPECT_TRUE(r.error.contains(QStringLiteral("refused"))) << r.error.toStdString();
    // The rows are the same five as before the save, so the removal of the old days is undone
    // along with the failed inserts.
    EXPECT_EQ(rows(QStringLiteral("SELECT BeginDay, Timeid FROM Schtime ORDER BY BeginDay")), before);
    EXPECT_EQ(before.size(), 5);

    // The same failure on a default shift's save leaves the old default standing.
    const int other = weekdayShift("Other", QStringLiteral("Day"), true);
    const ScheduleResult moved = SaveShift(db, {schid, QStringLiteral("Office"), 1, cycleUnit::Weeks, true}, days, true);
    EXPECT_EQ(moved.outcome, ScheduleOutcome::DatabaseError);
    // Moving the default to Office failed as well, so "Other" is still the single default.
    EXPECT_EQ(rows(QStringLiteral("SELECT Schid FROM Schedule WHERE IsDefault=1")), QStringList{QString::number(other)});
}

TEST_P(ScheduleStore, AShiftInUseIsNotDeleted)
{
    period("Day");
    const int used = weekdayShift("Used", QStringLiteral("Day"));
    const int free = weekdayShift("Free", QStringLiteral("Day"));
    ASSERT_TRUE(AddUserShift(db, QStringLiteral("1"), used, QDate(2026, 1, 1), QDate(2026, 12, 31)).ok());
    // The identical assignment reports ok but adds no second row.
    EXPECT_TRUE(AddUserShift(db, QStringLiteral("1"), used, QDate(2026, 1, 1), QDate(2026, 12, 31)).ok()); // skipped
    EXPECT_EQ(rows(QStringLiteral("SELECT BeginDate, EndDate FROM Usershift")), QStringList{"2026-01-01|2026-12-31"});
    EXPECT_EQ(DeleteShift(db, used).outcome, ScheduleOutcome::InUse);
    EXPECT_TRUE(DeleteShift(db, free).ok());
    // Only the unused shift and its Schtime rows are deleted.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Schid FROM Schtime")), QStringList{QString::number(used)});
}

TEST_P(ScheduleStore, ATemporaryScheduleFixesEveryDayOfItsRange)
{
    const int day = period("Day");
    const int late = period("Late", "14:00", "22:00");
    exec(QStringLiteral("INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES ('7', %1, '2026-03-01')").arg(day));
    exec(QStringLiteral("INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES ('7', %1, '2026-03-04')").arg(day));
    // Seven slots starting on 2026-03-02 cover 03-02 to 03-08. Slot 1 is 03-03 and slot 4 is
    // 03-06.
    std::vector<DayPeriods> days(7);
    days[1][0] = QStringLiteral("Day");
    days[4] = {QStringLiteral("Day"), QStringLiteral("Late"), QString(), QString()};
    ASSERT_TRUE(SaveTempShifts(db, QStringLiteral("7"), QDate(2026, 3, 2), days).ok());
    // The results break down as follows. 03-01 lies before the range and keeps its row. Each empty
    // day in the range gets a -1 row. The old 03-04 row is replaced by -1. 03-06 gets one row per
    // period.
    EXPECT_EQ(rows(QStringLiteral("SELECT Workdate, Timeid FROM UserTempshift ORDER BY Workdate, Timeid")),
              (QStringList{QStringLiteral("2026-03-01|%1").arg(day), "2026-03-02|-1", QStringLiteral("2026-03-03|%1").arg(day),
                           "2026-03-04|-1", "2026-03-05|-1", QStringLiteral("2026-03-06|%1").arg(day),
                           QStringLiteral("2026-03-06|%1").arg(late), "2026-03-07|-1", "2026-03-08|-1"}));

    days[2][0] = QStringLiteral("Gone");
    EXPECT_EQ(SaveTempShifts(db, QStringLiteral("7"), QDate(2026, 3, 2), days).outcome, ScheduleOutcome::UnknownPeriods);
    // An unknown period name writes nothing, so the nine rows stay.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM UserTempshift")), QStringList{"9"});

    ASSERT_TRUE(DeleteTempShifts(db, QStringLiteral("7"), QDate(2026, 3, 3), QDate(2026, 3, 7)).ok());
    // The delete covers 03-03 to 03-07 inclusive, leaving 03-01, 03-02 and 03-08.
    EXPECT_EQ(rows(QStringLiteral("SELECT Workdate FROM UserTempshift ORDER BY Workdate")),
              (QStringList{"2026-03-01", "2026-03-02", "2026-03-08"}));
}

TEST_P(ScheduleStore, SavingTheAssignmentCopiesTheFocusedPersonsRowsUntilStopped)
{
    const int day = period("Day");
    const int late = period("Late", "14:00", "22:00");
    const int office = weekdayShift("Office", QStringLiteral("Day"));
    for (const char *id : {"1", "2", "3", "4"})
        person(id, "P");
    ASSERT_TRUE(AddUserShift(db, QStringLiteral("1"), office, QDate(2026, 1, 1), QDate(2026, 12, 31)).ok());
    ASSERT_TRUE(AddUserShift(db, QStringLiteral("3"), office, QDate(2025, 1, 1), QDate(2025, 12, 31)).ok());
    ASSERT_TRUE(AddAutoClass(db, QStringLiteral("1"), day).ok());
    ASSERT_TRUE(AddAutoClass(db, QStringLiteral("1"), late).ok());
    const QString shifts = QStringLiteral("SELECT Userid, BeginDate FROM Usershift ORDER BY Userid, BeginDate");
    const QStringList before = rows(shifts);

    // The save as the job runs it, on this thread's connection.
    const auto save = [this](const QStringList &userids, const ScheduleCopy &copy,
                             testsupport::RecordingProgress &progress) {
        // The job is run directly on the fixture's connection, and run's boolean result is
        // returned.
        return StaffSchedulesSaveJob(userids, copy).run(db, progress);
    };
    testsupport::RecordingProgress progress;
    // Person 1 is the source, given with his current shifts and no candidate periods.
    ScheduleCopy none{classFlag::None, QStringLiteral("1"), ReadUserShifts(db, QStringLiteral("1")), {}};
    EXPECT_TRUE(save({"1", "2", "3"}, none, progress));
    // With classFlag None, ClassFlag stays 0 for everyone and no shift rows change.
    EXPECT_EQ(rows(QStringLiteral("SELECT ClassFlag FROM Userinfo ORDER BY Userid")), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(rows(shifts), before); // only the kind of scheduling changes
    // The first 10 characters of the logged line are dropped before its text is compared.
    EXPECT_EQ(progress.lines.last().mid(10), QStringLiteral("保存员工排班记录完成！"));
    EXPECT_EQ(progress.percents.last(), 100);

    ScheduleCopy byShifts{classFlag::Shifts, QStringLiteral("1"), ReadUserShifts(db, QStringLiteral("1")), {}};
    progress = {};
    progress.stopAtCheck = 3; // Stop after the last person: the save is complete
    EXPECT_TRUE(save({"1", "2", "3"}, byShifts, progress));
    // Person 3's 2025 row is replaced by a copy of person 1's 2026 row, and person 2, who had
    // none, gets the same.
    EXPECT_EQ(rows(shifts), (QStringList{"1|2026-01-01", "2|2026-01-01", "3|2026-01-01"}));

    ScheduleCopy byCandidates{classFlag::Auto, QStringLiteral("1"), {}, {day, late}};
    progress = {};
    progress.stopAtCheck = 2; // Stop while the second person is saved
    EXPECT_FALSE(save({"1", "2", "3", "4"}, byCandidates, progress));
    // Persons 1 and 2 are saved with ClassFlag 2. Person 3 still has the 1 from the previous save,
    // and person 4 is never reached, keeping 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT ClassFlag FROM Userinfo ORDER BY Userid")), (QStringList{"2", "2", "1", "0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Userid, COUNT(*) FROM UserAutoClass GROUP BY Userid ORDER BY Userid")),
              (QStringList{"1|2", "2|2"}));
    EXPECT_EQ(progress.lines.last().mid(10), QStringLiteral("操作被终止"));
    // A stopped save both logs and shows the same text, and run returns false.
    EXPECT_EQ(progress.text, QStringLiteral("操作被终止"));
}

TEST_P(ScheduleStore, TheSearchBindsItsTextsAndMatchesThemWhole)
{
    person("1", "Ann");
    // The doubled quote is SQL escaping, so the stored name is Ann's.
    person("2", "Ann''s"); // Ann's
    person("10", "Bob", 2);
    exec(QStringLiteral("UPDATE Userinfo SET UserCode='A-1' WHERE Userid='1'"));
    const auto ids = [&](const SqlCondition &c) {
        QStringList out;
        const auto staff = ReadStaff(db, c);
        EXPECT_TRUE(staff.has_value());
        for (const StaffRow &r : staff.value_or(std::vector<StaffRow>{}))
            out << r.Userid;
        return out;
    };
    // With no texts, all three people in departments 1 and 2 are listed in numeric userid order.
    EXPECT_EQ(ids(StaffSearchCondition({1, 2}, QString(), QString())), (QStringList{"1", "2", "10"}));
    EXPECT_EQ(ids(StaffSearchCondition({1, 2}, QString(), QStringLiteral("Ann's"))), QStringList{"2"});
    // A partial name finds nobody, because names are matched whole.
    EXPECT_EQ(ids(StaffSearchCondition({1, 2}, QString(), QStringLiteral("An"))), QStringList{});
    EXPECT_EQ(ids(StaffSearchCondition({1}, QStringLiteral("A-1"), QStringLiteral("Ann"))), QStringList{"1"});
    // The quote-laden text is bound as a value and matches no name, so the result is empty rather
    // than every row.
    EXPECT_EQ(ids(StaffSearchCondition({2}, QString(), QStringLiteral("x' OR '1'='1"))), QStringList{});
}

TEST_P(ScheduleStore, ThePreviewIsTheEnginesExpansionOfAWeeklyShift)
{
    // The engine object is created before schedulePreview() is called and lives to the end of the
    // test.
    testsupport::EngineSchedulePreview engine;
    period("Day");
    const int office = weekdayShift("Office", QStringLiteral("Day"));
    person("5", "Eve");
    ASSERT_TRUE(AddUserShift(db, QStringLiteral("5"), office, QDate(2026, 1, 1), QDate(2026, 12, 31)).ok());
    // 2026-03-07 is a Saturday: Monday to Friday of the following week work.
    const auto preview = schedulePreview()(db, {QStringLiteral("5"), QString(), false, QDate(2026, 3, 7), QDate(2026, 3, 15)});
    QStringList days;
    for (const PreviewPeriod &p : preview)
        days << p.day + QLatin1Char(' ') + p.timeName + QLatin1Char(' ') + p.onTime + QLatin1Char('-') + p.offTime;
    // The list is sorted because only the set of days is checked, not the order the preview
    // returns.
    days.sort();
    EXPECT_EQ(days, (QStringList{"2026-03-09 Day 08:00-17:00", "2026-03-10 Day 08:00-17:00", "2026-03-11 Day 08:00-17:00",
                                 "2026-03-12 Day 08:00-17:00", "2026-03-13 Day 08:00-17:00"}));
}

// The suite runs on SQLite and PostgreSQL, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, ScheduleStore, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
