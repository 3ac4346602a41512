#pragma once

#include "personnel/forms/rights/RightsTerminalBatch.h"

namespace core {
class MainFrame;
}

namespace personnel {

class PersonnelPage;

// S_Move, S_SetPower and S_Copypower on the personnel grid's selection: each dialog is made,
// shown modally and freed; the grid is read again after a transfer or a copy.
void InstallRightsDialogs(core::MainFrame &window, PersonnelPage &page, RightsTerminalBatch batch);

} // namespace personnel
