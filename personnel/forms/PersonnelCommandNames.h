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

inline const QStringList all = {S_SearchU, S_AddU, S_ModifyU, S_DelU, S_Leaving, S_Move, S_SetPower, S_Copypower};

// People and templates between the database and the checked terminals (S_DelU2 is also the right
// asked before the people a deletion removes are deleted on the terminals).
inline const QString S_DownUser = QStringLiteral("S_DownUser");
inline const QString S_DownFP = QStringLiteral("S_DownFP");
inline const QString S_UPUser = QStringLiteral("S_UPUser");
inline const QString S_UpFP = QStringLiteral("S_UpFP");
inline const QString S_DelU2 = QStringLiteral("S_DelU2");
inline const QStringList transfer = {S_DownUser, S_DownFP, S_UPUser, S_UpFP, S_DelU2};

} // namespace personnel::cmd
