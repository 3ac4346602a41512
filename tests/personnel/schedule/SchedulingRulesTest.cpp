// The pure rules of the scheduling pages: window proposals, work length, the period editor's
// input check, the description, the cycle model and placing periods on days.

#include "core/language/LanguageTexts.h"
#include "personnel/schedule/CycleModel.h"
#include "personnel/schedule/PeriodRules.h"
#include "personnel/schedule/StaffSchedules.h"
#include "personnel/trees/DeptTree.h"
#include "platform/DateTimeFormat.h"

#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Each case pairs a time with the window it should get: 120 minutes are taken off and added on,
// wrapping past midnight, so 01:15 gives 23:15 to 03:15 and 23:00 gives 21:00 to 01:00.
// Single-digit fields such as "7:5" are accepted and come back padded to two digits.
TEST(PeriodRules, TheWindowIsProposedTwoHoursEitherSideWrappingAtMidnight)
{
    const struct {
        const char *time, *from, *to;
    } cases[] = {{"08:30", "06:30", "10:30"}, {"01:15", "23:15", "03:15"}, {"23:00", "21:00", "01:00"},
                 {"00:00", "22:00", "02:00"}, {"7:5", "05:05", "09:05"}};
    for (const auto &c : cases) {
        const auto window = ProposeWindow(QString::fromLatin1(c.time));
        // ASSERT rather than EXPECT, because the lines below dereference the optional. A failure
        // ends the whole test, so later cases go unchecked.
        ASSERT_TRUE(window) << c.time;
        EXPECT_EQ(window->first, QLatin1String(c.from)) << c.time;
        EXPECT_EQ(window->second, QLatin1String(c.to)) << c.time;
    }
    // An hour or minute out of range, a bare colon, an empty string and letters must each give no
    // window at all, not a wrapped one.
    for (const char *bad : {"25:70", ":", "", "12:60", "ab:cd"})
        EXPECT_FALSE(ProposeWindow(QString::fromLatin1(bad))) << bad;
}

// The length is the minutes from check-in to check-out. A check-out earlier than check-in wraps
// over midnight, so 22:00 to 06:00 is 120 + 360 = 480, and equal times count as 1440. A blank
// check-in with a 17:00 check-out is pinned at 480.
TEST(PeriodRules, TheWorkLengthCountsOvernightAndEqualTimesAsAWholeDay)
{
    const struct {
        const char *in, *out;
        int minutes;
    } cases[] = {{"08:30", "17:30", 540}, {"22:00", "06:00", 480}, {"08:00", "08:00", 1440}, {"  :  ", "17:00", 480}};
    for (const auto &c : cases)
        EXPECT_EQ(LongtimeFor(QString::fromLatin1(c.in), QString::fromLatin1(c.out)), c.minutes) << c.in << "-" << c.out;
}

// Builds edits that pass the input check: 08:00 to 17:00, with a check-in window of 06:00–10:00
// and a check-out window of 15:00–19:00. The remaining fields keep the values from NewPeriodEdits,
// which must already be valid.
PeriodEdits validEdits()
{
    PeriodEdits e = NewPeriodEdits(QStringLiteral("Day"));
    e.intime = QStringLiteral("08:00");
    e.outtime = QStringLiteral("17:00");
    e.in1 = QStringLiteral("06:00");
    e.in2 = QStringLiteral("10:00");
    e.out1 = QStringLiteral("15:00");
    e.out2 = QStringLiteral("19:00");
    return e;
}

TEST(PeriodRules, TheInputCheckStopsAtTheFirstWrongField)
{
    // The untouched edits must report nothing, or each case below could be reporting a failure
    // that was already there.
    EXPECT_EQ(FirstBadPeriodField(validEdits()), std::nullopt);
    // The captureless lambdas convert to plain function pointers, so each case can change one
    // field of a fresh copy. The reported field can then be traced to that one change.
    const struct {
        const char *what;
        void (*change)(PeriodEdits &);
        PeriodField field;
    } cases[] = {
        {"no name", [](PeriodEdits &e) { e.name = QStringLiteral("  "); }, PeriodField::Name},
        {"25:70", [](PeriodEdits &e) { e.intime = QStringLiteral("25:70"); }, PeriodField::Intime},
        {"blank check-out end", [](PeriodEdits &e) { e.out2 = QStringLiteral(":"); }, PeriodField::Out2},
        {"late not a number", [](PeriodEdits &e) { e.late = QString(); }, PeriodField::Late},
        {"work days 0", [](PeriodEdits &e) { e.days = QStringLiteral("0"); }, PeriodField::Days},
        {"work days empty", [](PeriodEdits &e) { e.days = QString(); }, PeriodField::Days},
        {"length empty", [](PeriodEdits &e) { e.longtime = QString(); }, PeriodField::Longtime},
    };
    for (const auto &c : cases) {
        PeriodEdits e = validEdits();
        c.change(e);
        EXPECT_EQ(FirstBadPeriodField(e), c.field) << c.what;
    }
    // Days must not be zero or empty, but fractions are allowed: 0.5 passes the check and reaches
    // WorkDays unchanged.
    PeriodEdits half = validEdits();
    half.days = QStringLiteral("0.5");
    EXPECT_EQ(FirstBadPeriodField(half), std::nullopt);
    EXPECT_DOUBLE_EQ(PeriodFromEdits(half).WorkDays, 0.5);
}

