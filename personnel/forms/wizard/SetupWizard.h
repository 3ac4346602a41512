#pragma once

#include "personnel/forms/wizard/FrmGuid.h"

namespace personnel {

// The wizard's pages by step, made on their first showing.
// The employees step offers the template of `language` ("ACMode/<language>.xlsx").
TFrmGuid::PageFactory SetupWizardPages(const QString &language);

// Before the departments step the chosen database is brought to the current schema.
void PrepareWizardStep(int step);

// The first-run wizard, modal, on a connection of its own that is closed afterwards. True when
// it was completed; false when it was left before its end (the program then ends).
bool RunSetupWizard(const QString &language);

} // namespace personnel
