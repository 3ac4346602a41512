// gtest entry of the forms test executables: Qt runs offscreen, with a QApplication for the widgets.

#include "core/startup/QuitProgram.h"
#include "support/TestProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const testsupport::TestProcess process; // offscreen, time zone, private runtime folder
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The program ending (exit command, a new database) is not for the tests' process: quitting
    // outside a running event loop would end every later event loop at once.
    core::setQuitHandler([](int) {});
    return RUN_ALL_TESTS();
}
