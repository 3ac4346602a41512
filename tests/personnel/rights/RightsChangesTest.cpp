// People's terminal rights, their copy and the department transfer, bounded by the operator's
// departments and terminals, on SQLite and PostgreSQL.

#include "personnel/rights/RightsChanges.h"
#include "personnel/rights/RightsTree.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace personnel;
using testsupport::Backend;

namespace {

// The fixture's data is as follows. Operator 1 owns terminals 3, 5 and 11, and operator 2 owns
// terminal 9. People 100 and 101 are in department 2, and 200 is in department 3. The scope is
// operator 1's, with departments 0, 1 and 2.
class Rights : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        exec(QStringLiteral("INSERT INTO DeviceGroup (devicegroupid, devicegroupname) VALUES (12, 'Twelve')"));
        exec(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Mine', 1), (3, 'Theirs', 1)"));
        // Terminal 3 in group 1, 5 in group 12, 11 in none: the operator's; 9 is another operator's.
        for (const auto &[number, group] : {std::pair{3, 1}, std::pair{5, 12}, std::pair{9, 1}, std::pair{11, -1}})
            exec(QStringLiteral("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, FloorID) VALUES (?, ?, ?, ?)"),
                 {number, QString::number(number), QStringLiteral("T%1").arg(number), group});
        for (int number : {3, 5, 11})
            exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (1, ?)"), {number});
        exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (2, 9)"));
        person(QStringLiteral("100"), 2, {3, 5, 9});
        person(QStringLiteral("101"), 2, {9});
        person(QStringLiteral("200"), 3, {3}); // another operator's department
        // The scope is built from the database only after the OpClient and person rows are in
        // place.
        scope = OperatorScope::of(db(), 1, QStringLiteral("0,1,2"));
    }
    QSqlDatabase db() { return database->db(); }
    // Statements are prepared and bound only when values are given. A failing ASSERT returns from
    // this helper alone.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        if (values.isEmpty()) { // PostgreSQL prepares no DDL
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
            return;
        }
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    // Every person gets Groupid 4, UserFlag 1 and PowerFlag 0 on each right. The failure cases
    // compare against these values.
    void person(const QString &id, int dept, const std::vector<int> &terminals)
    {
        exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid, Groupid, UserFlag) VALUES (?, ?, ?, 4, 1)"),
             {id, QStringLiteral("P") + id, dept});
        for (int t : terminals)
            exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, 0)"), {id, t});
    }
    // Rights are gathered into a set, so the comparisons ignore row order and duplicates.
    std::set<int> rightsOf(const QString &id)
    {
        std::set<int> rights;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = ?"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        while (q.next())
            rights.insert(q.value(0).toInt());
        return rights;
    }
    QString field(const QString &id, const char *column)
    {
        QSqlQuery q(db());
        // The column name is pasted in with arg because identifiers cannot be bound; only the
        // userid is bound.
        q.prepare(QStringLiteral("SELECT %1 FROM Userinfo WHERE Userid = ?").arg(QLatin1String(column)));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    OperatorScope scope;
};

TEST_P(Rights, TreeShowsTheOperatorsTerminalsByGroupWithTheRightsHeld)
{
    const std::vector<RightsGroup> tree = LoadRightsTree(db(), scope, QStringLiteral("100"));
    std::map<int, std::vector<std::pair<int, bool>>> shown;
    for (const RightsGroup &g : tree)
        for (const RightsTerminal &t : g.terminals)
            shown[g.groupId].push_back({t.clientNumber, t.held});
    // Group 12 holds terminal 5 without disturbing the marks; 9 and the groupless 11 are absent.
    EXPECT_EQ(shown, (std::map<int, std::vector<std::pair<int, bool>>>{{1, {{3, true}}}, {12, {{5, true}}}}));
    EXPECT_EQ(tree.back().groupId, 12);
    // A terminal's text is its number followed by its name in square brackets.
    EXPECT_EQ(tree.front().terminals.front().text, QStringLiteral("3[T3]"));

    // An empty userid marks no terminal as held.
    for (const RightsGroup &g : LoadRightsTree(db(), scope, QString()))
        for (const RightsTerminal &t : g.terminals)
            EXPECT_FALSE(t.held);
}

