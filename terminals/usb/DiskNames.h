#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace terminals::usb {

// Names on the disk are one name whatever their letter case ("Quelt-C" and "QUELT-C", "bak.kq"
// and "BAK.KQ"): terminals write FAT disks, but the folder may sit on a file system that tells
// cases apart. Lookups list the folder and compare in upper case.

inline const QString kQueltFolder = QStringLiteral("QUELT-C");
inline const QString kRecordsCsv = QStringLiteral("records.csv");
inline const QString kMachineRecords = QStringLiteral("bak.kq");

// The path of the entry of folder named so (a file or a folder); the exact spelling first when
// both exist. Empty when there is none.
QString FindEntry(const QString &folder, const QString &name);
// The path to write a file to: the existing entry of that name in any case (so it is replaced,
// not doubled), else the name as given.
QString TargetPath(const QString &folder, const QString &name);

// The machine folders directly under folder (a name of 1 to 10 digits), in numeric order.
QStringList MachineFolders(const QString &folder);
// The terminal number of a file directly inside a machine folder; nothing elsewhere.
std::optional<qint64> MachineNumberOfFile(const QString &filePath);

// The files of folder whose upper-cased names contain "KQ", "YG" or "ZW", except BAK.KQ, BAK.YG,
// BAK.YG5 and BAK.ZW, in name order.
enum class BackupFileKind { Records, Users, Templates };
QStringList BackupFiles(BackupFileKind kind, const QString &folder);

// The template file beside a user file of the QUELT-C folder: its name without the last two
// characters followed by "ZW", in any case. Empty when there is none.
QString CompanionTemplateFile(const QString &userFilePath);

} // namespace terminals::usb
