#include "core/startup/ProgramFiles.h"

#include "core/database/FileFaultAt.h"
#include "core/database/FolderRuleText.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/ShellLine.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

QString &executableForTests()
{
    static QString path;
    return path;
}

// The executable's line; its mend is the program folder's, said once after all lines.
QString executableLine(const FileFault &f)
{
    switch (f.kind) {
    case FileFault::Kind::OthersMayWrite:
        if (!f.writer.isEmpty())
            return FormatLangText(
                GetLangText("Resource", "ProgramFileListWriter", "程序文件 %s 的访问控制列表项 %s 允许其他用户写入。"),
                {f.path, f.writer});
        return FormatLangText(
            GetLangText("Resource", "ProgramFileOpen", "程序文件 %s（权限 %s，所有者 %s）可被其他用户写入。"),
            {f.path, f.mode, f.owner});
    case FileFault::Kind::AnotherOwner:
        return FormatLangText(
            GetLangText("Resource", "ProgramFileOtherOwner", "程序文件 %s（权限 %s）属于另一个用户 %s。"),
            {f.path, f.mode, f.owner});
    default:
        return FormatLangText(GetLangText("Resource", "ScriptFileUnreadable", "无法检查文件 %s：%s。"),
                              {f.path, f.error});
    }
}

} // namespace

QString runningExecutable()
{
    const QString &forTests = executableForTests();
    return forTests.isEmpty() ? QStringLiteral("/proc/self/exe") : forTests;
}

ExecutableForTests::ExecutableForTests(const QString &path)
{
    executableForTests() = path;
}

ExecutableForTests::~ExecutableForTests()
{
    executableForTests().clear();
}

TrustFaults programFileFaults(const QString &programFolder, const QString &executable)
{
    TrustFaults faults = folderTrustFaults(programFolder);
    // /proc/self/exe is a link by nature: the file it leads to is judged, through its descriptor.
    const QString shown = QFileInfo(executable).canonicalFilePath();
    const QString path = shown.isEmpty() ? executable : shown;
    const int fd = ::open(QFile::encodeName(executable).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

QList<FileFault> shippedFileFaults(const QStringList &files)
{
    QList<FileFault> faults;
    for (const QString &file : files)
        if (const std::optional<FileFault> fault = file.isEmpty() ? std::nullopt : fileFaultAt(file))
            faults << *fault;
    return faults;
}

QString programFilesText(const QString &programFolder, const TrustFaults &faults, const QList<FileFault> &shipped)
{
    QString folder = programFolder;
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QStringList lines{GetLangText("Resource", "ProgramFilesOpen",
                                  "其他用户可以修改本程序的以下文件夹或文件，从而改变本程序运行的内容：")};
    if (!faults.folders.isEmpty())
        lines << folderFaultLines(faults.folders);
    for (const FileFault &f : faults.files)
        lines << executableLine(f);
    for (const FileFault &f : shipped)
        lines << executableLine(f) + QLatin1Char(' ')
                + GetLangText("Resource", "ProgramFileShipped", "无法知道它被改过什么：请放回安装包中的原文件。");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n')
        + FormatLangText(
               GetLangText("Resource", "ProgramFilesMend", "请运行 chmod -R go-w %s，或将程序安装到您自己的文件夹中。"),
               {folder});
}

QString settingsFileText(const FileFault &f)
{
    QString line;
    if (f.kind == FileFault::Kind::OthersMayWrite && !f.writer.isEmpty())
        line = FormatLangText(
            GetLangText("Resource", "SettingsFileListWriter", "设置文件 %s 的访问控制列表项 %s 曾允许其他用户写入。"),
            {f.path, f.writer});
    else if (f.kind == FileFault::Kind::OthersMayWrite)
        line = FormatLangText(
            GetLangText("Resource", "SettingsFileOpen", "设置文件 %s（权限 %s，所有者 %s）曾可被其他用户写入。"),
            {f.path, f.mode, f.owner});
    else
        line = executableLine(f);
    return line + QLatin1Char(' ')
        + GetLangText("Resource", "SettingsFileWasOpen",
                      "程序现已将其改为仅所有者可读写，但其中的设置可能是其他用户写入的："
                      "请检查 DBConnection 和 [System] InitialPassword。");
}

} // namespace core