TEST_P(Rights, UntickingATerminalTakesOnlyThatRightAndKeepsOtherOperatorsRows)
{
    const QStringList people{QStringLiteral("100")};
    // Only terminal 5 would be lost. Terminal 3 stays ticked, and 9 is outside the operator's
    // terminals, so it is neither lost nor touched.
    EXPECT_EQ(RightsToLose(db(), people, scope, {3}), (std::set<std::pair<QString, int>>{{QStringLiteral("100"), 5}}));
    ASSERT_EQ(ReplaceRights(db(), people, scope, {3}), std::nullopt);
    EXPECT_EQ(rightsOf(QStringLiteral("100")), (std::set<int>{3, 9}));
}

TEST_P(Rights, SeveralPeopleGetExactlyTheTickedTerminals)
{
    const QStringList people{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("200")};
    // Person 100 loses 3. Person 101 holds only 9, which is outside the scope, so nothing of his
    // is lost. Person 200 is outside the departments and is not listed.
    EXPECT_EQ(RightsToLose(db(), people, scope, {5, 11}), (std::set<std::pair<QString, int>>{{QStringLiteral("100"), 3}}));
    ASSERT_EQ(ReplaceRights(db(), people, scope, {5, 11, 9}), std::nullopt); // 9 is not the operator's to give
    EXPECT_EQ(rightsOf(QStringLiteral("100")), (std::set<int>{5, 9, 11}));
    EXPECT_EQ(rightsOf(QStringLiteral("101")), (std::set<int>{5, 9, 11}));
    // Person 200 keeps {3} although 3 is one of the operator's terminals, because department 3 is
    // not in the scope.
    EXPECT_EQ(rightsOf(QStringLiteral("200")), (std::set<int>{3})); // outside the departments
}

TEST_P(Rights, CopyTakesGroupModeAndTheOperatorsRightsOnly)
{
    EXPECT_EQ(CheckCopySource(db(), scope, QStringLiteral("999")), CopySource::NotFound);
    EXPECT_EQ(CheckCopySource(db(), scope, QStringLiteral("200")), CopySource::OutOfScope);
    // Copying from the out-of-scope 200 returns a failure, and 101's rights stay {9}.
    EXPECT_TRUE(CopyRights(db(), QStringLiteral("200"), {QStringLiteral("101")}, scope).has_value());
    EXPECT_EQ(rightsOf(QStringLiteral("101")), (std::set<int>{9}));

    exec(QStringLiteral("UPDATE Userinfo SET Groupid = 7, UserFlag = 3 WHERE Userid = '100'"));
    std::vector<int> progress;
    // The callback receives the running count of finished targets, 1 then 2.
    ASSERT_EQ(CopyRights(db(), QStringLiteral("100"), {QStringLiteral("100"), QStringLiteral("101")}, scope,
                         [&](int done) { progress.push_back(done); }),
              std::nullopt);
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
    // Person 101 gains 3 and 5 from 100's rights within the scope and keeps his own 9. The
    // source's 9 is not copied because it lies outside the operator's terminals.
    EXPECT_EQ(rightsOf(QStringLiteral("101")), (std::set<int>{3, 5, 9})); // 9 his own, kept; not copied
    // The source's Groupid 7 and UserFlag 3 are written onto the target along with the rights.
    EXPECT_EQ(field(QStringLiteral("101"), "Groupid"), QStringLiteral("7"));
    EXPECT_EQ(field(QStringLiteral("101"), "UserFlag"), QStringLiteral("3"));
    // The source is also listed as a target, and its rights come out unchanged.
    EXPECT_EQ(rightsOf(QStringLiteral("100")), (std::set<int>{3, 5, 9})); // the source unchanged
}

TEST_P(Rights, TransferOnlyIntoManagedDepartments)
{
    const QStringList people{QStringLiteral("100"), QStringLiteral("200")};
    // Department 3 is not among 0, 1 and 2, so the whole transfer is refused and person 100 stays
    // in department 2.
    EXPECT_EQ(TransferPeople(db(), people, 3, scope), TransferResult::Refused);
    EXPECT_EQ(field(QStringLiteral("100"), "Deptid"), QStringLiteral("2"));
    EXPECT_EQ(TransferPeople(db(), people, 1, scope), TransferResult::Done);
    EXPECT_EQ(field(QStringLiteral("100"), "Deptid"), QStringLiteral("1"));
    // Person 200 is outside the operator's departments and is not moved, even though the transfer
    // reports Done.
    EXPECT_EQ(field(QStringLiteral("200"), "Deptid"), QStringLiteral("3"));
}

