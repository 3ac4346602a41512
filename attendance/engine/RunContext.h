#pragma once

#include "attendance/engine/EvalRow.h"
#include "attendance/engine/ReferenceCache.h"
#include "attendance/engine/SharedTimeTexts.h"
#include "attendance/engine/ShiftInstance.h"
#include "attendance/engine/StatColumns.h"
#include "attendance/engine/MemoryTables.h"
#include "personnel/params/AttParams.h"
#include "terminals/params/StatusList.h"

#include <QHash>
#include <array>
#include <vector>

namespace attendance {

class CalcTables;

// The language texts a run uses, read once when it starts (the ribbon, and with it the language
// combo, is disabled while it runs).
struct RunTexts {
    QString recordNormal;   // [Resource] RecordErrorType1
    QString recordInvalid;  // [Resource] RecordErrorType3
    QString recordWrongStatus; // [Resource] RecordErrorType4
    QString disposeRecord;  // DisposeRecordText: the plan of a dropped punch
    QString beaway;         // [Resource] Beaway
    QString scheduleType1;  // [Resource] ScheduleType1: work punched without schedule
    std::array<QString, 7> week; // [ReportSource] Week1 (Sunday) ... Week7
    std::array<QString, 7> attFlag; // [Resource] AttFlag0 ... AttFlag6: verify-mode names

    static RunTexts load();
};

// The parameters, rules and statuses as they stood when the run started.
struct RunParameters {
    personnel::TBasePar basePar;
    std::array<personnel::TRULE, personnel::kStatItemCount> rules;
    std::array<terminals::TStatusEntry, terminals::kStatusCount> statuses;

    static RunParameters current(); // the process-wide BasePar, StatRules and StatusList
};

// The calculation's tables that a run fills for the whole run.
struct ResultTables {
    TMemRecord *MemRecord2 = nullptr;
    TMemRec *MemRec2 = nullptr;
    TMemUClass *MemUClass = nullptr;
    TMemAbnor *MemAbnor = nullptr;
    TMemStat *MemStat = nullptr;
    TMemDay *MemDay = nullptr;
    TMemDayHour *MemDayHour = nullptr;
    TMemDayList *MemDayList2 = nullptr;

    static ResultTables of(CalcTables &tables);
    std::vector<platform::AbstractMemTable *> all() const;
};

// Everything a statistics run shares between people: the range, the parameters, the texts, the
// reference data read once, the repository and the result tables.
struct RunContext {
    // With the parameters, rules, statuses and texts as they stand now (user-interface thread).
    RunContext(AttendanceRepository &repo, ResultTables results, DayNumber from, DayNumber to);
    // With those taken before, for a run on a worker.
    RunContext(AttendanceRepository &repo, ResultTables results, DayNumber from, DayNumber to, RunParameters params,
               RunTexts texts);

    AttendanceRepository &repo;
    ReferenceCache reference;
    ResultTables results;
    RunParameters params;
    RunTexts texts;

    DayNumber From = 0, To = 0;
    Seconds RangeStart = 0; // the day before From, 14:00:00
    Seconds RangeEnd = 0;   // the day after To, 12:00:00
    bool LongRange = false; // more than 30 days between From and To

    std::vector<LeaveClassRow> leaveClasses;
    std::vector<WorkCodeRow> workCodes;
    SharedTimeTexts sharedTexts; // time texts of the result rows, made once
    StatColumnLayout statLayout; // this run's MemStat columns
    QHash<QString, int> statColumnByName; // run-time columns of MemStat by lower-case name

    // The run-time column of MemStat with this name (any case), or -1.
    int statColumn(const QString &name) const { return statColumnByName.value(name.toLower(), -1); }

    // Reads the leave classes and work codes and rebuilds MemStat's columns from them, the periods
    // and the statuses.
    StatColumns buildStatColumns();
};

// The id as text for UidS: leading zeros of a numeric id dropped (as the number would be written,
// without its precision limit).
QString uidText(const QString &userid);

// RangeStart, RangeEnd and LongRange of a range.
Seconds rangeStartOf(DayNumber from);
Seconds rangeEndOf(DayNumber to);
bool isLongRange(DayNumber from, DayNumber to);

// The person being evaluated and the working tables that hold one person.
struct PersonContext {
    explicit PersonContext(const Person &p);

    Person person;
    double Uid = 0;        // the user id as a number (the grids sort by it)
    QString Ucode;         // UserCode, or the user id when that is empty
    std::vector<ShiftInstance> MemTab;     // shift instances, in "Udate;OnTime" order
    std::vector<ShiftInstance> MemTabTemp; // candidates of automatic scheduling
    std::vector<TMemRecRow> MemRec;  // punches per day
    std::vector<EvalRow> MemRecord;        // evaluation rows, by Lsh
    std::vector<TMemDayListRow> MemDayList; // monthly detail per day
    std::vector<PunchRow> punches;         // V_Record rows of the range, by time
    int memDayRow = -1;     // the person's MemDay row, when written
    int memDayHourRow = -1; // the person's MemDayHour row, when written

    // Empties the working tables for the next person.
    void clearWorkingTables();
};

} // namespace attendance
