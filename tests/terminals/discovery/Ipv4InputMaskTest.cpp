// The address edits' input mask as a table of keys typed into a state.

#include "support/QtPrinters.h"
#include "terminals/discovery/Ipv4InputMask.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

// Types the keys one after the other at the end of the text; "<" is backspace.
QString typeAtEnd(const QString &keys, QString start = {})
{
    Ipv4EditState s{start, int(start.size()), int(start.size()), 0};
    for (const QChar c : keys)
        s = c == QLatin1Char('<') ? ApplyIpv4Key(s, Ipv4Key::Backspace).state : ApplyIpv4Key(s, Ipv4Key::Character, c).state;
    return s.text;
}

TEST(Ipv4InputMask, TypingAtTheEnd)
{
    struct Case {
        const char *start, *keys, *text;
    };
    const Case cases[] = {
        {"", "111111111", "111.111.111"},   // a dot before every fourth digit
        {"", "192168001010", "192.168.001.010"}, // an auto-closed group keeps its zeros
        {"", "300.", "255."},               // a group above 255 closes as 255
        {"", "1234", "123.4"},
        {"", "2567", "255.7"},
        {"", "00.", "0."},                  // zeros collapse
        {"", ".", ""},                      // no dot first
        {"1", "..", "1."},                  // no second dot in a row
        {"1.2.3.", ".", "1.2.3."},          // no fifth group
        {"1.2.3.", "123", "1.2.3.123"},
        {"1.2.3.123", "4", "1.2.3.123"},    // the fourth group takes no fourth digit
        {"1.2.3.999", "4", "1.2.3.255"},
        {"1.2.3.007", "1", "1.2.3.7"},
        {"", "a1b2", "12"},                 // letters are dropped
        {"12", "<", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.keys);
        EXPECT_EQ(typeAtEnd(QString::fromLatin1(c.keys), QString::fromLatin1(c.start)), QString::fromLatin1(c.text));
    }
}

TEST(Ipv4InputMask, TypingInsideAGroup)
{
    struct Case {
        const char *text;
        int caret;
        char key;
        bool accepted;
        const char *after;
    };
    const Case cases[] = {
        {"19.168.1.1", 1, '2', true, "129.168.1.1"},
        {"19.168.1.1", 0, '3', false, "19.168.1.1"},  // 319
        {"192.168.1.1", 1, '1', false, "192.168.1.1"}, // four digits
        {"1.2.3.4", 1, '.', false, "1.2.3.4"},         // three dots already
        {"1.2", 1, '.', true, "1..2"},
        {"1.2.3.4", 3, '5', true, "1.25.3.4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.caret) + " " + c.key);
        const Ipv4EditState s{QString::fromLatin1(c.text), c.caret, c.caret, 0};
        const Ipv4KeyResult r = ApplyIpv4Key(s, Ipv4Key::Character, QLatin1Char(c.key));
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.state.text, QString::fromLatin1(c.after));
    }
    // A selection is replaced by the digit when the group stays in range.
    const Ipv4KeyResult replaced = ApplyIpv4Key({QStringLiteral("1.234.5.6"), 2, 2, 3}, Ipv4Key::Character, QLatin1Char('9'));
    EXPECT_TRUE(replaced.accepted);
    EXPECT_EQ(replaced.state.text, QStringLiteral("1.9.5.6"));
}

TEST(Ipv4InputMask, CopyAndPastePassOnlyWithAnAddress)
{
    const Ipv4EditState s{QStringLiteral("1.2"), 3, 3, 0};
    EXPECT_TRUE(ApplyIpv4Key(s, Ipv4Key::Paste, {}, QStringLiteral("10.0.0.1")).accepted);
    EXPECT_EQ(ApplyIpv4Key(s, Ipv4Key::Paste, {}, QStringLiteral("10.0.0.1")).state.text, QStringLiteral("10.0.0.1"));
    for (const char *clip : {"10.0.0", "10.0.0.256", "hello", "10.0.0.1.5", ""}) {
        SCOPED_TRACE(clip);
        const Ipv4KeyResult r = ApplyIpv4Key(s, Ipv4Key::Paste, {}, QString::fromLatin1(clip));
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.state, s);
        EXPECT_FALSE(ApplyIpv4Key(s, Ipv4Key::Copy, {}, QString::fromLatin1(clip)).accepted);
    }
}

} // namespace
