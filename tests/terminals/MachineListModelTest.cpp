// The terminal list: filling from FingerClient, check marks, online marks and the current terminal.

#include "core/security/Scrambler.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/machine/CurrentMachine.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::Backend;

namespace {

// Runs against each database backend, guarded by PALVENORA_REQUIRE_BACKEND; every test starts from
// the three FingerClient rows and OpClient assignments that SetUp inserts.
class MachineList : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        // The stored password is scrambled with the terminal password key, and the model must give
        // 1234 back unscrambled.
        const QString pwd = core::ScrambleText(QStringLiteral("1234"), core::ScrambleKey::TerminalPassword);
        // Terminal 7 sets every column, including LinkMode 2, which loads as serial, and a
        // CommPort 'abc' that is not a number.
        exec(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort, "
                            "CommPWD, Baudrate, RecStatus, FloorID, DeviceType, deviceflag) values "
                            "(7, '70', 'Back', 2, '3', 'abc', '', '3', 2, 4, 1, 5)"));
        QSqlQuery q(database->db());
        // Terminal 3 has the largest machine number and no port or baud rate, so the list shows
        // the defaults 33302 and 5 for it.
        q.prepare(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPWD) "
                                 "values (3, '4294967295', 'Gate', 1, '10.0.0.3', :pwd)"));
        q.bindValue(QStringLiteral(":pwd"), pwd);
        ASSERT_TRUE(q.exec());
        exec(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName) values (12, '12', 'Side')"));
        // NULLs in RecStatus, FloorID and DeviceType are shown by the list as 0.
        exec(QStringLiteral("update FingerClient set RecStatus = NULL, FloorID = NULL, DeviceType = NULL where ClientNumber = 12"));
        // Operator 5 is given terminals 12 and 3, operator 6 only terminal 7.
        exec(QStringLiteral("insert into OpClient (OPid, ClientNumber) values (5, 12)"));
        exec(QStringLiteral("insert into OpClient (OPid, ClientNumber) values (5, 3)"));
        exec(QStringLiteral("insert into OpClient (OPid, ClientNumber) values (6, 7)"));
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(database->db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    // Column 0 text of each row, the number[name] caption.
    QStringList captions() const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.data(model.index(r, 0)).toString();
        return out;
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    MachineListModel model;
};

TEST_P(MachineList, OperatorSeesOwnTerminalsInNumberOrder)
{
    ASSERT_TRUE(model.FillMachineList(database->db(), MachineListScope::OperatorTerminals, 5));
    // Rows come in ClientNumber order, even though terminal 12 was assigned to the operator before
    // terminal 3.
    EXPECT_EQ(captions(), (QStringList{"3[Gate]", "12[Side]"}));
    ASSERT_TRUE(model.FillMachineList(database->db(), MachineListScope::OperatorTerminals, 99));
    EXPECT_EQ(model.rowCount(), 0) << "an operator without OpClient rows sees no terminal";
    ASSERT_TRUE(model.FillMachineList(database->db(), MachineListScope::AllTerminals));
    EXPECT_EQ(captions(), (QStringList{"3[Gate]", "7[Back]", "12[Side]"}));
}

