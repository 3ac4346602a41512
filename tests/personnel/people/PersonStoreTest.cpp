// People on a real database of either kind: saving, validation against stored people, the next
// number, the default shift, the search with awkward names, the grid's maps, and delete and
// leaving staff with Stop.

#include "core/jobs/JobRunner.h"
#include "core/logs/OpLog.h"
#include "personnel/people/DefaultSchedule.h"
#include "personnel/people/PeopleQuery.h"
#include "personnel/people/PeopleRemoval.h"
#include "personnel/people/PeopleTableModel.h"
#include "personnel/people/PersonStore.h"
#include "personnel/people/PersonValidation.h"
#include "support/QtPrinters.h"
#include "support/RecordingProgress.h"
#include "support/SchemaDatabase.h"

#include <QColor>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

// Each test runs twice, once per backend listed at the instantiation below, and every run gets a
// freshly built schema database, so no rows carry over between tests or backends.
class PersonStoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The backend check comes before the schema is built, so a run for an unavailable backend
        // never creates a database.
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        // An ASSERT in SetUp ends the test before its body runs, so no test touches a database
        // that failed to build.
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        // The op-log target is given two callables, one returning this fixture's connection and
        // one returning a constant 1. Log rows therefore land in this database's OPLog table,
        // which the delete tests count.
        core::setOpLogTarget({[this] { return schema->db(); }, [] { return 1; }});
    }
    // The target is reset to empty because the first callable captures this and reads schema. A
    // later write would otherwise reach a fixture that is already destroyed.
    void TearDown() override { core::setOpLogTarget({}); }

    QSqlDatabase db() const { return schema->db(); }
    // A failing ASSERT here returns only from this helper; the calling test goes on but is marked
    // failed, with the SQL and the driver's error in the message.
    void exec(const QString &sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // EXPECT is used rather than ASSERT because the helper returns a value. On a failed query,
    // value(0) is invalid and toInt yields 0, so the caller's comparison also fails.
    int count(const QString &sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }
    // Only Userid, Name and Deptid are set; every other field keeps Person's defaults, which the
    // read-back test relies on for Birthday and IsAtt.
    static Person person(const QString &userid, const QString &name, int dept = 1)
    {
        Person p;
        p.Userid = userid;
        p.Name = name;
        p.Deptid = dept;
        return p;
    }
    // Inserts through PersonStore rather than raw SQL, so each row gets whatever defaults insert
    // writes; the failure message names the userid.
    void add(const Person &p) { ASSERT_TRUE(PersonStore(db()).insert(p).ok) << p.Userid.toStdString(); }
    // A removal as the job runs it, on this thread's connection, and its end handed over.
    RemovalOutcome remove(const QStringList &userids, Removal kind, core::JobProgress &progress,
                          TerminalUserBatch terminalDelete = {})
    {
        PeopleRemovalJob job(userids, kind, std::move(terminalDelete));
        job.run(db(), progress);
        // run and finished are called in that order on the same thread, finished with an empty
        // argument, before the outcome is read.
        job.finished({});
        return job.outcome();
    }
    // A person with a row in every table that hangs on people.
    void addWithDependents(const QString &id)
    {
        add(person(id, "P" + id));
        // The userid is pasted into the SQL between single quotes; the ids used here are digits
        // only, so no escaping is needed.
        const QString v = "'" + id + "'";
        // These eight dependent rows plus the Userinfo row from add make the 9 rows that rowsOf
        // reports for a person nothing has touched.
        exec("INSERT INTO Checkinout (Userid, CheckTime) VALUES (" + v + ", '2026-01-05 08:00:00')");
        exec("INSERT INTO CheckLog (Userid) VALUES (" + v + ")");
        exec("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES (" + v + ", 1, '2026-01-01', '2026-12-31')");
        exec("INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES (" + v + ", 1, '2026-01-05')");
        exec("INSERT INTO UserLeave (Userid, BeginTime, EndTime, LeaveClassid) VALUES (" + v +
             ", '2026-01-05 08:00:00', '2026-01-05 17:00:00', 1)");
        // ClientNumber 2 is the terminal right that SnapshotTerminalRights later reports as {id,
        // 2}.
        exec("INSERT INTO UserPower (Userid, ClientNumber) VALUES (" + v + ", 2)");
        exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES (" + v + ", 0)");
        exec("INSERT INTO UserAutoClass (Userid, Timeid) VALUES (" + v + ", 1)");
    }
    // Sums one COUNT(*) per table. 0 means every row of the person is gone; 9 means nothing of
    // theirs was removed.
    int rowsOf(const QString &id)
    {
        int n = 0;
        // The table list must match the inserts in addWithDependents, plus Userinfo, or the 0 and
        // 9 expectations shift.
        for (const char *t : {"Checkinout", "CheckLog", "Usershift", "UserTempshift", "UserLeave", "UserPower",
                              "UserFinger", "UserAutoClass", "Userinfo"})
            n += count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Userid = '%2'").arg(QLatin1String(t), id));
        return n;
    }

    std::unique_ptr<testsupport::SchemaDatabase> schema;
};

