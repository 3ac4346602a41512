// Model, device information, parameter pages, serial number and management cards against the
// simulated terminal.

#include "CommandTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/protocol/CommandCodes.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;

namespace {

// Each test gets a fresh simulated terminal with machine number 3 behind a direct exchanger, a
// machine record holding the same number, and a report that records every line; the caption
// 3[Gate] ends up in those lines.
class InfoCommands : public ::testing::Test {
protected:
    InfoCommands()
    {
        sim->withState([](SimState &s) { s.machineNo = 3; });
        machine.MachineNo = 3;
    }

    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link{sim};
    TMachineInfo machine;
    RecordingReport report;
    CommandContext ctx{link, machine, QStringLiteral("3[Gate]"), &report};
};

TEST_F(InfoCommands, ModelIsCachedInTheListRow)
{
    sim->withState([](SimState &s) { s.model = QStringLiteral("XR6285NQ-LONG"); });
    QString cache;
    ASSERT_TRUE(GetMachineModel(ctx, cache));
    // A model longer than eight characters is cut to its first eight, and the cache keeps the cut
    // text.
    EXPECT_EQ(machine.Model, "XR6285NQ") << "at most 8 characters";
    EXPECT_EQ(cache, "XR6285NQ");
    ASSERT_TRUE(GetMachineModel(ctx, cache));
    EXPECT_EQ(sim->requestsOf(cmd::ReadModel).size(), 1u) << "a filled cache sends no 0x48";

    // A cache that already holds a value is taken as the model as it stands.
    cache = QStringLiteral("K8");
    ASSERT_TRUE(GetMachineModel(ctx, cache));
    EXPECT_EQ(machine.Model, "K8");
}

TEST_F(InfoCommands, ModelFailureWritesItsLine)
{
    // Silence leaves the model request unanswered: the call fails, the cache stays empty, and
    // exactly one report line names the terminal by its caption.
    sim->addFault({cmd::ReadModel, SimFault::Silence});
    QString cache;
    EXPECT_FALSE(GetMachineModel(ctx, cache));
    EXPECT_TRUE(cache.isEmpty());
    ASSERT_EQ(report.lines.size(), 1);
    EXPECT_TRUE(report.lines[0].endsWith(QStringLiteral("3[Gate]获取终端型号失败"))) << report.lines[0].toStdString();
}

TEST_F(InfoCommands, DeviceInfoSetsFirmwareAndExtraUserBytes)
{
    struct Case { const char *model; const char *firmware; bool extra; };
    // ExtraUserBytes depends on both the model and the firmware text, as the notes on the cases
    // say; the cache always ends up holding the firmware text.
    const Case cases[] = {
        {"G4", "V1.00.00", false},  // second character "1"
        {"G4", "R.2.0000", true},   // a point
        {"G4", "R:2.0000", false},  // above "9"
        {"K639", "V1.00.00", true}, // feature 18, whatever the text
        {"K8", "R.2.0000", false},  // feature 17
    };
    for (const Case &c : cases) {
        sim->withState([&](SimState &s) { s.setFirmware(QString::fromLatin1(c.firmware)); });
        machine.Model = QString::fromLatin1(c.model);
        QString cache;
        QByteArray page1;
        ASSERT_TRUE(GetDeviceInfo(ctx, cache, page1)) << c.model << c.firmware;
        EXPECT_EQ(machine.FirmwareVer, QString::fromLatin1(c.firmware));
        EXPECT_EQ(cache, QString::fromLatin1(c.firmware));
        EXPECT_EQ(machine.ExtraUserBytes, c.extra) << c.model << " " << c.firmware;
    }
    // Counted before the cached call, so the check below sees whether that call read page 1.
    const size_t reads = sim->requestsOf(cmd::ReadParamPage1).size();
    QString cache = QStringLiteral("V1.00.00");
    QByteArray page1;
    machine.Model = QStringLiteral("G4");
    ASSERT_TRUE(GetDeviceInfo(ctx, cache, page1));
    // Even when the firmware comes from the cache, page1 comes back starting with that text.
    EXPECT_EQ(page1.left(8), "V1.00.00");
    EXPECT_FALSE(machine.ExtraUserBytes);
    EXPECT_EQ(sim->requestsOf(cmd::ReadParamPage1).size(), reads) << "cached: no 0x30";
}

TEST_F(InfoCommands, SerialAndManagementCards)
{
    sim->withState([](SimState &s) {
        s.serial = QStringLiteral("ABC123");
        s.addCard = 123456789u;
    });
    QString serial, add, del;
    ASSERT_TRUE(ReadSerialNumber(ctx, serial));
    EXPECT_EQ(serial, "ABC123");
    ASSERT_TRUE(ReadManagementCards(ctx, add, del));
    EXPECT_EQ(add, "123456789");
    EXPECT_EQ(del, "4294967295");
    // Only the reply command counts for the cards.
    sim->addFault({cmd::ReadManagementCards, SimFault::ReturnCode, 3});
    // A return code of 3 on the cards reply is accepted, but a reply with the wrong command is
    // not.
    EXPECT_TRUE(ReadManagementCards(ctx, add, del));
    sim->addFault({cmd::ReadManagementCards, SimFault::WrongCommand});
    EXPECT_FALSE(ReadManagementCards(ctx, add, del));
}

// Values are loaded from the simulated pages, edited, saved, and checked at their byte offsets in
// pages 1, 2 and 3; a reload then reads edt1 back.
TEST_F(InfoCommands, ParametersLoadAndSaveRoundTrip)
{
    sim->withState([](SimState &s) {
        s.model = QStringLiteral("G4");
        s.page1 = QByteArray("V1.00.00") + QByteArray::fromHex("400309 0a 03 ff 10 ff");
    });
    machine.Model = QStringLiteral("G4");
    TerminalParamFields f = LoadTerminalParams(ctx);
    EXPECT_EQ(f.E_pass, "0777");
    EXPECT_EQ(f.E_Sleep, "10");
    EXPECT_EQ(f.E_vol, "3");
    EXPECT_TRUE(f.cbb1Enabled) << "G4 has page 3";
    EXPECT_TRUE(f.grp1Enabled) << "G4 has the extended page";

    f.E_pass = "";
    f.E_vol = "9";
    f.E_Record = "6000";
    f.edt1 = QStringLiteral("Palvenora");
    f.cbb2 = 1;
    ASSERT_TRUE(SaveTerminalParams(ctx, f));
    // A successful save writes the success line to the report.
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("设置考勤机参数成功")));
    const SimState s = sim->snapshot();
    EXPECT_EQ(s.page1.mid(8, 8), QByteArray::fromHex("000000 0a 05 ff 10 ff"));
    EXPECT_EQ(s.page2.mid(8, 3), QByteArray::fromHex("001388"));
    EXPECT_EQ(quint8(s.page3[14]), 1);
    EXPECT_EQ(LoadTerminalParams(ctx).edt1, "Palvenora");

    // A failing return code on the page 2 write fails the whole save and ends the report with the
    // failure line.
    sim->addFault({cmd::WriteParamPage2, SimFault::ReturnCode, 1});
    EXPECT_FALSE(SaveTerminalParams(ctx, f));
    EXPECT_TRUE(report.lines.last().endsWith(QStringLiteral("设置考勤机参数失败")));
}