TEST_P(MachineList, SubItemsAndDefaults)
{
    ASSERT_TRUE(model.FillMachineList(database->db(), MachineListScope::AllTerminals));
    struct Case { int row; int sub; const char *text; };
    // With all terminals, row 0 is terminal 3, row 1 is terminal 7 and row 2 is terminal 12.
    const Case cases[] = {
        {0, subitem::ClientID, "4294967295"}, {0, subitem::IPaddress, "10.0.0.3"}, {0, subitem::Online, "0"},
        {0, subitem::Baudrate, "5"}, {0, subitem::CommPort, "33302"}, {0, subitem::CommPwd, "1234"},
        {1, subitem::Baudrate, "3"}, {1, subitem::RecStatus, "2"}, {1, subitem::FloorID, "4"},
        {1, subitem::DeviceType, "1"}, {1, subitem::CommPwd, ""}, {1, subitem::DeviceFlag, "5"},
        {2, subitem::RecStatus, "0"}, {2, subitem::FloorID, "0"}, {2, subitem::DeviceType, "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(model.subItem(c.row, c.sub), QString::fromLatin1(c.text)) << c.row << "/" << c.sub;
    // Column 1 + index shows a sub-item: the display role hides CommPwd, while SubItemRole returns
    // it unscrambled.
    EXPECT_EQ(model.data(model.index(0, 1 + subitem::CommPwd)).toString(), "") << "the password is never shown";
    EXPECT_EQ(model.data(model.index(0, 1 + subitem::CommPwd), MachineListModel::SubItemRole).toString(), "1234");
    EXPECT_EQ(model.data(model.index(0, 1 + subitem::IPaddress)).toString(), "10.0.0.3");
}

TEST_P(MachineList, RefillChecksAllAndForgetsMarksAndCaches)
{
    ASSERT_TRUE(model.FillMachineList(database->db(), MachineListScope::AllTerminals));
    // A fill checks every row.
    EXPECT_EQ(model.CountCheckedMachines(), 3);
    model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.CountCheckedMachines(), 2);
    EXPECT_EQ(model.checkedRows(), (std::vector<int>{0, 2}));

    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    model.setOnline(0, true);
    EXPECT_FALSE(spy.isEmpty());
    EXPECT_EQ(model.subItem(0, subitem::Online), "1");
    // Icon 0 marks an online row, 1 an offline one, and 2 an online row with a status alarm; an
    // alarm on an offline row leaves it at 1.
    EXPECT_EQ(model.data(model.index(0, 0), MachineListModel::IconIndexRole).toInt(), 0);
    model.setStatusAlarm(0, true);
    EXPECT_EQ(model.data(model.index(0, 0), MachineListModel::IconIndexRole).toInt(), 2);
    model.setStatusAlarm(2, true);
    EXPECT_EQ(model.data(model.index(2, 0), MachineListModel::IconIndexRole).toInt(), 1) << "offline stays offline";
    model.setOnline(0, false);
    EXPECT_EQ(model.data(model.index(0, 0), MachineListModel::IconIndexRole).toInt(), 1);
    model.setSubItem(0, subitem::Model, QStringLiteral("K8"));
    model.setSubItem(0, subitem::DeviceInfo, QStringLiteral("V1.00.00"));

    // Refilling checks every row again and clears the online marks, the alarms and the cached
    // Model, DeviceInfo and LastDisconnect texts.
    ASSERT_TRUE(model.FillMachineList(database->db(), MachineListScope::AllTerminals));
    EXPECT_EQ(model.CountCheckedMachines(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(model.data(model.index(r, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        EXPECT_EQ(model.data(model.index(r, 0), MachineListModel::IconIndexRole).toInt(), 1);
        EXPECT_EQ(model.subItem(r, subitem::Online), "0");
        EXPECT_EQ(model.subItem(r, subitem::Model), "");
        EXPECT_EQ(model.subItem(r, subitem::DeviceInfo), "");
        EXPECT_EQ(model.subItem(r, subitem::LastDisconnect), "");
    }
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
}

TEST_P(MachineList, CurrentTerminalFromARow)
{
    ASSERT_TRUE(model.FillMachineList(database->db(), MachineListScope::AllTerminals));
    EXPECT_EQ(model.rowOfCaption(QStringLiteral("7[Back]")), 1);
    EXPECT_EQ(model.rowOfClientNumber(12), 2);
    // The machine number is matched as a 64-bit value, so 4294967295 finds row 0; a number no row
    // has gives -1.
    EXPECT_EQ(model.rowOfMachineNo(4294967295ll), 0);
    EXPECT_EQ(model.rowOfMachineNo(5), -1);

    // Set beforehand to show that loading a row clears the connection flag.
    CurMachine.Connected = true;
    LoadMachineFromRow(model, 0);
    EXPECT_EQ(CurMachine.ClientNumber, 3);
    EXPECT_EQ(CurMachine.MachineNo, 4294967295ll);
    EXPECT_EQ(CurMachine.ClientName, "Gate");
    EXPECT_EQ(CurMachine.LinkMode, core::LinkMode::Tcp);
    EXPECT_EQ(CurMachine.Address, "10.0.0.3");
    EXPECT_EQ(CurMachine.CommPwd, "1234");
    EXPECT_EQ(CurMachine.CommPort, 33302);
    EXPECT_EQ(CurMachine.DeviceType, core::DeviceType::Fingerprint);
    EXPECT_FALSE(CurMachine.Connected);
    EXPECT_EQ(CurClientNumber, "3");

    LoadMachineFromRow(model, 1);
    EXPECT_EQ(CurMachine.LinkMode, core::LinkMode::Serial);
    EXPECT_EQ(CurMachine.Address, "3") << "the COM port number on serial links";
    // 'abc' does not parse as a port, so the port falls back to 33302, the value an empty port
    // shows.
    EXPECT_EQ(CurMachine.CommPort, 33302) << "a port that is not a number";
    EXPECT_EQ(CurMachine.DeviceType, core::DeviceType::Face);
    EXPECT_EQ(CurClientNumber, "7");

    // Codes this program does not know, or no number at all, load as unknown.
    model.setSubItem(2, subitem::Linkmode, QStringLiteral("9"));
    model.setSubItem(2, subitem::DeviceType, QStringLiteral("2"));
    LoadMachineFromRow(model, 2);
    EXPECT_FALSE(CurMachine.LinkMode.has_value());
    EXPECT_FALSE(CurMachine.DeviceType.has_value());
    // An empty link mode gives no value as well.
    model.setSubItem(2, subitem::Linkmode, QString());
    LoadMachineFromRow(model, 2);
    EXPECT_FALSE(CurMachine.LinkMode.has_value()) << "an empty link mode is not USB serial";
}

INSTANTIATE_TEST_SUITE_P(Databases, MachineList, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