// A database error stops the change at that person: his statements are rolled back, the people
// before him keep theirs and the people after him are not touched.
TEST_P(Rights, ADatabaseErrorStopsAtThePersonAndRollsHimBack)
{
    // Person 101 now holds terminal 3, so replacing rights with {5} must delete that row before
    // the insert that the trigger refuses.
    exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('101', 3, 0)"));
    person(QStringLiteral("102"), 2, {5});
    person(QStringLiteral("103"), 2, {11});
    // Person 103 becomes the copy source, with Groupid 7, UserFlag 3 and the single right 11.
    exec(QStringLiteral("UPDATE Userinfo SET Groupid = 7, UserFlag = 3 WHERE Userid = '103'"));
    const QStringList people{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("102")};
    // The state is captured as a tuple of department, group, mode and rights, so one comparison
    // covers everything the three changes can write.
    const auto state = [this](const char *id) {
        const QString userid = QString::fromLatin1(id);
        return std::tuple{field(userid, "Deptid"), field(userid, "Groupid"), field(userid, "UserFlag"), rightsOf(userid)};
    };

    const struct Case {
        const char *name;
        const char *table;
        const char *event; // the write of person 101 the database refuses
        std::function<std::optional<RightsFailure>()> change;
    } cases[] = {
        // 101 loses his right on 3 before the insert fails: the deletion must come back too.
        {"rights", "UserPower", "INSERT", [&] { return ReplaceRights(db(), people, scope, {5}); }},
        // His group and mode are written before his rights fail.
        {"copy", "UserPower", "INSERT", [&] { return CopyRights(db(), QStringLiteral("103"), people, scope); }},
        {"transfer", "Userinfo", "UPDATE",
         [&]() -> std::optional<RightsFailure> {
             RightsFailure failure;
             if (TransferPeople(db(), people, 1, scope, &failure) != TransferResult::Failed)
                 return std::nullopt;
             return failure;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own trigger name, so the create and the later drop never meet a
        // leftover from an earlier case.
        const QString trigger = QStringLiteral("refuse_101_") + QLatin1String(c.name);
        // SQLite puts the condition in the trigger itself; PostgreSQL needs a plpgsql function and
        // a FOR EACH ROW trigger that calls it.
        if (GetParam() == Backend::Sqlite) {
            exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN NEW.Userid = '101' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(trigger, QLatin1String(c.event), QLatin1String(c.table)));
        } else {
            // The column is written in lower case because PostgreSQL folds unquoted identifiers to
            // lower case.
            exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF NEW.userid = '101' THEN "
                                "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                     .arg(trigger));
            exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                     .arg(trigger, QLatin1String(c.event), QLatin1String(c.table)));
        }
        const auto first = state("100"), failing = state("101"), later = state("102");

        const std::optional<RightsFailure> failure = c.change();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->userid, QStringLiteral("101"));
        EXPECT_TRUE(failure->error.contains(QStringLiteral("refused"))) << failure->error.toStdString();
        // Each case changes something of person 100, so this inequality holds for all three cases.
        EXPECT_NE(state("100"), first) << "the person before keeps his change";
        EXPECT_EQ(state("101"), failing) << "the failing person's statements are rolled back";
        EXPECT_EQ(state("102"), later) << "the people after him are not touched";

        // PostgreSQL's DROP TRIGGER needs the table name; SQLite's does not.
        exec(GetParam() == Backend::Sqlite ? QStringLiteral("DROP TRIGGER %1").arg(trigger)
                                           : QStringLiteral("DROP TRIGGER %1 ON %2").arg(trigger, QLatin1String(c.table)));
    }
    // Tracing person 100 through the cases: the rights case turns {3, 5, 9} into {5, 9}. The copy
    // from 103 gives rights {9, 11}, group 7 and mode 3. The transfer moves him to department 1.
    EXPECT_EQ(state("100"), (std::tuple{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("3"), std::set<int>{9, 11}}));
}

// The empty first argument gives the instantiation no name prefix.
INSTANTIATE_TEST_SUITE_P(, Rights, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
