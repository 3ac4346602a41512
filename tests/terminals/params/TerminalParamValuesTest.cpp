/*
 * ClampedParamText turns what was typed into a numeric terminal parameter into the text shown,
 * held within that field's limit from paramlimit. SaveTCParam writes the parameter fields to the
 * TCParam section of the machine info file in a temporary program folder.
 */
#include "platform/IniFile.h"
#include "support/TempProgramFolder.h"
#include "terminals/params/RingTimes.h"
#include "terminals/params/TerminalParamValues.h"

#include <gtest/gtest.h>

using namespace terminals;

// A value above the limit becomes the limit. Empty text, non-numeric text and a number too large
// to read become 0. Leading zeros are dropped, so 007 is shown as 7.
TEST(TerminalParamValues, NumericFieldsClampToTheirLimits)
{
    const struct {
        const char *typed;
        int limit;
        const char *shown;
    } cases[] = {
        {"300", paramlimit::Sleep, "250"},       {"250", paramlimit::Sleep, "250"},
        {"", paramlimit::LockTime, "0"},         {"16", paramlimit::LockTime, "15"},
        {"9", paramlimit::Volume, "5"},          {"6000", paramlimit::RecordAlarm, "5000"},
        {"255", paramlimit::WiegandHead, "254"}, {"12a", paramlimit::RepeatInterval, "0"},
        {"007", paramlimit::Sleep, "7"},         {"99999999999999999999", paramlimit::Sleep, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClampedParamText(QString::fromLatin1(c.typed), c.limit), QString::fromLatin1(c.shown)) << c.typed;
}

// Saving removes a CommPassword key left in the section and writes 15 keys. Fields not changed
// here, such as SleepTime 10 and VerPrecision 1, come from DefaultParamFields.
TEST(TerminalParamValues, TCParamRecordsTheValuesWithoutThePassword)
{
    testsupport::TempProgramFolder folder;
    platform::IniFile file(MachineInfoPath());
    file.writeString("TCParam", "CommPassword", "123456"); // as an older version left it
    TerminalParamFields f = DefaultParamFields();
    f.E_vol = QStringLiteral("4");
    f.E_Wiegand = 2;
    ASSERT_TRUE(SaveTCParam(file, f, 0));

    EXPECT_FALSE(file.valueExists("TCParam", "CommPassword"));
    EXPECT_EQ(file.readString("TCParam", "Volume"), QStringLiteral("4"));
    EXPECT_EQ(file.readString("TCParam", "SleepTime"), QStringLiteral("10"));
    EXPECT_EQ(file.readInteger("TCParam", "WiegandMode", -1), 2);
    EXPECT_EQ(file.readInteger("TCParam", "VerPrecision", -1), 1);
    EXPECT_EQ(file.keys("TCParam").size(), 15);
}
