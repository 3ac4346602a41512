/*
 * Checks logins against the operator store and counts wrong passwords per TLoginCheck object. On
 * success it fills LoginUser, updates MainState and asks for the department trees to be refreshed.
 * ProvisionMissingPasswords gives operators that have no stored password the hashed initial
 * password.
 */
#include "core/operators/Login.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/security/PasswordHash.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"

namespace core {

namespace {

constexpr int kAllowedFailures = 3;

} // namespace

TLoginCheck::TLoginCheck(QSqlDatabase db, QString lockedName) : m_db(db), m_lockedName(std::move(lockedName))
{
    // A new login window starts logged off until one of its attempts succeeds.
    MainState.LoggedOn = false;
}

LoginOutcome TLoginCheck::attempt(const QString &typedName, const QString &password)
{
    // On a lock screen the locked operator's name wins over whatever was typed.
    const QString name = m_lockedName.isEmpty() ? typedName : m_lockedName;
    if (name.isEmpty())
        return LoginOutcome::EmptyName;

    OperatorStore store(m_db);
    const auto row = store.findOperator(name);
    if (!row) {
        ShowInfoBox(MsgCaption1, GetLangText("Resource", "ErrorUser", "用户名输入错误！"), 2);
        // An unknown name leaves m_failures unchanged.
        return LoginOutcome::UnknownName;
    }
    if (!VerifyPassword(password, row->OPPwd)) {
        ++m_failures;
        // With three allowed, failure 1 reports 2 chances left, failure 2 reports 1, and failure 3
        // ends the program.
        if (m_failures < kAllowedFailures) {
            ShowInfoBox(MsgCaption1,
                        FormatLangText(GetLangText("Resource", "ErrorPwd", "管理员密码输入错误，还有 %d 次机会，\r\n请重新输入您的密码！"),
                                       {kAllowedFailures - m_failures}),
                        1);
            return LoginOutcome::WrongPassword;
        }
        ShowInfoBox(MsgCaption1, GetLangText("Resource", "AutoExitSystem", "管理员密码输入错误，系统终止运行！"), 2);
        return LoginOutcome::Ended;
    }

    LoginUser.OPid = row->OPid;
    // Stored in upper case; name checks against it elsewhere ignore case.
    LoginUser.OPName = name.toUpper();
    LoginUser.Powers = row->Powers;
    LoginUser.DeptList = store.deptList(row->OPid);
    MainState.LoggedOn = true;
    ++MainState.Logons;
    MainState.ProvisionalLogin = false;
    // Marked dirty before the hook runs, so that the refresh sees the trees need rebuilding.
    MainState.DeptTreesDirty = true;
    runHook(startupHooks().refreshDeptTrees);
    return LoginOutcome::LoggedOn;
}

void ProvisionMissingPasswords(QSqlDatabase db, const QString &initialPassword)
{
    OperatorStore store(db);
    // Writes only when some operator lacks a password, so a normal start-up makes no change.
    if (store.hasMissingPasswords())
        store.setMissingPasswords(HashPassword(initialPassword));
}

} // namespace core
