// Every subsystem binds its ribbon commands through its name header: each name there must be a
// command of the main window, or the binding would fail at start-up.

#include "attendance/forms/AttendanceCommandNames.h"
#include "core/forms/CoreCommands.h"
#include "core/forms/FrmMain.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "support/forms/MainWindowTest.h"
#include "terminals/forms/TerminalCommandNames.h"

#include <gtest/gtest.h>

namespace {

using RibbonCommandNames = testsupport::MainWindowTest;

TEST_F(RibbonCommandNames, EverySubsystemsNamesAreCommandsOfTheWindow)
{
    for (const QStringList *names : {&core::cmd::all, &terminals::cmd::all, &personnel::cmd::all, &personnel::cmd::transfer,
                                       &attendance::cmd::all})
        for (const QString &name : *names)
            EXPECT_TRUE(window->hasCommand(name)) << name.toStdString();
    EXPECT_FALSE(window->groupCommands(terminals::cmd::CommunicationGroup).isEmpty());
}

} // namespace
