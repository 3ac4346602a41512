// Adding, renaming and deleting device groups on both databases: names without regard to case,
// hostile names kept as data, and terminals leaving a deleted group.

#include "personnel/trees/DeviceGroups.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

// Each test starts from a new schema, which already holds the five shipped groups.
class DeviceGroupEdit : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
    }
    QSqlDatabase db() const { return schema->db(); }
    // Returns the FloorID of the terminal with that client number, which holds the id of its
    // device group.
    int floorOf(int clientNumber) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("select FloorID from FingerClient where ClientNumber = :cn"));
        q.bindValue(QStringLiteral(":cn"), clientNumber);
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toInt();
    }
    std::unique_ptr<testsupport::SchemaDatabase> schema;
};

TEST_P(DeviceGroupEdit, AddThreeInARowAndRefuseANameThatExistsInAnyCase)
{
    // The name carries SQL text. Storing and finding it unchanged shows it is kept as data.
    const QString hostile = QStringLiteral("x'); drop table FingerClient; --");
    for (const QString &name : {QStringLiteral("Gate"), QStringLiteral("Canteen"), hostile})
        EXPECT_EQ(AddDeviceGroup(db(), name), GroupEdit::Done) << name.toStdString();
    EXPECT_EQ(AddDeviceGroup(db(), QStringLiteral("GATE")), GroupEdit::Exists);
    // This is the shipped DeviceGroup1 in another case.
    EXPECT_EQ(AddDeviceGroup(db(), QStringLiteral("devicegroup1")), GroupEdit::Exists);
    EXPECT_EQ(AddDeviceGroup(db(), QStringLiteral("  ")), GroupEdit::Empty);
    // A 161-character name is refused with the same result as a blank one.
    EXPECT_EQ(AddDeviceGroup(db(), QString(161, QLatin1Char('g'))), GroupEdit::Empty);
    const QStringList names = DeviceGroupNames(db());
    // mid(5) skips the five shipped groups, leaving the added ones in the order they were added.
    EXPECT_EQ(names.mid(5), (QStringList{"Gate", "Canteen", hostile}));
    EXPECT_TRUE(DeviceGroupId(db(), hostile).has_value());
    QSqlQuery q(db());
    // The count succeeding shows FingerClient still exists after the hostile name was stored.
    EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from FingerClient")));
}

TEST_P(DeviceGroupEdit, RenameRefusesAnotherGroupsNameButAllowsItsOwnInOtherCase)
{
    ASSERT_EQ(AddDeviceGroup(db(), QStringLiteral("Gate")), GroupEdit::Done);
    // The old name is matched without regard to case. Taking another group's name, in any case, is
    // refused.
    EXPECT_EQ(RenameDeviceGroup(db(), QStringLiteral("gate"), QStringLiteral("DeviceGroup2")), GroupEdit::Exists);
    EXPECT_EQ(RenameDeviceGroup(db(), QStringLiteral("gate"), QStringLiteral("GATE")), GroupEdit::Done);
    // After the rename to "GATE", the group is still found by "Gate".
    EXPECT_EQ(RenameDeviceGroup(db(), QStringLiteral("Gate"), QStringLiteral("Main gate")), GroupEdit::Done);
    EXPECT_EQ(RenameDeviceGroup(db(), QStringLiteral("nobody"), QStringLiteral("x")), GroupEdit::NotFound);
    EXPECT_TRUE(DeviceGroupNames(db()).contains(QStringLiteral("Main gate")));
    EXPECT_FALSE(DeviceGroupNames(db()).contains(QStringLiteral("GATE")));
}

TEST_P(DeviceGroupEdit, DeleteMovesItsTerminalsOutOfEveryGroup)
{
    const int second = *DeviceGroupId(db(), QStringLiteral("DeviceGroup2"));
    const int third = *DeviceGroupId(db(), QStringLiteral("DeviceGroup3"));
    QSqlQuery q(db());
    // Terminals 1 and 2 go into the second group and terminal 3 into the third.
    for (const auto &[number, floor] : {std::pair{1, second}, std::pair{2, second}, std::pair{3, third}}) {
        q.prepare(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, FloorID) values (:n, :id, 'T', :floor)"));
        q.bindValue(QStringLiteral(":n"), number);
        q.bindValue(QStringLiteral(":id"), QString::number(number));
        q.bindValue(QStringLiteral(":floor"), floor);
        ASSERT_TRUE(q.exec());
    }
    // The group is named in upper case. Its terminals get FloorID -1 and the third group's
    // terminal keeps its group.
    EXPECT_EQ(DeleteDeviceGroup(db(), QStringLiteral("DEVICEGROUP2")), GroupEdit::Done);
    EXPECT_EQ(floorOf(1), -1);
    EXPECT_EQ(floorOf(2), -1);
    EXPECT_EQ(floorOf(3), third);
    EXPECT_FALSE(DeviceGroupId(db(), QStringLiteral("DeviceGroup2")));
    EXPECT_EQ(DeleteDeviceGroup(db(), QStringLiteral("DeviceGroup2")), GroupEdit::NotFound);
}

INSTANTIATE_TEST_SUITE_P(Backends, DeviceGroupEdit, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
