// The terminal registry on both databases: numbers, duplicates, the rows an addition writes, a
// modification, a deletion and the list by device group.

#include "core/security/Scrambler.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/registry/MachineNumbers.h"
#include "terminals/registry/TerminalRegistry.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::Backend;

namespace {

// Machine numbers take anything up to 4294967295, the largest unsigned 32-bit value; terminal
// numbers stop at 2147483647, the largest signed one. Leading zeros and surrounding spaces are
// dropped, and signs, exponents, hex prefixes, empty text and digits outside ASCII are refused by
// both.
TEST(MachineNumbers, AcceptDecimalDigitsUpToFourBytes)
{
    struct Case {
        const char *typed;
        const char *machine; // "" = refused
        const char *terminal;
    };
    const Case cases[] = {
        {"007", "7", "7"},
        {"0", "0", "0"},
        {" 12 ", "12", "12"},
        {"2147483647", "2147483647", "2147483647"},
        {"2147483648", "2147483648", ""},
        {"4294967295", "4294967295", ""},
        {"4294967296", "", ""},
        {"99999999999999999999", "", ""},
        {"", "", ""},
        {"-1", "", ""},
        {"1e3", "", ""},
        {"0x10", "", ""},
        {"１２", "", ""}, // full-width digits are not digits here
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormalizeMachineNumber(QString::fromUtf8(c.typed)), QString::fromLatin1(c.machine));
        const auto terminal = ParseTerminalNumber(QString::fromUtf8(c.typed));
        EXPECT_EQ(terminal ? QString::number(*terminal) : QString(), QString::fromLatin1(c.terminal));
    }
}

TEST(MachineNumbers, DepartmentListKeepsOnlyNumbers)
{
    EXPECT_EQ(DepartmentIds(QStringLiteral("0,3,7")), (std::vector<int>{0, 3, 7}));
    // Items that are not whole numbers, "x" and "7) or 1=1 --", are dropped, leaving only 0.
    EXPECT_EQ(DepartmentIds(QStringLiteral("0,x,7) or 1=1 --")), (std::vector<int>{0}));
}

// Seeds Ann and Bo in department 3 and Cy in department 4; Ann already holds a right on terminal 7
// with flag 1, so the addition tests can tell a kept right from a new one.
class Registry : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        exec("insert into Userinfo (Userid, Name, Deptid) values ('1', 'Ann', 3)");
        exec("insert into Userinfo (Userid, Name, Deptid) values ('2', 'Bo', 3)");
        exec("insert into Userinfo (Userid, Name, Deptid) values ('9', 'Cy', 4)");
        exec("insert into UserPower (Userid, ClientNumber, PowerFlag) values ('1', 7, 1)");
    }

    // Fails the test with the SQL text when the statement does not run.
    void exec(const char *sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }

    QSqlDatabase db() const { return database->db(); }

    // Returns the first column of the first row, so it serves for count(*) and for a single value
    // such as a flag.
    int count(const QString &sql) const
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toInt();
    }

    // Numbers are passed as typed text so tests can feed raw input through the registry's own
    // checks.
    static TerminalFields tcpTerminal(const char *number, const char *machine, const char *name = "Gate")
    {
        TerminalFields f;
        f.clientNumber = QString::fromLatin1(number);
        f.machineNo = QString::fromLatin1(machine);
        f.name = QString::fromLatin1(name);
        f.linkMode = core::LinkMode::Tcp;
        f.address = QStringLiteral("10.0.0.7");
        f.password = QStringLiteral("68093");
        f.port = QStringLiteral("5010");
        f.groupName = QStringLiteral("devicegroup2"); // stored "DeviceGroup2": letter case does not count
        return f;
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
};

