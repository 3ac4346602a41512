// gtest entry of the logic test executables. Logic may draw (QImage, QPainter, QPdfWriter need fonts),
// so this is a QGuiApplication on the offscreen platform: no display, and no widgets are linked.

#include "core/startup/QuitProgram.h"
#include "support/TestProcess.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const testsupport::TestProcess process; // offscreen, time zone, private runtime folder
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    // The program ending (exit command, a new database) is not for the tests' process: quitting
    // outside a running event loop would end every later event loop at once.
    core::setQuitHandler([](int) {});
    return RUN_ALL_TESTS();
}
