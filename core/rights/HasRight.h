#pragma once

#include <QString>
#include <functional>

namespace core {

// Whether the logged-on operator may use a governed command, by the command's objectName.
// Every governed command handler begins with it. Until a rights check is installed every
// command is allowed.
bool HasRight(const QString &itemName);
void setRightsCheck(std::function<bool(const QString &itemName)> check); // nullptr: allow all

// HasRight, telling the operator when not: [Resource] Information14, picture 1.
bool CheckRight(const QString &itemName);

} // namespace core
