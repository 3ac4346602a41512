#include "terminals/list/MachineMenuStates.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

const std::function<bool(const QString &)> allowAll = [](const QString &) { return true; };

MenuStates only(std::initializer_list<bool MenuStates::*> enabled)
{
    MenuStates s;
    for (bool MenuStates::*m : {&MenuStates::S_Setlan, &MenuStates::S_UnitInfo, &MenuStates::S_OpenDoor,
                                &MenuStates::S_Message, &MenuStates::S_ClearMG, &MenuStates::dxbrbtn1,
                                &MenuStates::dxbrbtn2, &MenuStates::dxbrlrgbtn1, &MenuStates::dxbrbtn4,
                                &MenuStates::S_updatever, &MenuStates::S_switchstatus})
        s.*m = false;
    for (bool MenuStates::*m : enabled)
        s.*m = true;
    return s;
}

struct MenuCase {
    const char *name;
    MenuRowFacts row;
    MenuStates expected;
};

} // namespace

TEST(MachineMenuStates, FollowsDeviceTypeModelAndFeatures)
{
    using M = MenuStates;
    const MenuCase cases[] = {
        {"nothing selected", {false, "0", "XR6285", ""}, only({})},
        {"face terminal", {true, "1", "FACE702", ""},
         only({&M::S_UnitInfo, &M::S_updatever, &M::S_switchstatus})},
        {"UVO has no network dialog and no door", {true, "0", "UVO", ""},
         only({&M::S_UnitInfo, &M::S_ClearMG, &M::dxbrbtn1, &M::S_updatever, &M::S_switchstatus})},
        {"photo and mobile terminal", {true, "0", "XR6285", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_OpenDoor, &M::S_Message, &M::S_ClearMG, &M::dxbrbtn1,
               &M::dxbrlrgbtn1, &M::dxbrbtn4, &M::S_updatever, &M::S_switchstatus})},
        {"administrator cards", {true, "0", "Z2", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_OpenDoor, &M::S_Message, &M::S_ClearMG, &M::dxbrbtn1,
               &M::dxbrbtn2, &M::S_updatever, &M::S_switchstatus})},
        {"R models: no door, and feature 18 keeps the administrators", {true, "0", "R917", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_Message, &M::dxbrbtn1, &M::S_updatever, &M::S_switchstatus})},
        {"Y6 has no door and keeps its administrators", {true, "0", "Y6", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_Message, &M::dxbrbtn1, &M::S_updatever, &M::S_switchstatus})},
        {"unknown model leaves every item to the command", {true, "0", "", ""}, MenuStates{true, true, true, true, true,
                                                                                           true, true, true, true, true,
                                                                                           true, true, true}},
        {"unknown face terminal", {true, "1", "", ""}, only({&M::S_UnitInfo, &M::S_updatever, &M::S_switchstatus})},
    };
    for (const MenuCase &c : cases)
        EXPECT_EQ(MachineMenuStates(c.row, allowAll), c.expected) << c.name;
}

TEST(MachineMenuStates, RightsDisableItemsButNotTheSelection)
{
    const auto noDoorNoNetwork = [](const QString &item) {
        return item != QLatin1String("S_OpenDoor") && item != QLatin1String("S_Setlan");
    };
    const MenuStates s = MachineMenuStates({true, "0", "XR6285", ""}, noDoorNoNetwork);
    EXPECT_FALSE(s.S_OpenDoor);
    EXPECT_FALSE(s.S_Setlan);
    EXPECT_TRUE(s.S_Message);
    EXPECT_TRUE(s.S_All);
    EXPECT_TRUE(s.S_Other);
}

TEST(MachineMenuStates, DoubleClickOpensTheDoorOnlyForTheClickedRowsState)
{
    struct {
        const char *name;
        MenuRowFacts row;
        bool extendedRight;
        bool opens;
    } cases[] = {
        {"door terminal with the right", {true, "0", "XR6285", ""}, true, true},
        {"without the extended right", {true, "0", "XR6285", ""}, false, false},
        {"model without feature 5", {true, "0", "Y6", ""}, true, false},
        {"face terminal", {true, "1", "FACE702", ""}, true, false},
        {"nothing selected", {false, "0", "XR6285", ""}, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DoubleClickOpensDoor(c.row, c.extendedRight, allowAll), c.opens) << c.name;
    EXPECT_FALSE(DoubleClickOpensDoor({true, "0", "XR6285", ""}, true,
                                      [](const QString &item) { return item != QLatin1String("S_OpenDoor"); }));
}
