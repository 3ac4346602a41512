/*
 * Judges whether a script file and its folder may be trusted, reads a trusted file through the one
 * descriptor it judged, and puts the faults found into words. readTrustedScript checks the folder
 * by the folder rule first, then opens the file and hands its fstat to untrustedFile. TrustFaults
 * gathers folder and file faults, which trustFaultLines renders for the operator with a mend each,
 * technical() and technicalWithMends render for err.log, and encoded()/decoded() carry as a list
 * of strings.
 */
#include "core/database/TrustedScript.h"

#include "core/database/FolderRuleText.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/Sentences.h"
#include "core/language/ShellLine.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// Mode and owner come from the file's stat; writer and error stay empty.
FileFault faultOf(FileFault::Kind kind, const QString &path, const struct stat &info)
{
    FileFault fault;
    fault.kind = kind;
    fault.path = path;
    fault.mode = octalMode(info.st_mode);
    fault.owner = userLabel(info.st_uid);
    return fault;
}

// A file that could not be opened or examined has no stat, so only the system's message is kept.
FileFault unreadable(const QString &path, const QString &error)
{
    FileFault fault;
    fault.kind = FileFault::Kind::Unreadable;
    fault.path = path;
    fault.error = error;
    return fault;
}

} // namespace

// The checks run in this order and the first that fails is the one reported: a group-writable file
// with two names comes back as SecondName. With oneName false the link count is not looked at.
std::optional<FileFault> untrustedFile(const QString &path, int fd, const struct stat &info, bool oneName)
{
    if (S_ISLNK(info.st_mode))
        return faultOf(FileFault::Kind::Link, path, info);
    if (!S_ISREG(info.st_mode))
        return faultOf(FileFault::Kind::NotAFile, path, info);
    if (!ownedByUserOrRoot(info))
        return faultOf(FileFault::Kind::AnotherOwner, path, info);
    // A second name may lie in a folder others write, where it can be opened and changed.
    if (oneName && info.st_nlink != 1)
        return faultOf(FileFault::Kind::SecondName, path, info);
    // A failed look at the file's writers makes the file Unreadable, not trusted.
    const OtherWriter writer = otherWriterOf(path, fd, info);
    if (!writer.error.isEmpty())
        return unreadable(path, writer.error);
    if (writer.any) {
        FileFault fault = faultOf(FileFault::Kind::OthersMayWrite, path, info);
        fault.writer = writer.entry;
        return fault;
    }
    return std::nullopt;
}

