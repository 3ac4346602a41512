// The status names loaded from a database of either kind: the rows a database lacks are created.

#include "terminals/params/StatusList.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using testsupport::Backend;

// Each test runs once per database backend given as the parameter, against a fresh schema
// database.
class StatusListTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(s->db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Runs a query for a single value and returns -1 when it gives no row, as when the query
    // fails.
    int count(const QString &sql)
    {
        QSqlQuery q(s->db());
        q.exec(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
};

// After emptying Status and adding only id 4, loading fills ids 0 to 15. Rows 0 and 1 get In and
// Out, row 15 gets its number as both text and character, and the existing row 4 keeps its own
// text and character.
TEST_P(StatusListTest, EmptyStatusTableGetsSixteenStatuses)
{
    exec(QStringLiteral("Delete from Status"));
    exec(QStringLiteral("Insert into Status (Statusid, StatusChar, StatusText) values (4, 'M', 'Meeting')"));
    ASSERT_TRUE(terminals::LoadStatusTable(s->db()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Status")), 16);
    EXPECT_EQ(terminals::StatusList[0].StatusText, QStringLiteral("In"));
    EXPECT_EQ(terminals::StatusList[1].StatusText, QStringLiteral("Out"));
    EXPECT_EQ(terminals::StatusList[4].StatusText, QStringLiteral("Meeting"));
    EXPECT_EQ(terminals::StatusList[4].StatusChar, QStringLiteral("M"));
    EXPECT_EQ(terminals::StatusList[15].StatusText, QStringLiteral("15"));
    EXPECT_EQ(terminals::StatusList[15].StatusChar, QStringLiteral("15"));
    EXPECT_EQ(terminals::StatusList[9].Number, QStringLiteral("9"));
}

INSTANTIATE_TEST_SUITE_P(Backends, StatusListTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
