/*
 * Judges the program folder, the running executable and the files shipped beside it (the language
 * file and the updater), and turns the findings into the operator's text and err.log's English
 * lines. programFileFaults starts from the folder rule's faults and adds the executable's, read
 * through one descriptor. shippedFileFaults checks the language file and the updater and, for a
 * language file writable by its mode alone, finds the one group that may write it.
 * programFilesText and programFilesTechnical take both results: the folder's chmod mend follows
 * once, while the language file and the updater carry their own mends.
 */
#include "core/startup/ProgramFiles.h"

#include "core/database/FileFaultAt.h"
#include "core/database/FolderRuleText.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/Sentences.h"
#include "core/language/ShellLine.h"
#include "core/startup/LanguageFileNotice.h"

#include <QFile>
#include <QFileInfo>
#include <acl/libacl.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// The test path shared by runningExecutable and ExecutableForTests; empty means no test has set
// one.
QString &executableForTests()
{
    static QString path;
    return path;
}

// The executable's line; its mend is the program folder's, said once after all lines.
QString executableLine(const FileFault &f)
{
    // Also used for the updater and the settings file; any kind but the two named gets the
    // unreadable wording with f.error, and a list writer replaces the mode and owner wording.
    switch (f.kind) {
    case FileFault::Kind::OthersMayWrite:
        if (!f.writer.isEmpty())
            return FormatLangText(
                GetLangText("Resource", "ProgramFileListWriter", "程序文件 %s 的访问控制列表项 %s 允许其他用户写入。"),
                {shownPath(f.path), f.writer});
        return FormatLangText(
            GetLangText("Resource", "ProgramFileOpen", "程序文件 %s（权限 %s，所有者 %s）可被其他用户写入。"),
            {shownPath(f.path), f.mode, f.owner});
    case FileFault::Kind::AnotherOwner:
        return FormatLangText(
            GetLangText("Resource", "ProgramFileOtherOwner", "程序文件 %s（权限 %s）属于另一个用户 %s。"),
            {shownPath(f.path), f.mode, f.owner});
    default:
        return FormatLangText(GetLangText("Resource", "ScriptFileUnreadable", "无法检查文件 %s：%s。"),
                              {shownPath(f.path), f.error});
    }
}

// This build ships no updater: whoever could write the one found chose what it runs. Removed, no
// process that holds it open writes what Help, Update starts.
QString updaterLine(const FileFault &f)
{
    const std::optional<QString> remove = shellLine(QStringLiteral("rm -- %1"), {f.path});
    const std::optional<QString> putBack =
        shellLine(QStringLiteral("cp -- NEW %1 && mv -- %1 %2"), {f.path + QStringLiteral(".new"), f.path});
    // Both lines must be buildable: if either is nullopt, only the rename request follows the
    // fault line.
    if (!remove || !putBack)
        return joinSentences({executableLine(f), renameFirstText(f.path)});
    return joinSentences(
        {executableLine(f),
         FormatLangText(GetLangText("Resource", "ProgramFileUpdater",
                                    "本版本不附带升级程序，因此能写入它的人决定了它运行什么：请删除它：%s。"
                                    "如果是您自己放入的升级程序，请用复制再改名的方式从您的副本 NEW 放回：%s。"),
                        {*remove, *putBack})});
}

QString withoutTrailingSlash(const QString &folder)
{
    // Drops one trailing slash but keeps the root: "/opt/app/" becomes "/opt/app", while "/" stays
    // "/".
    return folder.size() > 1 && folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

// The group of the file at `path` where its group is the only one besides its owner that may write
// it: no one else by the mode, and no access list beyond the mode.
QString onlyWritingGroup(const QString &path)
{
    // O_NONBLOCK keeps open from waiting on a pipe at the path; any failure to open names no
    // group.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    const int extended = ::acl_extended_fd(fd);
    // A file system without access-list support counts as having the mode alone; an extended list
    // or any other error gives no group.
    const bool plainList = extended == 0 || (extended < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP));
    // Needs group write without everybody's write; fstat runs only once the list is plain.
    const bool plainGroupWrite =
        plainList && ::fstat(fd, &info) == 0 && (info.st_mode & S_IWGRP) && !(info.st_mode & S_IWOTH);
    ::close(fd);
    if (!plainGroupWrite)
        return {};
    const struct group *group = ::getgrgid(info.st_gid);
    // A gid with no group entry is shown as its number.
    return group ? QString::fromLocal8Bit(group->gr_name) : QString::number(info.st_gid);
}

// err.log's words for a mend: the line, or why none is given.
QString technicalMend(const std::optional<QString> &line)
{
    return line ? QStringLiteral("; mend: ") + *line
                : QStringLiteral("; mend: rename it first (its name holds a control character)");
}

} // namespace

QString runningExecutable()
{
    const QString &forTests = executableForTests();
    // An empty test path means none is set, so the kernel's link to the running program's file is
    // used.
    return forTests.isEmpty() ? QStringLiteral("/proc/self/exe") : forTests;
}

ExecutableForTests::ExecutableForTests(const QString &path)
{
    executableForTests() = path;
}

ExecutableForTests::~ExecutableForTests()
{
    // The path is emptied, not set back to an earlier one, so after a nested guard ends no test
    // path remains.
    executableForTests().clear();
}