namespace {

// The command that replaces a script others could write, by its kind; nullopt for a name with a
// control character.
std::optional<QString> replaceLine(const FileFault &f, ScriptKind kind)
{
    // With path /d/a.sql, %1 is /d/a.sql.new and %2 is /d/a.sql: the copy is made beside the
    // script, then renamed over it.
    if (kind == ScriptKind::Update)
        return shellLine(QStringLiteral("rm -- %1"), {f.path});
    // Plain cp makes a new file of the user's, without the old one's access list.
    return shellLine(QStringLiteral("cp -- NEW %1 && mv -- %1 %2"), {f.path + QStringLiteral(".new"), f.path});
}

QString replaceSentence(const FileFault &f, ScriptKind kind)
{
    const std::optional<QString> line = replaceLine(f, kind);
    // Without a command that can be shown, the operator is asked to rename the file first.
    if (!line)
        return renameFirstText(f.path);
    return kind == ScriptKind::Update
        ? FormatLangText(
            GetLangText("Resource", "ScriptFileRemove",
                        "能写入它的人决定了它运行什么，打开着它的进程在 chmod 之后仍可写入：请删除它：%s。"),
            {*line})
        : FormatLangText(GetLangText("Resource", "ScriptFilePutBack",
                                     "打开着它的进程在 chmod 之后仍可写入：请用复制再改名的方式放回安装包或源代码 "
                                     "dist/sql/ 中的同一文件（下面的 NEW）：%s。"),
                         {*line});
}

QString fileLine(const FileFault &f, ScriptKind kind)
{
    // The operator sees shownPath's form of the path; the technical lines keep the full path.
    const QString path = shownPath(f.path);
    switch (f.kind) {
    case FileFault::Kind::OthersMayWrite:
        // Two sentences: who may write (the access-list entry when one was found, else mode and
        // owner), then the replacement; the other kinds carry their mend in a single sentence.
        return joinSentences({f.writer.isEmpty()
                                  ? FormatLangText(GetLangText("Resource", "ScriptFileOpen",
                                                               "文件 %s（权限 %s，所有者 %s）可被其他用户写入。"),
                                                   {path, f.mode, f.owner})
                                  : FormatLangText(GetLangText("Resource", "ScriptFileListWriter",
                                                               "文件 %s 的访问控制列表项 %s 允许其他用户写入。"),
                                                   {path, f.writer}),
                              replaceSentence(f, kind)});
    case FileFault::Kind::AnotherOwner:
        return FormatLangText(GetLangText("Resource", "ScriptFileOtherOwner",
                                          "文件 %s（权限 %s）属于另一个用户 %s。请删除该文件，或换成您自己的文件。"),
                              {path, f.mode, f.owner});
    case FileFault::Kind::Link:
        return FormatLangText(
            GetLangText("Resource", "ScriptFileLink", "文件 %s 是一个链接。请删除该链接，放入脚本文件本身。"), {path});
    case FileFault::Kind::SecondName:
        return FormatLangText(GetLangText("Resource", "ScriptFileTwoNames",
                                          "文件 %s 有两个名称（硬链接）。请删除该文件，或换成只有一个名称的副本。"),
                              {path});
    case FileFault::Kind::NotAFile:
        return FormatLangText(GetLangText("Resource", "ScriptFileNotAFile", "%s 不是普通文件。请删除它。"), {path});
    case FileFault::Kind::Unreadable:
        return FormatLangText(GetLangText("Resource", "ScriptFileUnreadable", "无法检查文件 %s：%s。"),
                              {path, f.error});
    }
    // Reached only for a kind number outside the enumeration, as decoded() can produce; such a
    // fault gives an empty line.
    return {};
}

QString fileTechnical(const FileFault &f)
{
    switch (f.kind) {
    case FileFault::Kind::OthersMayWrite:
        return QStringLiteral("other users may write the file %1 (mode %2, owner %3%4)")
            .arg(f.path, f.mode, f.owner, f.writer.isEmpty() ? QString() : QStringLiteral(", entry ") + f.writer);
    case FileFault::Kind::AnotherOwner:
        return QStringLiteral("the file %1 (mode %2) belongs to another user, %3").arg(f.path, f.mode, f.owner);
    case FileFault::Kind::Link: return QStringLiteral("the file %1 is a symbolic link").arg(f.path);
    case FileFault::Kind::SecondName: return QStringLiteral("the file %1 has more than one name").arg(f.path);
    case FileFault::Kind::NotAFile: return QStringLiteral("%1 is not a regular file").arg(f.path);
    case FileFault::Kind::Unreadable: return QStringLiteral("%1: %2").arg(f.path, f.error);
    }
    return {};
}

QString folderTechnical(const FolderFault &f)
{
    switch (f.kind) {
    case FolderFault::Kind::OthersMayWrite:
        return QStringLiteral("other users may write in the folder %1 (mode %2, owner %3%4)")
            .arg(f.path, f.mode, f.owner, f.writer.isEmpty() ? QString() : QStringLiteral(", entry ") + f.writer);
    case FolderFault::Kind::AnotherOwner:
        return QStringLiteral("the folder %1 (mode %2) belongs to another user, %3").arg(f.path, f.mode, f.owner);
    case FolderFault::Kind::Unreadable: return QStringLiteral("%1: %2").arg(f.path, f.error);
    }
    return {};
}

} // namespace

// A folder equal to one already held is not added again, so a folder reported for two checked
// folders is listed once; files are appended as they come, repeats included.
void TrustFaults::add(const TrustFaults &other)
{
    for (const FolderFault &f : other.folders)
        if (!folders.contains(f))
            folders << f;
    files << other.files;
}

// Layout: the folder count, the folder rule's words for the folders, then kind, path, mode, owner,
// writer and error for each file.
QStringList TrustFaults::encoded() const
{
    // The folders as the folder rule says them, after their count; then seven words a file.
    QStringList said{QString::number(folders.size())};
    said << encodeFolderFaults(folders);
    for (const FileFault &f : files)
        said << QString::number(int(f.kind)) << f.path << f.mode << f.owner << f.writer << f.error;
    return said;
}

// Takes eight words a folder and six a file: one folder and two files make 1 + 8 + 12 = 21 words.
// An empty list, a negative count, or a count whose folder words run past the list gives no
// faults; words after the last whole file are dropped.
TrustFaults TrustFaults::decoded(const QStringList &said)
{
    TrustFaults faults;
    const qsizetype folderWords = qsizetype(said.value(0).toInt()) * 8;
    if (said.isEmpty() || folderWords < 0 || folderWords + 1 > said.size())
        return faults;
    faults.folders = decodeFolderFaults(said.mid(1, folderWords));
    for (qsizetype i = 1 + folderWords; i + 6 <= said.size(); i += 6) {
        FileFault f;
        f.kind = FileFault::Kind(said[i].toInt());
        f.path = said[i + 1];
        f.mode = said[i + 2];
        f.owner = said[i + 3];
        f.writer = said[i + 4];
        f.error = said[i + 5];
        faults.files << f;
    }
    return faults;
}

