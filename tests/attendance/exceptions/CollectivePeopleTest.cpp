// The people the collective correction offers: by department, or by a shift that covers the day.

#include "ExceptionsFixture.h"
#include "attendance/exceptions/CollectivePeople.h"

using namespace attendance;
using testsupport::Backend;

class CollectivePeopleTest : public ExceptionsDbTest {};

TEST_P(CollectivePeopleTest, ByDepartmentInNumericIdOrder)
{
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('10', 'Ten', 1)");
    const QList<ChoosablePerson> people = PeopleOfDepartments(db(), {1, 2});
    QStringList ids;
    for (const ChoosablePerson &p : people)
        ids << p.userId;
    EXPECT_EQ(ids, (QStringList{"1", "2", "007", "10"})); // the text id, leading zeros kept
    EXPECT_TRUE(PeopleOfDepartments(db(), {}).isEmpty());
}

TEST_P(CollectivePeopleTest, ByShiftWhoseAssignmentCoversTheDay)
{
    exec("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES "
         "('1', 4, '2026-03-01', '2026-03-02'), " // ends on the day
         "('2', 4, '2026-03-03', '2026-12-31'), " // starts after it
         "('007', 4, '2026-01-01', '2026-12-31'), "
         "('2', 5, '2026-01-01', '2026-12-31')");
    const QDate day(2026, 3, 2);
    EXPECT_EQ(PeopleOfShift(db(), {1, 2}, 4, day), (QList<ChoosablePerson>{{"1", "One"}, {"007", "Seven"}}));
    EXPECT_EQ(PeopleOfShift(db(), {1}, 4, day), (QList<ChoosablePerson>{{"1", "One"}})); // the operator's departments
    EXPECT_EQ(PeopleOfShift(db(), {1, 2}, 5, day), (QList<ChoosablePerson>{{"2", "Two"}}));
    EXPECT_TRUE(PeopleOfShift(db(), {1, 2}, 4, QDate(2026, 12, 31)).size() == 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, CollectivePeopleTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
