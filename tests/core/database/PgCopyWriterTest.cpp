// Rows written with the program's own COPY land as they were given, inside the connection's
// transaction; a row the server refuses fails the copy and names why.

#include "core/database/PgCopyWriter.h"
#include "core/database/DbConnection.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::Backend;

std::optional<QString> text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Reads the three columns back as text in userid order, with NULL as std::nullopt, so the result
// compares directly with the PgCopyRow values that were written.
std::vector<PgCopyRow> people(QSqlDatabase db)
{
    QSqlQuery q(db);
    // With hex output, picture::text comes back as "\x..." text, the same form the rows give it.
    EXPECT_TRUE(q.exec(QStringLiteral("set bytea_output = hex"))); // the form COPY reads
    EXPECT_TRUE(q.exec(QStringLiteral("select userid, name, picture::text from userinfo order by userid")))
        << q.lastError().text().toStdString();
    std::vector<PgCopyRow> rows;
    while (q.next()) {
        PgCopyRow row;
        for (int i = 0; i < 3; ++i)
            row.push_back(q.isNull(i) ? std::nullopt : std::optional<QString>(q.value(i).toString()));
        rows.push_back(row);
    }
    return rows;
}

TEST(PgCopyWriter, RowsLandAsGivenInsideTheTransaction)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::SchemaDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    QSqlDatabase db = database.db();
    // Row 1 mixes a tab, line feed, carriage return, backslash and the texts "\N" and "\." with a
    // bytea in hex. Row 3 has "\x", an empty bytea.
    const std::vector<PgCopyRow> rows = {
        {text("1"), text("tab\there, line\nfeed, return\r, back\\slash \\N \\."), text("\\x00ff5c0a")},
        {text("2"), text("张三"), std::nullopt},
        {text("3"), std::nullopt, text("\\x")},
    };
    // The column and table names are in mixed case, yet the rows are read back from userinfo with
    // lowercase names.
    const QStringList columns{QStringLiteral("Userid"), QStringLiteral("Name"), QStringLiteral("Picture")};

    // The transaction starts before the copy, so the rollback below shows whether the copied rows
    // were part of it.
    ASSERT_TRUE(db.transaction());
    {
        PgCopyWriter writer(db, QStringLiteral("Userinfo"), columns);
        ASSERT_TRUE(writer.begin()) << writer.error().toStdString();
        for (const PgCopyRow &row : rows)
            ASSERT_TRUE(writer.write(row)) << writer.error().toStdString();
        ASSERT_TRUE(writer.finish()) << writer.error().toStdString();
    }
    EXPECT_EQ(people(db), rows);
    ASSERT_TRUE(db.rollback());
    EXPECT_TRUE(people(db).empty()) << "the copy was part of the transaction";

    // Many rows, sent in several pieces.
    ASSERT_TRUE(db.transaction());
    PgCopyWriter many(db, QStringLiteral("userinfo"), columns);
    ASSERT_TRUE(many.begin()) << many.error().toStdString();
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(
            many.write({QString::number(i), QStringLiteral("Person %1 with a longer name").arg(i), std::nullopt}));
    ASSERT_TRUE(many.finish()) << many.error().toStdString();
    ASSERT_TRUE(db.commit());
    QSqlQuery count(db);
    ASSERT_TRUE(count.exec(QStringLiteral("select count(*) from userinfo")) && count.next());
    EXPECT_EQ(count.value(0).toInt(), 20000);
}

TEST(PgCopyWriter, ARowTheServerRefusesFailsTheCopyAndSaysWhy)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::SchemaDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    QSqlDatabase db = database.db();
    const QStringList columns{QStringLiteral("userid"), QStringLiteral("name")};
    const struct {
        const char *name;
        std::vector<PgCopyRow> rows;
        const char *error;
    } cases[] = {
        {"a name over its width", {{text("1"), std::optional<QString>(QString(51, QLatin1Char('x')))}}, "too long"},
        {"a duplicate key", {{text("1"), text("a")}, {text("1"), text("b")}}, "duplicate key"},
        {"a NULL id", {{std::nullopt, text("a")}}, "null value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.transaction());
        PgCopyWriter writer(db, QStringLiteral("userinfo"), columns);
        ASSERT_TRUE(writer.begin()) << writer.error().toStdString();
        // The && stops writing after the first failed write, and finish at the next check runs
        // only if every write succeeded.
        bool written = true;
        for (const PgCopyRow &row : c.rows)
            written = written && writer.write(row);
        EXPECT_FALSE(written && writer.finish());
        EXPECT_TRUE(writer.error().contains(QLatin1String(c.error))) << writer.error().toStdString();
        // Each case is rolled back, so the table is empty again and the next case, such as the
        // duplicate key within one copy, starts clean.
        ASSERT_TRUE(db.rollback());
        EXPECT_TRUE(people(db).empty());
    }

    // A table that is not there, and a connection that is not PostgreSQL's.
    PgCopyWriter missing(db, QStringLiteral("nosuchtable"), columns);
    EXPECT_FALSE(missing.begin());
    EXPECT_TRUE(missing.error().contains(QLatin1String("nosuchtable"))) << missing.error().toStdString();
    // This runs outside any transaction, after begin failed for the missing table.
    QSqlQuery still(db);
    EXPECT_TRUE(still.exec(QStringLiteral("select 1"))) << "the connection is usable after a failed copy";

    // The same writer on a SQLite connection must refuse at begin.
    testsupport::SchemaDatabase sqlite(Backend::Sqlite);
    ASSERT_TRUE(sqlite.ok());
    PgCopyWriter wrong(sqlite.db(), QStringLiteral("userinfo"), columns);
    EXPECT_FALSE(wrong.begin());
}

} // namespace
