#pragma once

#include <QString>
#include <QStringList>

// The ribbon commands the attendance side binds or switches (objectNames of the ribbon's items).
namespace attendance::cmd {

inline const QString S_Check = QStringLiteral("S_Check");
inline const QString S_Report = QStringLiteral("S_Report");
inline const QString S_ExportData = QStringLiteral("S_ExportData");
inline const QString S_SaveResult = QStringLiteral("S_SaveResult");
// The report menu's design switch and the printout of the active analysis grid.
inline const QString dxbrbtn3 = QStringLiteral("dxbrbtn3");
inline const QString R_CurrentReport = QStringLiteral("R_CurrentReport");

inline const QStringList all = {S_Check, S_Report, S_ExportData, S_SaveResult, dxbrbtn3, R_CurrentReport};

} // namespace attendance::cmd