TEST_P(Registry, AddWritesTheRowItsOperatorAndTheOfferedRightsInOneGo)
{
    // "007" becomes terminal 7, and departments {0, 3} decide who gets a right on it.
    const RegistryResult r = AddTerminal(db(), tcpTerminal("007", "0042"), 5, std::vector<int>{0, 3});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.clientNumber, 7u);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("select Clientid, ClientName, LinkMode, IPaddress, Baudrate, CommPWD, CommPort, FloorID, "
                                      "MachineType from FingerClient where ClientNumber = 7")) && q.next());
    // Machine number "0042" is stored without its leading zeros.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("42"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Gate"));
    // TCP is stored as link mode 1; the serial terminal later in this file reads back as 2.
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(q.value(4).isNull());
    EXPECT_NE(q.value(5).toString(), QStringLiteral("68093")); // never in clear
    EXPECT_EQ(core::UnscrambleText(q.value(5).toString(), core::ScrambleKey::TerminalPassword), QStringLiteral("68093"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("5010"));
    // The group name, typed in another letter case, resolves to floor 2.
    EXPECT_EQ(q.value(7).toInt(), 2);
    EXPECT_EQ(q.value(8).toInt(), 2011);
    EXPECT_EQ(count(QStringLiteral("select count(*) from OpClient where OPid = 5 and ClientNumber = 7")), 1);
    // Ann's existing right keeps its flag; Bo gets one; Cy is in another department.
    EXPECT_EQ(count(QStringLiteral("select count(*) from UserPower where ClientNumber = 7")), 2);
    EXPECT_EQ(count(QStringLiteral("select PowerFlag from UserPower where ClientNumber = 7 and Userid = '1'")), 1);
}

// Each case is refused before any write, so afterwards the terminal and rights tables still hold
// only the first terminal and Ann's seeded right.
TEST_P(Registry, AddRefusesIncompleteAndDuplicateInputWithoutWriting)
{
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("1", "100"), 5, std::nullopt).ok());
    struct Case {
        const char *number, *machine, *name;
        RegistryOutcome outcome;
    };
    // An empty number, a non-digit machine number, a blank name, a machine number past 4294967295
    // and a terminal number past 2147483647 are incomplete. "0100" normalizes to "100", which is
    // already taken.
    const Case cases[] = {
        {"", "5", "A", RegistryOutcome::Incomplete},
        {"2", "x5", "A", RegistryOutcome::Incomplete},
        {"2", "5", " ", RegistryOutcome::Incomplete},
        {"2", "4294967296", "A", RegistryOutcome::Incomplete},
        {"2147483648", "5", "A", RegistryOutcome::Incomplete},
        {"1", "5", "A", RegistryOutcome::Duplicate},   // terminal number taken
        {"2", "0100", "A", RegistryOutcome::Duplicate}, // machine number taken, written otherwise
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.number) + "/" + c.machine);
        EXPECT_EQ(AddTerminal(db(), tcpTerminal(c.number, c.machine, c.name), 5, std::vector<int>{3}).outcome, c.outcome);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from FingerClient")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from UserPower")), 1);
}

TEST_P(Registry, LargestMachineNumberIsStoredAndTheNextTerminalNumberFollowsTheHighest)
{
    // With no terminals the next number is 1; after 9 and 10 it is 11, one past the highest, not a
    // count of terminals.
    EXPECT_EQ(NextClientNumber(db()), 1u);
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("9", "4294967295"), 5, std::nullopt).ok());
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("10", "3"), 5, std::nullopt).ok());
    EXPECT_EQ(NextClientNumber(db()), 11u);
    // The largest machine number is stored whole as text.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FingerClient where Clientid = '4294967295'")), 1);
}

