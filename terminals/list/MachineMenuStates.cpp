/*
 * Works out which popup-menu items are enabled for the terminal-list row the menu opens on, and
 * whether a double click on that row opens the door. MachineMenuStates first sets the states from
 * the row's device type, cached model and firmware through ModelHasFeature. It then lets the
 * operator's rights callback switch off any item. DoubleClickOpensDoor reuses that result for the
 * door item alone.
 */
#include "terminals/list/MachineMenuStates.h"

#include "terminals/models/ModelFeatures.h"

namespace terminals {

MenuStates MachineMenuStates(const MenuRowFacts &row, const MenuStates &previous,
                             const std::function<bool(const QString &)> &allowed)
{
    MenuStates s;
    // Without a selection every terminal item stays disabled; only S_All and S_Other keep their
    // default true.
    if (!row.selected)
        return s;
    s.S_updatever = true;
    s.S_switchstatus = true;

    // Any device type other than "0" counts as non-fingerprint. In the else branch such a row gets
    // only S_UnitInfo, because has() and every other state there need fingerprint.
    const bool fingerprint = row.deviceType == QLatin1String("0");
    if (fingerprint && row.model.isEmpty()) {
        // Nothing is known of the model yet: the items stay as they are.
        s.S_Setlan = previous.S_Setlan;
        s.S_UnitInfo = previous.S_UnitInfo;
        s.S_OpenDoor = previous.S_OpenDoor;
        s.S_Message = previous.S_Message;
        s.S_ClearMG = previous.S_ClearMG;
        s.dxbrbtn1 = previous.dxbrbtn1;
        s.dxbrbtn2 = previous.dxbrbtn2;
        s.dxbrlrgbtn1 = previous.dxbrlrgbtn1;
        s.dxbrbtn4 = previous.dxbrbtn4;
    } else {
        const auto has = [&](int f) { return fingerprint && ModelHasFeature(row.model, f, row.firmware); };
        s.S_UnitInfo = true;
        s.S_Setlan = fingerprint && row.model != QLatin1String("UVO");
        s.S_OpenDoor = has(feature::OpenDoor);
        s.S_Message = has(feature::MessagesAccessBells);
        s.S_ClearMG = fingerprint && !ModelHasFeature(row.model, feature::ExtraUserBytes, row.firmware);
        s.dxbrbtn1 = fingerprint;
        s.dxbrbtn2 = has(feature::AdminCards);
        s.dxbrlrgbtn1 = has(feature::Photos);
        s.dxbrbtn4 = has(feature::MobileNetwork);
    }

    // An empty callback skips the gating; S_All and S_Other are never gated.
    if (allowed) {
        const auto gate = [&](bool &state, const char *name) { state = state && allowed(QLatin1String(name)); };
        gate(s.S_Setlan, "S_Setlan");
        gate(s.S_UnitInfo, "S_UnitInfo");
        gate(s.S_OpenDoor, "S_OpenDoor");
        gate(s.S_Message, "S_Message");
        gate(s.S_ClearMG, "S_ClearMG");
        gate(s.dxbrbtn1, "dxbrbtn1");
        gate(s.dxbrbtn2, "dxbrbtn2");
        gate(s.dxbrlrgbtn1, "dxbrlrgbtn1");
        gate(s.dxbrbtn4, "dxbrbtn4");
        gate(s.S_updatever, "S_updatever");
        gate(s.S_switchstatus, "S_switchstatus");
    }
    return s;
}

bool DoubleClickOpensDoor(const MenuRowFacts &row, const MenuStates &previous, bool extendedRight,
                          const std::function<bool(const QString &)> &allowed)
{
    return extendedRight && MachineMenuStates(row, previous, allowed).S_OpenDoor;
}

} // namespace terminals
