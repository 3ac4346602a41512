#pragma once

#include "core/database/FolderRule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

// A script run against the database is as safe as the file it is read from: whoever may change the
// file, or its folder, chooses what runs. So a script is read only from a folder that passes the
// folder rule and only when the file itself is a regular file with one name, this user's or root's,
// that no one else may write. The file is opened once and judged and read through that descriptor.

// Why one file is not trusted.
struct FileFault {
    enum class Kind {
        OthersMayWrite, // its group, everybody or an access-list entry lets another user write it
        AnotherOwner,   // it belongs to another user
        Link,           // it is a symbolic link
        SecondName,     // it has more than one name (a hard link)
        NotAFile,       // a folder, a pipe, a device ...
        Unreadable,     // it could not be opened, looked at or read (the cause in `error`)
    };
    Kind kind = Kind::OthersMayWrite;
    QString path;
    QString mode;   // in octal, "0666"
    QString owner;  // userLabel
    QString writer; // OtherWriter::entry
    QString error;  // the system's words, for Unreadable
    bool operator==(const FileFault &) const = default;
};

// The folders and files found untrusted, in the order they were met.
struct TrustFaults {
    QList<FolderFault> folders;
    QList<FileFault> files;
    bool empty() const { return folders.isEmpty() && files.isEmpty(); }
    void add(const TrustFaults &other);
    // For a ConnectFailure's cause paths, and back.
    QStringList encoded() const;
    static TrustFaults decoded(const QStringList &said);
    // In err.log's words (English), one per line.
    QString technical() const;
};

// The faults of one folder by the folder rule (nothing when it passes or does not exist).
TrustFaults folderTrustFaults(const QString &folder);

// The fault of a file opened as `fd` (its fstat in `info`): a link, not a regular file, another
// user's, a second name (with `oneName`) or writable by another user; nullopt when none.
std::optional<FileFault> untrustedFile(const QString &path, int fd, const struct stat &info, bool oneName = true);

// Reads a file when it is trusted (its folders are not looked at). nullopt and `fault` set when not.
std::optional<QByteArray> readTrustedFile(const QString &path, FileFault *fault);

// Reads a script when its folder passes the rule and the file is trusted; else nullopt and `faults`.
std::optional<QByteArray> readTrustedScript(const QString &path, TrustFaults *faults);

// Which scripts the faults are of, for the mend of a file others could write: a process that held
// it open writes on after a chmod, so the file itself goes. An update script (UpSql/) is removed;
// a creation script (sql/) is put back by copy and rename from the package or the source.
enum class ScriptKind { Update, Creation };

// The operator's lines for the faults, each with its mend (folderFaultLines for the folders). Of
// sql/ unless told: the new database's and the restore's callers read only that.
QString trustFaultLines(const TrustFaults &faults, ScriptKind kind = ScriptKind::Creation);

// err.log's lines for the faults (technical()), each file with the mend its line gives.
QString technicalWithMends(const TrustFaults &faults, ScriptKind kind);

} // namespace core
