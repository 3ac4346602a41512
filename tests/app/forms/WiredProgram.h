#pragma once

#include "app/ProgramAssembly.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/UsbDiskFixture.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace core {
class TFrmMain;
}

namespace apptest {

// The whole program as main.cpp wires it, started in a temporary program folder in a language,
// logged in as the administrator, its window shown at 1366x768; the operator is scripted and the
// USB disk is a folder of the test's (detached: no disk).
class WiredProgram {
public:
    struct Options {
        QString language = QStringLiteral("English");
        bool usbDiskAttached = false;
        bool firstRun = false; // the start runs the setup wizard
        QString database = {};  // copied in as the program's database before it is assembled; empty: a new one
        std::function<void()> assembling = {}; // called just before the program is assembled
        std::function<void()> longWorkGate = {}; // run on the long-work worker before each job
    };
    WiredProgram() : WiredProgram(Options{}) {}
    explicit WiredProgram(const Options &options);
    ~WiredProgram();
    WiredProgram(const WiredProgram &) = delete;
    WiredProgram &operator=(const WiredProgram &) = delete;

    // Starts the program: settings, database, login, the window shown. False when it ended early.
    bool start();
    core::TFrmMain &window();
    std::vector<platform::AbstractMemTable *> memoryTables() { return m_program->memoryTables(); }
    testsupport::ScriptedOperatorUi &ui() { return m_ui; }
    testsupport::TempProgramFolder &folder() { return m_folder; }
    testsupport::UsbDiskFixture &usbDisk() { return m_usbDisk; }

private:
    testsupport::TempProgramFolder m_folder;
    testsupport::ScriptedOperatorUi m_ui;
    testsupport::UsbDiskFixture m_usbDisk;
    std::unique_ptr<app::ProgramAssembly> m_program;
};

// The wired program on each database: on PostgreSQL, when a server is given, a database of the
// test's own on it, made before the program's folder.
class WiredProgramOnDatabase : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    WiredProgramOnDatabase() : server(testsupport::schemaDatabaseIfGiven(GetParam())) {}
    // The options with this test's database stored as the program's connection.
    WiredProgram::Options onThisDatabase(WiredProgram::Options options = {}) const;

    std::unique_ptr<testsupport::SchemaDatabase> server;
};

} // namespace apptest
