// The check before the application object: a start without a display says so instead of letting
// Qt abort.

#include "core/startup/GraphicalSession.h"

#include <gtest/gtest.h>

namespace {

using core::SessionEnvironment;

TEST(GraphicalSessionTest, ADisplayOrAChosenPlatformIsEnoughAndNothingElseIs)
{
    struct Case {
        const char *what;
        SessionEnvironment session;
        bool expected;
    };
    const auto args = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *arg : list)
            out << QString::fromLatin1(arg);
        return out;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"blank values", {QStringLiteral(" "), QStringLiteral(""), QStringLiteral("  "), {}}, false},
        {"X11", {{}, QStringLiteral(":0"), {}, {}}, true},
        {"Wayland", {{}, {}, QStringLiteral("wayland-0"), {}}, true},
        {"platform variable", {QStringLiteral("offscreen"), {}, {}, {}}, true},
        {"-platform option", {{}, {}, {}, args({"-platform", "offscreen"})}, true},
        {"--platform option", {{}, {}, {}, args({"--lang", "x", "--platform", "vnc"})}, true},
        {"option without a value", {{}, {}, {}, args({"-platform"})}, false},
        {"a value that only looks like it", {{}, {}, {}, args({"offscreen", "platform"})}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::HasGraphicalSession(c.session), c.expected) << c.what;
}

} // namespace