QString TrustFaults::technical() const
{
    QStringList lines;
    for (const FolderFault &f : folders)
        lines << folderTechnical(f);
    for (const FileFault &f : files)
        lines << fileTechnical(f);
    return lines.join(QLatin1Char('\n'));
}

// Empty when the folder passes. A failing rule that lists no folders becomes one fault built from
// its own folder, mode, owner and error, any fault other than AnotherOwner or Unreadable counting
// as OthersMayWrite.
TrustFaults folderTrustFaults(const QString &folder)
{
    TrustFaults faults;
    const FolderRuleResult rule = checkWriteFolder(folder);
    if (rule.passes())
        return faults;
    faults.folders = rule.faults;
    if (faults.folders.isEmpty()) { // a rule that names only its first folder
        FolderFault f;
        f.kind = rule.fault == FolderRuleResult::Fault::AnotherOwner ? FolderFault::Kind::AnotherOwner
            : rule.fault == FolderRuleResult::Fault::Unreadable      ? FolderFault::Kind::Unreadable
                                                                     : FolderFault::Kind::OthersMayWrite;
        f.path = rule.folder;
        f.mode = rule.mode;
        f.owner = rule.owner;
        f.error = rule.error;
        faults.folders << f;
    }
    return faults;
}

// The file judged is the file read, since both go through one descriptor. `fault` must point to a
// FileFault: it is written on every failure. Once opened, the descriptor is closed on every path.
std::optional<QByteArray> readTrustedFile(const QString &path, FileFault *fault)
{
    const QByteArray name = QFile::encodeName(path);
    // No link is followed and a pipe does not block the open: both are judged on what was opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is kept before lstat, which may change it.
        const int error = errno;
        struct stat info {};
        // O_NOFOLLOW fails with ELOOP on a link; lstat confirms the name is a link before it is
        // reported as one, and any other failure keeps the open's own message.
        if (error == ELOOP && ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            *fault = faultOf(FileFault::Kind::Link, path, info);
        else
            *fault = unreadable(path, QString::fromLocal8Bit(std::strerror(error)));
        return std::nullopt;
    }
    struct stat info {};
    std::optional<QByteArray> text;
    if (::fstat(fd, &info) != 0) {
        *fault = unreadable(path, QString::fromLocal8Bit(std::strerror(errno)));
    } else if (const std::optional<FileFault> found = untrustedFile(path, fd, info)) {
        *fault = *found;
    } else {
        QFile file;
        // DontCloseHandle leaves the descriptor to the close below. An empty trusted file reads as
        // an empty array, a result and not a fault.
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            text = file.readAll();
        if (!text || file.error() != QFileDevice::NoError) {
            *fault = unreadable(path, file.errorString());
            text.reset();
        }
    }
    ::close(fd);
    return text;
}

std::optional<QByteArray> readTrustedScript(const QString &path, TrustFaults *faults)
{
    // For /opt/p/sql/a.sql the folder is /opt/p/sql; for /a.sql it is empty, and the root folder
    // is checked instead.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    TrustFaults found = folderTrustFaults(folder.isEmpty() ? QStringLiteral("/") : folder);
    std::optional<QByteArray> text;
    // The file is opened only when its folder passes; `faults` is written only when something was
    // found, and otherwise left as the caller had it.
    if (found.empty()) {
        FileFault fault;
        text = readTrustedFile(path, &fault);
        if (!text)
            found.files << fault;
    }
    if (!found.empty())
        *faults = found;
    return text;
}

QString trustFaultLines(const TrustFaults &faults, ScriptKind kind)
{
    QStringList lines;
    // Folders first, in folderFaultLines' words, then one line per file.
    if (!faults.folders.isEmpty())
        lines << folderFaultLines(faults.folders);
    for (const FileFault &f : faults.files)
        lines << fileLine(f, kind);
    return lines.join(QLatin1Char('\n'));
}

// Only OthersMayWrite gets a mend appended: the other kinds' mends are the removal or replacement
// their operator sentences already ask for.
QString technicalWithMends(const TrustFaults &faults, ScriptKind kind)
{
    QStringList lines;
    for (const FolderFault &f : faults.folders)
        lines << folderTechnical(f);
    for (const FileFault &f : faults.files) {
        QString line = fileTechnical(f);
        if (f.kind == FileFault::Kind::OthersMayWrite) {
            const std::optional<QString> mend = replaceLine(f, kind);
            if (!mend)
                line += QStringLiteral("; mend: rename it first (its name holds a control character)");
            else if (kind == ScriptKind::Update)
                line += QStringLiteral("; mend: ") + *mend;
            else
                line += QStringLiteral("; mend: ") + *mend
                    + QStringLiteral(" (NEW: the same file of the package or of the source's dist/sql/)");
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
