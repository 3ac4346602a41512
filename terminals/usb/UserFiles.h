#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace terminals::usb {

// The three user-file layouts of the disk: "BAK.YG5" (39-byte records, UTF-16 names),
// "QUELT-C/YG" (A5 01 25, then 82-byte records with UTF-8 names) and "BAK.YG2" (28-byte records,
// code-page names).
enum class UserFileLayout { Yg5, QueltYg, Yg2 };

int UserFileHeaderBytes(UserFileLayout layout); // the count, behind A5 01 25 for QueltYg
int UserRecordBytes(UserFileLayout layout);

// One person as the user files carry them.
struct BackupUser {
    quint64 userId = 0;
    QString password; // digits; empty = none
    QString card;     // decimal; empty = none
    QString name;
    int group = 0;
    int userFlag = 0; // the database's verification mode
    bool administrator = false;

    bool operator==(const BackupUser &) const = default;
};

enum class BackupUserError { None, BadUserId, BadPassword, BadCard };

// The header of a file that will hold count records.
QByteArray UserFileHeader(UserFileLayout layout, quint32 count);
// One record, or why the person cannot be written (nothing is appended then).
BackupUserError AppendBackupUser(UserFileLayout layout, const BackupUser &user, QByteArray &out);
// The record at the start of bytes (at least UserRecordBytes of them).
BackupUser DecodeBackupUser(UserFileLayout layout, QByteArrayView record);

// valid: the size is the header plus whole records. The users are the first min(count, n).
struct UserFileContent {
    bool valid = false;
    quint32 announced = 0;
    std::vector<BackupUser> users;

    bool shortOfCount() const { return users.size() < announced; }
};

UserFileContent DecodeUserFile(UserFileLayout layout, QByteArrayView bytes);

} // namespace terminals::usb
