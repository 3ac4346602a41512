#pragma once

#include <QString>
#include <functional>

namespace terminals {

// What the terminal list's popup menu knows of the row it was opened on.
struct MenuRowFacts {
    bool selected = false; // a row is selected
    QString deviceType;    // sub-item 12: "0" fingerprint/card, "1" face
    QString model;         // sub-item 9: empty until the model was once read
    QString firmware;      // sub-item 10
};

// Enabled states of the popup's items (names of the menu's actions).
struct MenuStates {
    bool S_All = true;
    bool S_Other = true;
    bool S_Setlan = false;
    bool S_UnitInfo = false;
    bool S_OpenDoor = false;
    bool S_Message = false;
    bool S_ClearMG = false;
    bool dxbrbtn1 = false;
    bool dxbrbtn2 = false;
    bool dxbrlrgbtn1 = false;
    bool dxbrbtn4 = false;
    bool S_updatever = false;
    bool S_switchstatus = false;

    bool operator==(const MenuStates &) const = default;
};

// The states for the row the menu opens on; previous: the states the items hold now (the last
// opening's, or the items' own at first). A fingerprint terminal whose model was never read (empty
// cache) keeps the terminal items from the network dialog to the mobile network as they are; the
// firmware and status-switching items are enabled for any row. A face terminal's items follow its
// device type, model or none. allowed(itemName) is the operator's right to an item; an item the
// operator may not use is disabled.
MenuStates MachineMenuStates(const MenuRowFacts &row, const MenuStates &previous,
                             const std::function<bool(const QString &)> &allowed);

// Whether a double click on the row opens its door: a selected row, the extended-function right
// (rights mask 10, bit 8), the door item allowed, and the door item's state as the menu would now
// give it to the row (its model's, or the item's present state when the model was never read).
bool DoubleClickOpensDoor(const MenuRowFacts &row, const MenuStates &previous, bool extendedRight,
                          const std::function<bool(const QString &)> &allowed);

} // namespace terminals