TEST_P(PersonStoreTest, ASavedPersonReadsBackWithNullDatesAndTheUseridAsPersonnelNumber)
{
    Person p = person("42", "Ann");
    p.Pwd = "123";
    p.CardNum = "998877";
    p.MgFlag = AdministratorFlag;
    p.IsOverTime = false;
    p.OtherInfo = "x,,";
    // The length 6 is given explicitly so the literal is taken byte for byte, including its high
    // bytes, and the blob round trip can be compared exactly.
    p.Picture = QByteArray("\xff\xd8jpeg", 6);
    p.ClassFlag = 2;
    p.EmployDate = core::DbDateTime::startOfDay(QDate(2020, 3, 1));
    add(p);

    std::optional<Person> back = PersonStore(db()).load("42");
    ASSERT_TRUE(back);
    // UserCode was never set, yet it reads back as the Userid, 42.
    EXPECT_EQ(back->UserCode, "42");
    EXPECT_TRUE(back->Birthday.isNull());
    // The unset Birthday is stored as SQL NULL rather than as some placeholder date, checked
    // directly in the table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Birthday IS NULL"), 1);
    EXPECT_EQ(back->EmployDate.text(), "2020-03-01 00:00:00");
    EXPECT_EQ(back->Pwd, "123");
    EXPECT_EQ(back->MgFlag, AdministratorFlag);
    EXPECT_FALSE(back->IsOverTime);
    // IsAtt was left at its default and reads back true.
    EXPECT_TRUE(back->IsAtt);
    EXPECT_EQ(back->OtherInfo, "x,,");
    EXPECT_EQ(back->Picture, p.Picture);
    EXPECT_EQ(back->ClassFlag, 2);

    // An update keeps Userid and ClassFlag and can empty the picture.
    back->Name = "Anna";
    back->Picture.clear();
    back->ClassFlag = 0;
    ASSERT_TRUE(PersonStore(db()).update(*back).ok);
    std::optional<Person> again = PersonStore(db()).load("42");
    EXPECT_EQ(again->Name, "Anna");
    EXPECT_TRUE(again->Picture.isEmpty());
    // ClassFlag was set to 0 before the update but still reads 2, so update does not write that
    // column.
    EXPECT_EQ(again->ClassFlag, 2);

    // A duplicate insert fails with the database's own message.
    const StoreResult dup = PersonStore(db()).insert(person("42", "Bob"));
    EXPECT_FALSE(dup.ok);
    // Only a non-empty error is required, because the wording differs between the two database
    // drivers.
    EXPECT_FALSE(dup.error.isEmpty());
}

