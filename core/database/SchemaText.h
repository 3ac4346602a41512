/*
 * Holds the SQL of two views and two tables that the upgrade creates when a database lacks them.
 * The view statements are fixed text. The table statements take their identity key, and for
 * DeviceGroup the name column type, from a Dialect, so one statement serves each database kind.
 * These CREATE VIEW statements do not replace an existing view, so callers drop it first.
 */
#pragma once

#include "core/database/Dialect.h"

#include <QString>

// Schema objects that the program itself creates as well as the creation scripts
// (dist/sql/createdb*.sql hold the same text).
namespace core::SchemaText {

// The outer joins keep every Checkinout row. User, department, device and status fields are null
// where nothing matches, for example a punch whose Userid is not in Userinfo. The device is
// matched by Sensorid against ClientNumber, not Clientid.
inline QString vRecord()
{
    return QStringLiteral(
        "CREATE VIEW V_Record AS "
        "SELECT Checkinout.Logid, Checkinout.Userid, Checkinout.CheckTime, Checkinout.CheckType, Checkinout.Sensorid, "
        "Checkinout.WorkType, Checkinout.AttFlag, Checkinout.Checked, Checkinout.Exported, Checkinout.OpenDoorFlag, "
        "Userinfo.Name, Userinfo.Deptid, Userinfo.usercode, Userinfo.Duty, Dept.DeptName, FingerClient.Clientid, "
        "FingerClient.ClientName, FingerClient.deviceflag, Status.StatusID, Status.StatusChar, Status.StatusText "
        "FROM (((Checkinout LEFT JOIN Userinfo ON Checkinout.Userid = Userinfo.Userid) "
        "LEFT JOIN Dept ON Userinfo.Deptid = Dept.Deptid) "
        "LEFT JOIN FingerClient ON Checkinout.Sensorid = FingerClient.ClientNumber) "
        "LEFT JOIN Status ON Checkinout.CheckType = Status.StatusID");
}

// Gives one row per UserPower entry, with the user's fields null when the Userid is unknown.
inline QString vUserClient()
{
    return QStringLiteral(
        "CREATE VIEW V_UserClient AS "
        "SELECT UserPower.Logid, UserPower.Userid, UserPower.ClientNumber, UserPower.PowerFlag, Userinfo.Name, "
        "Userinfo.Pwd, Userinfo.Cardnum, Userinfo.Deptid, Userinfo.UserFlag, Userinfo.MgFlag, Userinfo.Groupid, "
        "Userinfo.admingroupid "
        "FROM UserPower LEFT JOIN Userinfo ON UserPower.Userid = Userinfo.Userid");
}

inline QString createDeviceGroup(const Dialect &d)
{
    return QStringLiteral("CREATE TABLE DeviceGroup (devicegroupid %1, devicegroupname %2)")
        .arg(d.identityPrimaryKey(), d.nameColumnType(160));
}

// Every measure column is NOT NULL with default 0 and the text columns default to '', so a row
// inserted with only Userid is complete. Userid is varchar(20), matching the converted user-id
// columns.
inline QString createMemStat(const Dialect &d)
{
    return QStringLiteral(
               "CREATE TABLE MemStat (Lsh %1, Userid varchar(20) NOT NULL, "
               "Udept varchar(50) NOT NULL DEFAULT '', Uname varchar(50) NOT NULL DEFAULT '', "
               "Normal double precision NOT NULL DEFAULT 0, Actual double precision NOT NULL DEFAULT 0, "
               "Latetime double precision NOT NULL DEFAULT 0, Earlytime double precision NOT NULL DEFAULT 0, "
               "Absenttime double precision NOT NULL DEFAULT 0, Overtime double precision NOT NULL DEFAULT 0, "
               "Noin integer NOT NULL DEFAULT 0, Noout integer NOT NULL DEFAULT 0, "
               "Awaytime double precision NOT NULL DEFAULT 0, BLeave double precision NOT NULL DEFAULT 0, "
               "Leave double precision NOT NULL DEFAULT 0, Freeovertime double precision NOT NULL DEFAULT 0, "
               "Worktime double precision NOT NULL DEFAULT 0, Attrate double precision NOT NULL DEFAULT 0)")
        .arg(d.identityPrimaryKey());
}

} // namespace core::SchemaText
