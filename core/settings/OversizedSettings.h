#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace core {

// Far beyond any real settings file (a few kilobytes): a larger one took minutes and gigabytes to
// read, so it is set aside unread.
inline constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

struct SetAsideSettings {
    QString file;   // the settings file as it was named
    QString keptAs; // its new name; empty when it could not be renamed
    qint64 size = 0;
};

// When the settings file at `path` is larger than `cap`, renames it to a new name beside it (so that
// nothing is lost and the program starts with defaults, as with an unreadable file), says so in
// err.log and keeps the notice for TakeSetAsideSettingsNotice(). Nothing when the file is within
// the cap or missing.
std::optional<SetAsideSettings> SetAsideOversizedSettings(const QString &path, qint64 cap = kMaxSettingsFileBytes);

// The notice of the last file set aside, once, for the operator's message after the language is set.
std::optional<SetAsideSettings> TakeSetAsideSettingsNotice();

} // namespace core
