// The program as main.cpp assembles it starts in a test's process: the administrator is logged
// in, every subsystem has bound its commands, and the scripted operator hears the program.

#include "WiredProgram.h"

#include "core/forms/FrmMain.h"
#include "core/operators/LoginUser.h"
#include "core/startup/AppState.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

TEST(ProgramAssembly, StartsTheWiredWindowLoggedInAsTheAdministrator)
{
    apptest::WiredProgram program;
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(core::MainState.DBConnected);
    EXPECT_TRUE(program.window().isVisible());
    EXPECT_FALSE(core::LoginUser.OPName.isEmpty());
    // A command of each subsystem is bound (a command is disabled until its handler is).
    for (const char *name : {"S_DB", "S_AddC", "S_AddU", "S_ReadRec"})
        EXPECT_TRUE(program.window().command(QLatin1String(name))->isEnabled()) << name;
}

} // namespace
