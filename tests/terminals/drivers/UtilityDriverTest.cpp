// The terminal drivers with the utility operations: batch code 35 sends the status names the
// Status table holds when the operation is posted, and the single-terminal door and administrator
// commands act on the highlighted terminal and tell their own failures. On SQLite and PostgreSQL.

#include "../SimulatedTerminalRig.h"
#include "../link/LinkTestSupport.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageTexts.h"
#include "core/shutdown/ClosingFlag.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/SingleCommand.h"
#include "terminals/params/RingTimes.h"
#include "terminals/params/TerminalParamValues.h"
#include "terminals/protocol/CommandCodes.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::Backend;

namespace {

// One backend per instance. A single terminal, client 1 with Clientid '21', is registered in
// FingerClient and backed by a simulator with machine number 21 and model K639. TerminalDrivers
// runs both batch and single commands against it through the rig's worker and runner.
class UtilityDriver : public ::testing::TestWithParam<Backend>, protected SimulatedTerminalRig {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        // These core globals outlive a single test, so each test sets them to known values first.
        core::Closing = false;
        core::OpRunning = false;
        core::SureChecked = 2;
        core::setCurrentLanguage(QString()); // the built-in texts
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        dm = std::make_unique<core::TDM>();
        ASSERT_TRUE(dm->ConnectTo(database->info())) << dm->lastError().toStdString();

        // Machine number 21 matches the Clientid '21' written into FingerClient below.
        sim->withState([](simterminal::SimState &s) {
            s.machineNo = 21;
            s.model = QStringLiteral("K639");
        });
        simServer = host.startTcpServer(sim);
        ASSERT_NE(simServer, nullptr);
        // The simulator's TCP port is written into CommPort as text.
        exec(QStringLiteral(
                 "insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort) "
                 "values (1, '21', 'Lobby', 1, '127.0.0.1', '%1')")
                 .arg(simServer->port()));
        // Status is emptied and refilled, so the status-name test sees exactly these five rows.
        exec(QStringLiteral("delete from Status"));
        exec(QStringLiteral("insert into Status (Statusid, StatusChar, StatusText) values (0, 'I', 'In'), "
                            "(1, 'O', 'Out'), (2, 'B', 'Break'), (3, '3', '3'), (4, 'L', 'Late')"));
        // The one terminal must be listed. Checking it makes it the target of batch commands, and
        // row 0 is the row the single commands act on.
        ASSERT_TRUE(list.FillMachineList(dm->ADOConnection1(), MachineListScope::AllTerminals));
        ASSERT_EQ(list.rowCount(), 1);
        list.setAllChecked(true);
        drivers = std::make_unique<TerminalDrivers>(
            list, worker, runner,
            DriverEnvironment{[] { return linktest::fastOptions(); },
                              [this] { return std::optional<core::DbConnectionInfo>(dm->connectionInfo()); },
                              [] { return -1; },
                              {}});
    }
    void TearDown() override
    {
        // The worker is shut down, allowing up to 5000 ms, before the drivers and data module are
        // released, since its jobs use them.
        worker.shutdown(5000);
        drivers.reset();
        dm.reset();
        core::OpRunning = false;
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(dm->ADOConnection1());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
    }
    // Returns nullopt when the command did not start. Otherwise it waits up to 5 s for the
    // completion callback and returns its result, or nullopt if no callback came in time.
    std::optional<bool> runSingle(int code)
    {
        std::optional<bool> result;
        if (!drivers->RunSingleCommand(code, 0, [&](bool ok) { result = ok; }))
            return std::nullopt;
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
        return result;
    }

    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<testsupport::SchemaDatabase> database;
    std::unique_ptr<core::TDM> dm;
};

