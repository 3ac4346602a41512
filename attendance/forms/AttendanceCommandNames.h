#pragma once

#include <QString>
#include <QStringList>

// The ribbon commands the attendance side binds or switches (objectNames of the ribbon's items).
namespace attendance::cmd {

inline const QString S_Check = QStringLiteral("S_Check");
inline const QString S_Report = QStringLiteral("S_Report");
inline const QString S_ExportData = QStringLiteral("S_ExportData");
inline const QString S_SaveResult = QStringLiteral("S_SaveResult");
inline const QString S_Select = QStringLiteral("S_Select"); // reload saved results
// The report menu's design switch and the printout of the active analysis grid.
inline const QString dxbrbtn3 = QStringLiteral("dxbrbtn3");
inline const QString R_CurrentReport = QStringLiteral("R_CurrentReport");
// The report menu's reports.
inline const QString R_Record = QStringLiteral("R_Record");
inline const QString R_DayRecord = QStringLiteral("R_DayRecord");
inline const QString R_DayReport = QStringLiteral("R_DayReport");
inline const QString R_DayReport2 = QStringLiteral("R_DayReport2");
inline const QString R_HourReport = QStringLiteral("R_HourReport");
inline const QString R_StatReport = QStringLiteral("R_StatReport");
inline const QString R_OtherReport2 = QStringLiteral("R_OtherReport2");
inline const QString R_OtherReport = QStringLiteral("R_OtherReport");
// The records tab: the record query, its export, the deletion of invalid records; the import.
inline const QString S_Search = QStringLiteral("S_Search");
inline const QString S_Export = QStringLiteral("S_Export");
inline const QString S_ClearInvalid = QStringLiteral("S_ClearInvalid");
inline const QString S_ImportRecord = QStringLiteral("S_ImportRecord");
// The data tab's pages: leave, forgotten punch, collective correction, text export, clean-up, the logs.
inline const QString S_Leave = QStringLiteral("S_Leave");
inline const QString S_ForgetAtt = QStringLiteral("S_ForgetAtt");
inline const QString S_GroupAtt = QStringLiteral("S_GroupAtt");
inline const QString S_ExportRecord = QStringLiteral("S_ExportRecord");
inline const QString S_DeleteDB = QStringLiteral("S_DeleteDB");
inline const QString S_ManagerLog = QStringLiteral("S_ManagerLog");
inline const QString S_ModifyLog = QStringLiteral("S_ModifyLog");

inline const QStringList all = {S_Check, S_Report, S_ExportData, S_SaveResult, dxbrbtn3, R_CurrentReport,
                                   R_Record, R_DayRecord, R_DayReport, R_DayReport2, R_HourReport, R_StatReport,
                                   R_OtherReport2, R_OtherReport,
                                   S_Search, S_Export, S_ClearInvalid, S_ImportRecord, S_Select,
                                   S_Leave, S_ForgetAtt, S_GroupAtt, S_ExportRecord, S_DeleteDB, S_ManagerLog, S_ModifyLog};

} // namespace attendance::cmd
