// The operation log and the record edit log as the log pages list them.

#include "ExceptionsFixture.h"
#include "attendance/exceptions/LogLists.h"

using namespace attendance;
using testsupport::Backend;

// Uses the shared fixture unchanged.
class LogListsTest : public ExceptionsDbTest {};

TEST_P(LogListsTest, OperationLogRunsToTheMidnightAfterTheEndDay)
{
    exec("INSERT INTO OPinfo (OPName, OPPwd, OPGroupID) VALUES ('clerk', '', 1)");
    // The admin operator is not inserted, so the schema must already hold one with that name.
    exec("INSERT INTO OPLog (OPid, OPlog, Optime) VALUES "
         "((SELECT OPid FROM OPinfo WHERE OPName = 'admin'), 'before', '2024-02-29 23:59:59'), "
         "((SELECT OPid FROM OPinfo WHERE OPName = 'admin'), 'day', '2024-03-01 10:00:00'), "
         "((SELECT OPid FROM OPinfo WHERE OPName = 'clerk'), 'midnight', '2024-03-02 00:00:00'), "
         "((SELECT OPid FROM OPinfo WHERE OPName = 'clerk'), 'after', '2024-03-02 00:00:01')");
    const QDate day(2024, 3, 1);
    // With both days March 1, entries from March 1 00:00:00 through March 2 00:00:00 are included.
    // The seconds just before and after are excluded.
    const auto all = ReadOperationLog(db(), day, day, std::nullopt);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2);
    EXPECT_EQ(all->at(0).text, "day");
    EXPECT_EQ(all->at(0).opName, "admin");
    EXPECT_EQ(all->at(1).text, "midnight");
    // The operator filter matches 'clerk' regardless of case. An unknown name gives an empty list,
    // not a failure.
    EXPECT_EQ(ReadOperationLog(db(), day, day, QStringLiteral("CLERK"))->size(), 1);
    EXPECT_EQ(ReadOperationLog(db(), day, day, QStringLiteral("gone"))->size(), 0);
}

TEST_P(LogListsTest, EditLogOfAPersonOrTheDepartmentsWithNamesAndStatus)
{
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Sales', 1)");
    exec("INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (0, 'I', 'In')");
    exec("INSERT INTO CheckLog (Userid, Checktime, Checktype, OPFlag, Whys, OPname) VALUES "
         "('1', '2024-03-01 08:00:00', 0, 1, 'w', 'ADMIN'), ('007', '2024-03-01 07:00:00', 0, 3, 'w', 'ADMIN'), "
         "('007', '2024-03-05 07:00:00', 0, 3, 'w', 'ADMIN')");
    const QDate day(2024, 3, 1);
    // Department 2 finds only '007''s March 1 edit; the March 5 edit is outside the day. The row
    // also carries the person, department and status names.
    const auto sales = ReadEditLog(db(), day, day, std::nullopt, {2});
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->size(), 1);
    EXPECT_EQ(sales->at(0).userId, "007");
    EXPECT_EQ(sales->at(0).name, "Seven");
    EXPECT_EQ(sales->at(0).deptName, "Sales");
    EXPECT_EQ(sales->at(0).statusText, "In");
    EXPECT_EQ(sales->at(0).opFlag, 3);
    const auto both = ReadEditLog(db(), day, day, std::nullopt, {1, 2});
    ASSERT_EQ(both->size(), 2);
    EXPECT_EQ(both->at(0).checkTime, "2024-03-01 07:00:00"); // in punch-time order
    // A person id alone finds that person's edit. With neither a person nor departments, nothing
    // is listed.
    EXPECT_EQ(ReadEditLog(db(), day, day, QStringLiteral("1"), {})->size(), 1);
    EXPECT_EQ(ReadEditLog(db(), day, day, std::nullopt, {})->size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, LogListsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
