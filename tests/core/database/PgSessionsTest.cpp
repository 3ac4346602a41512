// Every PostgreSQL connection of the program says what it is in its application_name, so that
// the sessions of other workstations on the same database can be told from this process's own.

#include "core/database/PgSessions.h"
#include "core/database/DbConnection.h"
#include "support/PgTestDatabase.h"
#include "support/SchemaDatabase.h"
#include "support/ScratchDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::Backend;

// Returns the session's application_name, or the query error wrapped in angle brackets, so a
// failed query still gives a string that matches no expected name and the failing EXPECT shows
// why.
QString applicationNameOf(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("show application_name")) || !q.next())
        return QStringLiteral("<%1>").arg(q.lastError().text());
    return q.value(0).toString();
}

TEST(PgSessions, AnApplicationNameSaysProgramInstanceAndConnection)
{
    const QString prefix = pgApplicationPrefix();
    EXPECT_TRUE(prefix.startsWith(QLatin1String("palvenora/")));
    // The 10 characters of "palvenora/" leave 13 for the process token.
    EXPECT_EQ(prefix.size(), 23);
    EXPECT_EQ(pgApplicationPrefix(), prefix) << "one token for the process";
    // A leading "palvenora-" in the connection name is dropped, so "palvenora-restore" adds only
    // "restore".
    EXPECT_EQ(pgApplicationName(QStringLiteral("palvenora-restore")), prefix + QStringLiteral("restore"));
    // Each of the 9 characters is kept or replaced one for one: the space, ';', '=' and both
    // quotes each become '_'.
    EXPECT_EQ(pgApplicationName(QStringLiteral("a b;c='d'")), prefix + QStringLiteral("a_b_c__d_"));
    const QString longName = pgApplicationName(QString(100, QLatin1Char('x')));
    // The 100 'x' are cut so the whole name is 63 characters, PostgreSQL's usual limit for
    // application_name.
    EXPECT_EQ(longName.size(), 63);
    EXPECT_TRUE(longName.startsWith(prefix));
    EXPECT_EQ(pgConnectOptions(QStringLiteral("dm")),
              QStringLiteral("connect_timeout=10;application_name=") + prefix + QStringLiteral("dm"));
}

TEST(PgSessions, EveryConnectionOfTheProgramSetsItsName)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::SchemaDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    // The name comes from the Qt connection name, so each connection can be told apart within the
    // process.
    EXPECT_EQ(applicationNameOf(database.db()), pgApplicationName(database.connectionName()));

    const QString sibling = QStringLiteral("sibling-") + QUuid::createUuid().toString(QUuid::Id128);
    const DbOpenResult opened = openSiblingDatabase(database.connectionName(), sibling);
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    // Passing false looks up the already open sibling without opening it again.
    EXPECT_EQ(applicationNameOf(QSqlDatabase::database(sibling, false)), pgApplicationName(sibling));
    closeDatabase(sibling);

    testsupport::ScratchDatabase scratch(database.info());
    ASSERT_TRUE(scratch.ok()) << scratch.error().toStdString();
    // Only the prefix is checked, so the connection part of this name is left open.
    EXPECT_TRUE(applicationNameOf(scratch.db()).startsWith(pgApplicationPrefix()));
}

// Sessions of other programs on the same database are listed with their login, program and host;
// this process's own connections and sessions on other databases are not.
TEST(PgSessions, OtherSessionsOnTheDatabaseAreListed)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::SchemaDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    testsupport::SchemaDatabase elsewhere(Backend::Postgres); // another database on the server
    ASSERT_TRUE(elsewhere.ok()) << elsewhere.error().toStdString();
    const QString second = QStringLiteral("second-") + QUuid::createUuid().toString(QUuid::Id128);
    // A second connection of this process, which must not be listed below.
    ASSERT_TRUE(openDatabase(database.info(), second).ok);

    QString error;
    std::optional<std::vector<PgSession>> sessions = otherPgSessions(database.db(), &error);
    ASSERT_TRUE(sessions) << error.toStdString();
    // The streamed message is built only when the check fails, so front() is reached only when the
    // list is not empty.
    EXPECT_TRUE(sessions->empty()) << sessions->size() << " sessions, the first "
                                   << sessions->front().program.toStdString();

    // Another workstation: a connection of its own over TCP.
    const QString other = QStringLiteral("desk-b-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The handle goes out of scope, but the connection stays registered under `other` until it
        // is closed below.
        QSqlDatabase db = testsupport::openOtherWorkstation(other, database.info(), QStringLiteral("desk-b"));
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
    }
    sessions = otherPgSessions(database.db(), &error);
    ASSERT_TRUE(sessions) << error.toStdString();
    ASSERT_EQ(sessions->size(), 1u);
    EXPECT_EQ(sessions->front().program, QStringLiteral("desk-b"));
    EXPECT_EQ(sessions->front().login,
              database.info().user.isEmpty() ? QStringLiteral("postgres") : database.info().user);
    // The other workstation reaches the server over TCP, so its session reports the loopback
    // address.
    EXPECT_EQ(sessions->front().host, QStringLiteral("127.0.0.1"));
    EXPECT_GT(sessions->front().pid, 0);

    closeDatabase(other);
    closeDatabase(second);
}

} // namespace
