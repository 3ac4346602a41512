// The rights table against the main window's real ribbon: from the 14 masks (and the operator's
// name) to the commands an operator can reach, the check boxes to and from masks, and the window
// showing what the rights allow and refusing the rest even when a command is triggered directly.

#include "core/forms/RibbonRights.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/RightsTable.h"
#include "core/rights/HasRight.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using namespace core;

// 65535 sets all 16 bits of a mask; in the admin group masks 3, 11 and 12 stay 0.
constexpr int kAll = 65535;
// The shipped "admin" group.
const RightsMasks kAdminGroup = {kAll, kAll, 0, kAll, kAll, kAll, kAll, kAll, kAll, kAll, 0, 0, kAll, kAll};

// Builds a mask from bit positions, e.g. bits({0, 2}) = 1 | 4 = 5.
int bits(std::initializer_list<int> list)
{
    int v = 0;
    for (int k : list)
        v |= 1 << k;
    return v;
}

// Masks are numbered from 1, so {13, x} is stored at index 12; every mask not named stays 0.
RightsMasks masksWith(std::initializer_list<std::pair<int, int>> masks)
{
    RightsMasks m{};
    for (const auto &[n, value] : masks)
        m[size_t(n - 1)] = value;
    return m;
}

// Commands, not the editors of the ribbon.
bool isCommand(const QString &item)
{
    // Only names starting with S_ or U_ count as commands.
    return item.startsWith(QLatin1String("S_")) || item.startsWith(QLatin1String("U_"));
}

// The commands of the ribbon an operator can reach.
QStringList reachable(const RibbonLayout &layout, const RightsMasks &masks, const QString &name)
{
    // Each command is counted once even when it sits in several groups, and the list is sorted so
    // the comparison ignores ribbon order.
    QStringList names;
    for (const auto &tab : layout)
        for (const auto &group : tab.groups)
            for (const QString &item : group.items)
                if (isCommand(item) && !names.contains(item) && CommandAllowed(masks, name, layout, item))
                    names << item;
    names.sort();
    return names;
}

// Reachable whatever the masks, so withFree adds them to every expected list.
const QStringList kFree = {"S_Exit", "S_Lock", "S_ModifyPWD", "S_ReLoad"}; // the operator toolbar is not governed

QStringList withFree(QStringList names)
{
    names += kFree;
    names.sort();
    return names;
}

class RibbonRightsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The layout is taken from the real window's ribbon, so every case runs against its actual
        // tabs and groups.
        layout = ribbonLayoutOf(window->ribbon());
    }

    RibbonLayout layout;
};

struct RightsCase {
    const char *what;
    RightsMasks masks;
    const char *name;
    QStringList commands; // besides the operator toolbar's
};

