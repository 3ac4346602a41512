#include "core/database/TrustedScript.h"

#include "core/database/FolderRuleText.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

FileFault faultOf(FileFault::Kind kind, const QString &path, const struct stat &info)
{
    FileFault fault;
    fault.kind = kind;
    fault.path = path;
    fault.mode = octalMode(info.st_mode);
    fault.owner = userLabel(info.st_uid);
    return fault;
}

FileFault unreadable(const QString &path, const QString &error)
{
    FileFault fault;
    fault.kind = FileFault::Kind::Unreadable;
    fault.path = path;
    fault.error = error;
    return fault;
}

} // namespace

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

QString fileLine(const FileFault &f)
{
    switch (f.kind) {
    case FileFault::Kind::OthersMayWrite:
        if (!f.writer.isEmpty())
            return FormatLangText(GetLangText("Resource", "ScriptFileListWriter",
                                              "文件 %s 的访问控制列表项 %s 允许其他用户写入。"
                                              "请运行 chmod go-w %s，或删除该文件。"),
                                  {f.path, f.writer, f.path});
        return FormatLangText(GetLangText("Resource", "ScriptFileOpen",
                                          "文件 %s（权限 %s，所有者 %s）可被其他用户写入。"
                                          "请运行 chmod go-w %s，或删除该文件。"),
                              {f.path, f.mode, f.owner, f.path});
    case FileFault::Kind::AnotherOwner:
        return FormatLangText(GetLangText("Resource", "ScriptFileOtherOwner",
                                          "文件 %s（权限 %s）属于另一个用户 %s。请删除该文件，或换成您自己的文件。"),
                              {f.path, f.mode, f.owner});
    case FileFault::Kind::Link:
        return FormatLangText(
            GetLangText("Resource", "ScriptFileLink", "文件 %s 是一个链接。请删除该链接，放入脚本文件本身。"),
            {f.path});
    case FileFault::Kind::SecondName:
        return FormatLangText(GetLangText("Resource", "ScriptFileTwoNames",
                                          "文件 %s 有两个名称（硬链接）。请删除该文件，或换成只有一个名称的副本。"),
                              {f.path});
    case FileFault::Kind::NotAFile:
        return FormatLangText(GetLangText("Resource", "ScriptFileNotAFile", "%s 不是普通文件。请删除它。"), {f.path});
    case FileFault::Kind::Unreadable:
        return FormatLangText(GetLangText("Resource", "ScriptFileUnreadable", "无法检查文件 %s：%s。"),
                              {f.path, f.error});
    }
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

void TrustFaults::add(const TrustFaults &other)
{
    for (const FolderFault &f : other.folders)
        if (!folders.contains(f))
            folders << f;
    files << other.files;
}

QStringList TrustFaults::encoded() const
{
    // The folders as the folder rule says them, after their count; then seven words a file.
    QStringList said{QString::number(folders.size())};
    said << encodeFolderFaults(folders);
    for (const FileFault &f : files)
        said << QString::number(int(f.kind)) << f.path << f.mode << f.owner << f.writer << f.error;
    return said;
}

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

std::optional<QByteArray> readTrustedFile(const QString &path, FileFault *fault)
{
    const QByteArray name = QFile::encodeName(path);
    // No link is followed and a pipe does not block the open: both are judged on what was opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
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
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    TrustFaults found = folderTrustFaults(folder.isEmpty() ? QStringLiteral("/") : folder);
    std::optional<QByteArray> text;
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

QString trustFaultLines(const TrustFaults &faults)
{
    QStringList lines;
    if (!faults.folders.isEmpty())
        lines << folderFaultLines(faults.folders);
    for (const FileFault &f : faults.files)
        lines << fileLine(f);
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
