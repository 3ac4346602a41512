#pragma once

#include <QString>
#include <array>

// The attendance parameters and the rules of the nine statistic items: process-wide copies of the
// tables BasePara and Statitems. The settings pages and the setup wizard write into them, the
// statistics run and the reports read them. User-interface thread only.
namespace personnel {

struct TBasePar {
    QString Company;
    int Twoday = 0;            // 0: a period passing midnight belongs to its first day, else to its last
    bool Noclockin = false;    // a missing check-in counts as Latetime minutes late instead of absent
    bool Noclockout = false;   // a missing check-out counts as Leavetime minutes early instead of absent
    bool Isovertime = false;   // work after a period's end is overtime
    int Latetime = 0;
    int Leavetime = 0;
    int Overtime = 0;          // minutes after the end from which overtime counts
    int Workdaylong = 0;       // minutes of one work day
    long double WOvertime = 0, HOvertime = 0, FOvertime = 0; // weights of overtime levels 1-3
    bool IsovertimeIn = false; // work before a period's start is overtime
    int OvertimeIn = 0;
    bool DeductIn = false, DeductOut = false;
    int MinWorkLong = 0, MaxWorkLong = 0; // minutes, bounds of the punch assignment
    QString CustomField;                  // comma list of the personnel custom-field names
    int RestDays = 0;                     // bit mask of the weekly rest days
    double gw_leave1 = 0, gw_leave2 = 0, gw_leave3 = 0; // hour caps of the levels on work days
    double gr_leave1 = 0, gr_leave2 = 0, gr_leave3 = 0; // on rest days
    double gh_leave1 = 0, gh_leave2 = 0, gh_leave3 = 0; // on holidays
};

// The rule of one statistic item.
struct TRULE {
    QString Itemname;
    int Units = 0;          // 0 minutes, 1 hours, 2 work days
    long double MinUnit = 0; // rounding step in Units, two decimals
    int SRControl = 0;      // 0 down, 1 up, 2 nearest
    bool Isaddup = false;   // round the total instead of each amount
    bool Istimes = false;   // count occurrences instead of time
    QString Showas;         // symbol, at most two characters
};

// Indexes of StatRules.
enum StatItem {
    ItemNormal = 0, ItemLate, ItemEarly, ItemBLeave, ItemLeave, ItemAbsent, ItemOut, ItemOvertime, ItemFreeOT
};
inline constexpr int kStatItemCount = 9;

// The Statitems key of an item: "Normal", "Late", ... "FreeOT".
QString statItemName(int index);
// The name an item is shown with, in the current language ([Resource] "StatItem" + its key); the
// stored key stays what queries use.
QString statItemDisplayName(int index);

extern TBasePar BasePar;
extern std::array<TRULE, kStatItemCount> StatRules;

} // namespace personnel
