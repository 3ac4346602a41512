// Making one evaluated shift normal: the shift row's findings cleared and their share taken out of
// the person's totals by the run's rules; refused for a row that may not be made normal.

#include "attendance/engine/StatColumns.h"
#include "attendance/results/ShiftNormal.h"

#include <gtest/gtest.h>

using namespace attendance;

namespace {

// Each test gets a fresh fixture: an empty shift table and a statistics table whose columns SetUp
// builds. The test appends one person at row 0 and then its shifts, and total() reads only that
// row.
class ShiftNormalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        attendance::defineMemUClass(shifts);
        for (int k = 0; k < terminals::kStatusCount; ++k)
            statuses[std::size_t(k)].StatusText = QString::number(k);
        // 480 minutes is the length that a shift made normal is expected to carry back as
        // 08:00:00, and as 8 in the hour totals.
        params.basePar.Workdaylong = 480;
        params.basePar.RestDays = 32 | 64; // Saturday and Sunday
        // With these rest-day caps, the Saturday test expects its one hour of overtime to come off
        // level 2.
        params.basePar.gr_leave2 = 24;
        params.basePar.gr_leave3 = 24;
        // Level weights 1, 2 and 3: the Saturday test recomputes the weighted total as 2*1 + 2*2 +
        // 1*3 = 9 after taking its hour off.
        params.basePar.WOvertime = 1;
        params.basePar.HOvertime = 2;
        params.basePar.FOvertime = 3;
        for (auto &r : params.rules)
            r.Units = 0; // minutes, no step
        // Built here, before any person is added, because person() sizes each row from the column
        // count this produces.
        BuildStatColumns(stat, {}, statuses, params.rules);
    }

    // The person "007" with these totals (by fixed column), and one shift row.
    int person(std::initializer_list<std::pair<int, double>> totals)
    {
        platform::DynamicRow row(std::size_t(stat.fieldCount()));
        // Every fixed total starts at 0.0, so a column the test does not list reads as zero
        // instead of an empty value.
        for (int c = StatNormal; c < StatFixedColumnCount; ++c)
            row[c] = 0.0;
        // Uid 7 and UidS "007" match the Uid and Userid that shift() gives every shift row.
        row[StatUid] = 7.0;
        row[stat.fieldIndex(QStringLiteral("UidS"))] = QStringLiteral("007");
        for (const auto &[column, value] : totals)
            row[column] = value;
        return stat.append(row);
    }
    int shift(const std::function<void(attendance::TMemUClassRow &)> &set)
    {
        // Defaults for every shift are a Tuesday work day of 480 minutes marked abnormal; the
        // caller's lambda then adds the finding to be cleared.
        attendance::TMemUClassRow r;
        r.Uid = 7;
        r.Userid = QStringLiteral("007");
        r.UDate = QStringLiteral("2024-03-05"); // a Tuesday
        r.WorkLong = 480;
        r.Workday = 1;
        r.AbnorFlag = 1;
        set(r);
        return shifts.append(r);
    }
    double total(int column) const { return stat.row(0).value(column).toDouble(); }

    attendance::TMemUClass shifts{QStringLiteral("MemUClass")};
    attendance::TMemStat stat{QStringLiteral("MemStat")};
    std::array<terminals::TStatusEntry, terminals::kStatusCount> statuses{};
    ShiftNormalParams params;
};

} // namespace

// An absent 480-minute shift is made normal: Absenttime goes 480 -> 0 and Actual 0 -> 480, both
// worked totals get 8 hours, the rate is 480/480 = 100, and the row itself is cleared and checked.
TEST_F(ShiftNormalTest, AnAbsenceBecomesAFullShiftWorked)
{
    person({{StatNormal, 480}, {StatAbsenttime, 480}});
    const int row = shift([](auto &r) { r.IsNowork = true; });
    ASSERT_EQ(SetShiftNormal(shifts, row, stat, params), ShiftNormalResult::Done);
    EXPECT_EQ(total(StatAbsenttime), 0);
    EXPECT_EQ(total(StatActual), 480);
    EXPECT_EQ(total(StatWorktime), 8);
    EXPECT_EQ(total(StatUWorktime), 8);
    EXPECT_EQ(total(StatAttrate), 100);
    const auto &r = shifts.row(row);
    EXPECT_EQ(r.AWorktime, QStringLiteral("08:00:00"));
    EXPECT_EQ(r.UWorktime, QStringLiteral("08:00:00"));
    EXPECT_FALSE(r.IsNowork);
    EXPECT_EQ(r.AbnorFlag, 0);
    EXPECT_TRUE(r.Checked);
}

// With absences counted as occurrences, the total loses one occurrence (3 -> 2) rather than 480
// minutes.
TEST_F(ShiftNormalTest, ItemsCountingOccurrencesLoseOne)
{
    params.rules[personnel::ItemAbsent].Istimes = true;
    person({{StatNormal, 480}, {StatAbsenttime, 3}});
    ASSERT_EQ(SetShiftNormal(shifts, shift([](auto &r) { r.IsNowork = true; }), stat, params), ShiftNormalResult::Done);
    EXPECT_EQ(total(StatAbsenttime), 2);
}

