#pragma once

#include "core/database/TerminalKinds.h"

#include <QString>

// Codes stored in the database's columns, by the column's name.
namespace core::ValueCodes {

// FingerClient.LinkMode, DeviceType and the kinds' ports: core/database/TerminalKinds.h
// FingerClient.deviceflag
enum DeviceFlag { DeviceAttendance = 0, DeviceAccess = 1, DeviceBoth = 2 };
// FingerClient.RecStatus
enum RecStatus { RecordAsPunched = 0, RecordAlwaysIn = 1, RecordAlwaysOut = 2 };
inline constexpr int NoDeviceGroup = -1; // FingerClient.FloorID
inline constexpr int MachineType = 2011; // FingerClient.MachineType

// FingerClient.CommPort as used: empty reads as the face terminals' port.
inline QString commPortOf(const QString &stored)
{
    return stored.isEmpty() ? QString::number(FaceTcpPort) : stored;
}
// FingerClient.Baudrate as used: empty reads as "5".
inline QString baudrateOf(const QString &stored)
{
    return stored.isEmpty() ? QStringLiteral("5") : stored;
}

// Userinfo
inline constexpr int DeptLeft = -1;    // Deptid of people who have left
inline constexpr int DeptDefault = 1;  // the default department
enum Groupid { GroupAlwaysClosed = 0, GroupAlwaysOpen = 1 }; // a new person gets GroupAlwaysOpen
enum MgFlag { MgUser = 1, MgAdministrator = 3 };
enum ClassFlag { NotScheduled = 0, ScheduledByShifts = 1, IntelligentScheduling = 2 };

// UserFinger.Fingerid
inline constexpr int LastFingerprint = 9;
inline constexpr int FaceTemplate = 10;
inline constexpr int IrisTemplate1 = 11;
inline constexpr int IrisTemplate2 = 12;

// Checkinout.AttFlag: an invalid record.
inline constexpr int InvalidRecordFlag = 128;
// CheckLog.OPFlag
enum OpFlag { RecordAdded = 1, RecordChanged = 2, RecordDeleted = 3 };
// UserLeave.LeaveClassid of the built-in business trip.
inline constexpr int BusinessTrip = 0;
// UserTempshift.Timeid of a day without work.
inline constexpr int NoWorkDay = -1;
// Schedule.Units, Statitems.Units ...: see the tables; Units of a schedule:
enum ScheduleUnits { CycleDays = 0, CycleWeeks = 1, CycleMonths = 2 };

} // namespace core::ValueCodes
