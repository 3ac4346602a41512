// What SQLite or the PostgreSQL server reports is said in the language shown, with their own words
// after it marked as theirs, and puts the right thing at fault.

#include "core/database/DatabaseFailure.h"
#include "core/language/LanguageTexts.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace core;

// One reported failure. The sqlite flag picks whether sqliteCode or sqlState is fed in; theirWords
// is the driver's message, and english, chinese and fault are what must come out.
struct Reported {
    const char *name;
    bool sqlite;
    int sqliteCode;
    const char *sqlState;
    const char *theirWords;
    const char *english;
    const char *chinese;
    RestoreFault fault;
};

// Each expected text is the phrase in the shown language, followed by the engine's name and its
// words in parentheses. SQLite rows include extended codes such as SQLITE_IOERR_WRITE and
// SQLITE_CONSTRAINT_UNIQUE. PostgreSQL rows carry SQLSTATEs, except the lost connection, which has
// none.
constexpr Reported kReported[] = {
    {"not a database", true, SQLITE_NOTADB, "", "file is not a database",
     "the file is not a database (SQLite: file is not a database)", "文件不是数据库（SQLite：file is not a database）",
     RestoreFault::File},
    {"damaged", true, SQLITE_CORRUPT, "", "database disk image is malformed",
     "the file is damaged (SQLite: database disk image is malformed)",
     "文件已损坏（SQLite：database disk image is malformed）", RestoreFault::File},
    {"out of memory", true, SQLITE_NOMEM, "", "out of memory", "out of memory (SQLite: out of memory)",
     "内存不足（SQLite：out of memory）", RestoreFault::Memory},
    {"disk full", true, SQLITE_FULL, "", "database or disk is full",
     "the disk is full (SQLite: database or disk is full)", "磁盘已满（SQLite：database or disk is full）",
     RestoreFault::Room},
    {"an extended I/O code", true, SQLITE_IOERR_WRITE, "", "disk I/O error",
     "the disk cannot be read or written (SQLite: disk I/O error)", "磁盘读写出错（SQLite：disk I/O error）",
     RestoreFault::Server},
    {"a duplicate row", true, SQLITE_CONSTRAINT_UNIQUE, "", "UNIQUE constraint failed: Checkinout.Userid",
     "the data breaks a rule of the table (SQLite: UNIQUE constraint failed: Checkinout.Userid)",
     "数据不符合表的约束（SQLite：UNIQUE constraint failed: Checkinout.Userid）", RestoreFault::File},
    {"server disk full", false, 0, "53100", "could not extend file: No space left on device",
     "the disk is full (PostgreSQL: could not extend file: No space left on device)",
     "磁盘已满（PostgreSQL：could not extend file: No space left on device）", RestoreFault::Room},
    {"server out of memory", false, 0, "53200", "out of memory", "out of memory (PostgreSQL: out of memory)",
     "内存不足（PostgreSQL：out of memory）", RestoreFault::Memory},
    {"connection lost", false, 0, "", "server closed the connection unexpectedly",
     "the connection to the database server failed (PostgreSQL: server closed the connection unexpectedly)",
     "与数据库服务器的连接失败（PostgreSQL：server closed the connection unexpectedly）", RestoreFault::Server},
    {"server shut down", false, 0, "57P01", "terminating connection due to administrator command",
     "the connection to the database server failed (PostgreSQL: terminating connection due to administrator command)",
     "与数据库服务器的连接失败（PostgreSQL：terminating connection due to administrator command）",
     RestoreFault::Server},
    {"a key the rows break", false, 0, "23505", "could not create unique index \"ix_checkinout\"",
     "the data breaks a rule of the table (PostgreSQL: could not create unique index \"ix_checkinout\")",
     "数据不符合表的约束（PostgreSQL：could not create unique index \"ix_checkinout\"）", RestoreFault::File},
    {"data corrupted", false, 0, "XX001", "invalid page in block 7",
     "the file is damaged (PostgreSQL: invalid page in block 7)", "文件已损坏（PostgreSQL：invalid page in block 7）",
     RestoreFault::File},
};

TEST(DatabaseFailureTest, WhatTheDatabaseReportsIsSaidInTheLanguageShownWithItsOwnWords)
{
    testsupport::TempProgramFolder folder;
    // The language is switched before the inner loop, so every row is checked once in English and
    // once in Chinese.
    for (const char *language : {"English", "Chinese"}) {
        setCurrentLanguage(QString::fromLatin1(language));
        for (const Reported &r : kReported) {
            SCOPED_TRACE(std::string(language) + ": " + r.name);
            const QString words = QString::fromUtf8(r.theirWords);
            // Their words come as the driver gives them, line breaks and all.
            const QString given = QStringLiteral("\n") + words + QStringLiteral("\n");
            // Only a PostgreSQL row with an empty SQLSTATE (here the closed connection) is passed
            // as lost; every other row passes false.
            const bool lost = !r.sqlite && QByteArray(r.sqlState).isEmpty();
            const DatabaseFailure failure =
                r.sqlite ? sqliteFailure(r.sqliteCode, given) : pgFailure(QString::fromLatin1(r.sqlState), given, lost);
            EXPECT_EQ(failure.shown, QString::fromUtf8(QByteArray(language) == "English" ? r.english : r.chinese));
            EXPECT_EQ(failure.fault, r.fault);
        }
    }
    // Resets the language to empty so that Chinese, the last language set, does not carry into
    // later tests.
    setCurrentLanguage(QString());
}

} // namespace
