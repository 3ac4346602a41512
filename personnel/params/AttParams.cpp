#include "personnel/params/AttParams.h"

namespace personnel {

TBasePar BasePar;
std::array<TRULE, kStatItemCount> StatRules;

QString statItemName(int index)
{
    static const char *const names[kStatItemCount] = {"Normal", "Late", "Early", "BLeave", "Leave",
                                                      "Absent", "Out", "Overtime", "FreeOT"};
    return index >= 0 && index < kStatItemCount ? QString::fromLatin1(names[index]) : QString();
}

} // namespace personnel
