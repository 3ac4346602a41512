// Pure text helpers of the database layer: the script splitter and the date-time value types.

#include "core/database/DbDateTime.h"
#include "core/database/SqlScript.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Each case gives a script and the statements splitSqlScript must return, trimmed of surrounding
// blanks and the ending semicolon, with inner line breaks kept.
TEST(SqlScript, SplitsIntoStatements)
{
    struct Case { const char *name; QString script; QStringList statements; };
    // A GO counts only when alone on its line, in any case and with blanks around it; quotes,
    // double quotes, dollar quotes and comments hide semicolons and GO.
    const Case cases[] = {
        {"semicolons", "create table a (x int);\ninsert into a values (1);", {"create table a (x int)", "insert into a values (1)"}},
        {"no final semicolon", "select 1;\nselect 2", {"select 1", "select 2"}},
        {"a GO line ends a statement, in any case", "select 1\ngo\nselect 2\n  GO  \nselect 3", {"select 1", "select 2", "select 3"}},
        {"GO inside a word or a line is text", "select going from t where x = 'GO'\n;", {"select going from t where x = 'GO'"}},
        {"multi-line statement keeps its line breaks", "SELECT a\nFROM b;", {"SELECT a\nFROM b"}},
        {"quotes hide semicolons and comments", "insert into t values ('a;b', 'c--d', 'e/*f*/');",
         {"insert into t values ('a;b', 'c--d', 'e/*f*/')"}},
        {"doubled quotes stay inside", "insert into t values ('it''s; fine');", {"insert into t values ('it''s; fine')"}},
        {"double-quoted identifiers", "create table \"a;b\" (x int);", {"create table \"a;b\" (x int)"}},
        {"comments are dropped", "-- head; comment\nselect 1; /* block; */ select 2;", {"select 1", "select 2"}},
        {"dollar quotes", "select $$a;b$$; select $t$x;y$t$;", {"select $$a;b$$", "select $t$x;y$t$"}},
        {"empty statements skipped", ";;\n\nGO\n;", {}},
        {"CRLF line ends", "select 1\r\nGO\r\nselect 2\r\n", {"select 1", "select 2"}},
        {"a GO inside a string is text", "insert into t values ('\nGO\n');", {"insert into t values ('\nGO\n')"}},
    };
    // Whole lists are compared, so an extra empty statement fails a case as surely as a missing
    // one.
    for (const Case &c : cases)
        EXPECT_EQ(splitSqlScript(c.script), c.statements) << c.name;
}

TEST(DbDateTime, ParsesToTheFullText)
{
    struct Case { const char *in; const char *out; };
    // Accepts a date alone, minutes without seconds, a T between date and time, and blanks around;
    // text() always gives the full form with seconds.
    for (const Case c : {Case{"2024-03-01", "2024-03-01 00:00:00"}, Case{"2024-03-01 08:05", "2024-03-01 08:05:00"},
                         Case{"2024-03-01 08:05:09", "2024-03-01 08:05:09"}, Case{"2024-03-01T23:59:59", "2024-03-01 23:59:59"},
                         Case{" 2024-03-01 ", "2024-03-01 00:00:00"}}) {
        const auto v = DbDateTime::parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(v) << c.in;
        EXPECT_EQ(v->text(), QString::fromLatin1(c.out)) << c.in;
    }
    // Rejects empty text, a day that does not exist, unpadded fields, hour 24, minute 60, another
    // field order and fractional seconds.
    for (const char *bad : {"", "2024-02-30", "2024-3-1", "2024-03-01 24:00:00", "2024-03-01 08:60", "01.03.2024",
                            "2024-03-01 08:05:09.123"})
        EXPECT_FALSE(DbDateTime::parse(QString::fromLatin1(bad))) << bad;
}

TEST(DbDateTime, BoundsAndConversions)
{
    const QDate day(2024, 2, 29);
    EXPECT_EQ(DbDateTime::startOfDay(day).text(), "2024-02-29 00:00:00");
    EXPECT_EQ(DbDateTime::endOfDay(day).text(), "2024-02-29 23:59:59");
    // Milliseconds are dropped, not rounded: 07:08:09.999 becomes 07:08:09.
    EXPECT_EQ(DbDateTime::fromDateTime(QDateTime(day, QTime(7, 8, 9, 999))).text(), "2024-02-29 07:08:09");
    // The year 99 must come out padded the same way Qt's yyyy writes it, along with an ordinary
    // year-end time.
    for (const QDateTime &t : {QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(99, 1, 2), QTime(0, 0, 5))})
        EXPECT_EQ(DbDateTime::fromDateTime(t).text(), t.toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LT(DbDateTime::startOfDay(day), DbDateTime::endOfDay(day));
    EXPECT_EQ(DbDateTime::endOfDay(day).toDateTime(), QDateTime(day, QTime(23, 59, 59)));

    // What drivers hand back: stored text, or a date-time from elsewhere.
    EXPECT_EQ(DbDateTime::fromDb(QVariant("2024-02-29 07:08:09")).text(), "2024-02-29 07:08:09");
    // A QDateTime handed back by a driver is turned into the same text form as stored text.
    EXPECT_EQ(DbDateTime::fromDb(QVariant(QDateTime(day, QTime(1, 2, 3)))).text(), "2024-02-29 01:02:03");
    EXPECT_TRUE(DbDateTime::fromDb(QVariant()).isNull());
    EXPECT_TRUE(DbDateTime().toDb().isNull());
    EXPECT_EQ(DbDateTime().toDb().metaType().id(), QMetaType::QString); // a typed NULL for the drivers

    EXPECT_EQ(DbDateText::fromDate(day).text(), "2024-02-29");
    EXPECT_EQ(DbDateText::parse("2024-02-29")->date(), day);
    // DbDateText accepts a date only, and rejects February 29 in a year that is not a leap year.
    EXPECT_FALSE(DbDateText::parse("2024-02-29 00:00:00")); // a date-time is not a day text
    EXPECT_FALSE(DbDateText::parse("2023-02-29"));
    EXPECT_LT(*DbDateText::parse("2024-02-28"), *DbDateText::parse("2024-02-29"));
}

} // namespace
