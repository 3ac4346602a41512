#pragma once

// How large an IniFile save may make its file. A save that would pass the limit is refused, and the
// file and what is read from it stay as they were, so that the program never writes a settings file
// that its next start would set aside unread.

#include <QString>
#include <QtGlobal>

namespace platform {

// Far beyond any real settings file (a few kilobytes); the settings file's start-up cap.
inline constexpr qint64 kMaxIniFileBytes = 1 << 20;

// Why a write through an IniFile failed.
enum class IniWriteFailure {
    None,
    CannotWrite, // the file or its folder could not be written
    TooLarge,    // the file would have grown beyond kMaxIniFileBytes (CR LF line ends counted)
};

// Why the last write on this thread to the file at `path` failed; None after one that succeeded.
IniWriteFailure lastIniWriteFailure(const QString &path);

} // namespace platform
