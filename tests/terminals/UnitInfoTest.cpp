// The terminal information dialog's reads against the simulated terminal.

#include "CommandTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/commands/UnitInfo.h"
#include "terminals/protocol/CommandCodes.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;

namespace {

class UnitInfoRead : public ::testing::Test {
protected:
    // The simulated terminal and the context share machine number 3, and the single stored user is
    // what makes UserCount 1.
    UnitInfoRead()
    {
        sim->withState([](SimState &s) {
            s.machineNo = 3;
            s.serial = QStringLiteral("ABC123");
            s.users[7] = SimUser{};
        });
        machine.MachineNo = 3;
    }
    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link{sim};
    TMachineInfo machine;
    RecordingReport report;
    CommandContext ctx{link, machine, QStringLiteral("3[Gate]"), &report};
};

} // namespace

TEST_F(UnitInfoRead, CountsFirmwareAndSerial)
{
    const UnitInfo info = ReadUnitInfo(ctx);
    EXPECT_TRUE(info.complete());
    // One user: the one the fixture stored at id 7.
    EXPECT_EQ(info.counts.UserCount, 1);
    EXPECT_EQ(info.counts.FirmwareVer, QStringLiteral("V1.00.00"));
    EXPECT_EQ(info.counts.SerialNo, QStringLiteral("ABC123"));
}

TEST_F(UnitInfoRead, AFailedSerialReadKeepsTheCountsAndFirmware)
{
    // The info-page read answers with return code 1, so only the serial is missing.
    sim->addFault({cmd::ReadInfoPage, SimFault::ReturnCode, 1});
    const UnitInfo info = ReadUnitInfo(ctx);
    EXPECT_FALSE(info.complete());
    EXPECT_TRUE(info.countsRead);
    EXPECT_TRUE(info.firmwareRead);
    EXPECT_FALSE(info.serialRead);
    EXPECT_EQ(info.counts.UserCount, 1);
    EXPECT_EQ(info.counts.FirmwareVer, QStringLiteral("V1.00.00"));

    // A failing counts read ends ReadUnitInfo before its other reads.
    sim->addFault({cmd::ReadCounts, SimFault::ReturnCode, 1});
    const UnitInfo none = ReadUnitInfo(ctx);
    EXPECT_FALSE(none.countsRead);
    EXPECT_FALSE(none.firmwareRead) << "the remaining reads are skipped";
    // The single parameter-page request is the first read's; the second ReadUnitInfo made none.
    EXPECT_EQ(sim->requestsOf(cmd::ReadParamPage1).size(), 1u);
}