TEST_P(UtilityDriver, StatusNamesGoToTheCheckedTerminalsAsTheTableHoldsThem)
{
    EXPECT_TRUE(TerminalDrivers::HasOperation(batch::UpdateStatusNames));
    EXPECT_TRUE(TerminalDrivers::HasOperation(batch::SetBellTimes));

    // The spy is made before the command is posted, and isEmpty is checked before wait, so a
    // finish signal sent early is not missed.
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    // The confirmation question the batch command asks is answered yes.
    ui.setNextAnswer(true);
    ASSERT_TRUE(drivers->RunBatchCommand(batch::UpdateStatusNames));
    // Taken when posted: a change made now does not reach this run.
    exec(QStringLiteral("update Status set StatusText = 'Changed' where Statusid = 0"));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));

    const QByteArray sent = sim->snapshot().statusNames;
    // K639 terminals keep the wide user records: 20-byte slots of UTF-16.
    ASSERT_EQ(sent.size(), 321);
    EXPECT_EQ(quint8(sent[0]), 3) << "status 3 still named \"3\" ends the list";
    // Slot n starts at byte 1 + 20n. Slot 0 starts at 1. Slot 2 starts at 41, and its five
    // characters take 10 bytes.
    EXPECT_EQ(sent.mid(1, 20), QByteArray::fromHex("0049006e").leftJustified(20, '\0'));
    EXPECT_EQ(sent.mid(41, 10), QByteArray::fromHex("0042007200650061006b"));
    // From byte 61 on, the 13 slots not sent (260 bytes) are zero.
    EXPECT_EQ(sent.mid(61), QByteArray(260, '\0'));
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("更新考勤状态"));
    EXPECT_EQ(ui.progressLines.filter(QStringLiteral("1[Lobby]设置终端状态列表成功")).size(), 1)
        << ui.progressLines.join('|').toStdString();
    // Success marks the row online with "1".
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("1"));
}

TEST_P(UtilityDriver, DoorAndAdministratorsOnTheHighlightedTerminal)
{
    // Each command starts while the previous one's link may still be closing.
    ASSERT_EQ(runSingle(single::OpenDoor), true);
    EXPECT_EQ(sim->snapshot().doorsOpened, 1);
    // Ends the single-command session before the next one starts.
    drivers->CloseSingleCommand();

    ASSERT_EQ(runSingle(single::ClearAdministrators), true);
    EXPECT_EQ(sim->snapshot().adminClears, 1);
    drivers->CloseSingleCommand();
    EXPECT_TRUE(ui.infos().empty());

    // A refusal: the command's own message, the terminal marked offline.
    sim->addFault({cmd::OpenDoor, simterminal::SimFault::ReturnCode, 1});
    ASSERT_EQ(runSingle(single::OpenDoor), false);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("软件开门失败"));
    EXPECT_EQ(ui.infos()[0].icon, 2);
    // A failure marks row 0 offline with "0".
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("0"));

    sim->addFault({cmd::ClearAdministrators, simterminal::SimFault::ReturnCode, 1});
    // The next run waits for the worker to go idle first, so the failed door command has finished
    // before the administrator command is posted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.isBusy(); }, 5000));
    ASSERT_EQ(runSingle(single::ClearAdministrators), false);
    ASSERT_EQ(ui.infos().size(), 2u);
    EXPECT_EQ(ui.infos()[1].message, QStringLiteral("清除管理员失败"));
}

TEST_P(UtilityDriver, OnlyAFailedNetworkReadTellsTheOperator)
{
    // A Wi-Fi client whose terminal refuses the Wi-Fi read: offline, but no message of its own.
    sim->withState([](simterminal::SimState &s) {
        s.network[25] = 3;
        s.wifiSupported = false;
    });
    // The Wi-Fi read is sent once and refused. The command fails without showing a message.
    ASSERT_EQ(runSingle(single::Network), false);
    EXPECT_EQ(sim->requestsOf(cmd::ReadWifi).size(), 1u);
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("0"));

    // A refused ReadNetwork is the case that produces "获取网络参数失败" as an info message.
    sim->addFault({cmd::ReadNetwork, simterminal::SimFault::ReturnCode, 1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.isBusy(); }, 5000));
    ASSERT_EQ(runSingle(single::Network), false);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("获取网络参数失败"));
}

TEST_P(UtilityDriver, TheNetworkStepKeepsWhatItReadForTheDialog)
{
    sim->withState([](simterminal::SimState &s) {
        s.network[25] = 3;
        s.wifiName = "office";
        s.wifiPassword = "secret";
    });
    ASSERT_EQ(runSingle(single::Network), true);
    // The reads stay with the drivers after the command ends, until CloseSingleCommand. The 27
    // network bytes keep byte 25 as the simulator set it.
    const SingleCommandReads reads = drivers->OpenTerminalReads();
    ASSERT_EQ(reads.netParams.size(), 27);
    EXPECT_EQ(quint8(reads.netParams[25]), 3);
    EXPECT_EQ(reads.netParams.left(4), QByteArray::fromHex("c0a800da"));
    EXPECT_EQ(reads.wifi.name, QStringLiteral("office"));
    EXPECT_EQ(reads.wifi.password, QStringLiteral("secret"));
    drivers->CloseSingleCommand();
    // Closing the command empties the kept reads.
    EXPECT_TRUE(drivers->OpenTerminalReads().netParams.isEmpty());
}

