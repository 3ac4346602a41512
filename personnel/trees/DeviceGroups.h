#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace personnel {

// The device groups' names as stored, in id order (a combo's item index is the group's position).
QStringList DeviceGroupNames(QSqlDatabase db);

// The name a group is shown with: the five groups every database starts with ("DeviceGroup1" to
// "DeviceGroup5", rows of DeviceGroup) in the current language, any other name as stored. Only
// the display changes: the stored name stays what queries compare.
QString DeviceGroupDisplayName(const QString &storedName);

// The text of the device-group tree's root: [FrmMain] "cxTreeview2.Items[0].Text".
QString DeviceGroupRootText();

} // namespace personnel
