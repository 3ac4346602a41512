/*
 * Names the ribbon commands the core binds, each value spelled exactly like its constant. Being
 * inline, each constant is a single object shared across all translation units that include this
 * header.
 */
#pragma once

#include <QString>
#include <QStringList>

// The ribbon commands the core binds (objectNames of the ribbon's items).
namespace core::cmd {

inline const QString S_ManagerUser = QStringLiteral("S_ManagerUser");
inline const QString S_ModifyPWD = QStringLiteral("S_ModifyPWD");
inline const QString S_Lock = QStringLiteral("S_Lock");
inline const QString S_ReLoad = QStringLiteral("S_ReLoad");
inline const QString S_Guide = QStringLiteral("S_Guide");
inline const QString S_DB = QStringLiteral("S_DB");
inline const QString S_BackupToDB = QStringLiteral("S_BackupToDB");
inline const QString S_RestoreFromDB = QStringLiteral("S_RestoreFromDB");
inline const QString S_Help = QStringLiteral("S_Help");
inline const QString S_AskQuestion = QStringLiteral("S_AskQuestion");
inline const QString S_Question = QStringLiteral("S_Question");
inline const QString S_About = QStringLiteral("S_About");
inline const QString S_UpdateProg = QStringLiteral("S_UpdateProg");

// Holds all thirteen constants above, once each. A command added above stays out of this list
// until it is added here too.
inline const QStringList all = {S_ManagerUser, S_ModifyPWD,   S_Lock,     S_ReLoad, S_Guide,   S_DB,         S_BackupToDB,
                                S_RestoreFromDB, S_Help,      S_AskQuestion, S_Question, S_About, S_UpdateProg};

} // namespace core::cmd
