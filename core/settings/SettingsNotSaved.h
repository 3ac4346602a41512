#pragma once

#include <QString>

namespace core {

// What every settings page says when its write to the settings file failed (a read-only file or
// folder, a full disk): [Resource] SettingsNotSaved with the file's path.
QString SettingsNotSavedText(const QString &file);
// Says it to the operator: one information box with the error picture.
void SaySettingsNotSaved(const QString &file);

} // namespace core
