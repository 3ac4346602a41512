// The statistics table's columns and the grid's captions.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/EngineData.h"
#include "attendance/engine/StatColumns.h"
#include "core/language/LanguageTexts.h"
#include "core/language/Syshint.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace attendance;

namespace {

// Each test starts with built-in texts, default hints and rules, statuses 0 and 1 named In and
// Out, and an empty statistics table in calc that BuildStatColumns fills.
class StatColumnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setCurrentLanguage(QString()); // built-in texts
        // Reset so that captions built here do not carry hints read by an earlier test that
        // switched language.
        core::Syshint = core::TSyshint{};
        for (int n = 0; n < terminals::kStatusCount; ++n)
            statuses[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
        statuses[0].StatusText = QStringLiteral("In");
        statuses[1].StatusText = QStringLiteral("Out");
        for (auto &r : rules)
            r = personnel::TRULE{};
    }
    QStringList fieldNames() const
    {
        QStringList names;
        for (int f = 0; f < calc.MemStat.fieldCount(); ++f)
            names << calc.MemStat.fieldDef(f).name;
        return names;
    }

    testsupport::TempProgramFolder folder;
    attendance::CalcTables calc;
    std::array<terminals::TStatusEntry, terminals::kStatusCount> statuses;
    std::array<personnel::TRULE, personnel::kStatItemCount> rules;
};

} // namespace

// Without reference rows, the table is the fixed columns from Lsh plus UidS last, 24 fields. The
// grid shows 22 of them, Udept to Attrate, and the table gets two indexes, the second on Ucode.
TEST_F(StatColumnsTest, WithoutReferenceRowsOnlyTheFixedColumnsAndUidS)
{
    const StatColumns c = BuildStatColumns(calc.MemStat, {}, statuses, rules);
    EXPECT_EQ(calc.MemStat.fieldCount(), 24);
    EXPECT_EQ(fieldNames().first(), QStringLiteral("Lsh"));
    EXPECT_EQ(fieldNames().last(), QStringLiteral("UidS"));
    EXPECT_EQ(c.grid.size(), 22u);
    EXPECT_EQ(c.grid.front().field, QStringLiteral("Udept"));
    EXPECT_EQ(c.grid.back().field, QStringLiteral("Attrate"));
    EXPECT_EQ((std::vector<int>{c.grid[0].width, c.grid[1].width, c.grid[2].width, c.grid[3].width, c.grid[4].width}),
              (std::vector<int>{100, 80, 70, 100, 120}));
    ASSERT_EQ(calc.MemStat.indexes().size(), 2u);
    EXPECT_EQ(calc.MemStat.indexes()[1].fields, QStringList{QStringLiteral("Ucode")});
}

// Run-time columns go in at field 23, just before UidS, in the order leave classes, periods, work
// codes, statuses. 23 + 7 columns puts UidS at 30, and the first period at 23 + 2 = 25.
TEST_F(StatColumnsTest, RunTimeColumnsFollowTheReferenceTablesAndNamedStatuses)
{
    statuses[4].StatusText = QStringLiteral("Meeting");
    statuses[5].StatusText = QStringLiteral("Training");
    statuses[7].StatusText = QStringLiteral("Lunch"); // after the unnamed status 6: no column
    StatColumnSources s;
    s.leaveClasses = {QStringLiteral("Sick"), QStringLiteral("Annual")};
    s.periods = {QStringLiteral("Day"), QStringLiteral("Night")};
    s.workCodes = {QStringLiteral("Assembly")};
    const StatColumns c = BuildStatColumns(calc.MemStat, s, statuses, rules);
    EXPECT_EQ(fieldNames().mid(23), (QStringList{"Sick", "Annual", "Day", "Night", "Assembly", "Meeting", "Training",
                                                 "UidS"}));
    EXPECT_EQ(calc.MemStat.fieldDef(23).type, platform::FieldType::Float);
    EXPECT_EQ(calc.MemStat.fieldDef(25).type, platform::FieldType::Integer); // a period counts whole shifts
    EXPECT_EQ(c.layout.firstPeriod, 25);
    EXPECT_EQ(c.layout.statusCount, 2);
    EXPECT_EQ(c.layout.uidS, 30);
    QStringList headedByData; // their headers are the data's names, the fixed totals' are the program's
    for (const StatGridColumn &column : c.grid)
        if (column.namedByData)
            headedByData << column.caption;
    EXPECT_EQ(headedByData, (QStringList{"Sick", "Annual", "Day", "Night", "Assembly", "Meeting", "Training"}));
}