TEST_P(PersonStoreTest, ValidationChecksTheNumberTheNameAndWhatMustBeUnique)
{
    Person taken = person("10", "Ann");
    taken.CardNum = "555";
    taken.UserCode = "E-1";
    add(taken);
    PersonStore store(db());
    // The lambdas take Person by value and return the changed copy, so each case can be built
    // inside the const initialiser.
    auto withCard = [](Person p, QString card) { p.CardNum = card; return p; };
    auto withCode = [](Person p, QString code) { p.UserCode = code; return p; };
    // isNew false stands for editing an existing person: a clash with that person's own stored
    // userid, card or code is then not a problem, as the cases marked below show.
    const struct {
        Person p;
        bool isNew;
        QStringList custom;
        PersonProblem problem;
    } cases[] = {
        {person("11", "Bob"), true, {}, PersonProblem::None},
        {person("", "Bob"), true, {}, PersonProblem::EmptyUserid},
        {person("012", "Bob"), true, {}, PersonProblem::LeadingZero},
        {person("12a", "Bob"), true, {}, PersonProblem::BadUserid},
        {person("1234567890123", "Bob"), true, {}, PersonProblem::BadUserid},
        {person("123456789012", "Bob"), true, {}, PersonProblem::None},
        {person("11", "  "), true, {}, PersonProblem::EmptyName},
        {person("10", "Bob"), true, {}, PersonProblem::DuplicateUserid},
        {person("10", "Ann"), false, {}, PersonProblem::None}, // the person himself
        {withCard(person("11", "Bob"), "555"), true, {}, PersonProblem::DuplicateCard},
        {withCard(person("10", "Ann"), "555"), false, {}, PersonProblem::None},
        {withCard(person("11", "Bob"), "12345678901"), true, {}, PersonProblem::BadCard},
        {withCode(person("11", "Bob"), "E-1"), true, {}, PersonProblem::DuplicateUserCode},
        {withCode(person("10", "Ann"), "E-1"), false, {}, PersonProblem::None}, // his own number
        {person("11", "Bob"), true, {"ok", "a,b"}, PersonProblem::CommaInValue},
    };
    // The userid and name are printed on failure because a table-driven loop otherwise gives no
    // hint of which case broke.
    for (const auto &c : cases)
        EXPECT_EQ(ValidatePerson(c.p, c.isNew, c.custom, store), c.problem)
            << c.p.Userid.toStdString() << " " << c.p.Name.toStdString();
    // Only that some text exists for the problem is checked, not its wording.
    EXPECT_FALSE(PersonProblemText(PersonProblem::DuplicateCard).isEmpty());
}

TEST_P(PersonStoreTest, TheNextNumberIsTheNumericMaximumPlusOne)
{
    PersonStore store(db());
    // On an empty table the next number is 1.
    EXPECT_EQ(store.nextUserid(), "1");
    add(person("9", "A"));
    EXPECT_EQ(store.nextUserid(), "10");
    add(person("10", "B"));
    // After 9 and 10 the answer is 11. A text comparison would make "9" the maximum and give 10
    // again, so the maximum is taken numerically.
    EXPECT_EQ(store.nextUserid(), "11");
    add(person("999999999999", "C"));
    // From the 12-digit maximum the next number has 13 digits, a length that ValidatePerson
    // reports as BadUserid in the cases above.
    EXPECT_EQ(store.nextUserid(), "1000000000000");
}

TEST_P(PersonStoreTest, TheDefaultShiftRunsTenYearsOnAndNoDefaultWritesNothing)
{
    const QDate today(2026, 12, 12);
    // With no default schedule in the table, the call still reports success and writes no
    // Usershift row.
    EXPECT_TRUE(AssignDefaultSchedule(db(), "7", today));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Usershift"), 0);

    exec("INSERT INTO Schedule (Schid, Schname, IsDefault) VALUES (4, 'Day', 0)");
    // Only Schid 5 carries IsDefault 1, so it is the one assigned; Schid 4 is a distractor.
    exec("INSERT INTO Schedule (Schid, Schname, IsDefault) VALUES (5, 'Default', 1)");
    EXPECT_TRUE(AssignDefaultSchedule(db(), "7", today));
    // A second call for the same person succeeds and adds no duplicate, as the single-row check
    // below confirms.
    EXPECT_TRUE(AssignDefaultSchedule(db(), "7", today)); // already there: kept, no error
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT Userid, Schid, BeginDate, EndDate FROM Usershift"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "7");
    EXPECT_EQ(q.value(1).toInt(), 5);
    EXPECT_EQ(q.value(2).toString(), "2012-01-01");
    // The end date 2036-12-31 is the last day of the year ten years after today, 2026-12-12.
    EXPECT_EQ(q.value(3).toString(), "2036-12-31");
    EXPECT_FALSE(q.next());
}

TEST_P(PersonStoreTest, DefineFieldGetsOnlyNewValues)
{
    PersonStore store(db());
    ASSERT_TRUE(store.addFieldValue("Field1", "Clerk").ok);
    // Repeating the same value and adding an empty value both report ok but add no row.
    ASSERT_TRUE(store.addFieldValue("Field1", "Clerk").ok);
    ASSERT_TRUE(store.addFieldValue("Field1", "").ok);
    ASSERT_TRUE(store.addFieldValue("Field2", "Clerk").ok);
    EXPECT_EQ(store.fieldValues("Field1"), QStringList{"Clerk"});
    // The two rows are Field1's "Clerk" and Field2's "Clerk"; the same text under another field is
    // stored separately.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineField"), 2);
}

