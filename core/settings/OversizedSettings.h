#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace core {

// Far beyond any real settings file (a few kilobytes): a larger one took minutes and gigabytes to
// read, so it is set aside unread.
inline constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

// Why a settings file was set aside.
enum class SetAsideReason {
    TooLarge,    // over the cap
    Unreadable,  // it cannot be opened for reading (no permission)
    NotSettings, // not empty, yet it holds none of the program's sections (junk, another file)
};

struct SetAsideSettings {
    QString file;   // the settings file as it was named
    QString keptAs; // its new name; empty when it could not be renamed
    qint64 size = 0;
    SetAsideReason reason = SetAsideReason::TooLarge;
};

// When the settings file at `path` is larger than `cap`, renames it to a new name beside it (so that
// nothing is lost and the program starts with defaults, as with an unreadable file), says so in
// err.log and keeps the notice for TakeSetAsideSettingsNotice(). Nothing when the file is within
// the cap or missing.
std::optional<SetAsideSettings> SetAsideOversizedSettings(const QString &path, qint64 cap = kMaxSettingsFileBytes);

// A settings file the program cannot use is set aside the same way, before anything reads or
// writes it: one that cannot be read, or one that is not blank yet holds none of the program's
// sections (the program would otherwise start as on a first run and write its keys among the junk).
// Nothing for a missing, blank or usable file, nor for a folder in its place.
std::optional<SetAsideSettings> SetAsideUnusableSettings(const QString &path);

// Both checks, the size first: what the start does before it reads the settings.
std::optional<SetAsideSettings> SetAsideBadSettings(const QString &path);

// The notice of the last file set aside, once, for the operator's message after the language is set.
std::optional<SetAsideSettings> TakeSetAsideSettingsNotice();

} // namespace core
