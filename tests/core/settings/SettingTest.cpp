/*
 * Checks the typed settings StringSetting, IntSetting and BoolSetting on an IniFile. Each reads
 * its section and key and returns its default when the key is missing or its text cannot be
 * parsed. Written values read back, with numbers and flags stored as plain text.
 */
#include "core/settings/Setting.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// A new temporary folder for each test, so the file starts empty and every key is missing at
// first.
class SettingTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder folder;
    platform::IniFile ini{folder.file("Test.ini")};
};

TEST_F(SettingTest, MissingKeyGivesTheDefaultAndAWrittenValueReadsBack)
{
    constexpr StringSetting text{"Sec", "Text", "fallback"};
    constexpr IntSetting number{"Sec", "Number", -7};
    constexpr BoolSetting flag{"Sec", "Flag", true};

    EXPECT_EQ(text.read(ini), "fallback");
    EXPECT_EQ(number.read(ini), -7);
    EXPECT_TRUE(flag.read(ini));

    ASSERT_TRUE(text.write(ini, QStringLiteral("stored value")));
    ASSERT_TRUE(number.write(ini, 1234));
    ASSERT_TRUE(flag.write(ini, false));
    EXPECT_EQ(text.read(ini), "stored value");
    EXPECT_EQ(number.read(ini), 1234);
    EXPECT_FALSE(flag.read(ini));
    // Integers and Booleans are stored as the file has always held them.
    EXPECT_EQ(ini.readString("Sec", "Number"), "1234");
    EXPECT_EQ(ini.readString("Sec", "Flag"), "0");
    // Sections and keys match without regard to case.
    EXPECT_EQ((IntSetting{"SEC", "number", 0}.read(ini)), 1234);
}

TEST_F(SettingTest, StoredTextIsConvertedByTheSettingsType)
{
    constexpr IntSetting number{"Sec", "Number", 42};
    constexpr BoolSetting flag{"Sec", "Flag", true};
    struct Case { const char *stored; int number; bool flag; };
    // Numbers accept surrounding blanks and hex written with either "$" or "0x" ("$1F" is 31).
    // Text that is not a whole integer, including "1.5" and the empty string, falls back to 42. Of
    // these cases, only "0" reads as false.
    const Case cases[] = {
        {"17", 17, true},   {" -3 ", -3, true}, {"$1F", 31, true}, {"0x10", 16, true},
        {"0", 0, false},    {"abc", 42, true},  {"", 42, true},    {"1.5", 42, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ini.writeString("Sec", "Number", QLatin1String(c.stored));
        ini.writeString("Sec", "Flag", QLatin1String(c.stored));
        EXPECT_EQ(number.read(ini), c.number);
        EXPECT_EQ(flag.read(ini), c.flag);
    }
}

} // namespace
