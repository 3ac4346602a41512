#pragma once

#include "core/operators/RightsTable.h"

namespace core {

class TFrmMain;
class TRibbon;

// The ribbon's tabs, toolbars and items in their order, as the rights address them.
RibbonLayout ribbonLayoutOf(const TRibbon &ribbon);

// Shows and hides the main window's tabs, toolbars, commands and scheduling pages by the logged-on
// operator's masks (LoginUser).
void ApplyRibbonRights(TFrmMain &window);

// Makes HasRight answer from LoginUser's masks and the window's ribbon: a command is allowed when
// the rights leave it visible on a visible toolbar of a visible tab.
void InstallRightsCheck(const TFrmMain &window);

} // namespace core
