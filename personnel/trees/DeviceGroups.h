#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace personnel {

// The device groups' names as stored, in id order (a combo's item index is the group's position).
QStringList DeviceGroupNames(QSqlDatabase db);

// The name a group is shown with: the five groups every database starts with ("DeviceGroup1" to
// "DeviceGroup5", rows of DeviceGroup) in the current language, any other name as stored. Only
// the display changes: the stored name stays what queries compare.
QString DeviceGroupDisplayName(const QString &storedName);

enum class GroupEdit {
    Done,
    Empty,         // no name, or one longer than 160 characters
    Exists,        // another group has the name ([FrmDGroup] Info1)
    NotFound,      // the group to change is gone
    DatabaseError, // nothing changed
};

// Names compare without regard to case, both for finding a group and for refusing a name that
// another group has; the first group in id order answers for a name.
GroupEdit AddDeviceGroup(QSqlDatabase db, const QString &name, QString *error = nullptr);
GroupEdit RenameDeviceGroup(QSqlDatabase db, const QString &oldName, const QString &newName, QString *error = nullptr);
// Moves the group's terminals out of every group (FloorID -1) and removes it, in one transaction.
GroupEdit DeleteDeviceGroup(QSqlDatabase db, const QString &name, QString *error = nullptr);
// The id of the first group with that name; nothing for none.
std::optional<int> DeviceGroupId(QSqlDatabase db, const QString &name);

// The text of the device-group tree's root: [FrmMain] "cxTreeview2.Items[0].Text".
QString DeviceGroupRootText();

} // namespace personnel
