// The leave periods: the overlap rule, adding for one person or a department (all or nobody),
// rewriting under the same rule, and the list of periods that meet a range.

#include "ExceptionsFixture.h"
#include "attendance/exceptions/LeavePeriods.h"

#include <QSqlRecord>

using namespace attendance;
using core::DbDateTime;
using testsupport::Backend;

namespace {

// Both parses are dereferenced unchecked, so every text passed here must be a valid timestamp.
LeavePeriod period(const char *begin, const char *end)
{
    return {*DbDateTime::parse(QString::fromLatin1(begin)), *DbDateTime::parse(QString::fromLatin1(end))};
}

} // namespace

// Periods that only share an end point do not conflict, but a single shared second does. For
// example, 08:00 to 12:01 overlaps the stored 12:00 start by one minute.
TEST(LeavePeriodsConflict, FollowsTheStoredPeriodRule)
{
    const LeavePeriod stored = period("2026-03-02 12:00:00", "2026-03-02 17:30:00");
    struct Case {
        const char *begin, *end;
        bool conflict;
    };
    const Case cases[] = {
        {"2026-03-02 08:00:00", "2026-03-02 12:00:00", false}, // touches the begin
        {"2026-03-02 17:30:00", "2026-03-02 19:00:00", false}, // touches the end
        {"2026-03-02 08:00:00", "2026-03-02 12:01:00", true},  // reaches in
        {"2026-03-02 17:29:59", "2026-03-02 19:00:00", true},  // starts inside
        {"2026-03-02 08:00:00", "2026-03-02 18:00:00", true},  // encloses
        {"2026-03-02 12:00:00", "2026-03-02 17:30:00", true},  // equal
        {"2026-03-02 13:00:00", "2026-03-02 14:00:00", true},  // inside
        {"2026-03-03 08:00:00", "2026-03-03 17:30:00", false}, // another day
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeavePeriodsConflict(stored, period(c.begin, c.end)), c.conflict) << c.begin << " - " << c.end;
}

TEST(LeavePeriod, MustStartBeforeItEnds)
{
    EXPECT_TRUE(period("2026-03-02 08:00:00", "2026-03-02 08:00:01").isValid());
    // The begin must be strictly earlier, so a zero-length period is invalid.
    EXPECT_FALSE(period("2026-03-02 08:00:00", "2026-03-02 08:00:00").isValid());
    EXPECT_FALSE(period("2026-03-02 09:00:00", "2026-03-02 08:00:00").isValid());
}

class LeaveStoreTest : public ExceptionsDbTest {
protected:
    // Every added period carries class 0 unless given, and the reason "why".
    LeaveWriteOutcome add(const QStringList &users, const char *begin, const char *end, int cls = 0)
    {
        return AddLeavePeriods(db(), {users, period(begin, end), cls, QStringLiteral("why")});
    }
};

TEST_P(LeaveStoreTest, AddsTouchingPeriodsAndRefusesOverlapsForEverybody)
{
    ASSERT_EQ(add({"1"}, "2026-03-02 12:00:00", "2026-03-02 17:30:00").result, LeaveWriteOutcome::Result::Stored);
    EXPECT_EQ(add({"1"}, "2026-03-02 08:00:00", "2026-03-02 12:00:00").result, LeaveWriteOutcome::Result::Stored);
    // The stored 12:00 to 17:30 row blocks this, and the refusal names the person who blocks it.
    const LeaveWriteOutcome refused = add({"1"}, "2026-03-02 08:00:00", "2026-03-02 12:01:00");
    EXPECT_EQ(refused.result, LeaveWriteOutcome::Result::Conflict);
    EXPECT_EQ(refused.conflicting, QStringList{"1"});

    // The whole department: person 2 is free, person 1 is not, so nobody gets the period.
    const LeaveWriteOutcome all = add({"1", "2"}, "2026-03-02 16:00:00", "2026-03-02 18:00:00");
    EXPECT_EQ(all.result, LeaveWriteOutcome::Result::Conflict);
    EXPECT_EQ(all.conflicting, QStringList{"1"});
    // The refusal for person 1 means nothing was written for person 2 either.
    EXPECT_EQ(count("UserLeave", "Userid = '2'"), 0);
    EXPECT_EQ(add({"1", "2"}, "2026-03-03 08:00:00", "2026-03-03 17:30:00", 3).stored, 2);

    EXPECT_EQ(add({"2"}, "2026-03-04 09:00:00", "2026-03-04 09:00:00").result, LeaveWriteOutcome::Result::InvalidPeriod);
    EXPECT_EQ(add({}, "2026-03-04 08:00:00", "2026-03-04 09:00:00").result, LeaveWriteOutcome::Result::NoPeople);
    // Four rows remain: two for person 1 on March 2, and both people on March 3. The invalid and
    // empty requests wrote nothing.
    EXPECT_EQ(count("UserLeave"), 4);
}

