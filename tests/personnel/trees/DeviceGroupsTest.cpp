// Device groups: their stored names in id order on a database of either kind, and the names they
// are shown with: the five groups every database starts with and the tree's root follow the
// language, any other name shows as stored.

#include "core/language/LanguageTexts.h"
#include "personnel/trees/DeviceGroups.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

class DeviceGroupsDatabaseTest : public ::testing::TestWithParam<Backend> {};

TEST_P(DeviceGroupsDatabaseTest, NamesInIdOrderAsStored)
{
    PALVENORA_REQUIRE_BACKEND(GetParam());
    testsupport::SchemaDatabase schema(GetParam());
    ASSERT_TRUE(schema.ok()) << schema.error().toStdString();
    // A new database starts with the five shipped groups.
    EXPECT_EQ(DeviceGroupNames(schema.db()),
              (QStringList{"DeviceGroup1", "DeviceGroup2", "DeviceGroup3", "DeviceGroup4", "DeviceGroup5"}));
    QSqlQuery q(schema.db());
    for (const char *sql : {"DELETE FROM DeviceGroup", "INSERT INTO DeviceGroup (devicegroupid, devicegroupname) VALUES (7, 'Gate')",
                            "INSERT INTO DeviceGroup (devicegroupid, devicegroupname) VALUES (3, 'Canteen')"})
        ASSERT_TRUE(q.exec(QLatin1String(sql))) << q.lastError().text().toStdString();
    EXPECT_EQ(DeviceGroupNames(schema.db()), (QStringList{"Canteen", "Gate"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DeviceGroupsDatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

class DeviceGroupNamesShown : public ::testing::Test {
protected:
    ~DeviceGroupNamesShown() override { core::setCurrentLanguage(QString()); }
    testsupport::TempProgramFolder folder; // the shipped language files
};

TEST_F(DeviceGroupNamesShown, ShippedGroupsAndTheRootFollowTheLanguage)
{
    const struct {
        const char *language; // "": the built-in texts
        const char *stored;
        const char *shown;
    } cases[] = {
        {"", "DeviceGroup1", "设备组1"},
        {"", "DeviceGroup5", "设备组5"},
        {"Chinese", "DeviceGroup3", "设备组3"},
        {"English", "DeviceGroup3", "DeviceGroup3"},
        // Names an operator gave are never translated, even when they look like a shipped one.
        {"", "DeviceGroup6", "DeviceGroup6"},
        {"", "DeviceGroup0", "DeviceGroup0"},
        {"", "devicegroup1", "devicegroup1"},
        {"", "DeviceGroup1 ", "DeviceGroup1 "},
        {"", "DeviceGroup12", "DeviceGroup12"},
        {"", "Gate", "Gate"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        core::setCurrentLanguage(QString::fromUtf8(c.language));
        EXPECT_EQ(DeviceGroupDisplayName(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown))
            << c.language << " " << c.stored;
    }

    core::setCurrentLanguage(QString());
    EXPECT_EQ(DeviceGroupRootText(), QStringLiteral("全部设备组"));
    core::setCurrentLanguage(QStringLiteral("English"));
    EXPECT_EQ(DeviceGroupRootText(), QStringLiteral("All Device Group"));
}

} // namespace