TEST(PeriodRules, TheDescriptionShowsWorkDaysWithTwoDecimals)
{
    // Fixes the current language before the fixed label texts are compared, so a language left
    // behind by another test cannot change them.
    core::setCurrentLanguage(QString());
    PeriodRow p;
    p.Timename = QStringLiteral("Day");
    p.Intime = QStringLiteral("08:00");
    p.Outtime = QStringLiteral("17:00");
    p.WorkDays = 1;
    p.Longtime = 540;
    // The expected text uses CRLF breaks with a blank line after the name. Work days of 1 are
    // printed as 1.00, and the length 540 is followed by its unit.
    const QString text = PeriodDescription(p);
    EXPECT_TRUE(text.startsWith(QStringLiteral("时间段：Day\r\n\r\n上班时间：08:00\r\n下班时间：17:00\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("记多少工作日：1.00  "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("记多少时长：540  分钟"))) << text.toStdString();
    // The editor's days field uses the same two-decimal form as the description, so opening a
    // period shows 1.00, not 1.
    EXPECT_EQ(EditsFromPeriod(p).days, QStringLiteral("1.00"));
}

TEST(CycleModel, RowsAndLabelsFollowTheUnit)
{
    core::setCurrentLanguage(QString());
    // Rows are the count itself for days, 7 per unit for weeks (2 → 14) and 31 per unit for months
    // (1 → 31). Zero units give no rows.
    EXPECT_EQ(CycleRowCount(cycleUnit::Days, 3), 3);
    EXPECT_EQ(CycleRowCount(cycleUnit::Weeks, 2), 14);
    EXPECT_EQ(CycleRowCount(cycleUnit::Months, 1), 31);
    EXPECT_EQ(CycleRowCount(cycleUnit::Weeks, 0), 0);

    // Week labels repeat every 7 rows, so index 8 has the same label as index 1 (8 mod 7 = 1), and
    // index 13 the same as index 6.
    const QStringList weeks = CycleDayLabels(cycleUnit::Weeks, 2);
    EXPECT_EQ(weeks[0], QStringLiteral("星期日"));
    EXPECT_EQ(weeks[8], QStringLiteral("星期一")); // row 9 = BeginDay 8, Monday of week 2
    EXPECT_EQ(weeks[13], QStringLiteral("星期六"));
    // Every month is modelled as 31 rows: index 30 is the 31st day, and index 31 starts the second
    // month again at day 1.
    const QStringList month = CycleDayLabels(cycleUnit::Months, 2);
    EXPECT_EQ(month[0], QStringLiteral("1 日"));
    EXPECT_EQ(month[30], QStringLiteral("31 日")); // row 31 = BeginDay 30
    EXPECT_EQ(month[31], QStringLiteral("1 日"));
    EXPECT_EQ(CycleDayLabel(cycleUnit::Days, 2), QStringLiteral("第 2 日"));
    // Installs other long day names in the platform settings. The schedule label must ignore them,
    // and EXPECT is used so that a failure cannot skip the restore at the end.
    const platform::FormatSettings saved = platform::formatSettings();
    platform::FormatSettings names = saved;
    names.longDayNames = QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    platform::setFormatSettings(names);
    // The system's day names stay out: the weekday is the language's.
    EXPECT_EQ(ScheduleDayLabel(QDate(2026, 12, 14)), QStringLiteral("12-14 星期一"));
    EXPECT_EQ(ScheduleDayLabel(QDate(2026, 12, 20)), QStringLiteral("12-20 星期日"));
    platform::setFormatSettings(saved);
}

TEST(CycleModel, APeriodTakesTheFirstFreeSlotOnceADay)
{
    // Three days: one empty, one holding A in slot 0, and one with all four slots taken by other
    // periods.
    std::vector<DayPeriods> days(3);
    days[1] = {QStringLiteral("A"), QString(), QString(), QString()};
    days[2] = {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    // Day 0 gets A in its first free slot. Day 1 already holds A, so it is reported by its name
    // and left alone. Day 2 has no free slot and is skipped without being reported.
    const QStringList already = PlacePeriodOnDays(days, {"d0", "d1", "d2"}, {0, 1, 2}, QStringLiteral("A"));
    EXPECT_EQ(already, QStringList{"d1"}); // the full day is skipped without a word
    EXPECT_EQ(days[0][0], QStringLiteral("A"));
    EXPECT_EQ(days[1][1], QString());
    EXPECT_EQ(days[2][3], QStringLiteral("E"));
    // Each reported day appears as name:description between CRLF pairs. An empty list gives an
    // empty message, so the caller can show nothing.
    const QString message = DuplicatePlacementMessage(already, QStringLiteral("A(08:00-17:00)"));
    EXPECT_TRUE(message.contains(QStringLiteral("\r\n\r\nd1:A(08:00-17:00)\r\n\r\n"))) << message.toStdString();
    EXPECT_EQ(DuplicatePlacementMessage({}, QStringLiteral("A")), QString());
}

TEST(CycleModel, TheWizardPutsAPeriodIntoChosenCellsUnlessTheDayHoldsItElsewhere)
{
    std::vector<DayPeriods> days(2);
    days[0] = {QStringLiteral("A"), QStringLiteral("B"), QString(), QString()};
    days[1] = {QStringLiteral("C"), QString(), QString(), QString()};
    // Cells are (day, slot) pairs taken in order. (0,1) keeps B because day 0 holds A in slot 0.
    // (1,0) overwrites C. (1,3) is then refused because slot 0 now holds A. Day 5 and slot 4 lie
    // outside the vectors and must change nothing.
    PutPeriodInCells(days, {{0, 1}, {0, 0}, {1, 0}, {1, 3}, {5, 0}, {1, 4}}, QStringLiteral("A"));
    EXPECT_EQ(days[0], (DayPeriods{"A", "B", "", ""})); // day 0 holds A in slot 0: slot 1 keeps B
    EXPECT_EQ(days[1], (DayPeriods{"A", "", "", ""}));  // C replaced; slot 3 then sees A elsewhere
}

TEST(PeriodRules, TheWizardRefusesACheckOutWindowStartingInsideTheCheckInWindow)
{
    struct Case {
        const char *in1, *in2, *out1;
        bool refused;
    };
    // Refused only when the check-out start lies in the half-open range from in1 up to in2: 07:00
    // and 08:00 are refused, 09:00 is not. An empty in2 means there is no window yet, so nothing
    // is refused.
    const Case cases[] = {
        {"07:00", "09:00", "08:00", true},  // inside
        {"07:00", "09:00", "07:00", true},  // at the check-in start
        {"07:00", "09:00", "09:00", false}, // at the check-in end
        {"07:00", "09:00", "16:00", false},
        {"07:00", "09:00", "06:00", false},
        {"07:00", "", "08:00", false}, // not a time yet
    };
    for (const Case &c : cases) {
        // out2 keeps its value from NewPeriodEdits; only the start of the check-out window is
        // varied.
        PeriodEdits e = NewPeriodEdits(QStringLiteral("Day"));
        e.in1 = QLatin1String(c.in1);
        e.in2 = QLatin1String(c.in2);
        e.out1 = QLatin1String(c.out1);
        EXPECT_EQ(CheckOutStartsInCheckIn(e), c.refused) << c.in1 << "-" << c.in2 << " / " << c.out1;
    }
}

} // namespace

namespace {

TEST(StaffDepts, ATreeClickListsTheCompanyANodeWithItsManagedSubDepartmentsOrTheLeavingStaff)
{
    // Company (1) holds Sales (2) and HR (4). Sales holds East (3) and West (5). The last argument
    // is 2 for the nodes the test treats as managed and 1 for West and HR.
    personnel::DeptTreeModel tree;
    const QModelIndex company = tree.addNode({}, QStringLiteral("Company"), 1, 2);
    const QModelIndex sales = tree.addNode(company, QStringLiteral("Sales"), 2, 2);
    tree.addNode(sales, QStringLiteral("East"), 3, 2);
    tree.addNode(sales, QStringLiteral("West"), 5, 1); // not managed: not listed
    const QModelIndex hr = tree.addNode(company, QStringLiteral("HR"), 4, 1);
    const QModelIndex leaving = tree.addNode({}, QStringLiteral("Leaving"), personnel::DeptTreeModel::LeavingStaffId, 2);
    tree.setSelectedNode(leaving);

    // The string is the id list given to each query. The company node returns it whole, Sales
    // returns itself and East, HR returns the single id 0, and the leaving node returns -1.
    EXPECT_EQ(personnel::StaffDeptsForNode(tree, company, QStringLiteral("1,2,3,4")), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(personnel::StaffDeptsForNode(tree, sales, QStringLiteral("1,2,3,4")), (QList<int>{2, 3}));
    EXPECT_EQ(personnel::StaffDeptsForNode(tree, hr, QStringLiteral("1,2,3,4")), (QList<int>{0}));
    EXPECT_EQ(personnel::StaffDeptsForNode(tree, leaving, QStringLiteral("1,2,3,4")), (QList<int>{-1}));
}

} // namespace
