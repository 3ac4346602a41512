/*
 * Defines the shared parameter, rule and status tables, and maps a statistic item index to its
 * fixed name, giving an empty string for any index out of range.
 */
#include "core/params/AttParams.h"

namespace core {

TBasePar BasePar;
std::array<TRULE, kStatItemCount> StatRules;
std::array<TStatusEntry, kStatusCount> StatusList;

QString statItemName(int index)
{
    static const char *const names[kStatItemCount] = {"Normal", "Late", "Early", "BLeave", "Leave",
                                                      "Absent", "Out", "Overtime", "FreeOT"};
    return index >= 0 && index < kStatItemCount ? QString::fromLatin1(names[index]) : QString();
}

} // namespace core
