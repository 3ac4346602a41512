/*
 * Checks that a date range runs forward; equal dates pass, and a reversed range is refused with an
 * information box.
 */
#include "core/dialogs/DateRangeCheck.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"

#include <QDate>

namespace core {

bool DateRangeInOrder(const QDate &from, const QDate &to)
{
    if (from <= to)
        return true;
    ShowInfoBox(infoCaption(), resourceText("DateRangeReversed", "开始日期晚于结束日期，请重新选择日期！"), 1);
    return false;
}

} // namespace core
