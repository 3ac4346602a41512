/*
 * Builds the shell line that replaces a database file with fresh copies, and the operator's notice
 * for database files that an open found writable by others. databaseFilesOpenNotice logs each
 * found file with its mend line. It collects databaseFileText of each, which asks
 * databaseReplaceLine for the command to quote.
 */
#include "core/database/DatabaseFileMend.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/ShellLine.h"
#include "core/logs/ErrLog.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace core {

namespace {

// Two sentences as one text: a blank between them, but none after a Chinese full stop.
QString joined(const QString &first, const QString &second)
{
    return first.endsWith(QChar(0x3002)) ? first + second : first + QLatin1Char(' ') + second;
}

} // namespace

// Copying to ".new" and then renaming it over the name gives the path a new file, while a process
// that held the old one keeps only that old, unlinked file. The -wal is treated the same way, but
// only where it exists.
std::optional<QString> databaseReplaceLine(const QString &database)
{
    // Beside no database, a -wal and -shm are leftovers that a new file would take in: removed.
    struct stat info {};
    // lstat does not follow a final link, so a dangling link counts as present; only ENOENT, and
    // no other failure, chooses the removal line.
    if (::lstat(QFile::encodeName(database).constData(), &info) != 0 && errno == ENOENT)
        return shellLine(QStringLiteral("rm -f -- %1 %2"),
                         {database + QStringLiteral("-wal"), database + QStringLiteral("-shm")});
    // Plain cp makes a new file of the user's, without the old one's access list.
    return shellLine(QStringLiteral("cp -- %1 %2 && mv -- %2 %1 && if [ -e %3 ]; then cp -- %3 %4 && mv -- %4 %3; fi"
                                    " && rm -f -- %5"),
                     {database, database + QStringLiteral(".new"), database + QStringLiteral("-wal"),
                      database + QStringLiteral("-wal.new"), database + QStringLiteral("-shm")});
}

QString databaseFileText(const DatabaseFileOpenToOthers &found)
{
    const FileFault &f = found.fault;
    // An empty writer means the mode bits let others write. Otherwise an access-list entry did,
    // and the second text names it.
    const QString line = f.writer.isEmpty()
        ? FormatLangText(
            GetLangText("Resource", "DbFileOpen", "数据库文件 %s（权限 %s，所有者 %s）曾可被其他用户写入。"),
            {shownPath(f.path), f.mode, f.owner})
        : FormatLangText(
            GetLangText("Resource", "DbFileListWriter", "数据库文件 %s 的访问控制列表项 %s 曾允许其他用户写入。"),
            {shownPath(f.path), f.writer});
    const std::optional<QString> mend = databaseReplaceLine(f.path);
    // Without a usable command line, the operator is told to rename the file first.
    if (!mend)
        return joined(line, renameFirstText(f.path));
    // narrowed picks between a file the open made owner-only and one it could not change; both
    // texts take the command line as their %s.
    const QString said = found.narrowed
        ? GetLangText("Resource", "DbFileNarrowed",
                      "程序已将其改为仅所有者可读写，但其他用户写入的内容仍在其中，此前打开它的进程仍可读写它。"
                      "请在本程序关闭时，以运行本程序的用户运行 %s（用 cp，不要用 cp -p），"
                      "以关掉仍持有旧文件、其 -wal 或 -shm 的进程；或恢复一个您信任的备份。")
        : GetLangText("Resource", "DbFileNotNarrowed",
                      "程序无法将其改为仅所有者可读写（它不属于您），其他用户仍可写入它，其写入的内容仍在其中。"
                      "请在本程序关闭时，以运行本程序的用户运行 %s（用 cp，不要用 cp -p），"
                      "它换上只有您可写入的新副本，并关掉仍持有旧文件、其 -wal 或 -shm 的进程；"
                      "或恢复一个您信任的备份。");
    return joined(line, FormatLangText(said, {*mend}));
}

QString databaseFilesOpenNotice(const QList<DatabaseFileOpenToOthers> &found)
{
    QStringList lines;
    for (const DatabaseFileOpenToOthers &f : found) {
        const std::optional<QString> mend = databaseReplaceLine(f.fault.path);
        // The log gets the English technical line and the command, while the operator sees the
        // translated text.
        WriteErrLog(QStringLiteral("Database"),
                    TrustFaults{{}, {f.fault}}.technical()
                        + (f.narrowed ? QStringLiteral(" before the open made it owner-only")
                                      : QStringLiteral("; the open could not make it owner-only"))
                        + (mend ? QStringLiteral("; with the program closed, run as the user who runs it: ") + *mend
                                : QStringLiteral("; its name holds a control character: rename it first")));
        lines << databaseFileText(f);
    }
    // There is one line per file; an empty list yields an empty string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
