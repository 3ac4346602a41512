#pragma once

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A main window for tests that install only some subsystems: a fresh program folder started
// before, a scripted operator, the data module and the window, the program state reset on both
// ends. A fixture's SetUp calls this SetUp, installs its pages on `window`, then startUp() and
// shows the window when its test needs it shown. Whatever the fixture builds on the window goes in its own TearDown, before this one's.
// (tests/app/forms/WiredProgram starts the whole program in the same order.)
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() = default;
    // On PostgreSQL, when a server is given, the start-up connects to a throwaway database on it.
    explicit MainWindowTest(Backend backend);

    void SetUp() override;
    void TearDown() override;

    // The window's start-up: settings, database, the logged-on operator.
    void startUp();
    // The program's next start in the same folder: the window and the data module closed, the
    // program state reset, a new data module and window; the fixture installs its pages again.
    void reopen();
    // Runs a statement on the data module's connection; a failure fails the test.
    void exec(const QString &sql);

    std::unique_ptr<SchemaDatabase> server; // made before the folder, so that the folder is the program's
    TempProgramFolder folder;
    ScriptedOperatorUi ui;
    std::unique_ptr<core::TDM> dm;
    std::unique_ptr<core::TFrmMain> window;
};

// A window fixture run on each database: `Fixture` takes the backend in its constructor. Skipped
// where the backend's server is not given; the start-up must have connected to that backend.
//   using MyOnDatabaseTest = testsupport::OnEachDatabase<MyTest>;
//   INSTANTIATE_TEST_SUITE_P(Databases, MyOnDatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendParamName);
template <class Fixture> class OnEachDatabase : public ::testing::WithParamInterface<Backend>, public Fixture {
protected:
    OnEachDatabase() : Fixture(GetParam()) {}
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        Fixture::SetUp();
        if (this->HasFatalFailure())
            return;
        ASSERT_EQ(core::DM->ADOConnection1().driverName(),
                  GetParam() == Backend::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    }
};

} // namespace testsupport
