/*
 * This code resets the program's global state between tests and marks the program as started
 * before. Each global is assigned a freshly constructed default, so nothing a previous test stored
 * survives.
 */
#include "support/ProgramState.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"

namespace testsupport {

void resetProgramState()
{
    core::setCurrentLanguage(QString());
    core::startupHooks() = core::StartupHooks{};
    core::LoginUser = core::TLoginUser{};
    core::MainState = core::TMainState{};
    core::BaseSet = core::TBaseSet{};
    core::Closing = false;
    core::OpRunning = false;
    core::setRightsCheck(nullptr);
}

void markStartedBefore()
{
    // A fixed timestamp is written, giving every test the same firstTime value under System.
    core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("firstTime"), QStringLiteral("2026-01-01 00:00:00"));
}

} // namespace testsupport
