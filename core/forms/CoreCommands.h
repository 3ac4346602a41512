#pragma once

#include <QString>
#include <QStringList>

// The ribbon commands the operator pages and the login bind (objectNames of the ribbon's items).
namespace core::cmd {

inline const QString S_ManagerUser = QStringLiteral("S_ManagerUser");
inline const QString S_ModifyPWD = QStringLiteral("S_ModifyPWD");
inline const QString S_Lock = QStringLiteral("S_Lock");
inline const QString S_ReLoad = QStringLiteral("S_ReLoad");
inline const QString S_Guide = QStringLiteral("S_Guide");

inline const QStringList all = {S_ManagerUser, S_ModifyPWD, S_Lock, S_ReLoad, S_Guide};

} // namespace core::cmd
