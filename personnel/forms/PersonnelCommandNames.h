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

inline const QStringList all = {S_SearchU, S_AddU, S_ModifyU, S_DelU, S_Leaving, S_Move, S_SetPower, S_Copypower,
                                  S_ExportUser, S_ImportUser};

// Rights asked by name: deleting people from terminals, showing a person's password.
inline const QString S_DelU2 = QStringLiteral("S_DelU2");

} // namespace personnel::cmd
