#pragma once

#include <QString>
#include <QStringList>

// The ribbon commands the terminal side binds (objectNames of the ribbon's items).
namespace terminals::cmd {

inline const QString S_SyncTime = QStringLiteral("S_SyncTime");
inline const QString S_Init = QStringLiteral("S_Init");
inline const QString S_ReadNewRec = QStringLiteral("S_ReadNewRec");
inline const QString S_ReadRec = QStringLiteral("S_ReadRec");
inline const QString S_DelRec = QStringLiteral("S_DelRec");
inline const QString S_ReadRecord = QStringLiteral("S_ReadRecord");
inline const QString S_Start = QStringLiteral("S_Start");
inline const QString S_End = QStringLiteral("S_End");
inline const QString S_AddC = QStringLiteral("S_AddC");
inline const QString S_ModifyC = QStringLiteral("S_ModifyC");
inline const QString S_DelC = QStringLiteral("S_DelC");
inline const QString S_Backup = QStringLiteral("S_Backup");   // every user of the terminals, with templates
inline const QString S_Restore = QStringLiteral("S_Restore"); // everyone with a right, back to the terminals
inline const QString S_Set = QStringLiteral("S_Set");
inline const QString S_SetRing = QStringLiteral("S_SetRing");
inline const QString S_AccessSet = QStringLiteral("S_AccessSet"); // the access page (settings page 8)

inline const QStringList all = {S_SyncTime, S_Init,    S_ReadNewRec, S_ReadRec, S_DelRec, S_ReadRecord, S_Start,
                                S_End,      S_AddC,    S_ModifyC,    S_DelC,    S_Backup, S_Restore,    S_Set,
                                S_SetRing,  S_AccessSet};

// The ribbon's terminal tab and the group of the commands that talk to terminals.
inline const QString TerminalTab = QStringLiteral("dxRibbon1Tab6");
inline const QString CommunicationGroup = QStringLiteral("dxBarManager1Bar18");

} // namespace terminals::cmd

// The USB-disk group of the terminal tab.
namespace terminals::cmd {

inline const QString U_Refresh = QStringLiteral("U_Refresh");
inline const QString U_Record = QStringLiteral("U_Record");
inline const QString U_Restore = QStringLiteral("U_Restore");
inline const QString U_Backup = QStringLiteral("U_Backup");

inline const QStringList usb = {U_Refresh, U_Record, U_Restore, U_Backup};

} // namespace terminals::cmd
