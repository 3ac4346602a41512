// The personnel search condition: departments as integers, every typed text bound.

#include "personnel/people/PeopleQuery.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace personnel;
using Binds = QList<std::pair<QString, QVariant>>;

// Non-numbers such as "x" are dropped. The leaving-staff right appends -1, even to an empty list,
// and an empty list gives the condition on department 0.
TEST(PeopleQueryTest, TheOperatorsDepartmentsWithTheLeavingStaffByRight)
{
    EXPECT_EQ(OperatorDeptIds("0,2,5", false), (QList<int>{0, 2, 5}));
    EXPECT_EQ(OperatorDeptIds("0,2,5", true), (QList<int>{0, 2, 5, -1}));
    EXPECT_EQ(OperatorDeptIds("", true), (QList<int>{-1}));
    EXPECT_EQ(OperatorDeptIds("0,x,3", false), (QList<int>{0, 3}));
    EXPECT_EQ(DeptCondition({}), "Deptid IN (0)");
}

// Blank or spaces-only texts add nothing. Other texts are trimmed and sent as binds, never into
// the SQL, so a quote or % stays in the value. The name is wrapped in % for LIKE, and a terminal
// that is not a number binds -1.
TEST(PeopleQueryTest, EachTypedTextAddsABoundCondition)
{
    const QString base = "Deptid IN (0,2,-1)";
    const QString byTerminal = " AND Userid IN (SELECT Userid FROM UserPower WHERE ClientNumber = :ClientNumber)";
    const struct {
        PeopleSearch search;
        QString sql;
        Binds binds;
    } cases[] = {
        {{}, base, {}},
        {{"  ", " ", ""}, base, {}},
        {{" 007 ", "", ""}, base + " AND UserCode = :UserCode", {{":UserCode", "007"}}},
        {{"", "O'Brien", ""}, base + " AND Name LIKE :Name", {{":Name", "%O'Brien%"}}},
        {{"", "50%", ""}, base + " AND Name LIKE :Name", {{":Name", "%50%%"}}},
        {{"", "", "12"}, base + byTerminal, {{":ClientNumber", 12}}},
        {{"", "", "x1"}, base + byTerminal, {{":ClientNumber", -1}}}, // not a number: nobody
        {{"9", "Li", "3"},
         base + " AND UserCode = :UserCode AND Name LIKE :Name" + byTerminal,
         {{":UserCode", "9"}, {":Name", "%Li%"}, {":ClientNumber", 3}}},
    };
    // Every case starts from the departments 0, 2 and -1, which is the base condition each
    // expected SQL begins with.
    for (const auto &c : cases) {
        const SqlCondition condition = PeopleSearchCondition({0, 2, -1}, c.search);
        EXPECT_EQ(condition.sql, c.sql);
        EXPECT_EQ(condition.binds, c.binds) << c.sql.toStdString();
    }
}

} // namespace
