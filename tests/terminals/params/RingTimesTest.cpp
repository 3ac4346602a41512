/*
 * Ring times (bells) are kept in the machine info file's RingTime section as numbered pairs
 * RingTimeN and RingWeekN, up to 30 slots, where RingWeekN is a weekday bit mask. LoadRingTimes
 * reads from slot 1 up to the first slot whose mask is 0 and reports that slot as firstFreeSlot.
 * SaveRingTimes writes the rows and empties the slots after them. BellRequests builds terminal
 * requests up to the slots that were loaded. AddBell checks a time before appending it, and
 * WeekdayMask and WeekdayChecksOf convert between the mask and seven Monday-first check boxes.
 */
#include "platform/IniFile.h"
#include "support/TempProgramFolder.h"
#include "terminals/params/RingTimes.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

// Makes n bells from 06:00 in 15-minute steps, four to an hour, so i = 5 rings at 07:15. Each
// rings on mask 62, Monday to Friday.
std::vector<BellRow> bells(int n)
{
    std::vector<BellRow> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        rows.push_back({QStringLiteral("%1:%2").arg(6 + i / 4, 2, 10, QChar('0')).arg(i % 4 * 15, 2, 10, QChar('0')), 62});
    return rows;
}

} // namespace

TEST(RingTimes, LoadStopsAtTheFirstFreeSlot)
{
    testsupport::TempProgramFolder folder;
    platform::IniFile file(MachineInfoPath());
    file.writeString("RingTime", "RingTime1", "07:30");
    file.writeInteger("RingTime", "RingWeek1", 62);
    file.writeString("RingTime", "RingTime2", "12:00");
    file.writeInteger("RingTime", "RingWeek2", 1);
    file.writeString("RingTime", "RingTime3", "13:00");
    file.writeInteger("RingTime", "RingWeek3", 0); // free although it has a time
    file.writeString("RingTime", "RingTime4", "17:30");
    file.writeInteger("RingTime", "RingWeek4", 62);

    // Slot 3 has a time but mask 0, so loading stops there and slot 4 is never read.
    const RingTimeList list = LoadRingTimes(file);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[1].time, QStringLiteral("12:00"));
    EXPECT_EQ(list.rows[1].weekdays, 1);
    EXPECT_EQ(list.firstFreeSlot, 3);

    // A missing file loads no rows and gives slot 1 as free.
    EXPECT_EQ(LoadRingTimes(platform::IniFile(folder.file("none.dat"))).firstFreeSlot, 1);
}

TEST(RingTimes, SaveClearsTheFreedSlotsAndAFullListLoadsWithSlot31)
{
    testsupport::TempProgramFolder folder;
    platform::IniFile file(MachineInfoPath());
    ASSERT_TRUE(SaveRingTimes(file, bells(30)));
    RingTimeList full = LoadRingTimes(file);
    EXPECT_EQ(full.rows.size(), 30u);
    EXPECT_EQ(full.firstFreeSlot, 31);

    // Saving only four rows leaves slot 5's time empty and slot 30's mask at 0.
    full.rows.resize(4);
    ASSERT_TRUE(SaveRingTimes(file, full.rows));
    EXPECT_EQ(file.readString("RingTime", "RingTime5", "x"), QString());
    EXPECT_EQ(file.readInteger("RingTime", "RingWeek30", -1), 0);
    const RingTimeList reloaded = LoadRingTimes(file);
    EXPECT_EQ(reloaded.rows.size(), 4u);
    EXPECT_EQ(reloaded.firstFreeSlot, 5);

    // What the terminal gets for the shortened list: four bells, then empty bells up to the slots
    // that were loaded, so the deleted ones are cleared there too.
    const std::vector<QByteArray> requests = BellRequests(full.rows, full.firstFreeSlot);
    EXPECT_EQ(requests.size(), 30u);
}

// AddBell stores the time zero-padded, so 7:45 is kept as 07:45. It refuses 24:00, 12:60, empty
// and non-numeric text, and it reports a time already in the list as a duplicate.
TEST(RingTimes, AddRefusesBadTimesAFullListAndDuplicates)
{
    std::vector<BellRow> rows;
    struct {
        const char *time;
        AddBellResult result;
    } cases[] = {
        {"07:30", AddBellResult::Added}, {"7:45", AddBellResult::Added},  {"07:30", AddBellResult::Duplicate},
        {"24:00", AddBellResult::InvalidTime}, {"12:60", AddBellResult::InvalidTime}, {"", AddBellResult::InvalidTime},
        {"ab:cd", AddBellResult::InvalidTime},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddBell(rows, QString::fromLatin1(c.time), 2), c.result) << c.time;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].time, QStringLiteral("07:45"));

    std::vector<BellRow> full = bells(30);
    EXPECT_EQ(AddBell(full, QStringLiteral("23:59"), 2), AddBellResult::Full);
    EXPECT_EQ(full.size(), 30u);
}

// Sunday is bit value 1, Monday 2, and so on up to Saturday 64, while the check boxes run Monday
// to Sunday. So the last box maps to 1 and the sixth to 64, and Monday to Friday is 2+4+8+16+32 =
// 62.
TEST(RingTimes, WeekdayMaskHasSundayOneWhileTheBoxesRunFromMonday)
{
    struct {
        WeekdayChecks checks; // Monday ... Sunday
        int mask;
    } cases[] = {
        {{true, false, false, false, false, false, false}, 2},
        {{false, false, false, false, false, false, true}, 1},
        {{false, false, false, false, false, true, false}, 64},
        {{true, true, true, true, true, false, false}, 62},
        {{true, true, true, true, true, true, true}, 127},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WeekdayMask(c.checks), c.mask);
        EXPECT_EQ(WeekdayChecksOf(c.mask), c.checks);
    }
}
