#pragma once

#include "core/database/DbDateTime.h"

#include <QByteArray>
#include <QString>

namespace personnel {

// Management flags of Userinfo.MgFlag.
inline constexpr int OrdinaryUserFlag = 1;
inline constexpr int AdministratorFlag = 3;

// One Userinfo row. The text Userid is the person's identity; its number only sorts.
struct Person {
    QString Userid;
    QString UserCode;
    QString Name;
    QString Sex;
    QString Pwd; // the terminal password, kept as typed (terminals need it back); never logged
    int Deptid = 1;
    QString Nation;
    core::DbDateTime Birthday;   // NULL when not given
    core::DbDateTime EmployDate; // NULL when not given
    QString Telephone;
    QString Duty;
    QString NativePlace;
    QString IDCard;
    QString Address;
    QString Mobile;
    QString Educated;
    QString Polity;
    QString Specialty;
    bool IsAtt = true;
    bool IsOverTime = true;
    bool IsRest = true;
    int MgFlag = OrdinaryUserFlag;
    QString CardNum;
    QByteArray Picture; // JPEG; empty: none
    int UserFlag = 0;
    int Groupid = 1;
    QString OtherInfo;
    int ClassFlag = 0;
    int AdminGroupId = 0;
};

} // namespace personnel