TEST_P(Registry, ModifyKeepsItsOwnMachineNumberButNotAnothers)
{
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("1", "100"), 5, std::nullopt).ok());
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("2", "200"), 5, std::nullopt).ok());

    // Same terminal and machine number as before, so keeping its own machine number is not a
    // duplicate.
    TerminalFields same = tcpTerminal("1", "100", "Renamed");
    same.linkMode = core::LinkMode::Serial;
    same.address = QStringLiteral("3");
    same.groupName.clear();
    RegistryResult r = ModifyTerminal(db(), same);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.oldMachineNo, QStringLiteral("100"));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("select ClientName, LinkMode, IPaddress, Baudrate, FloorID from FingerClient where ClientNumber = 1"))
                && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Renamed"));
    // Serial mode reads back as 2, with the address in the IP column, baud rate "1", and floor -1
    // for the cleared group.
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("3"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("1"));
    EXPECT_EQ(q.value(4).toInt(), -1);

    // Taking terminal 2's machine number is a duplicate; an unknown terminal number is not found;
    // a machine number beyond the signed 32-bit range is accepted.
    EXPECT_EQ(ModifyTerminal(db(), tcpTerminal("1", "200")).outcome, RegistryOutcome::Duplicate);
    EXPECT_EQ(ModifyTerminal(db(), tcpTerminal("3", "300")).outcome, RegistryOutcome::NotFound);
    r = ModifyTerminal(db(), tcpTerminal("1", "3000000000"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from FingerClient where Clientid = '3000000000'")), 1);
}

TEST_P(Registry, DeleteRemovesTheTerminalsRowsAndKeepsItsRecords)
{
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("7", "70"), 5, std::vector<int>{3}).ok());
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("8", "80"), 5, std::vector<int>{3}).ok());
    exec("insert into Checkinout (Userid, CheckTime, CheckType, Sensorid) values ('1', '2026-01-02 08:00:00', 0, 7)");
    // Removes the terminal with its rights and operator rows, but not the punches recorded on
    // sensor 7 or the other terminal.
    ASSERT_TRUE(DeleteTerminal(db(), 7));
    for (const char *table : {"FingerClient", "UserPower", "OpClient"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where ClientNumber = 7").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(count(QStringLiteral("select count(*) from FingerClient where ClientNumber = 8")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Checkinout where Sensorid = 7")), 1);
}

TEST_P(Registry, ListByGroupBindsTheNameAndShowsOnlyTheOperatorsTerminals)
{
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("1", "10"), 5, std::nullopt).ok());
    ASSERT_TRUE(AddTerminal(db(), tcpTerminal("2", "20"), 6, std::nullopt).ok()); // another operator's
    TerminalFields ungrouped = tcpTerminal("3", "30");
    ungrouped.groupName.clear();
    ASSERT_TRUE(AddTerminal(db(), ungrouped, 5, std::nullopt).ok());
    // Creates a group whose name, quotes included, equals the text used below; it holds no
    // terminals.
    exec("insert into DeviceGroup (devicegroupname) values ('O''Brien'' or ''1''=''1')");
    MachineListModel list;
    // The group name matches in any letter case, and operator 6's terminal in the same group is
    // left out.
    ASSERT_TRUE(list.FillMachineListByGroup(db(), 5, QStringLiteral("DEVICEGROUP2")));
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.subItem(0, subitem::ClientNumber), QStringLiteral("1"));
    // Zero rows show the name was compared as one whole value: read as SQL, its or-clause would
    // have matched everything.
    ASSERT_TRUE(list.FillMachineListByGroup(db(), 5, QStringLiteral("O'Brien' or '1'='1")));
    EXPECT_EQ(list.rowCount(), 0);
    // An unknown group gives an empty list, not a failure.
    ASSERT_TRUE(list.FillMachineListByGroup(db(), 5, QStringLiteral("no such group")));
    EXPECT_EQ(list.rowCount(), 0);
    // Without a group the operator's two terminals are listed, the ungrouped one included.
    ASSERT_TRUE(list.FillMachineList(db(), MachineListScope::OperatorTerminals, 5));
    EXPECT_EQ(list.rowCount(), 2);
}

// Runs every registry test on both SQLite and Postgres.
INSTANTIATE_TEST_SUITE_P(Backends, Registry, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
