/*
 * Defines the process-wide parameter copies and maps statistic-item indexes to their stored keys
 * and their shown names.
 */
#include "personnel/params/AttParams.h"

#include "core/language/LanguageTexts.h"

namespace personnel {

TBasePar BasePar;
std::array<TRULE, kStatItemCount> StatRules;

QString statItemName(int index)
{
    static const char *const names[kStatItemCount] = {"Normal", "Late", "Early", "BLeave", "Leave",
                                                      "Absent", "Out", "Overtime", "FreeOT"};
    // Out of range, e.g. -1 or 9, gives an empty string.
    return index >= 0 && index < kStatItemCount ? QString::fromLatin1(names[index]) : QString();
}

QString statItemDisplayName(int index)
{
    static const char *const shown[kStatItemCount] = {"正常", "迟到", "早退", "公出", "请假", "旷工", "外出", "加班", "自由加班"};
    if (index < 0 || index >= kStatItemCount)
        return QString();
    // Index 1 is looked up as "StatItemLate"; the built-in text is used when the language has
    // none.
    return core::GetLangText(QStringLiteral("Resource"), QStringLiteral("StatItem") + statItemName(index), QString::fromUtf8(shown[index]));
}

} // namespace personnel
