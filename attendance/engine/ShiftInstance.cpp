/*
 * Maps each ShiftInstance member to a MemTab or MemTabTemp column, so that a generic field list
 * can show and store rows as texts. build assembles one list per table. It uses plain typed fields
 * plus three helpers, one for nominal minutes, one for optional punches and one for clock
 * durations. The two accessors build each list once and return the same instance on every later
 * call. sortByDateAndOnTime puts instances in the tables' key order.
 */
#include "attendance/engine/ShiftInstance.h"

#include <algorithm>

namespace attendance {

using platform::FieldDef;
using platform::FieldList;
using platform::FieldType;

namespace {

using Row = ShiftInstance;

// Nominal times are shown as minute text. Text that does not parse is stored as 0, never as an
// empty value.
void minuteField(FieldList<Row> &f, const char *name, Seconds Row::*m)
{
    f.custom(FieldDef{QString::fromLatin1(name), FieldType::Text, 16},
             [m](const Row &r) { return QVariant(minuteText(r.*m)); },
             [m](Row &r, const QVariant &v) { r.*m = parseDateTimeText(v.toString()).value_or(0); });
}

// An absent punch shows as a null text, and unreadable text is stored as absent rather than 0, so
// a missing punch survives a round trip.
void punchField(FieldList<Row> &f, const char *name, std::optional<Seconds> Row::*m)
{
    f.custom(FieldDef{QString::fromLatin1(name), FieldType::Text, 19},
             [m](const Row &r) { return QVariant((r.*m) ? secondText(*(r.*m)) : QString()); },
             [m](Row &r, const QVariant &v) { r.*m = parseDateTimeText(v.toString()); });
}

void clockField(FieldList<Row> &f, const char *name, ClockDuration Row::*m)
{
    f.custom(FieldDef{QString::fromLatin1(name), FieldType::Text, 8},
             [m](const Row &r) { return QVariant(clockDurationText(r.*m)); },
             [m](Row &r, const QVariant &v) { r.*m = parseClockDuration(v.toString()); });
}

// A true memTab adds the MemoTime and gbreaktime columns that only MemTab has; every other column
// is shared by both lists.
FieldList<Row> build(bool memTab)
{
    FieldList<Row> f;
    f.flt("Uid", &Row::Uid).text("Ucode", 20, &Row::Ucode);
    // UDate is shown as day text; unreadable text stores day 0.
    f.custom(FieldDef{QStringLiteral("UDate"), FieldType::Text, 10},
             [](const Row &r) { return QVariant(dayText(r.UDate)); },
             [](Row &r, const QVariant &v) { r.UDate = parseDayText(v.toString()).value_or(0); });
    f.text("Udept", 50, &Row::Udept).text("Uname", 50, &Row::Uname).text("TimeName", 20, &Row::TimeName);
    minuteField(f, "OnTime", &Row::OnTime);
    minuteField(f, "OffTime", &Row::OffTime);
    minuteField(f, "SOntime", &Row::SOntime);
    minuteField(f, "SOfftime", &Row::SOfftime);
    minuteField(f, "EOntime", &Row::EOntime);
    minuteField(f, "EOfftime", &Row::EOfftime);
    f.integer("LateTime", &Row::LateTime).integer("EarlyTime", &Row::EarlyTime);
    f.boolean("OnFlag", &Row::OnFlag).boolean("OffFlag", &Row::OffFlag);
    f.flt("Workday", &Row::Workday).integer("WorkLong", &Row::WorkLong);
    punchField(f, "AOntime", &Row::AOntime);
    punchField(f, "AOfftime", &Row::AOfftime);
    clockField(f, "TLate", &Row::TLate);
    clockField(f, "TEarly", &Row::TEarly);
    clockField(f, "TAdd", &Row::TAdd);
    f.boolean("IsNoIn", &Row::IsNoIn).boolean("IsNoOut", &Row::IsNoOut).boolean("IsNowork", &Row::IsNowork);
    f.boolean("IsFreeTime", &Row::IsFreeTime).boolean("IsOverTime", &Row::IsOverTime);
    f.text("Memo", 20, &Row::Memo);
    if (memTab)
        clockField(f, "MemoTime", &Row::MemoTime);
    f.integer("AbnorFlag", &Row::AbnorFlag);
    clockField(f, "AOntime2", &Row::AOntime2);
    clockField(f, "AOfftime2", &Row::AOfftime2);
    clockField(f, "UWorktime", &Row::UWorktime);
    f.text("UWorkname", 50, &Row::UWorkname);
    clockField(f, "AWorktime", &Row::AWorktime);
    f.boolean("Checked", &Row::Checked);
    if (memTab)
        clockField(f, "gbreaktime", &Row::gbreaktime);
    return f;
}

} // namespace

const FieldList<ShiftInstance> &memTabFields()
{
    // A function-local static is built on the first call, its initialization is thread-safe under
    // C++11, and the returned reference stays valid for the life of the program.
    static const FieldList<Row> fields = build(true);
    return fields;
}

const FieldList<ShiftInstance> &memTabTempFields()
{
    static const FieldList<Row> fields = build(false);
    return fields;
}

void sortByDateAndOnTime(std::vector<ShiftInstance> &instances)
{
    // Example: two instances on the same UDate with equal OnTime keep their input order, and an
    // instance on an earlier UDate goes first whatever its OnTime.
    std::stable_sort(instances.begin(), instances.end(), [](const Row &a, const Row &b) {
        return a.UDate != b.UDate ? a.UDate < b.UDate : a.OnTime < b.OnTime;
    });
}

} // namespace attendance
