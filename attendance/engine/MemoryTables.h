#pragma once

#include "platform/memtable/MemTable.h"

#include <QString>
#include <array>

// The calculation's memory tables: one row type per table, with the fields in the table's order.
// Widths and indexes are in MemoryTables.cpp; texts longer than their width are cut when stored.
namespace attendance {

struct TMemRecRow { // MemRec, MemRec2: the punches of one person per day
    qint64 Lsh = 0;
    double Uid = 0;
    QString Ucode, Udept, Uname, Udate, Uweek, Utime;
    int Times = 0;
    double Worktime = 0; // MemRec2 only
};

struct TMemClassRow { // MemClass: schedule preview of one person
    double Uid = 0;
    QString Ucode, UDate, TimeName, OnTime, OffTime;
};

// MemTab and MemTabTemp (the shift instances of one person); MemTabTemp has no MemoTime and no
// gbreaktime.
struct TShiftRow {
    double Uid = 0;
    QString Ucode, UDate, Udept, Uname, TimeName;
    QString OnTime, OffTime, SOntime, SOfftime, EOntime, EOfftime;
    int LateTime = 0, EarlyTime = 0;
    bool OnFlag = false, OffFlag = false;
    double Workday = 0;
    int WorkLong = 0;
    QString AOntime, AOfftime;
    QString TLate, TEarly, TAdd;
    bool IsNoIn = false, IsNoOut = false, IsNowork = false, IsFreeTime = false, IsOverTime = false;
    QString Memo;
    QString MemoTime;
    int AbnorFlag = 0;
    QString AOntime2, AOfftime2, UWorktime, UWorkname, AWorktime;
    bool Checked = false;
    QString gbreaktime;
};

struct TMemUClassRow : TShiftRow { // MemUClass: the evaluated shift instances of a run
    qint64 Lsh = 0;
    QString UidS;
    QString NoworkReport;
    QString gshifttime, OnTime2, OffTime2, ShiftTime;
    QString Userid; // the person's id exactly as stored (leading zeros kept); never shown
};

struct TMemRecordRow { // MemRecord, MemRecord2: evaluated punches (UidS in MemRecord2, gtype in MemRecord)
    qint64 Lsh = 0;
    double Uid = 0;
    QString UidS;
    QString Ucode, Checktime, Udept, Uname;
    int Utype = 0;
    QString Utypename;
    int Sensorid = 0;
    QString Timename, Disposeplan, Errorshow;
    bool Checked = false;
    int UAttFlag = 0;
    QString UAttFlagName;
    int UWorktype = 0;
    QString ULogid;
    int gtype = 0;
    QString Userid; // MemRecord2: the person's id exactly as stored; never shown
};

struct TMemAbnorRow { // MemAbnor: leave and away spans
    qint64 Lsh = 0;
    double Uid = 0;
    QString UidS, Ucode, Udept, Uname, Begintime, Endtime, Abnorshow, Timelong;
    double Workday = 0;
    QString Worklong, Remark;
    QString Userid; // the person's id exactly as stored; never shown
};

struct TMemDayRow { // MemDay: monthly symbol report
    double Uid = 0;
    QString Ucode, Uname, Udept;
    std::array<QString, 31> Day;
    int LateTimes = 0, EarlyTimes = 0;
    double AbsentDays = 0, ActualDays = 0;
};

struct TMemDayListRow { // MemDayList, MemDayList2: monthly detail
    qint64 Lsh = 0;
    QString UDept;
    double Uid = 0;
    QString Ucode, UName, UDate, UWeek;
    std::array<QString, 4> TimeTable;
    std::array<QString, 8> CheckTime;
    int LateTime = 0, EarlyTime = 0;
    double AbsentTime = 0, OverTime = 0, WorkTime = 0;
    QString LeaveClass;
    double LeaveTime = 0;
    int LateTimes = 0, EarlyTimes = 0;
    double AbsentDays = 0, ActualDays = 0, GCTime = 0, QJTime = 0;
    int TimeNumber = 0;
    double fLateTime = 0, fEarlyTime = 0, fAbsentTime = 0, fOverTime = 0;
};

struct TMemDayHourRow { // MemDayHour: monthly hours report
    double Uid = 0;
    QString Ucode, Uname, Udept;
    std::array<double, 31> Day{};
    std::array<double, 31> Over{};
};

struct TMemUserRow { // MemUser: users read from a terminal or a backup file
    qint64 Lsh = 0;
    double Uid = 0;
    QString Ucode, Uname, Upwd, UCardNo;
    int UAuth = 0, Udept = 0, Ugroup = 0, Uattmode = 0, UFP1 = 0, UFP2 = 0;
    int lRegStatus = 0, lPhotoType = 0, lPhotoLen = 0;
    QString lPhotoData;
    int Uadmingroup = 0;
};

using TMemRec = platform::MemTable<TMemRecRow>;
using TMemClass = platform::MemTable<TMemClassRow>;
using TMemTab = platform::MemTable<TShiftRow>;
using TMemUClass = platform::MemTable<TMemUClassRow>;
using TMemRecord = platform::MemTable<TMemRecordRow>;
using TMemAbnor = platform::MemTable<TMemAbnorRow>;
using TMemDay = platform::MemTable<TMemDayRow>;
using TMemDayList = platform::MemTable<TMemDayListRow>;
using TMemDayHour = platform::MemTable<TMemDayHourRow>;
using TMemUser = platform::MemTable<TMemUserRow>;
using TMemStat = platform::MemTable<platform::DynamicRow>; // columns defined by each statistics run

// Field and index definitions, applied by CalcTables::define.
void defineMemRec(TMemRec &t);
void defineMemRec2(TMemRec &t);
void defineMemClass(TMemClass &t);
void defineMemTab(TMemTab &t);
void defineMemTabTemp(TMemTab &t);
void defineMemUClass(TMemUClass &t);
void defineMemRecord(TMemRecord &t);
void defineMemRecord2(TMemRecord &t);
void defineMemAbnor(TMemAbnor &t);
void defineMemDay(TMemDay &t);
void defineMemDayList(TMemDayList &t);
void defineMemDayList2(TMemDayList &t);
void defineMemDayHour(TMemDayHour &t);
void defineMemUser(TMemUser &t);

} // namespace attendance
