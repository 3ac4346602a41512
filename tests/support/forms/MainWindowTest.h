#pragma once

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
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
    void SetUp() override;
    void TearDown() override;

    // The window's start-up: settings, database, the logged-on operator.
    void startUp();
    // Runs a statement on the data module's connection; a failure fails the test.
    void exec(const QString &sql);

    TempProgramFolder folder;
    ScriptedOperatorUi ui;
    std::unique_ptr<core::TDM> dm;
    std::unique_ptr<core::TFrmMain> window;
};

} // namespace testsupport
