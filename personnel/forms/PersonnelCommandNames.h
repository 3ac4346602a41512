#pragma once

#include <QString>
#include <QStringList>

// The ribbon commands the personnel side binds (objectNames of the ribbon's items).
namespace personnel::cmd {

inline const QString S_SearchU = QStringLiteral("S_SearchU");
inline const QString S_AddU = QStringLiteral("S_AddU");
inline const QString S_ModifyU = QStringLiteral("S_ModifyU");
inline const QString S_DelU = QStringLiteral("S_DelU");
inline const QString S_Leaving = QStringLiteral("S_Leaving");
inline const QString S_Move = QStringLiteral("S_Move");
inline const QString S_SetPower = QStringLiteral("S_SetPower");
inline const QString S_Copypower = QStringLiteral("S_Copypower");
inline const QString S_ExportUser = QStringLiteral("S_ExportUser");
inline const QString S_ImportUser = QStringLiteral("S_ImportUser");
inline const QString S_TenFinger = QStringLiteral("S_TenFinger");
inline const QString S_AllU = QStringLiteral("S_AllU");
inline const QString S_NoneU = QStringLiteral("S_NoneU");

// The settings pages the personnel side keeps (settings pages 0-7, in page order).
inline const QString S_SystemPara = QStringLiteral("S_SystemPara");
inline const QString S_AttPara = QStringLiteral("S_AttPara");
inline const QString S_Dept = QStringLiteral("S_Dept");
inline const QString S_Status = QStringLiteral("S_Status");
inline const QString S_LeaveClass = QStringLiteral("S_LeaveClass");
inline const QString S_WorkCode = QStringLiteral("S_WorkCode");
inline const QString S_Holiday = QStringLiteral("S_Holiday");
inline const QString S_ClassSet = QStringLiteral("S_ClassSet"); // settings page 7: periods, shifts, schedules

inline const QStringList all = {S_SearchU,  S_AddU,       S_ModifyU,    S_DelU,       S_Leaving,   S_Move,
                                S_SetPower, S_Copypower,  S_ExportUser, S_ImportUser, S_TenFinger, S_AllU,
                                S_NoneU,    S_SystemPara, S_AttPara,    S_Dept,       S_Status,    S_LeaveClass,
                                S_WorkCode, S_Holiday,    S_ClassSet};

// People and templates between the database and the checked terminals (S_DelU2 is also the right
// asked before the people a deletion removes are deleted on the terminals).
inline const QString S_DownUser = QStringLiteral("S_DownUser");
inline const QString S_DownFP = QStringLiteral("S_DownFP");
inline const QString S_UPUser = QStringLiteral("S_UPUser");
inline const QString S_UpFP = QStringLiteral("S_UpFP");
inline const QString S_DelU2 = QStringLiteral("S_DelU2");
inline const QStringList transfer = {S_DownUser, S_DownFP, S_UPUser, S_UpFP, S_DelU2};

} // namespace personnel::cmd
