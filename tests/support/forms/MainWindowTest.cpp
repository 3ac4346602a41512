/*
 * Runs the fixture's life cycle. SetUp resets global program state and marks the folder as started
 * before, then creates the data module ahead of the window. TearDown and reopen destroy them in
 * reverse order, window first, and reset the state again.
 */
#include "support/forms/MainWindowTest.h"

#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "support/forms/ProgramState.h"

#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

// Only PostgreSQL asks for a schema database; for any other backend server stays null, so SetUp
// makes the default SQLite database itself.
MainWindowTest::MainWindowTest(Backend backend)
    : server(backend == Backend::Postgres ? schemaDatabaseIfGiven(backend) : nullptr)
{
}

void MainWindowTest::SetUp()
{
    resetProgramState();
    markStartedBefore(!server); // a server's database is made by its fixture
    dm = std::make_unique<core::TDM>();
    window = std::make_unique<core::TFrmMain>();
}

void MainWindowTest::TearDown()
{
    // The window is destroyed before the data module, the reverse of creation, because it was
    // built while that module existed.
    window.reset();
    dm.reset();
    resetProgramState();
}

void MainWindowTest::startUp()
{
    if (server) {
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                                        core::storedFromConnectionString(server->connectionString()));
    }
    ASSERT_EQ(window->FormCreate(), std::nullopt);
}

void MainWindowTest::reopen()
{
    window.reset();
    dm.reset();
    resetProgramState();
    dm = std::make_unique<core::TDM>();
    window = std::make_unique<core::TFrmMain>();
}

void MainWindowTest::exec(const QString &sql)
{
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
}

} // namespace testsupport
