// The attendance parameters and statistic-item rules loaded from a database of either kind: the
// rows a database lacks are created once, stored values are read as the settings pages keep them.

#include "core/language/LanguageTexts.h"
#include "personnel/params/AttParamLoaders.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using testsupport::Backend;

// Each test runs once per backend on a fresh schema database, built in SetUp; if SetUp fails an
// assertion, the test body does not run.
class AttParamLoadersTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        // The current language is set to empty before any loader runs, so defaults such as the
        // company name do not depend on a language left by another test.
        core::setCurrentLanguage(QString());
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(s->db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Returns -1 when the query gives no row, so a failed count never equals an expected number.
    int count(const QString &sql)
    {
        QSqlQuery q(s->db());
        q.exec(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
};

TEST_P(AttParamLoadersTest, BaseParaAndRulesAreCreatedOnceAndReadAsStored)
{
    // BasePara is emptied and Statitems keeps only one rule, so the loader must create every
    // missing row while keeping the stored one.
    exec(QStringLiteral("Delete from BasePara"));
    exec(QStringLiteral("Delete from Statitems"));
    exec(QStringLiteral("Insert into Statitems (Itemname, Units, MinUnit, SRControl, ISaddup, IsTimes, Showas) "
                        "values ('Late', 1, 0.256, 1, 0, 1, 'ABC')"));
    ASSERT_TRUE(personnel::LoadBasePara(s->db()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BasePara")), 1);
    // The one stored rule plus the rows the loader adds makes nine.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Statitems")), 9);
    EXPECT_EQ(personnel::BasePar.Company, QStringLiteral("总公司"));
    EXPECT_EQ(personnel::BasePar.Workdaylong, 480);
    EXPECT_EQ(personnel::BasePar.MaxWorkLong, 720);
    EXPECT_EQ(personnel::BasePar.CustomField, QString());
    const personnel::TRULE &late = personnel::StatRules[personnel::ItemLate];
    EXPECT_EQ(late.Itemname, QStringLiteral("Late"));
    EXPECT_EQ(late.Units, 1);
    // The stored 0.256 is read back as 0.26, rounded to two places.
    EXPECT_DOUBLE_EQ(double(late.MinUnit), 0.26);
    EXPECT_EQ(late.SRControl, 1);
    EXPECT_FALSE(late.Isaddup);
    EXPECT_TRUE(late.Istimes);
    // The stored 'ABC' is read back cut to two characters.
    EXPECT_EQ(late.Showas, QStringLiteral("AB"));
    EXPECT_EQ(personnel::StatRules[personnel::ItemFreeOT].Itemname, QStringLiteral("FreeOT"));

    // On a second load the stored values win: the BasePara row is not created again, a NULL
    // CustomField reads as an empty string and an in-memory change to a rule is replaced by its
    // stored value.
    exec(QStringLiteral("Update BasePara set Twoday=1, CustomField=NULL"));
    personnel::StatRules[personnel::ItemLate].Units = 2; // as a settings page would
    ASSERT_TRUE(personnel::LoadBasePara(s->db()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BasePara")), 1);
    EXPECT_EQ(personnel::BasePar.Twoday, 1);
    EXPECT_EQ(personnel::BasePar.CustomField, QString());
    EXPECT_EQ(personnel::StatRules[personnel::ItemLate].Units, 1);
}

// With Statitems gone, the loader returns false and fills the error text instead of leaving it
// empty.
TEST_P(AttParamLoadersTest, LoaderReportsADatabaseError)
{
    exec(QStringLiteral("Drop table Statitems"));
    QString error;
    EXPECT_FALSE(personnel::LoadStatRule(s->db(), 0, QStringLiteral("Normal"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The test names come from BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, AttParamLoadersTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