TEST_P(PersonStoreTest, CancelledEnrolmentRemovesTemplatesOnlyOfNobody)
{
    add(person("5", "Ann"));
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('5', 0)");
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('6', 0)");
    PersonStore store(db());
    // Templates of userid 5 survive because 5 has a Userinfo row; those of 6 are removed because
    // no person 6 exists.
    ASSERT_TRUE(store.deleteOrphanTemplates("5").ok);
    ASSERT_TRUE(store.deleteOrphanTemplates("6").ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '5'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM UserFinger WHERE Userid = '6'"), 0);
}

TEST_P(PersonStoreTest, TheGridListsByNumberWithItsMapsAndFindsAwkwardNames)
{
    // The apostrophe and percent sign probe quoting and LIKE wildcard handling in the name search.
    Person admin = person("10", "O'Brien 50%", 2);
    admin.MgFlag = AdministratorFlag;
    admin.Pwd = "1";
    add(admin);
    add(person("9", "Li", 2));
    // Department -1 is the one that Removal::Leave moves people into in a later test.
    add(person("100", "Left", -1));
    // Department 3 is outside the department list {0, 2, -1} used by every query below.
    add(person("8", "Elsewhere", 3));
    exec("INSERT INTO UserPower (Userid, ClientNumber) VALUES ('10', 3)");
    // The rights are inserted as 3 then 1, but terminalsOf returns "1,3", so the list is sorted
    // ascending.
    exec("INSERT INTO UserPower (Userid, ClientNumber) VALUES ('10', 1)");
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('10', 1)");
    exec("INSERT INTO UserFinger (Userid, Fingerid) VALUES ('10', 10)");

    PeopleTableModel model;
    ASSERT_TRUE(model.requery(db(), PeopleSearchCondition({0, 2, -1}, {}))) << model.lastError().toStdString();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.person(0).Userid, "9");
    EXPECT_EQ(model.person(1).Userid, "10");
    // The rows come in numeric order 9, 10, 100; text order would give 10, 100, 9.
    EXPECT_EQ(model.person(2).Userid, "100");
    EXPECT_EQ(model.terminalsOf("10"), "1,3");
    EXPECT_EQ(model.terminalsOf("9"), "");
    const int terminals = PeopleTableModel::columnOf("cxGrid2DBTableView1Column12");
    EXPECT_EQ(model.index(1, terminals).data().toString(), "1,3");
    // Row 1 is the administrator "10" and is painted red; row 0, an ordinary person, has no
    // foreground role value at all.
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());
    const auto check = [&](int row, const char *column) {
        return model.index(row, PeopleTableModel::columnOf(column)).data(Qt::CheckStateRole).toInt();
    };
    EXPECT_EQ(check(1, "cxGrid2DBTableView1Column18"), Qt::Checked);   // Fingerid 1
    EXPECT_EQ(check(1, "cxGrid2DBTableView1Column17"), Qt::Unchecked); // Fingerid 0
    EXPECT_EQ(check(1, "cxGrid2DBTableView1Column27"), Qt::Checked);   // face
    // Person 10 has password "1" and is checked; person 9 has none and is unchecked.
    EXPECT_EQ(check(1, "cxGrid2DBTableView1Column16"), Qt::Checked);   // password
    EXPECT_EQ(check(0, "cxGrid2DBTableView1Column16"), Qt::Unchecked);

    // Each search fills the number, name and terminal fields in that order, and found lists the
    // expected userids in grid order.
    const struct {
        PeopleSearch search;
        QStringList found;
    } searches[] = {
        {{"", "O'Brien", ""}, {"10"}},
        {{"", "50%", ""}, {"10"}},
        {{"", "i", ""}, {"9", "10"}},
        {{"9", "", ""}, {"9"}},
        {{"", "", "3"}, {"10"}},
        {{"", "", "abc"}, {}},
        {{"", "Elsewhere", ""}, {}}, // not one of the operator's departments
    };
    for (const auto &s : searches) {
        // The requery result is asserted for every search, so a driver error is not mistaken for
        // an empty result.
        ASSERT_TRUE(model.requery(db(), PeopleSearchCondition({0, 2, -1}, s.search)));
        QStringList found;
        for (int r = 0; r < model.rowCount(); ++r)
            found << model.person(r).Userid;
        EXPECT_EQ(found, s.found) << s.search.name.toStdString() << s.search.terminalNumber.toStdString();
    }
}

