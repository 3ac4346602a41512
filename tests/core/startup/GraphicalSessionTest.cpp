// The check before the application object: a start without a display says so instead of letting
// Qt abort.

#include "core/startup/GraphicalSession.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using core::SessionEnvironment;

// The cases fill SessionEnvironment's five fields in the order platform variable, X11 display,
// Wayland display, command-line arguments and runtime folder, as the case names show;
// HasGraphicalSession only looks at the values and asks no server.
TEST(GraphicalSessionTest, ADisplayOrAChosenPlatformIsEnoughAndNothingElseIs)
{
    struct Case {
        const char *what;
        SessionEnvironment session;
        bool expected;
    };
    // Turns Latin-1 literals into a QStringList so each case's argument list fits on its table
    // row.
    const auto args = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *arg : list)
            out << QString::fromLatin1(arg);
        return out;
    };
    // Values that are only spaces count as unset. A -platform or --platform option counts only
    // when a value follows it, and it may come after other options, as "--lang x --platform vnc"
    // shows. The bare word "platform" after "offscreen" is not an option.
    const Case cases[] = {
        {"nothing", {}, false},
        {"blank values", {QStringLiteral(" "), QStringLiteral(""), QStringLiteral("  "), {}, {}}, false},
        {"X11", {{}, QStringLiteral(":0"), {}, {}, {}}, true},
        {"Wayland", {{}, {}, QStringLiteral("wayland-0"), {}, {}}, true},
        {"platform variable", {QStringLiteral("offscreen"), {}, {}, {}, {}}, true},
        {"-platform option", {{}, {}, {}, args({"-platform", "offscreen"}), {}}, true},
        {"--platform option", {{}, {}, {}, args({"--lang", "x", "--platform", "vnc"}), {}}, true},
        {"option without a value", {{}, {}, {}, args({"-platform"}), {}}, false},
        {"a value that only looks like it", {{}, {}, {}, args({"offscreen", "platform"}), {}}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::HasGraphicalSession(c.session), c.expected) << c.what;
}

// A display that is named but does not answer is told apart from none at all; Wayland's socket
// lies in the runtime folder unless its name is a path.
TEST(GraphicalSessionTest, ANamedDisplayMustAnswer)
{
    QStringList asked;
    // Builds a DisplayProbe whose first callable stands for X11 and second for Wayland. Each
    // returns a fixed answer and appends "x11 <display>" or "wayland <path>" to asked, so the test
    // can check which servers were tried and in what order.
    const auto probe = [&asked](bool x11Answers, bool waylandAnswers) {
        return core::DisplayProbe{[&asked, x11Answers](const QString &display) {
                                      asked << QStringLiteral("x11 ") + display;
                                      return x11Answers;
                                  },
                                  [&asked, waylandAnswers](const QString &path) {
                                      asked << QStringLiteral("wayland ") + path;
                                      return waylandAnswers;
                                  }};
    };
    struct Case {
        const char *what;
        SessionEnvironment session;
        bool x11Answers, waylandAnswers;
        core::SessionState expected;
        QStringList expectedAsked;
    };
    // A chosen platform skips both probes even when a display is named and neither would answer.
    // Wayland is tried before X11, and an answering X11 still gives Ready. A relative Wayland name
    // is joined to the runtime folder ("/r" and "wayland-0" give "/r/wayland-0"), while "/tmp/w"
    // is used as it stands.
    const Case cases[] = {
        {"nothing", {}, true, true, core::SessionState::NoSession, {}},
        {"platform chosen: nothing asked",
         {QStringLiteral("offscreen"), QStringLiteral(":9"), {}, {}, {}},
         false,
         false,
         core::SessionState::Ready,
         {}},
        {"X11 answers",
         {{}, QStringLiteral(":0"), {}, {}, {}},
         true,
         false,
         core::SessionState::Ready,
         {QStringLiteral("x11 :0")}},
        {"X11 silent",
         {{}, QStringLiteral(":93"), {}, {}, {}},
         false,
         true,
         core::SessionState::DisplayUnreachable,
         {QStringLiteral("x11 :93")}},
        {"Wayland in the runtime folder",
         {{}, {}, QStringLiteral("wayland-0"), {}, QStringLiteral("/run/user/7")},
         false,
         true,
         core::SessionState::Ready,
         {QStringLiteral("wayland /run/user/7/wayland-0")}},
        {"Wayland by path, silent",
         {{}, {}, QStringLiteral("/tmp/w"), {}, QStringLiteral("/run/user/7")},
         true,
         false,
         core::SessionState::DisplayUnreachable,
         {QStringLiteral("wayland /tmp/w")}},
        {"Wayland silent, X11 answers",
         {{}, QStringLiteral(":1"), QStringLiteral("wayland-0"), {}, QStringLiteral("/r")},
         true,
         false,
         core::SessionState::Ready,
         {QStringLiteral("wayland /r/wayland-0"), QStringLiteral("x11 :1")}},
    };
    for (const Case &c : cases) {
        // asked is shared by every case's probe, so it is emptied before each call.
        asked.clear();
        EXPECT_EQ(core::CheckGraphicalSession(c.session, probe(c.x11Answers, c.waylandAnswers)), c.expected) << c.what;
        EXPECT_EQ(asked, c.expectedAsked) << c.what;
    }
}