TEST_F(RibbonRightsTest, MasksGiveExactlyTheirCommands)
{
    // Every command of the ribbon, once each, less the three the window hides whatever the rights:
    // what the admin group must reach.
    QStringList everything;
    for (const auto &tab : layout)
        for (const auto &group : tab.groups)
            for (const QString &item : group.items)
                if (isCommand(item) && !everything.contains(item))
                    everything << item;
    for (const char *hidden : {"S_Init", "S_DelRec", "S_Guide"}) // hidden in the window whatever the rights
        everything.removeAll(QLatin1String(hidden));
    everything.sort();

    // Each case gives masks, an operator name and the commands besides the operator toolbar's;
    // ADMIN differs from CLERK only where a case says so.
    const std::vector<RightsCase> cases = {
        {"the admin group", kAdminGroup, "ADMIN", everything},
        {"no rights", RightsMasks{}, "CLERK", {}},
        {"ADMIN without masks 1 and 2 has no settings toolbar", RightsMasks{}, "ADMIN", {}},
        {"ADMIN keeps the operators page", masksWith({{1, 1}}), "ADMIN", {"S_ManagerUser"}},
        {"others need bit 10", masksWith({{1, 1}}), "CLERK", {}},
        {"mask 1 items by position",
         masksWith({{1, bits({0, 1, 4, 8, 10})}}),
         "CLERK",
         {"S_DB", "S_Dept", "S_Holiday", "S_ManagerUser"}},
        {"mask 2 alone shows the settings toolbar with the scheduling page",
         masksWith({{2, bits({0, 2})}}),
         "CLERK",
         {"S_ClassSet"}},
        {"personnel by name; the shared items follow the data toolbar",
         masksWith({{4, bits({0, 1, 3, 8})}}),
         "CLERK",
         {"S_AddU", "S_AllU", "S_DelU", "S_Leaving", "S_NoneU", "S_TenFinger"}}, // the last three need no right
        {"export and import of persons from mask 13 also on the personnel toolbar",
         masksWith({{4, 1 | 2}, {13, bits({0, 3, 4})}}),
         "CLERK",
         {"S_AddU", "S_AllU", "S_ExportUser", "S_ImportUser", "S_NoneU", "S_TenFinger"}},
        {"person search toolbar by mask 4 bit 7", masksWith({{4, bits({7})}}), "CLERK", {"S_SearchU"}},
        {"terminal communication of persons by position",
         masksWith({{5, bits({0, 2, 5})}}),
         "CLERK",
         {"S_DelU2", "S_DownFP"}},
        {"records: query toolbar only", masksWith({{6, bits({0, 1})}}), "CLERK", {"S_Search"}},
        {"records without the group bit", masksWith({{6, bits({1, 2})}}), "CLERK", {}},
        {"exceptions", masksWith({{7, bits({0, 3})}}), "CLERK", {"S_GroupAtt"}},
        {"statistics items at positions 4-8", masksWith({{8, bits({0, 1, 4})}}), "CLERK", {"S_Check", "S_ExportData"}},
        {"statistics without the group bit", masksWith({{8, bits({1, 2, 3, 4, 5})}}), "CLERK", {}},
        {"terminal registry", masksWith({{9, bits({0, 2})}}), "CLERK", {"S_ModifyC"}},
        {"real-time only", masksWith({{10, bits({9})}}), "CLERK", {"S_End", "S_Start"}},
        {"USB disks only", masksWith({{10, bits({10})}}), "CLERK", {"U_Backup", "U_Record", "U_Refresh", "U_Restore"}},
        {"reading records", masksWith({{10, bits({5})}}), "CLERK", {"S_ReadNewRec", "S_ReadRec", "S_ReadRecord"}},
        {"terminal commands by position",
         masksWith({{10, bits({1, 3, 4, 6, 7})}}),
         "CLERK",
         {"S_Backup", "S_ReadRecord", "S_Restore", "S_Set", "S_SetRing", "S_SyncTime"}},
        {"the initialising bit alone shows no toolbar", masksWith({{10, bits({0, 2, 8})}}), "CLERK", {}},
        {"mask 13 bit 5 is the backup", masksWith({{13, bits({0, 5})}}), "CLERK", {"S_BackupToDB"}},
        {"mask 13 bit 6 is the restore", masksWith({{13, bits({0, 6})}}), "CLERK", {"S_RestoreFromDB"}},
        {"mask 13 bit 7 is the clean-up", masksWith({{13, bits({0, 7})}}), "CLERK", {"S_DeleteDB"}},
        {"help", masksWith({{14, bits({0, 4, 5})}}), "CLERK", {"S_About", "S_Help"}},
    };
    for (const RightsCase &c : cases) {
        // The admin case's list is already the whole ribbon, so it is used as it stands instead of
        // having the free commands added.
        const QStringList expected = c.commands == everything ? everything : withFree(c.commands);
        EXPECT_EQ(reachable(layout, c.masks, QLatin1String(c.name)), expected) << c.what;
    }
}

TEST_F(RibbonRightsTest, RightsOutsideTheRibbonFollowTheirBits)
{
    // Mask 10 bit 8 and mask 4 bit 9 allow commands that are not on the ribbon.
    const RightsMasks extended = masksWith({{10, bits({8})}, {4, bits({9})}});
    for (const char *item : {"S_Setlan", "S_UnitInfo", "S_OpenDoor", "S_Message", "S_ClearMG", "C_Power4_9"})
        EXPECT_TRUE(CommandAllowed(extended, QStringLiteral("CLERK"), layout, QLatin1String(item))) << item;
    for (const char *item : {"S_OpenDoor", "C_Power4_9", "C_Power10_2"})
        EXPECT_FALSE(CommandAllowed(RightsMasks{}, QStringLiteral("CLERK"), layout, QLatin1String(item))) << item;
    // masksWith({{10, 4}}) sets bit 2 of mask 10, the bit C_Power10_2 names.
    EXPECT_TRUE(CommandAllowed(masksWith({{10, 4}}), QStringLiteral("CLERK"), layout, QStringLiteral("C_Power10_2")));
}

TEST_F(RibbonRightsTest, TabsAndSchedulingPagesFollowTheirToolbars)
{
    // Mask 2 bits 0 and 2 open the settings toolbar with one scheduling page; mask 10 bit 9 opens
    // only the real-time commands.
    const auto rights = ApplyRibbonRights(masksWith({{2, bits({0, 2})}, {10, bits({9})}}), QStringLiteral("CLERK"), layout);
    EXPECT_TRUE(rights.groups.value(QStringLiteral("dxBarManager1Bar4")));
    EXPECT_EQ(rights.pages.value(QStringLiteral("TabSheet27")), false);
    EXPECT_EQ(rights.pages.value(QStringLiteral("TabSheet28")), true);
    EXPECT_EQ(rights.pages.value(QStringLiteral("TabSheet29")), false);
    EXPECT_FALSE(rights.groups.value(QStringLiteral("dxBarManager1Bar18")));
    EXPECT_TRUE(rights.tabs.value(QStringLiteral("dxRibbon1Tab6")));
    for (const char *tab : {"dxRibbon1Tab3", "dxRibbon1Tab4", "dxRibbon1Tab5", "dxRibbon1Tab7", "dxRibbon1Tab8"})
        EXPECT_FALSE(rights.tabs.value(QLatin1String(tab), true)) << tab;
    // The system tab has no entry at all, not even a visible one.
    EXPECT_FALSE(rights.tabs.contains(QStringLiteral("dxRibbon1Tab2"))); // the system tab is not governed
}

