// The USB drive link (link 3) through the SCSI vendor commands, on fake drives that carry a
// simulated terminal; and the Linux discovery of CD-ROM-type generic nodes.

#include "LinkTestSupport.h"
#include "support/QtPrinters.h"
#include "support/scsi/FakeScsiDrives.h"
#include "terminals/link/ScsiLink.h"
#include "terminals/protocol/CommandCodes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace linktest;
using testsupport::FakeScsiDrives;

namespace {

// Two fake drives are added in this order: /dev/sg0 with no terminal, then /dev/sg1 carrying
// terminal 9 with a password. A connect therefore probes the plain CD-ROM first.
class UsbDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        drives = std::make_shared<FakeScsiDrives>();
        plainCdRom = drives->add(QStringLiteral("/dev/sg0"), nullptr);
        terminal = simTerminal(9, QStringLiteral("secret"));
        usb = drives->add(QStringLiteral("/dev/sg1"), terminal);
        machine.MachineNo = 9;
        machine.LinkMode = core::LinkMode::UsbDrive;
    }
    // The drive set is read when this is called, so a test that replaces `drives` before calling
    // it hands the new set to the session.
    SessionOptions options()
    {
        SessionOptions o = fastOptions();
        o.usbDrives = drives;
        return o;
    }

    std::shared_ptr<FakeScsiDrives> drives;
    std::shared_ptr<testsupport::FakeScsiDrive> plainCdRom, usb;
    std::shared_ptr<SimTerminal> terminal;
    TMachineInfo machine;
};

// Ten bytes: the opcode, a zero, the 32-bit value big-endian in bytes 2 to 5, then 00 02 00 00.
// For example 600 is 0x258, which gives 00 00 02 58.
TEST(XDiskCdb, Layout)
{
    EXPECT_EQ(XDiskCdb(0x87, 2), QByteArray::fromHex("87000000000200020000"));
    EXPECT_EQ(XDiskCdb(0x86, 0x01020304), QByteArray::fromHex("86000102030400020000"));
    EXPECT_EQ(XDiskCdb(0x85, 600), QByteArray::fromHex("85000000025800020000"));
}

// Both drives are probed once, and the session settles on the one that answered. No 0x3C counts
// handshake and no login is made even though the terminal has a password. The plain CD-ROM is
// never written to.
TEST_F(UsbDrive, FirstDriveThatAnswersTheProbeAndNoHandshake)
{
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    EXPECT_TRUE(machine.Connected);
    EXPECT_EQ(plainCdRom->probes, 1);
    EXPECT_EQ(usb->probes, 1);
    EXPECT_EQ(countOf(*terminal, cmd::ReadCounts), 0);

    std::optional<Frame> model = session.Command(cmd::ReadModel);
    ASSERT_TRUE(model) << "the drive link has no login";
    EXPECT_TRUE(model->data.startsWith("LJ82"));
    EXPECT_EQ(plainCdRom->writes, 0);
}

TEST_F(UsbDrive, NoTerminalDrive)
{
    // The set is replaced before options() is called, so only a drive without a terminal is
    // offered.
    drives = std::make_shared<FakeScsiDrives>();
    drives->add(QStringLiteral("/dev/sg0"), nullptr);
    TerminalSession session(machine, options());
    EXPECT_FALSE(session.ConnectMachine());
}

// Three failing reads still end in one reply from a single request. Every read failing makes three
// attempts of at least the 300 ms first-read bound each, which is 900 ms, and three more requests,
// 1 + 3 = 4.
TEST_F(UsbDrive, ReadsUntilOneSucceeds)
{
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    usb->failingReads = 3;
    EXPECT_TRUE(session.Command(cmd::ReadModel));
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 1);

    // Reads that never succeed end the attempt after the first-read bound; three attempts.
    usb->failingReads = 1000000;
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    EXPECT_FALSE(session.ExchangePacket(BuildRequest(9, cmd::ReadModel), reply));
    EXPECT_GE(clock.elapsed(), 3 * 300);
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 4);
}

// Against a silent terminal, each of the three attempts keeps reading until the 300 ms reply wait
// is over. After a single bad checksum, the retry within the same exchange succeeds.
TEST_F(UsbDrive, ReplyThatNeverShowsTheCommandFails)
{
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, SimFault::Silence, 0, 1, -1});
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    EXPECT_FALSE(session.ExchangePacket(BuildRequest(9, cmd::ReadModel), reply));
    EXPECT_GE(clock.elapsed(), 3 * 300);
    // How many reads fit into the wait depends on the machine's load: more than one per attempt.
    EXPECT_GT(usb->reads, 3 * 2) << "reads repeat until the reply wait is over";

    terminal->clearFaults();
    terminal->addFault({cmd::ReadModel, SimFault::BadChecksum});
    EXPECT_TRUE(session.Command(cmd::ReadModel)) << "the second attempt";
}

// An enrolment takes at least the 150 ms pre-wait, and its last two commands on the drive are the
// vendor write followed by the vendor read.
TEST_F(UsbDrive, EnrolmentWaitsBeforeReading)
{
    terminal->registerCommand(cmd::Enrol, [](SimRequest &) { return SimReply::ok(); });
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    QElapsedTimer clock;
    clock.start();
    std::optional<Frame> reply = session.Command(cmd::Enrol, QByteArray(7, '\0'));
    ASSERT_TRUE(reply);
    EXPECT_GE(clock.elapsed(), 150);
    const std::vector<QByteArray> &cdbs = usb->cdbs;
    ASSERT_GE(cdbs.size(), 2u);
    EXPECT_EQ(quint8(cdbs[cdbs.size() - 2][0]), kXDiskWrite);
    EXPECT_EQ(quint8(cdbs.back()[0]), kXDiskRead);
}

// A fake sysfs tree is built under a temporary folder: sg0 of type 0, sg1 and sg2 of type 5. Only
// the type-5 nodes are listed, as paths under /dev, in name order. Opening a missing path gives
// nullptr.
TEST(LinuxScsiDrives, ListsGenericNodesOfCdRomType)
{
    QTemporaryDir sys;
    auto node = [&](const QString &name, const QByteArray &type) {
        QDir(sys.path()).mkpath(name + QStringLiteral("/device"));
        QFile f(sys.path() + QLatin1Char('/') + name + QStringLiteral("/device/type"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(type);
    };
    node(QStringLiteral("sg0"), "0\n");
    node(QStringLiteral("sg1"), "5\n");
    node(QStringLiteral("sg2"), "5\n");
    LinuxScsiDrives drives(sys.path(), QStringLiteral("/dev"));
    EXPECT_EQ(drives.drives(), (QStringList{QStringLiteral("/dev/sg1"), QStringLiteral("/dev/sg2")}));
    EXPECT_EQ(drives.open(sys.path() + QStringLiteral("/none")), nullptr);
}

} // namespace