// The unit in each caption follows its item's Units, with 0, 1 and 2 giving different unit texts.
// Istimes switches it to the occurrence unit, Noin always uses that unit, and Attrate has none.
TEST_F(StatColumnsTest, CaptionsCarryTheUnitOfTheirItem)
{
    rules[personnel::ItemLate].Units = 0;
    rules[personnel::ItemAbsent].Units = 2;
    rules[personnel::ItemOvertime].Units = 1;
    rules[personnel::ItemEarly].Units = 1;
    rules[personnel::ItemEarly].Istimes = true; // counted in occurrences whatever its unit
    const StatColumns c = BuildStatColumns(calc.MemStat, {}, statuses, rules);
    // Grid entry column - 1: the grid starts at column 1, Udept, since the first field, Lsh, is
    // not shown.
    auto caption = [&](int column) { return c.grid[std::size_t(column - 1)].caption; };
    EXPECT_EQ(caption(StatLatetime), QStringLiteral("Latetime [分钟]"));
    EXPECT_EQ(caption(StatEarlytime), QStringLiteral("Earlytime [次]"));
    EXPECT_EQ(caption(StatAbsenttime), QStringLiteral("Absenttime [工作日]"));
    EXPECT_EQ(caption(StatOvertime2), QStringLiteral("Overtime2 [小时]"));
    EXPECT_EQ(caption(StatNoin), QStringLiteral("Noin [次]"));
    EXPECT_EQ(caption(StatUWorktime), QStringLiteral("UWorktime [小时]"));
    EXPECT_EQ(caption(StatAttrate), QStringLiteral("Attrate"));

    // Switching language and rereading the hints changes both the caption text and the unit's
    // wording on the next build.
    core::setCurrentLanguage(QStringLiteral("English"));
    core::Syshint = core::ReadSyshint();
    const StatColumns english = BuildStatColumns(calc.MemStat, {}, statuses, rules);
    EXPECT_EQ(english.grid[StatLatetime - 1].caption, QStringLiteral("Late [Minutes]"));
}

// A first build gives the 24-field table; each bad source must then throw EngineError and leave
// that table as it was.
TEST_F(StatColumnsTest, AClashingOrEmptyNameIsRefusedAndLeavesTheTableAlone)
{
    BuildStatColumns(calc.MemStat, {}, statuses, rules);
    struct Case {
        const char *what;
        StatColumnSources sources;
        const char *named;
    } cases[] = {
        {"two periods with one name", {{}, {"Day", "day"}, {}}, "day"},
        {"a leave class named like a fixed column", {{"Leave"}, {}, {}}, "Leave"},
        {"a work code named like a period", {{}, {"Day"}, {"DAY"}}, "DAY"},
        {"an empty period name", {{}, {""}, {}}, nullptr},
    };
    // Names are compared without regard to case, as Day against day and Day against DAY show. For
    // the empty name only the throw is checked, since there is no name to look for in the message.
    for (const Case &c : cases) {
        try {
            BuildStatColumns(calc.MemStat, c.sources, statuses, rules);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EngineError &e) {
            if (c.named) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named)))
                    << c.what << ": " << e.message().toStdString();
            }
        }
        // The table is still the first build's 24 fields after each refused build.
        EXPECT_EQ(calc.MemStat.fieldCount(), 24) << c.what;
    }
}
