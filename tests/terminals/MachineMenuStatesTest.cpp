/*
 * Tests MachineMenuStates, which derives which terminal menu items are enabled from the selected
 * row's facts, the states the previous opening left and a rights check, and DoubleClickOpensDoor,
 * which decides whether a double click opens the door. Expected states are built with only(),
 * which turns eleven items off and then turns the named ones back on. The cases show that a
 * fingerprint row with no cached model keeps the previous states for its terminal items, while a
 * refused right turns an item off in every case.
 */
#include "terminals/list/MachineMenuStates.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

// Grants every right, so only the row facts and the previous states decide.
const std::function<bool(const QString &)> allowAll = [](const QString &) { return true; };
// The items' own states before the menu first opens: every one enabled.
const MenuStates kFirstOpening{true, true, true, true, true, true, true, true, true, true, true, true, true};

// Sets the eleven listed items false and then the given ones true; other members such as S_All and
// S_Other keep the values a default-constructed MenuStates has.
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

// Every case starts from kFirstOpening with all rights, so the differences come from the
// selection, the device type and the model alone.
TEST(MachineMenuStates, FollowsDeviceTypeModelAndFeatures)
{
    using M = MenuStates;
    const MenuCase cases[] = {
        {"nothing selected", {false, "0", "XR6285", ""}, only({})},
        {"face terminal", {true, "1", "FACE702", ""}, only({&M::S_UnitInfo, &M::S_updatever, &M::S_switchstatus})},
        {"UVO has no network dialog and no door",
         {true, "0", "UVO", ""},
         only({&M::S_UnitInfo, &M::S_ClearMG, &M::dxbrbtn1, &M::S_updatever, &M::S_switchstatus})},
        {"photo and mobile terminal",
         {true, "0", "XR6285", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_OpenDoor, &M::S_Message, &M::S_ClearMG, &M::dxbrbtn1,
               &M::dxbrlrgbtn1, &M::dxbrbtn4, &M::S_updatever, &M::S_switchstatus})},
        {"administrator cards",
         {true, "0", "Z2", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_OpenDoor, &M::S_Message, &M::S_ClearMG, &M::dxbrbtn1, &M::dxbrbtn2,
               &M::S_updatever, &M::S_switchstatus})},
        {"R models: no door, and feature 18 keeps the administrators",
         {true, "0", "R917", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_Message, &M::dxbrbtn1, &M::S_updatever, &M::S_switchstatus})},
        {"Y6 has no door and keeps its administrators",
         {true, "0", "Y6", ""},
         only({&M::S_Setlan, &M::S_UnitInfo, &M::S_Message, &M::dxbrbtn1, &M::S_updatever, &M::S_switchstatus})},
        {"unknown model at the first opening: the items' own states", {true, "0", "", ""}, kFirstOpening},
        {"unknown face terminal", {true, "1", "", ""}, only({&M::S_UnitInfo, &M::S_updatever, &M::S_switchstatus})},
    };
    for (const MenuCase &c : cases)
        EXPECT_EQ(MachineMenuStates(c.row, kFirstOpening, allowAll), c.expected) << c.name;
}

// A fingerprint terminal never connected (no model in the cache) leaves the terminal items as the
// previous opening set them; the firmware and status items are enabled for it all the same.
TEST(MachineMenuStates, ANeverConnectedTerminalKeepsWhatThePreviousOpeningSet)
{
    using M = MenuStates;
    const MenuRowFacts neverConnected{true, "0", "", ""};
    // The previous states come from real calls, so each case replays a sequence of openings.
    const MenuStates afterY6 = MachineMenuStates({true, "0", "Y6", ""}, kFirstOpening, allowAll);
    ASSERT_FALSE(afterY6.S_OpenDoor);
    const MenuStates afterNothingSelected = MachineMenuStates({false, "0", "", ""}, kFirstOpening, allowAll);
    const MenuStates afterFace = MachineMenuStates({true, "1", "FACE702", ""}, kFirstOpening, allowAll);
    const struct {
        const char *name;
        MenuStates previous, expected;
    } cases[] = {
        {"after a Y6", afterY6, afterY6},
        {"after nothing selected", afterNothingSelected, only({&M::S_updatever, &M::S_switchstatus})},
        {"after a face terminal", afterFace, only({&M::S_UnitInfo, &M::S_updatever, &M::S_switchstatus})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MachineMenuStates(neverConnected, c.previous, allowAll), c.expected) << c.name;
    // With no model, a face terminal still gets its fixed items, whatever the previous opening
    // left.
    EXPECT_EQ(MachineMenuStates({true, "1", "", ""}, afterY6, allowAll),
              only({&M::S_UnitInfo, &M::S_updatever, &M::S_switchstatus}))
        << "a face terminal's items follow its device type";
    EXPECT_FALSE(MachineMenuStates(neverConnected, afterY6,
                                   [](const QString &item) { return item != QLatin1String("S_Message"); })
                     .S_Message)
        << "a kept state still needs the right";
}

// Refused rights turn off S_OpenDoor and S_Setlan, while S_All and S_Other stay enabled.
TEST(MachineMenuStates, RightsDisableItemsButNotTheSelection)
{
    const auto noDoorNoNetwork = [](const QString &item) {
        return item != QLatin1String("S_OpenDoor") && item != QLatin1String("S_Setlan");
    };
    const MenuStates s = MachineMenuStates({true, "0", "XR6285", ""}, kFirstOpening, noDoorNoNetwork);
    EXPECT_FALSE(s.S_OpenDoor);
    EXPECT_FALSE(s.S_Setlan);
    EXPECT_TRUE(s.S_Message);
    EXPECT_TRUE(s.S_All);
    EXPECT_TRUE(s.S_Other);
}

// A known model decides on its own, so XR6285 opens even when the previous opening turned the door
// off; with no cached model the previous S_OpenDoor state decides. The extended right and a
// selected non-face row are needed in every case.
TEST(MachineMenuStates, DoubleClickOpensTheDoorOnlyForTheClickedRowsState)
{
    MenuStates doorOff = kFirstOpening;
    doorOff.S_OpenDoor = false;
    struct {
        const char *name;
        MenuRowFacts row;
        MenuStates previous;
        bool extendedRight;
        bool opens;
    } cases[] = {
        {"door terminal with the right", {true, "0", "XR6285", ""}, doorOff, true, true},
        {"without the extended right", {true, "0", "XR6285", ""}, kFirstOpening, false, false},
        {"model without feature 5", {true, "0", "Y6", ""}, kFirstOpening, true, false},
        {"face terminal", {true, "1", "FACE702", ""}, kFirstOpening, true, false},
        {"nothing selected", {false, "0", "XR6285", ""}, kFirstOpening, true, false},
        {"never connected, the door item enabled", {true, "0", "", ""}, kFirstOpening, true, true},
        {"never connected, the door item disabled", {true, "0", "", ""}, doorOff, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DoubleClickOpensDoor(c.row, c.previous, c.extendedRight, allowAll), c.opens) << c.name;
    // Refusing the S_OpenDoor right stops the double click even when everything else allows it.
    EXPECT_FALSE(DoubleClickOpensDoor({true, "0", "XR6285", ""}, kFirstOpening, true,
                                      [](const QString &item) { return item != QLatin1String("S_OpenDoor"); }));
}
