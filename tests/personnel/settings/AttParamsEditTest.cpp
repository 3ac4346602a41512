// The attendance-parameter page's values: rest days, rates and steps, and the BasePara row and
// statistic rules written and read back on both databases.

#include "personnel/params/AttParamLoaders.h"
#include "personnel/params/AttParams.h"
#include "personnel/settings/AttParamsEdit.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

// Bit i is set when weekday i is a rest day: indices 5 and 6 give 32 + 64 = 96, indices 0 and 2
// give 1 + 4 = 5, and all seven give 127. The loop checks both directions, so the mask and the
// array must round-trip.
TEST(AttParamsEdit, RestDaysAreOneBitPerWeekday)
{
    const struct {
        std::array<bool, 7> days;
        int mask;
    } cases[] = {
        {{false, false, false, false, false, true, true}, 96},
        {{true, true, true, true, true, true, true}, 127},
        {{false, false, false, false, false, false, false}, 0},
        {{true, false, true, false, false, false, false}, 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RestDaysMask(c.days), c.mask);
        EXPECT_EQ(RestDaysOf(c.mask), c.days);
    }
}

TEST(AttParamsEdit, RatesAndStepsMustBeNumbersAndZeroBecomesOne)
{
    const struct {
        QString text;
        std::optional<double> value;
    } cases[] = {{"1.5", 1.5}, {"2", 2.0}, {"0", 1.0}, {"0.00001", 1.0}, {"0.5", 0.5},
                 {"", std::nullopt}, {"1..5", std::nullopt}, {".", std::nullopt}, {"abc", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(ParseRateText(c.text), c.value) << c.text.toStdString();
    // Unlike rates, a bad step text becomes 0.0 instead of no value.
    EXPECT_EQ(ParseLevelText(""), 0.0);
    EXPECT_EQ(ParseLevelText("1..5"), 0.0);
    EXPECT_EQ(ParseLevelText("2.5"), 2.5);
    // RateText always shows two decimals; ShortestText drops trailing zeros.
    EXPECT_EQ(RateText(1.5), "1.50");
    EXPECT_EQ(RateText(1), "1.00");
    EXPECT_EQ(ShortestText(0.5), "0.5");
    EXPECT_EQ(ShortestText(3), "3");
}

// Each parameterised test gets a fresh schema on one backend and loads BasePara into the shared
// BasePar before it starts.
class AttParamsStore : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        db = schema->db();
        ASSERT_TRUE(LoadBasePara(db));
    }
    void TearDown() override
    {
        // BasePar and StatRules are shared globals, so they are reset after each test to keep one
        // test's saved values out of the next.
        BasePar = TBasePar{};
        StatRules = {};
    }
    std::unique_ptr<testsupport::SchemaDatabase> schema;
    QSqlDatabase db;
};

TEST_P(AttParamsStore, TheParametersAreWrittenAndReadBack)
{
    // Works on a copy of the loaded values, saves it, clears the global and reloads, so every
    // check reads what the database holds.
    TBasePar v = BasePar;
    const QString company = v.Company;
    v.Workdaylong = 450;
    v.Twoday = 1;
    v.Noclockin = true;
    v.Latetime = 25;
    v.WOvertime = 1.25;
    v.FOvertime = 3;
    v.DeductOut = true;
    v.MaxWorkLong = 900;
    v.RestDays = 96;
    v.gh_leave3 = 7.5;
    // Company is changed but expected to come back as it was: saving does not write it.
    v.Company = QStringLiteral("not written");
    QString error;
    ASSERT_TRUE(SaveBasePara(db, v, &error)) << error.toStdString();
    BasePar = TBasePar{};
    ASSERT_TRUE(LoadBasePara(db));
    EXPECT_EQ(BasePar.Company, company);
    EXPECT_EQ(BasePar.Workdaylong, 450);
    EXPECT_EQ(BasePar.Twoday, 1);
    EXPECT_TRUE(BasePar.Noclockin);
    EXPECT_EQ(BasePar.Latetime, 25);
    EXPECT_EQ(double(BasePar.WOvertime), 1.25);
    EXPECT_EQ(double(BasePar.FOvertime), 3.0);
    EXPECT_TRUE(BasePar.DeductOut);
    EXPECT_EQ(BasePar.MaxWorkLong, 900);
    EXPECT_EQ(BasePar.RestDays, 96);
    EXPECT_EQ(BasePar.gh_leave3, 7.5);
}

// MinUnit 0 is turned into 1.0 on save, the same zero-becomes-one rule, and StatRules shows it at
// once, before any reload.
TEST_P(AttParamsStore, ARuleIsStoredWithItsStepAndSymbolKeptInBounds)
{
    TRULE rule;
    rule.Units = 1;
    rule.MinUnit = 0;
    rule.SRControl = 1;
    rule.Isaddup = false;
    rule.Istimes = true;
    rule.Showas = QStringLiteral("LTX");
    ASSERT_TRUE(SaveStatRule(db, ItemLate, rule));
    EXPECT_EQ(double(StatRules[ItemLate].MinUnit), 1.0);
    // Clearing StatRules before loading proves the values come from the database. "LTX" comes back
    // as "LT", cut to two characters.
    StatRules = {};
    ASSERT_TRUE(LoadStatRule(db, ItemLate, statItemName(ItemLate)));
    const TRULE &read = StatRules[ItemLate];
    EXPECT_EQ(read.Units, 1);
    EXPECT_EQ(double(read.MinUnit), 1.0);
    EXPECT_EQ(read.SRControl, 1);
    EXPECT_FALSE(read.Isaddup);
    EXPECT_TRUE(read.Istimes);
    EXPECT_EQ(read.Showas, "LT");
}

// Every TEST_P runs once on SQLite and once on PostgreSQL, with BackendParamName naming each run.
INSTANTIATE_TEST_SUITE_P(Backends, AttParamsStore, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
