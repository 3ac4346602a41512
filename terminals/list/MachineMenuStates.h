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

// The states for one row, worked out again every time the menu opens (never carried over from
// another row). An unknown model leaves the terminal items enabled: the single-terminal command
// reads the model and refuses what it cannot do. allowed(itemName) is the operator's right to an
// item; an item the operator may not use is disabled.
MenuStates MachineMenuStates(const MenuRowFacts &row, const std::function<bool(const QString &)> &allowed);

// Whether a double click on the row opens its door: a selected row whose state enables the door,
// the operator holds the extended-function right (rights mask 10, bit 8) and the door item.
bool DoubleClickOpensDoor(const MenuRowFacts &row, bool extendedRight,
                          const std::function<bool(const QString &)> &allowed);

} // namespace terminals
