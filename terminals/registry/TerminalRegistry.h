#pragma once

#include "core/database/TerminalKinds.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace terminals {

// What the add panel and the modify dialog say about one terminal (FingerClient's columns).
struct TerminalFields {
    QString clientNumber; // terminal number as typed
    QString machineNo;    // machine number as typed
    QString name;         // at most 20 characters
    int recStatus = 0;    // 0 actual status, 1 always in, 2 always out
    int deviceFlag = 0;   // 0 attendance, 1 access control, 2 both
    core::DeviceType deviceType = core::DeviceType::Fingerprint;
    QString groupName;    // a device group's stored name; none or unknown: no group
    QString timeZone;     // empty: the program's zone
    core::LinkMode linkMode = core::LinkMode::UsbDrive;
    QString address;      // IP address (TCP, face) or COM number (serial); else unused
    QString password;     // communication password in clear; stored scrambled
    QString port;
};

enum class RegistryOutcome {
    Done,
    Incomplete,    // a number empty or not a number, or no name: [Message] Msg85
    Duplicate,     // the terminal or machine number is taken: [Message] Msg86
    NotFound,      // the terminal to change is gone
    DatabaseError, // nothing was written
};

struct RegistryResult {
    RegistryOutcome outcome = RegistryOutcome::Done;
    QString error;            // the database's text for DatabaseError
    quint32 clientNumber = 0; // normalised terminal number
    QString machineNo;        // normalised machine number
    QString oldMachineNo;     // modify: the machine number before
    bool ok() const { return outcome == RegistryOutcome::Done; }
};

// The id of the device group with that stored name, compared without regard to case; -1 for none.
int DeviceGroupIdOf(QSqlDatabase db, const QString &storedName);

// Numbers normalised, completeness and duplicates checked, without writing anything.
RegistryResult CheckNewTerminal(QSqlDatabase db, const TerminalFields &fields);

// Adds a terminal in one transaction: its FingerClient row, the operator's OpClient row and, for
// every person of the given departments, a UserPower row with flag 0 (rows that exist are kept).
RegistryResult AddTerminal(QSqlDatabase db, const TerminalFields &fields, int operatorId,
                           const std::optional<std::vector<int>> &rightsForDepartments);

// Rewrites every column of the terminal's row but its number. The machine number may not belong
// to another terminal.
RegistryResult ModifyTerminal(QSqlDatabase db, const TerminalFields &fields);

// Removes the terminal's FingerClient, UserPower and OpClient rows in one transaction; its
// records stay. False with the database's text on failure (nothing removed).
bool DeleteTerminal(QSqlDatabase db, quint32 clientNumber, QString *error = nullptr);

// Gives every person of the departments a right (flag 0) on the terminal, keeping the rights that
// exist, in one transaction. False with the database's text on failure (nothing granted).
bool GrantTerminalToDepartments(QSqlDatabase db, quint32 clientNumber, const std::vector<int> &departments,
                                QString *error = nullptr);

// Gives every person a right (flag 0) on the terminal, keeping the rights that exist; one statement.
bool GrantTerminalToEveryone(QSqlDatabase db, quint32 clientNumber, QString *error = nullptr);

// The highest terminal number + 1, or 1 for none; nothing when the query fails.
std::optional<quint32> NextClientNumber(QSqlDatabase db);

// The department ids of LoginUser's list ("0,3,7"): numbers only.
std::vector<int> DepartmentIds(const QString &deptList);

} // namespace terminals