TEST(RightsMasks, BinaryTextAndCheckBoxesRoundTrip)
{
    // The text is padded with zeros to 16 digits; 0x1FFFF has 17 bits and keeps them all.
    EXPECT_EQ(IntToBinStr(0, 16), QStringLiteral("0000000000000000"));
    EXPECT_EQ(IntToBinStr(5, 16), QStringLiteral("0000000000000101"));
    EXPECT_EQ(IntToBinStr(0x1FFFF, 16), QStringLiteral("11111111111111111"));

    // Only a group box checked stores 0; masks 3, 11 and 12 stay 0.
    EXPECT_EQ(CollectRightsMasks({"C_Power1", "C_Power4", "C_Power4_8"}), masksWith({{4, bits({0, 8})}}));
    // The data-management boxes by bit: the clean-up box is bit 7.
    EXPECT_EQ(CollectRightsMasks({"C_Power13", "C_Power13_7"}), masksWith({{13, bits({0, 7})}}));

    // The names of all the check boxes; equal sizes below prove no two share a name.
    const QSet<QString> all = [] {
        QSet<QString> names;
        for (const auto &box : rightsCheckBoxes())
            names.insert(QLatin1String(box.name));
        return names;
    }();
    EXPECT_EQ(all.size(), int(rightsCheckBoxes().size()));
    // Checking every box and reading the masks back gives every box again.
    EXPECT_EQ(ShowRightsMasks(CollectRightsMasks(all)), all);
    // The shipped admin group checks every box.
    EXPECT_EQ(ShowRightsMasks(kAdminGroup), all);
    // A mask of exactly 1, or items without their group bit, check nothing of that group.
    EXPECT_TRUE(ShowRightsMasks(masksWith({{1, 1}, {4, bits({1, 2})}})).isEmpty());
}

TEST_F(RibbonRightsTest, TheWindowShowsWhatTheRightsAllowAndRefusesTheRestWhenTriggeredDirectly)
{
    // CLERK may back up (mask 13 bits 0 and 5) and reach personnel items at mask 4 bits 0 and 1,
    // and nothing else.
    LoginUser.OPName = QStringLiteral("CLERK");
    LoginUser.Powers = masksWith({{13, bits({0, 5})}, {4, bits({0, 1})}});
    // The rights are applied first to show and hide, then the check is installed that refuses
    // commands triggered directly.
    ApplyRibbonRights(*window);
    InstallRightsCheck(*window);

    EXPECT_TRUE(window->command(QStringLiteral("S_BackupToDB"))->isVisible());
    EXPECT_FALSE(window->command(QStringLiteral("S_DeleteDB"))->isVisible());
    // Checked against the window, since the window itself is not shown here.
    EXPECT_FALSE(window->ribbon().group(QStringLiteral("dxBarManager1Bar4"))->isVisibleTo(window.get()));
    EXPECT_FALSE(window->ribbon().isTabVisible(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab6"))));
    EXPECT_TRUE(window->ribbon().isTabVisible(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab7"))));

    int ran = 0;
    // Each bound command counts its runs in ran; only S_AddU is allowed, so only it should count.
    for (const char *name : {"S_AddU", "S_DelU", "S_ManagerUser", "S_DeleteDB"})
        window->bindCommand(QLatin1String(name), [&] { ++ran; });
    window->command(QStringLiteral("S_AddU"))->trigger();
    EXPECT_EQ(ran, 1);
    for (const char *name : {"S_DelU", "S_ManagerUser", "S_DeleteDB"})
        window->command(QLatin1String(name))->trigger(); // as a shortcut or code would
    EXPECT_EQ(ran, 1);
    // Each of the three refused triggers gives one refusal message, and none of them runs.
    EXPECT_EQ(ui.infoMessages(), QStringList(3, QStringLiteral("没有操作权限！")));

    // A later login as the administrator shows everything again.
    LoginUser.OPName = QStringLiteral("ADMIN");
    LoginUser.Powers = kAdminGroup;
    // Applying again after the login change is enough: the check installed earlier now lets
    // S_DeleteDB run, so ran reaches 2.
    ApplyRibbonRights(*window);
    EXPECT_TRUE(window->command(QStringLiteral("S_DeleteDB"))->isVisible());
    EXPECT_TRUE(window->ribbon().isTabVisible(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab6"))));
    window->command(QStringLiteral("S_DeleteDB"))->trigger();
    EXPECT_EQ(ran, 2);
}

} // namespace
