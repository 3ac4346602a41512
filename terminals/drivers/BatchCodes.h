#pragma once

#include <QString>

namespace terminals {

// The operation codes of the batch driver: 1-11 work on people and records, 30-35 on the
// terminals themselves.
namespace batch {
constexpr int BackupUsers = 1;
constexpr int DownloadTemplates = 2;
constexpr int UploadUsers = 3;
constexpr int UploadUsersWithTemplates = 4;
constexpr int DeleteUsers = 5;
constexpr int BackupUsersWithTemplates = 6;
constexpr int RestoreUsers = 7;
constexpr int ReadNewRecords = 8;
constexpr int ReadAllRecords = 9;
constexpr int UpdateAccessRights = 10;
constexpr int QueryRecords = 11;
constexpr int SyncTime = 30;
constexpr int InitMachine = 31;
constexpr int SetParameters = 32;
constexpr int SetBellTimes = 33;
constexpr int ClearRecords = 34;
constexpr int UpdateStatusNames = 35;

// Codes from 30 on step the gauge once per terminal; the others move it themselves.
inline bool IsTerminalWide(int code) { return code >= 30; }
// Codes whose end leaves the people, their terminal rights or templates changed in the database.
inline bool ChangesPeople(int code)
{
    return code == BackupUsers || code == DownloadTemplates || code == DeleteUsers || code == BackupUsersWithTemplates;
}
// Codes that work on the people selected in the personnel grid.
inline bool WorksOnSelectedPeople(int code)
{
    return code == DownloadTemplates || code == UploadUsers || code == UploadUsersWithTemplates || code == DeleteUsers;
}
} // namespace batch

// The operation's title: a [Resource] key and its default text.
struct BatchTitle {
    QString key;
    QString defaultText;
};
BatchTitle BatchTitleOf(int code);

} // namespace terminals