TrustFaults programFileFaults(const QString &programFolder, const QString &executable)
{
    TrustFaults faults = folderTrustFaults(programFolder);
    // /proc/self/exe is a link by nature: the file it leads to is judged, through its descriptor.
    const QString shown = QFileInfo(executable).canonicalFilePath();
    // The path shown and judged is the link's target when it resolves, else the name as given;
    // open follows the link itself.
    const QString path = shown.isEmpty() ? executable : shown;
    const int fd = ::open(QFile::encodeName(executable).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // One unreadable fault serves both the open and the fstat failure, each with errno's text.
    FileFault unreadable;
    unreadable.kind = FileFault::Kind::Unreadable;
    unreadable.path = path;
    if (fd < 0) {
        unreadable.error = QString::fromLocal8Bit(std::strerror(errno));
        faults.files << unreadable;
        return faults;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        unreadable.error = QString::fromLocal8Bit(std::strerror(errno));
        faults.files << unreadable;
    } else if (const std::optional<FileFault> fault = untrustedFile(path, fd, info, false)) {
        faults.files << *fault;
    }
    ::close(fd);
    return faults;
}

ShippedFaults shippedFileFaults(const QString &languageFile, const QString &updater)
{
    ShippedFaults found;
    // An empty path means no such file is in use, so it has no fault.
    if (!languageFile.isEmpty()) {
        found.language = fileFaultAt(languageFile);
        // The group is looked up only for a fault by the mode; another owner or a list writer
        // leaves languageGroup empty, so no chmod-only mend is offered.
        if (found.language && found.language->kind == FileFault::Kind::OthersMayWrite
            && found.language->writer.isEmpty())
            found.languageGroup = onlyWritingGroup(languageFile);
    }
    if (!updater.isEmpty())
        found.updater = fileFaultAt(updater);
    return found;
}

QString programFilesText(const QString &programFolder, const TrustFaults &faults, const ShippedFaults &shipped)
{
    const QString folder = withoutTrailingSlash(programFolder);
    QStringList lines{GetLangText("Resource", "ProgramFilesOpen",
                                  "其他用户可以修改本程序的以下文件夹或文件，从而改变本程序运行的内容：")};
    if (!faults.folders.isEmpty())
        lines << folderFaultLines(faults.folders);
    for (const FileFault &f : faults.files)
        lines << executableLine(f);
    if (shipped.language)
        lines << languageFileNotice(*shipped.language, shipped.languageGroup, folder);
    if (shipped.updater)
        lines << updaterLine(*shipped.updater);
    // The folder's and the executable's mend, once; the shipped files have their own.
    if (!faults.empty())
        lines << mendSentence(
            GetLangText("Resource", "ProgramFilesMend", "请运行 %s，或将程序安装到您自己的文件夹中。"),
            QStringLiteral("chmod -R go-w -- %1"), {folder});
    return lines.join(QLatin1Char('\n'));
}

QString programFilesTechnical(const QString &programFolder, const TrustFaults &faults, const ShippedFaults &shipped)
{
    const QString folder = withoutTrailingSlash(programFolder);
    QStringList lines;
    if (!faults.empty())
        lines << faults.technical()
              << QStringLiteral("mend: %1, or install the program in a folder of your own")
                     .arg(shellLine(QStringLiteral("chmod -R go-w -- %1"), {folder})
                              .value_or(QStringLiteral("rename the program folder first (its name holds a "
                                                       "control character)")));
    if (const std::optional<FileFault> &f = shipped.language) {
        // A TrustFaults holding this one fault reuses technical() for a single line.
        QString line = TrustFaults{{}, {*f}}.technical() + technicalMend(languageReplaceLine(f->path));
        // Called again only to know whether the mend names NEW.
        if (languageReplaceLine(f->path))
            line += QStringLiteral(" (NEW: the same file of the package or of the source's dist/Languages/)");
        if (!shipped.languageGroup.isEmpty())
            line += QStringLiteral("; only the group %1 could write it besides its owner: if none of them changed "
                                   "it, chmod -R go-w on the program folder is enough")
                        .arg(shipped.languageGroup);
        lines << line;
    }
    if (const std::optional<FileFault> &f = shipped.updater)
        lines << TrustFaults{{}, {*f}}.technical() + technicalMend(shellLine(QStringLiteral("rm -- %1"), {f->path}))
                + QStringLiteral(" (this build ships no updater)");
    return lines.join(QLatin1Char('\n'));
}

QString settingsFileText(const FileFault &f)
{
    QStringList sentences;
    const QString path = shownPath(f.path);
    // With an access list the group bits are its mask; everybody's write is still the mode's own.
    const bool byMode = f.writer.isEmpty() || (f.mode.toUInt(nullptr, 8) & S_IWOTH);
    // Other kinds take the executable's wording, which names the file and its fault.
    if (f.kind != FileFault::Kind::OthersMayWrite)
        sentences << executableLine(f);
    else if (byMode)
        sentences << FormatLangText(
            GetLangText("Resource", "SettingsFileOpen", "设置文件 %s（权限 %s，所有者 %s）曾可被其他用户写入。"),
            {path, f.mode, f.owner});
    // A list writer's sentence follows the mode's sentence as "too", or stands alone naming the
    // file where the mode gave none.
    if (f.kind == FileFault::Kind::OthersMayWrite && !f.writer.isEmpty())
        sentences << (byMode ? FormatLangText(GetLangText("Resource", "SettingsFileListWriterToo",
                                                          "其访问控制列表项 %s 也曾允许其他用户写入。"),
                                              {f.writer})
                             : FormatLangText(GetLangText("Resource", "SettingsFileListWriter",
                                                          "设置文件 %s 的访问控制列表项 %s 曾允许其他用户写入。"),
                                              {path, f.writer}));
    // Said in every case: the file is already owner-only, but its settings may be another user's.
    sentences << GetLangText("Resource", "SettingsFileWasOpen",
                             "程序现已将其改为仅所有者可读写，但其中的设置可能是其他用户写入的："
                             "请检查 DBConnection 和 [System] InitialPassword。");
    return joinSentences(sentences);
}

} // namespace core
