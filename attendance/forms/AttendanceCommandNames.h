#pragma once

#include <QString>
#include <QStringList>

// The ribbon commands the attendance side binds or switches (objectNames of the ribbon's items).
namespace attendance::cmd {

inline const QString S_Check = QStringLiteral("S_Check");
inline const QString S_Report = QStringLiteral("S_Report");
inline const QString S_ExportData = QStringLiteral("S_ExportData");
inline const QString S_SaveResult = QStringLiteral("S_SaveResult");

inline const QStringList all = {S_Check, S_Report, S_ExportData, S_SaveResult};

} // namespace attendance::cmd
