/*
 * Holds one process-wide rights predicate that HasRight consults, allowing everything while none
 * is set; CheckRight adds an information box when the predicate refuses.
 */
#include "core/rights/HasRight.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"

namespace core {

namespace {

std::function<bool(const QString &)> &rightsCheck()
{
    // A function-local static is built on first use, so installing or asking before other globals
    // exist still finds it.
    static std::function<bool(const QString &)> check;
    return check;
}

} // namespace

bool HasRight(const QString &itemName)
{
    const auto &check = rightsCheck();
    return !check || check(itemName);
}

void setRightsCheck(std::function<bool(const QString &itemName)> check)
{
    rightsCheck() = std::move(check);
}

bool CheckRight(const QString &itemName)
{
    if (HasRight(itemName))
        return true;
    ShowInfoBox(MsgCaption1, GetLangText("Resource", "Information14", "没有操作权限！"), 1);
    return false;
}

} // namespace core