TEST_P(UtilityDriver, ParametersGoToTheTerminalAndAreRecordedWithoutThePassword)
{
    testsupport::TempProgramFolder folder;
    const QString file = folder.file(QStringLiteral("MachineInfo.dat"));
    EXPECT_FALSE(TerminalDrivers::HasOperation(batch::SetParameters)) << "never without the dialog's fields";

    BatchInputs inputs;
    inputs.params = DefaultParamFields();
    inputs.params->E_vol = QStringLiteral("1");
    // A password is set so the recorded file can be checked for its absence.
    inputs.params->E_pass = QStringLiteral("4321");
    inputs.params->cbb1Enabled = true;
    // A successful run records the parameters in this file under section TCParam.
    inputs.tcParamFile = file;
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    ui.setNextAnswer(true);
    ASSERT_TRUE(drivers->RunBatchCommand(batch::SetParameters, inputs));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
    // The volume value 1 reaches byte 12 of parameter page 1.
    EXPECT_EQ(quint8(sim->snapshot().page1[12]), 1);
    platform::IniFile tcParam(file);
    EXPECT_EQ(tcParam.readString("TCParam", "Volume"), QStringLiteral("1"));
    EXPECT_FALSE(tcParam.valueExists("TCParam", "CommPassword"));

    // Page 3 refused: the terminal counts as failed and nothing is recorded.
    tcParam.eraseSection("TCParam");
    sim->addFault({cmd::WriteParamPage3, simterminal::SimFault::ReturnCode, 1});
    finished.clear();
    ui.setNextAnswer(true);
    ASSERT_TRUE(drivers->RunBatchCommand(batch::SetParameters, inputs));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
    EXPECT_FALSE(tcParam.sectionExists("TCParam"));
    EXPECT_EQ(ui.progressLines.filter(QStringLiteral("设置考勤机参数失败")).size(), 1)
        << ui.progressLines.join('|').toStdString();
}

TEST_P(UtilityDriver, BellsDeletedFromTheStoredListAreClearedOnTheTerminal)
{
    testsupport::TempProgramFolder folder;
    platform::IniFile file(MachineInfoPath());
    const std::vector<BellRow> stored{{QStringLiteral("08:00"), 62}, {QStringLiteral("12:00"), 62},
                                      {QStringLiteral("13:00"), 62}, {QStringLiteral("18:00"), 62}};
    // Four stored rows make the next free slot 5.
    ASSERT_TRUE(SaveRingTimes(file, stored));
    RingTimeList list = LoadRingTimes(file);
    ASSERT_EQ(list.firstFreeSlot, 5);
    list.rows.erase(list.rows.begin() + 1, list.rows.begin() + 3); // 12:00 and 13:00 go

    BatchInputs inputs;
    inputs.bells = list.rows;
    // firstFreeSlot stays 5, the value from the four-row list, though only two rows remain. The
    // terminal's third and fourth slots end up zeroed.
    inputs.bellFirstFreeSlot = list.firstFreeSlot;
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    ui.setNextAnswer(true);
    ASSERT_TRUE(drivers->RunBatchCommand(batch::SetBellTimes, inputs));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(10000));
    // The shortened list is saved only after the terminal run, and reloading it gives two rows.
    ASSERT_TRUE(SaveRingTimes(file, list.rows));

    const simterminal::SimState s = sim->snapshot();
    EXPECT_EQ(s.bells[0], QByteArray::fromHex("08003e"));
    EXPECT_EQ(s.bells[1], QByteArray::fromHex("12003e")) << "18:00 moves up";
    EXPECT_EQ(s.bells[2], QByteArray::fromHex("000000"));
    EXPECT_EQ(s.bells[3], QByteArray::fromHex("000000"));
    EXPECT_EQ(LoadRingTimes(file).rows.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Backends, UtilityDriver, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