TEST_F(ShiftNormalTest, LatenessIsWaivedAndWorkedHoursFollowTheRow)
{
    struct Case {
        bool counted;
        double lateAfter;
    };
    // Uncounted lateness loses the row's 30 minutes (40 -> 10); counted lateness loses one
    // occurrence (40 -> 39).
    for (const Case c : {Case{false, 10}, Case{true, 39}}) {
        // SetUp runs again so each pass starts from freshly built columns and rules, and the
        // tables are cleared at the end of each pass so the person is back at row 0.
        SetUp();
        params.rules[personnel::ItemLate].Istimes = c.counted;
        person({{StatNormal, 480}, {StatActual, 480}, {StatLatetime, 40}, {StatWorktime, 7.5}, {StatUWorktime, 7.6}});
        const int row = shift([](auto &r) {
            r.TLate = QStringLiteral("00:30:00");
            r.AWorktime = QStringLiteral("07:30:00");
            r.UWorktime = QStringLiteral("07:36:00");
        });
        ASSERT_EQ(SetShiftNormal(shifts, row, stat, params), ShiftNormalResult::Done);
        EXPECT_EQ(total(StatLatetime), c.lateAfter);
        EXPECT_EQ(total(StatWorktime), 8);  // 7.5 - 7.5 + 8
        EXPECT_EQ(total(StatUWorktime), 8); // 7.6 - 7.6 + 8
        EXPECT_TRUE(shifts.row(row).TLate.isEmpty());
        EXPECT_EQ(shifts.row(row).AWorktime, QStringLiteral("08:00:00"));
        shifts.clear();
        stat.clear();
    }
}

// The Saturday hour in TAdd comes off Overtime2 (3 -> 2), and the other levels keep their totals.
TEST_F(ShiftNormalTest, RestDayOvertimeLeavesTheSecondLevel)
{
    params.rules[personnel::ItemOvertime].Units = 1; // hours
    params.rules[personnel::ItemOvertime].MinUnit = 1;
    person({{StatNormal, 480}, {StatOvertime1, 2}, {StatOvertime2, 3}, {StatOvertime3, 1}});
    const int row = shift([](auto &r) {
        r.UDate = QStringLiteral("2024-03-09"); // a Saturday
        r.TAdd = QStringLiteral("01:00:00");
    });
    ASSERT_EQ(SetShiftNormal(shifts, row, stat, params), ShiftNormalResult::Done);
    EXPECT_EQ(total(StatOvertime1), 2);
    EXPECT_EQ(total(StatOvertime2), 2);
    EXPECT_EQ(total(StatOvertime3), 1);
    EXPECT_EQ(total(StatOvertime), 2 * 1 + 2 * 2 + 1 * 3);
    EXPECT_TRUE(shifts.row(row).TAdd.isEmpty());
}

// With Normal at 0, the rate is expected as 0; only Noin loses one (2 -> 1), because the row
// lacked only its check-in.
TEST_F(ShiftNormalTest, AMissingCheckInIsWaivedAndNoNormalGivesRateZero)
{
    person({{StatNoin, 2}, {StatNoout, 1}});
    const int row = shift([](auto &r) { r.IsNoIn = true; });
    ASSERT_EQ(SetShiftNormal(shifts, row, stat, params), ShiftNormalResult::Done);
    EXPECT_EQ(total(StatNoin), 1);
    EXPECT_EQ(total(StatNoout), 1);
    EXPECT_EQ(total(StatAttrate), 0);
    EXPECT_FALSE(shifts.row(row).IsNoIn);
}

// A row already made normal is no longer abnormal, so the second call is refused and leaves the
// totals exactly as they were after the first.
TEST_F(ShiftNormalTest, ASecondClickAndRowsThatMayNotBeMadeNormalChangeNothing)
{
    person({{StatNormal, 480}, {StatAbsenttime, 480}});
    const int row = shift([](auto &r) { r.IsNowork = true; });
    ASSERT_EQ(SetShiftNormal(shifts, row, stat, params), ShiftNormalResult::Done);
    const platform::DynamicRow after = stat.row(0);
    EXPECT_EQ(SetShiftNormal(shifts, row, stat, params), ShiftNormalResult::Refused);
    EXPECT_EQ(stat.row(0), after);

    // Each lambda alone makes an otherwise abnormal row refusable: not abnormal, carrying a memo,
    // being an overtime period, or having a work name.
    const std::function<void(attendance::TMemUClassRow &)> refused[] = {
        [](auto &r) { r.AbnorFlag = 0; },
        [](auto &r) { r.Memo = QStringLiteral("Sick"); },
        [](auto &r) { r.IsOverTime = true; },
        [](auto &r) { r.UWorkname = QStringLiteral("Assembly"); },
    };
    for (const auto &set : refused) {
        // The row also gets 10 minutes of lateness, and that text surviving shows that a refused
        // call writes nothing to the row.
        const int r = shift([&](auto &row) {
            row.TLate = QStringLiteral("00:10:00");
            set(row);
        });
        EXPECT_FALSE(canSetShiftNormal(shifts.row(r)));
        EXPECT_EQ(SetShiftNormal(shifts, r, stat, params), ShiftNormalResult::Refused);
        EXPECT_EQ(shifts.row(r).TLate, QStringLiteral("00:10:00"));
    }
    EXPECT_EQ(stat.row(0), after);
}