TEST_P(LeaveStoreTest, RewriteKeepsToTheRuleWithoutItsOwnRow)
{
    ASSERT_EQ(add({"1"}, "2026-03-02 08:00:00", "2026-03-02 12:00:00").stored, 1);
    ASSERT_EQ(add({"1"}, "2026-03-02 13:00:00", "2026-03-02 17:00:00").stored, 1);
    // The filter holds the range and three empty criteria. The test takes the first row returned
    // as the morning period.
    const auto rows = SearchLeavePeriods(db(), {period("2026-03-02 00:00:00", "2026-03-03 00:00:00"), {}, {}, {}});
    ASSERT_TRUE(rows && rows->size() == 2);
    const qint64 morning = rows->at(0).lsh;

    // Longer by an hour: it still meets only its own row.
    LeaveRequest longer{{"1"}, period("2026-03-02 07:00:00", "2026-03-02 12:00:00"), 0, "later"};
    // The rewritten row's old times still overlap 07:00 to 12:00, so the row itself must be left
    // out of the conflict check.
    EXPECT_EQ(RewriteLeavePeriod(db(), morning, longer).result, LeaveWriteOutcome::Result::Stored);
    // Into the afternoon period: refused, the row unchanged.
    LeaveRequest into{{"1"}, period("2026-03-02 07:00:00", "2026-03-02 14:00:00"), 0, "x"};
    // 07:00 to 14:00 overlaps the 13:00 to 17:00 row, so the stored row keeps the earlier rewrite
    // and its reason "later".
    EXPECT_EQ(RewriteLeavePeriod(db(), morning, into).result, LeaveWriteOutcome::Result::Conflict);
    EXPECT_EQ(dump(QStringLiteral("SELECT BeginTime, EndTime, Whys FROM UserLeave WHERE Lsh = %1").arg(morning)),
              QStringList{"2026-03-02 07:00:00|2026-03-02 12:00:00|later"});

    // Returns how many rows were removed.
    EXPECT_EQ(DeleteLeavePeriods(db(), {morning, rows->at(1).lsh}), 2);
    EXPECT_EQ(count("UserLeave"), 0);
}

TEST_P(LeaveStoreTest, ListsPeriodsThatMeetTheRangeWithTheirClass)
{
    exec("INSERT INTO LeaveClass (Classid, Classname, ViewColor) VALUES (30, 'Sick', 255)");
    // It ends exactly at the range's 08:00 begin and is still listed. Unlike the conflict rule,
    // touching counts as meeting here.
    ASSERT_EQ(add({"1"}, "2026-03-01 08:00:00", "2026-03-02 08:00:00", 30).stored, 1); // touches the range
    ASSERT_EQ(add({"2"}, "2026-03-02 09:00:00", "2026-03-02 10:00:00").stored, 1);
    ASSERT_EQ(add({"007"}, "2026-03-02 09:00:00", "2026-03-02 10:00:00").stored, 1);
    ASSERT_EQ(add({"1"}, "2026-03-05 09:00:00", "2026-03-05 10:00:00").stored, 1); // outside

    const LeavePeriod range = period("2026-03-02 08:00:00", "2026-03-02 17:30:00");
    const auto everybody = SearchLeavePeriods(db(), {range, {}, {}, {}});
    ASSERT_TRUE(everybody);
    QStringList ids;
    for (const LeaveRow &row : *everybody)
        ids << row.userId;
    EXPECT_EQ(ids, (QStringList{"1", "2", "007"}));
    EXPECT_EQ(everybody->at(0).className, "Sick");
    EXPECT_EQ(everybody->at(0).viewColor, 255u);
    EXPECT_FALSE(everybody->at(1).viewColor); // a business trip has no class colour

    // The criteria after the range are a person, departments and a class. Department 2 holds only
    // '007', and class 0 matches the two rows added without a class.
    EXPECT_EQ(SearchLeavePeriods(db(), {range, {}, QList<int>{2}, {}})->size(), 1);
    EXPECT_EQ(SearchLeavePeriods(db(), {range, QStringLiteral("2"), {}, {}})->size(), 1);
    EXPECT_EQ(SearchLeavePeriods(db(), {range, {}, {}, 30})->size(), 1);
    EXPECT_EQ(SearchLeavePeriods(db(), {range, {}, {}, 0})->size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, LeaveStoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
