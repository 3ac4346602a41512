#include "terminals/list/MachineMenuStates.h"

#include "terminals/models/ModelFeatures.h"

namespace terminals {

MenuStates MachineMenuStates(const MenuRowFacts &row, const std::function<bool(const QString &)> &allowed)
{
    MenuStates s;
    if (!row.selected)
        return s;
    s.S_UnitInfo = true;
    s.S_updatever = true;
    s.S_switchstatus = true;

    const bool fingerprint = row.deviceType == QLatin1String("0");
    const bool known = !row.model.isEmpty();
    const auto has = [&](int f) { return !known || ModelHasFeature(row.model, f, row.firmware); };
    s.S_Setlan = fingerprint && (!known || row.model != QLatin1String("UVO"));
    s.S_OpenDoor = fingerprint && has(feature::OpenDoor);
    s.S_Message = fingerprint && has(feature::MessagesAccessBells);
    s.S_ClearMG = fingerprint && (!known || !ModelHasFeature(row.model, feature::ExtraUserBytes, row.firmware));
    s.dxbrbtn1 = fingerprint;
    s.dxbrbtn2 = fingerprint && has(feature::AdminCards);
    s.dxbrlrgbtn1 = fingerprint && has(feature::Photos);
    s.dxbrbtn4 = fingerprint && has(feature::MobileNetwork);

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

bool DoubleClickOpensDoor(const MenuRowFacts &row, bool extendedRight,
                          const std::function<bool(const QString &)> &allowed)
{
    return extendedRight && MachineMenuStates(row, allowed).S_OpenDoor;
}

} // namespace terminals
