// Link modes and device types to and from the codes FingerClient stores.

#include "core/database/TerminalKinds.h"

#include <gtest/gtest.h>

using core::DeviceType;
using core::LinkMode;

namespace {

// The table pairs codes 0 to 4 with the five link modes; -1, 5 and 2011 stand for codes outside
// that range, each expected to give no mode.
TEST(TerminalKinds, LinkModeCodes)
{
    const struct {
        int code;
        std::optional<LinkMode> mode;
    } cases[] = {
        {0, LinkMode::UsbSerial}, {1, LinkMode::Tcp},   {2, LinkMode::Serial},
        {3, LinkMode::UsbDrive},  {4, LinkMode::ServerPeer},
        {-1, std::nullopt},       {5, std::nullopt},    {2011, std::nullopt},
    };
    for (const auto &c : cases) {
        // The trace tags a failure with the code under test, since one loop checks every case.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(core::LinkModeFromStored(c.code), c.mode);
        // Only a code that names a mode is converted back, because an absent mode has no stored
        // code to compare.
        if (c.mode) {
            EXPECT_EQ(core::ToStored(*c.mode), c.code);
        }
    }
}

TEST(TerminalKinds, DeviceTypeCodes)
{
    const struct {
        int code;
        std::optional<DeviceType> type;
    } cases[] = {
        {0, DeviceType::Fingerprint}, {1, DeviceType::Face}, {-1, std::nullopt}, {2, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(core::DeviceTypeFromStored(c.code), c.type);
        if (c.type) {
            EXPECT_EQ(core::ToStored(*c.type), c.code);
        }
    }
}

} // namespace