// The real probe connects: a listening socket answers, a closed one does not.
TEST(GraphicalSessionTest, TheProbeConnectsToTheServersSocket)
{
    // The real probe, which opens actual connections instead of returning scripted answers.
    const core::DisplayProbe probe = core::ConnectingDisplayProbe();

    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("wayland-test"));
    QLocalServer wayland;
    // UserAccessOption limits the socket to the current user.
    wayland.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(wayland.listen(socketPath));
    EXPECT_TRUE(probe.wayland(socketPath));
    wayland.close();
    // Once the server is closed, nothing listens at the path, so the same call must now give
    // false.
    EXPECT_FALSE(probe.wayland(socketPath));

    // An X server on TCP listens at 6000 + its display number; take a free one of the high numbers.
    QTcpServer x11;
    // 0 means no port was free. Trying 100 to 199 gives ports 6100 to 6199; if 6100 is busy and
    // 6101 free, number is 101.
    int number = 0;
    for (int n = 100; n < 200 && number == 0; ++n)
        if (x11.listen(QHostAddress::LocalHost, quint16(6000 + n)))
            number = n;
    ASSERT_NE(number, 0);
    // The display is given with a ".0" screen suffix here and without one below, so both forms
    // must reach the same port.
    EXPECT_TRUE(probe.x11(QStringLiteral("127.0.0.1:%1.0").arg(number)));
    x11.close();
    EXPECT_FALSE(probe.x11(QStringLiteral("127.0.0.1:%1").arg(number)));
    // A string that names no display gives false instead of an error.
    EXPECT_FALSE(probe.x11(QStringLiteral("not a display")));
}

// The program itself, with a display that nobody serves, says so and ends instead of letting Qt
// abort with its advice to reinstall.
TEST(GraphicalSessionTest, TheProgramNamesADisplayThatCannotBeOpened)
{
    testsupport::TempProgramFolder folder;
    const QString program = folder.file(QStringLiteral("palvenora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PALVENORA_PROGRAM_DIR "/palvenora"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // An empty runtime folder, so no Wayland socket can be found there.
    QTemporaryDir runtime;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the platform and Wayland variables removed, DISPLAY is the only display named. Its
    // port, 6000 + 199, is assumed to be free.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral("127.0.0.1:199"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    child.setProcessEnvironment(env);
    child.start(program, {});
    // The child must end by itself within a minute; a program left waiting fails here.
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 1 rules out an abort by signal.
    EXPECT_EQ(child.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("cannot open the display DISPLAY=127.0.0.1:199"))) << said.toStdString();
    // "Reinstalling" comes from Qt's own message when a platform plugin cannot start.
    EXPECT_FALSE(said.contains(QStringLiteral("Reinstalling"))) << said.toStdString();
}

} // namespace
