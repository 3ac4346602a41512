#pragma once

#include "attendance/engine/CivilTime.h"
#include "platform/memtable/MemField.h"

#include <QString>
#include <optional>
#include <vector>

namespace attendance {

// One time period on one date: a row of MemTab (the person's shift instances) or MemTabTemp (the
// candidates of automatic scheduling). Nominal times and windows are whole minutes; taken punches
// are seconds; the "HH:mm:ss" texts are ClockDuration, holding exactly what the text holds.
struct ShiftInstance {
    double Uid = 0;
    QString Ucode;
    DayNumber UDate = 0;
    QString Udept, Uname, TimeName;
    Seconds OnTime = 0, OffTime = 0;   // nominal start and end of work
    Seconds SOntime = 0, EOntime = 0;  // check-in window
    Seconds SOfftime = 0, EOfftime = 0; // check-out window
    int LateTime = 0, EarlyTime = 0;   // allowed minutes
    bool OnFlag = false, OffFlag = false; // check-in, check-out required
    double Workday = 0;
    int WorkLong = 0; // minutes
    std::optional<Seconds> AOntime, AOfftime; // the punches taken as check-in and check-out
    ClockDuration TLate, TEarly, TAdd;
    bool IsNoIn = false, IsNoOut = false, IsNowork = false, IsFreeTime = false, IsOverTime = false;
    QString Memo;
    ClockDuration MemoTime;
    int AbnorFlag = 0;
    ClockDuration AOntime2, AOfftime2; // clock parts of AOntime and AOfftime
    ClockDuration UWorktime;
    QString UWorkname;
    ClockDuration AWorktime;
    bool Checked = false;
    ClockDuration gbreaktime;
};

// Field lists with the table's names, types and widths; times read and written as their texts.
const platform::FieldList<ShiftInstance> &memTabFields();     // MemTab
const platform::FieldList<ShiftInstance> &memTabTempFields(); // MemTabTemp (no MemoTime, gbreaktime)

// Instances in the tables' order "Udate;OnTime"; equal keys keep their order.
void sortByDateAndOnTime(std::vector<ShiftInstance> &instances);

// A named field of a row as the table shows it, through a field list; null for an unknown name.
template <class Row>
QVariant fieldValue(const platform::FieldList<Row> &fields, const Row &row, const QString &name)
{
    const auto *f = fields.find(name);
    return f ? f->get(row) : QVariant();
}

} // namespace attendance
