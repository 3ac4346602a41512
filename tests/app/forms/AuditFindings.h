#pragma once

#include "support/forms/ScreenChecks.h"

#include <set>

namespace apptest {

// The audit's language by the name of its language file ("English", "Chinese").
QString languageName(testsupport::screen::Language language);

// Prints every finding by form and fails (a gtest failure) on those not on the language's list of
// known findings, screen-audit-known-<Language>.txt beside the audit.
void expectOnlyKnown(const std::set<testsupport::screen::Finding> &findings, testsupport::screen::Language language);

} // namespace apptest
