/*
 * Tests the connection-string helpers: turning a DbConnectionInfo into text and parsing it back,
 * rejecting text with no usable driver or database, and the scrambled form kept in settings, which
 * falls back to the default when it is bad. It also tests how paths inside the program folder are
 * stored. Tests that involve paths first create a TempProgramFolder, and their expected values are
 * built from its path().
 */
#include "core/settings/ConnectionString.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(ConnectionString, RoundTripsBothKindsIncludingAwkwardValues)
{
    DbConnectionInfo pg;
    pg.kind = DbConnectionInfo::Kind::Postgres;
    pg.host = "db.local";
    pg.port = 5433;
    pg.database = "att";
    pg.user = "clerk";
    // A semicolon, an equals sign, quotes and a trailing blank all take part in the text form or
    // its trimming. The password must still come back exactly.
    pg.password = "p;w=\"x\" ";
    const QString text = toConnectionString(pg);
    const auto back = parseConnectionString(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, DbConnectionInfo::Kind::Postgres);
    EXPECT_EQ(back->host, "db.local");
    EXPECT_EQ(back->port, 5433);
    EXPECT_EQ(back->database, "att");
    EXPECT_EQ(back->user, "clerk");
    EXPECT_EQ(back->password, pg.password);

    DbConnectionInfo lite;
    // Only the database is set, and the round trip reports SQLite, so a default-built info is
    // SQLite. The blank and the semicolon in the path test quoting.
    lite.database = "/data/My DB;1.db";
    const auto liteBack = parseConnectionString(toConnectionString(lite));
    ASSERT_TRUE(liteBack);
    EXPECT_TRUE(liteBack->isSqlite());
    EXPECT_EQ(liteBack->database, lite.database);
}

TEST(ConnectionString, RejectsWhatItCannotUse)
{
    // Each string fails for one reason: it is empty, the driver is neither QPSQL nor QSQLITE, the
    // driver is missing, the database is missing, the port is not a number, a quote is not closed,
    // or there are no key=value pairs.
    for (const char *bad :
         {"", "Driver=QODBC;Database=x", "Database=x", "Driver=QSQLITE", "Driver=QPSQL;Port=abc;Database=x",
          "Driver=QPSQL;Database=\"unterminated", "no pairs at all"})
        EXPECT_FALSE(parseConnectionString(QString::fromLatin1(bad))) << bad;
    // Keys and driver names match in any case, blanks around keys and values are allowed, and
    // unknown keys are ignored.
    EXPECT_TRUE(parseConnectionString("driver=qpsql; database = att ; user id=u; Extra=ignored"));
}

TEST(ConnectionString, StoredFormIsScrambledAndBadStoredValuesGiveTheDefault)
{
    testsupport::TempProgramFolder folder;
    const QString def = defaultConnectionString();
    // The default is a SQLite file under DB/ in the program folder; path() already ends in "/".
    EXPECT_EQ(def, "Driver=QSQLITE;Database=" + folder.path() + "DB/Palvenora.db");
    const QString conn = "Driver=QPSQL;Host=h;Port=5432;Database=d;User ID=u;Password=p";
    const QString stored = storedFromConnectionString(conn);
    // The stored form must not show the password key as plain text.
    EXPECT_FALSE(stored.contains("Password"));
    EXPECT_EQ(connectionStringFromStored(stored), conn);
    // Text that is not scrambled, text too short, and a scrambled string that will not parse all
    // give the default.
    for (const QString &bad :
         {QString("not scrambled"), QString("ABC"), QString("ZZZZ"), storedFromConnectionString("garbage")})
        EXPECT_EQ(connectionStringFromStored(bad), def) << bad.toStdString();

    DbConnectionInfo relative;
    // A relative path with backslashes resolves under the program folder, with forward slashes.
    relative.database = "DB\\Other.db";
    EXPECT_EQ(relative.sqliteFilePath(), folder.path() + "DB/Other.db");
}

// A typed path becomes relative only where the text itself begins with the program folder, and
// stays as typed: "up/.." after a link is the kernel's to resolve, not the text's.
TEST(ConnectionString, AFileInTheProgramFolderIsStoredRelativeAsTyped)
{
    testsupport::TempProgramFolder folder;
    const QString program = folder.path(); // ends with "/"
    // A sibling folder whose name only begins with the program folder's name. It must stay
    // absolute, because the match needs the folder's trailing slash.
    const QString besides = program.chopped(1) + QStringLiteral("-other/DB/x.db");
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {program + "DB/Palvenora.db", "DB/Palvenora.db"},
        {program + "priv/up/../DB/Palvenora.db", "priv/up/../DB/Palvenora.db"},
        {program + "DB/./x.db", "DB/./x.db"},
        {program.chopped(1) + "//DB/x.db", program.chopped(1) + "//DB/x.db"},
        {besides, besides},
        {"/data/x.db", "/data/x.db"},
        {"DB\\x.db", "DB/x.db"},
    };
    // Only a text that begins with the slash-ended program folder loses that prefix. "..", "." and
    // a doubled slash are kept as typed, and backslashes become slashes.
    for (const auto &c : cases)
        EXPECT_EQ(programFolderRelative(c.typed), c.stored) << c.typed.toStdString();
}

} // namespace
