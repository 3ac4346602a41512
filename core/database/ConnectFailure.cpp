/*
 * Classifies why a database could not be opened or made, and turns each class into the operator's
 * cause text. SQLite errors are sorted by their primary result code, and PostgreSQL errors by
 * phrases in the server's message. Richer causes travel as a flat QStringList that the *Said
 * encoders build and the private text builders read back, so connectFailureText needs only the
 * failure and that list. keepsTheDatabase tells which failures leave a database that may still
 * hold data.
 */
#include "core/database/ConnectFailure.h"

#include "core/database/DatabaseFileMend.h"
#include "core/database/FolderRuleText.h"
#include "core/database/TrustedScript.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/ShellLine.h"

#include <sqlite3.h>

namespace core {

namespace {

// A case-insensitive substring test; the first phrase found ends the search.
bool saysAny(const QString &text, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases)
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    return false;
}

// What is wrong with a journal of the user's own, by the word SqliteJournalCheck gives it.
QString journalFaultText(const QString &word)
{
    if (word == QLatin1String("link"))
        return GetLangText("Resource", "JournalFaultLink", "是一个符号链接");
    if (word == QLatin1String("not-a-file"))
        return GetLangText("Resource", "JournalFaultNotAFile", "不是普通文件（而是管道、设备、套接字或文件夹）");
    if (word == QLatin1String("second-name"))
        return GetLangText("Resource", "JournalFaultSecondName", "有多个名称（硬链接）");
    if (word == QLatin1String("super-journal"))
        return GetLangText("Resource", "JournalFaultSuperJournal", "指向多个数据库共同事务的总日志");
    // Any word not listed above, an empty one included, falls to the unreadable text.
    return GetLangText("Resource", "JournalFaultUnreadable", "无法读取");
}

// Why no folder on the way may be open to others, every folder that is, each with its mend, and
// the mend that fits them all, once.
QString folderCauseText(const QList<FolderFault> &faults)
{
    return GetLangText("Resource", "LinkDBCauseOpenFolder",
                       "原因：其他用户可以在数据库旁放入会被当作数据库一部分读取的文件，因此数据库未被打开。")
        + QLatin1Char('\n') + folderFaultLines(faults) + QLatin1Char('\n')
        + GetLangText("Resource", "LinkDBCauseForeignFolder",
                      "或者将数据库（以及数据库所在的程序文件夹）移到只属于您自己的文件夹中。");
}

// Why no database is made from sql/: the script or folders others may change, each with its mend,
// then a script that is missing or cannot be read, with the system's words.
QString scriptCauseText(const TrustFaults &faults)
{
    // Each unreadable script gets its own line with the system's error. All other file faults are
    // grouped with the folder faults and placed first under one heading, so what others may change
    // is read before what merely cannot be read.
    TrustFaults openToOthers;
    openToOthers.folders = faults.folders;
    QStringList lines;
    for (const FileFault &f : faults.files) {
        if (f.kind != FileFault::Kind::Unreadable) {
            openToOthers.files << f;
            continue;
        }
        lines << FormatLangText(GetLangText("Resource", "LinkDBCauseScriptUnreadable",
                                            "原因：无法读取建立数据库所用的脚本 %s（%s），因此未建立数据库。"),
                                {f.path, f.error});
    }
    if (!openToOthers.empty())
        lines.prepend(GetLangText("Resource", "LinkDBCauseScriptsOpen",
                                  "原因：其他用户可以修改建立数据库所用的脚本，因此未建立数据库：")
                      + QLatin1Char('\n') + trustFaultLines(openToOthers));
    return lines.join(QLatin1Char('\n'));
}

// Every cause that keeps a new database from being made, the database's folders first.
QString newDatabaseCauseText(const QStringList &said)
{
    // said[0] counts the database's folder faults, each encoded as eight words, and the script
    // faults follow. With said[0] = "2", words 1 to 16 are folders and words from 17 on are
    // scripts. A non-number counts as 0, and a negative count or a list too short gives no text.
    const qsizetype folderWords = qsizetype(said.value(0).toInt()) * 8;
    if (said.isEmpty() || folderWords < 0 || folderWords + 1 > said.size())
        return {};
    return folderCauseText(decodeFolderFaults(said.mid(1, folderWords))) + QLatin1Char('\n')
        + scriptCauseText(TrustFaults::decoded(said.mid(1 + folderWords)));
}

// Each file of another user's with its owner; one the user may not read, with whom to ask for a
// copy; then the one mend for them all.
QString anotherUsersFilesText(const QStringList &said)
{
    QStringList lines{
        GetLangText("Resource", "DbFileCauseOtherOwner",
                    "原因：数据库文件或其旁边的文件属于另一个用户，该用户随时可以改写它们，因此未打开数据库：")};
    // After the database path, each file is a triple of path, owner and "1" if readable. A list of
    // 7 gives files at 1 and 4; a trailing partial triple is ignored.
    for (qsizetype i = 1; i + 3 <= said.size(); i += 3) {
        const QString line = said[i + 2] == QLatin1String("1")
            ? GetLangText("Resource", "DbFileOtherOwner", "%s（所有者 %s）")
            : GetLangText("Resource", "DbFileOtherOwnerUnreadable",
                          "%s（所有者 %s）：您无权读取它，请向其所有者或 root 索取一份副本，并用副本替换它。");
        lines << FormatLangText(line, {shownPath(said[i]), said[i + 1]});
    }
    const QString database = said.value(0);
    // When a replace line can be built for the database, the mend is a command to run with the
    // program closed; otherwise renameFirstText's words are used.
    const std::optional<QString> line = databaseReplaceLine(database);
    lines << (line ? FormatLangText(
                  GetLangText("Resource", "DbFileOtherOwnerMend",
                              "该用户写入的内容会留在其副本中：只有在您知道这些文件的来历时才复制它们，"
                              "否则请恢复一个您信任的备份。要使这些文件归您所有并关掉仍持有旧文件的进程，"
                              "请在本程序关闭时，以运行本程序的用户运行 %s"),
                  {*line})
                   : renameFirstText(database));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Encodes what anotherUsersFilesText reads back: the database first, then path, owner and readable
// flag for each file.
QStringList anotherUsersFilesSaid(const QString &database, const QList<SqliteFileOfAnotherUser> &files)
{
    QStringList said{database};
    for (const SqliteFileOfAnotherUser &f : files)
        said << f.path << f.owner << (f.readable ? QStringLiteral("1") : QStringLiteral("0"));
    return said;
}

// Any folder fault, or any file fault other than Unreadable, gives ScriptsOpenToOthers. Only when
// every file fault is Unreadable, or there are none, is it ScriptUnreadable.
ConnectFailure creationScriptFailure(const TrustFaults &faults)
{
    if (!faults.folders.isEmpty())
        return ConnectFailure::ScriptsOpenToOthers;
    for (const FileFault &f : faults.files)
        if (f.kind != FileFault::Kind::Unreadable)
            return ConnectFailure::ScriptsOpenToOthers;
    return ConnectFailure::ScriptUnreadable;
}

// The folder count comes first so that newDatabaseCauseText can tell where the folder words end
// and the script words begin.
QStringList newDatabaseFaultsSaid(const QList<FolderFault> &databaseFolders, const TrustFaults &scripts)
{
    return QStringList{QString::number(databaseFolders.size())} + encodeFolderFaults(databaseFolders)
        + scripts.encoded();
}

ConnectFailure sqliteConnectFailure(const QSqlError &error)
{
    bool isNumber = false;
    // A native code that is not a number, whether empty or text, gives Other.
    const int code = error.nativeErrorCode().toInt(&isNumber);
    if (!isNumber)
        return ConnectFailure::Other;
    // Extended codes carry the primary code in the low byte: SQLITE_CANTOPEN_ISDIR, 526, gives 526
    // & 0xff = 14, which is SQLITE_CANTOPEN, so NoAccess.
    switch (code & 0xff) { // the primary code of an extended one
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ConnectFailure::Damaged;
    case SQLITE_READONLY: return ConnectFailure::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return ConnectFailure::NoAccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ConnectFailure::Busy;
    default: return ConnectFailure::Other;
    }
}

ConnectFailure postgresConnectFailure(const QSqlError &error)
{
    // Matched on the server's English wording. Password phrases are tested first, then a missing
    // database, then unreachable-server phrases; anything else is Other.
    const QString text = error.databaseText();
    if (saysAny(text, {"password authentication failed", "no password supplied", "password is required"}))
        return ConnectFailure::PasswordRefused;
    if (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("\" does not exist")))
        return ConnectFailure::ServerDatabaseMissing;
    if (saysAny(text,
                {"Connection refused", "could not translate host name", "No route to host", "Network is unreachable",
                 "timeout expired", "could not connect to server"}))
        return ConnectFailure::ServerUnreachable;
    return ConnectFailure::Other;
}

bool keepsTheDatabase(ConnectFailure failure)
{
    // The failures listed here make cannotConnectText lead with LinkDBErrorKept instead of
    // LinkDBError, so the operator is not steered toward a new database in place of one that may
    // still hold data.
    switch (failure) {
    case ConnectFailure::FileMissing:
    case ConnectFailure::FolderMissing:
    case ConnectFailure::EmptyFile:
    case ConnectFailure::Damaged:
    case ConnectFailure::ReadOnly:
    case ConnectFailure::NoAccess:
    case ConnectFailure::Busy:
    case ConnectFailure::ForeignJournal:
    case ConnectFailure::UnusableJournal:
    case ConnectFailure::FolderOpenToOthers:
    case ConnectFailure::FolderOfAnotherUser:
    case ConnectFailure::FileOfAnotherUser:
    // The server may hold the data: it is only out of reach now.
    case ConnectFailure::ServerUnreachable: return true;
    default: return false;
    }
}

QString connectFailureText(ConnectFailure failure, const QStringList &paths)
{
    // `paths` means something different for each failure: file names, encoded folder or trust
    // faults, or a said list. None and Other give no text, which makes cannotConnectText show the
    // driver's own words instead.
    switch (failure) {
    case ConnectFailure::None:
    case ConnectFailure::Other: return {};
    case ConnectFailure::FileMissing:
        return GetLangText("Resource", "LinkDBCauseFileMissing", "原因：数据库文件不存在。");
    case ConnectFailure::FolderMissing:
        return FormatLangText(
            GetLangText("Resource", "LinkDBCauseFolderMissing", "原因：文件夹 %s 不存在，因此找不到其中的数据库文件。"),
            {paths.value(0)});
    case ConnectFailure::NotAFile:
        return GetLangText("Resource", "LinkDBCauseNotAFile", "原因：数据库的路径不是一个文件。");
    case ConnectFailure::EmptyFile: return GetLangText("Resource", "LinkDBCauseEmptyFile", "原因：数据库文件是空的。");
    case ConnectFailure::Damaged:
        return GetLangText("Resource", "LinkDBCauseDamaged", "原因：数据库文件已损坏，或不是数据库文件。");
    case ConnectFailure::ReadOnly:
        // Up to two read-only neighbours are named, and any beyond the second are left out. With
        // none, the general read-only cause is given.
        if (paths.size() == 1)
            return FormatLangText(
                GetLangText("Resource", "LinkDBCauseReadOnlyFile", "原因：数据库文件旁的文件 %s 是只读的。"),
                {paths[0]});
        if (paths.size() > 1)
            return FormatLangText(
                GetLangText("Resource", "LinkDBCauseReadOnlyFiles", "原因：数据库文件旁的文件 %s 和 %s 是只读的。"),
                {paths[0], paths[1]});
        return GetLangText("Resource", "LinkDBCauseReadOnly", "原因：数据库文件或其所在文件夹是只读的。");
    case ConnectFailure::NoAccess:
        return GetLangText("Resource", "LinkDBCauseNoAccess", "原因：程序无权打开数据库文件或其所在文件夹。");
    case ConnectFailure::Busy: return GetLangText("Resource", "LinkDBCauseBusy", "原因：数据库文件被另一个程序锁定。");
    case ConnectFailure::NotOurs:
        return GetLangText("Resource", "LinkDBCauseNotOurs", "原因：该数据库中没有本程序的数据表。");
    case ConnectFailure::ForeignJournal:
        return FormatLangText(GetLangText("Resource", "LinkDBCauseForeignJournal",
                                          "原因：数据库文件旁的日志文件 %s（所有者 %s）不是本程序生成的，未被使用。"
                                          "请查明其来历并将其移走，或由其所有者启动本程序。"),
                              {paths.value(0), paths.value(1)});
    // paths[1] is the word SqliteJournalCheck gave, which journalFaultText turns into words.
    case ConnectFailure::UnusableJournal:
        return FormatLangText(
            GetLangText("Resource", "LinkDBCauseOwnJournal",
                        "原因：数据库文件旁的日志文件 %s %s，不是本程序生成的日志，未被使用。请查明其来历并将其移走。"),
            {paths.value(0), journalFaultText(paths.value(1))});
    case ConnectFailure::FolderOpenToOthers:
    case ConnectFailure::FolderOfAnotherUser: return folderCauseText(decodeFolderFaults(paths));
    case ConnectFailure::PasswordRefused:
        return GetLangText("Resource", "LinkDBCausePassword", "原因：服务器拒绝了密码。");
    case ConnectFailure::ServerUnreachable:
        return GetLangText("Resource", "LinkDBCauseNoServer", "原因：在该地址和端口上没有数据库服务器应答。");
    case ConnectFailure::ServerDatabaseMissing:
        return GetLangText("Resource", "LinkDBCauseNoServerDb", "原因：服务器上没有该名称的数据库。");
    case ConnectFailure::ScriptsOpenToOthers:
    case ConnectFailure::ScriptUnreadable: return scriptCauseText(TrustFaults::decoded(paths));
    case ConnectFailure::CannotMakeDatabase: return newDatabaseCauseText(paths);
    case ConnectFailure::FileOfAnotherUser: return anotherUsersFilesText(paths);
    }
    return {};
}

} // namespace core
