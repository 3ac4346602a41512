// Reading a card serial through a terminal attached by USB: asked until a reply carries a card,
// given up after 10 s on the clock.

#include "personnel/enrol/UsbCardRead.h"
#include "platform/Clock.h"
#include "support/scsi/FakeScsiDrives.h"

#include <gtest/gtest.h>

namespace {

using namespace personnel;
using simterminal::SimReply;
using simterminal::SimRequest;

// Tests ReadCardThroughUsbTerminal on FakeScsiDrives holding a drive that is no terminal and one
// whose SimTerminal answers the card command. The pause callback advances the ManualClock 100 ms
// and counts pauses, so the 10 s limit is reached without real waiting. cardOnAsk scripts how many
// asks pass before a reply carries a card; before that the terminal answers with 20 bytes of 0x01.
constexpr quint8 kReadCard = 0x79;

class UsbCardReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Clock::setSource([this] { return clock.now(); });
        sim->withState([](simterminal::SimState &s) { s.machineNo = 0; }); // the request goes to id 0
        // Added first, so the reader has to pass over a drive without a terminal.
        drives.add(QStringLiteral("sr0"), nullptr); // a CD-ROM drive that is no terminal
        terminal = drives.add(QStringLiteral("sg1"), sim);
    }
    void TearDown() override { platform::Clock::setSource(nullptr); }

    // The terminal answers with "no card" until the given ask, then with the reply data.
    void cardOnAsk(int ask, QByteArray data)
    {
        sim->registerCommand(kReadCard, [this, ask, data](SimRequest &) {
            // asks lives in the fixture and is captured through this, so a test reusing the
            // handler resets it first.
            return ++asks >= ask ? SimReply::ok(data) : SimReply::ok(QByteArray(20, '\x01'));
        });
    }
    UsbCardOutcome read(quint32 &card)
    {
        return ReadCardThroughUsbTerminal(drives, card, [this] {
            ++pauses;
            clock.set(clock.now().addMSecs(100));
        });
    }

    platform::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    testsupport::FakeScsiDrives drives;
    std::shared_ptr<testsupport::FakeScsiDrive> terminal;
    int asks = 0;
    int pauses = 0;
};

TEST_F(UsbCardReadTest, CardOfEitherReplyFormOnTheFirstTerminalDrive)
{
    const struct {
        QByteArray data;
        quint32 card;
    } cases[] = {
        {QByteArray::fromHex("02" "00bc614e") + QByteArray(15, '\0'), 12345678u},
        {QByteArray::fromHex("00") + QByteArray(9, '\0') + QByteArray::fromHex("08") + QByteArray(4, '\0')
             + QByteArray::fromHex("a1b2c3d4"),
         0xA1B2C3D4u},
    };
    for (const auto &c : cases) {
        asks = 0;
        cardOnAsk(3, c.data);
        quint32 card = 0;
        EXPECT_EQ(read(card), UsbCardOutcome::Read);
        EXPECT_EQ(card, c.card);
        EXPECT_EQ(asks, 3);
    }
    // The first command block sent to the terminal drive begins with the probe code.
    EXPECT_EQ(terminal->cdbs.front().at(0), char(terminals::kXDiskProbe));
}

TEST_F(UsbCardReadTest, GivesUpAfterTenSeconds)
{
    cardOnAsk(1000, {});
    quint32 card = 0;
    EXPECT_EQ(read(card), UsbCardOutcome::TimedOut);
    // After 100 pauses exactly 10000 ms have passed, which is not more than 10 s; the 101st makes
    // 10100 ms and ends the reading.
    EXPECT_EQ(pauses, 101) << "asked every 100 ms until more than 10 s had passed";
}

TEST_F(UsbCardReadTest, FailuresOfTheDrive)
{
    quint32 card = 0;
    // The first read of the drive fails, which ends the reading as a link failure even though a
    // card is waiting.
    terminal->failingReads = 1;
    cardOnAsk(1, QByteArray::fromHex("02" "00000001") + QByteArray(15, '\0'));
    EXPECT_EQ(read(card), UsbCardOutcome::LinkFailed);
    testsupport::FakeScsiDrives none;
    none.add(QStringLiteral("sr0"), nullptr);
    // A set with only a non-terminal drive reports NoTerminal.
    EXPECT_EQ(ReadCardThroughUsbTerminal(none, card, {}), UsbCardOutcome::NoTerminal);
}

} // namespace