TEST_F(InfoCommands, FailedReadsLeaveZerosAndReport)
{
    // A Silence fault not tied to one command leaves the reads unanswered, so the fields fall back
    // to empty text and zeros.
    sim->addFault({std::nullopt, SimFault::Silence, 0, 1, -1});
    machine.Model = QStringLiteral("K8");
    const TerminalParamFields f = LoadTerminalParams(ctx);
    EXPECT_EQ(f.E_pass, "");
    EXPECT_EQ(f.E_Sleep, "0");
    EXPECT_FALSE(f.grp1Enabled);
    EXPECT_EQ(report.lines.size(), 2) << "pages 1 and 2 report, the others are quiet";
}

} // namespace

// A save fails if either the page 3 or the extended page write returns an error, and a failed page
// 2 read sets readOk to false.
TEST_F(InfoCommands, AParameterPageNotWrittenFailsTheSave)
{
    sim->withState([](SimState &s) { s.model = QStringLiteral("G4"); });
    machine.Model = QStringLiteral("G4");
    bool readOk = false;
    TerminalParamFields f = LoadTerminalParams(ctx, &readOk);
    EXPECT_TRUE(readOk);
    ASSERT_TRUE(f.grp1Enabled && f.cbb1Enabled);

    // Each pass adds a fault for one more page and expects the save to fail with the failure line.
    for (quint8 page : {cmd::WriteParamPage3, cmd::WriteExtendedPage}) {
        sim->addFault({page, SimFault::ReturnCode, 1});
        EXPECT_FALSE(SaveTerminalParams(ctx, f)) << int(page);
        EXPECT_TRUE(report.lines.last().endsWith(QStringLiteral("设置考勤机参数失败")));
    }

    sim->addFault({cmd::ReadParamPage2, SimFault::ReturnCode, 1});
    LoadTerminalParams(ctx, &readOk);
    EXPECT_FALSE(readOk);
}