TEST_P(PersonStoreTest, DeleteRemovesEverythingOfThePeopleReachedBeforeStop)
{
    // The loop variable is a QString copy built from each string literal.
    for (const QString id : {"1", "2", "3"})
        addWithDependents(id);
    // Only persons 1 and 3 are asked for, so person 2's right is left out of the snapshot even
    // though it exists.
    const std::vector<TerminalRight> rights = SnapshotTerminalRights(db(), {"1", "3"});
    EXPECT_EQ(rights, (std::vector<TerminalRight>{{"1", 2}, {"3", 2}}));

    testsupport::RecordingProgress progress;
    progress.stopAtCheck = 2; // Stop while the first person is being deleted
    const RemovalOutcome outcome = remove({"1", "2", "3"}, Removal::Delete, progress);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.done, QStringList{"1"});
    // Although Stop came during person 1, that person is finished completely, with all 9 rows
    // gone, and persons 2 and 3 keep all of theirs.
    EXPECT_EQ(rowsOf("1"), 0);
    EXPECT_EQ(rowsOf("2"), 9);
    EXPECT_EQ(rowsOf("3"), 9);
    EXPECT_EQ(progress.text, "操作被终止");
    // Exactly one op-log row is written, for the one person actually deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPLog WHERE OPlog = '删除员工1'"), 1);

    testsupport::RecordingProgress rest;
    const RemovalOutcome all = remove({"2", "3"}, Removal::Delete, rest);
    EXPECT_FALSE(all.stopped);
    EXPECT_EQ(rowsOf("2") + rowsOf("3"), 0);
    EXPECT_EQ(rest.text, "操作完成");
    // Progress is reported once per person as a share of the total: 1 of 2 is 50, 2 of 2 is 100.
    EXPECT_EQ(rest.percents, (QList<int>{50, 100}));
}

TEST_P(PersonStoreTest, LeavingStaffMovesThePeopleToTheLeavingDepartment)
{
    addWithDependents("1");
    addWithDependents("2");
    core::SilentJobProgress progress;
    const RemovalOutcome outcome = remove({"1", "2"}, Removal::Leave, progress);
    EXPECT_EQ(outcome.done, (QStringList{"1", "2"}));
    // Both people now sit in department -1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Userinfo WHERE Deptid = -1"), 2);
    EXPECT_EQ(rowsOf("1"), 9); // nothing else changes
}

TEST_P(PersonStoreTest, TheTerminalDeleteGetsTheRightsHeldBeforeTheDeleteAndNothingAfterStop)
{
    addWithDependents("1");
    addWithDependents("2");
    // A second right, terminal 4, is added so that the batch must carry more than one row for
    // person 2.
    exec("INSERT INTO UserPower (Userid, ClientNumber) VALUES ('2', 4)");
    struct Call {
        int code;
        QStringList ids;
        std::vector<TerminalRight> rights;
        int rightsLeft;
    };
    std::vector<Call> calls;
    const TerminalUserBatch recorder = [&](int code, const QStringList &ids, const std::vector<TerminalRight> &rights) {
        // rightsLeft records the UserPower count at the moment of the terminal call, showing
        // whether the rows were already deleted by then.
        calls.push_back({code, ids, rights, count("SELECT COUNT(*) FROM UserPower")});
    };

    testsupport::RecordingProgress stopped;
    stopped.stopAtCheck = 2;
    // With the same stop setting as in the delete test, person 1 is deleted and person 2 is not,
    // and the terminal batch is never called.
    remove({"1", "2"}, Removal::Delete, stopped, recorder);
    EXPECT_TRUE(calls.empty()); // stopped: the terminals are not touched

    // On the runner: the work on the worker's own connection, the terminal delete after it.
    core::JobRunner runner;
    QSignalSpy finished(&runner, &core::JobRunner::finished);
    ASSERT_TRUE(
        runner.post(std::make_unique<PeopleRemovalJob>(QStringList{"2"}, Removal::Delete, recorder), schema->info()));
    // The spy waits up to 20 seconds for the finished signal.
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, TerminalDeleteCode);
    EXPECT_EQ(calls[0].ids, QStringList{"2"});
    // The rights are those held before the delete: terminal 2 from addWithDependents and terminal
    // 4 added above.
    EXPECT_EQ(calls[0].rights, (std::vector<TerminalRight>{{"2", 2}, {"2", 4}}));
    // The count is 0 because person 1's rows went in the stopped run and person 2's are deleted
    // before the batch is called.
    EXPECT_EQ(calls[0].rightsLeft, 0); // the rows themselves are gone by then
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPLog WHERE OPlog = '删除员工2'"), 1);
}

// The suite is instantiated for SQLite and PostgreSQL, with test names taken from
// BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, PersonStoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
