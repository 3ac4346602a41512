#include "core/database/BackupSourceText.h"

#include "core/database/FolderRuleText.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace core {

namespace {

// What is wrong with the file, in the words of the scripts' lines; the mend is the copy, said once.
QString fileLine(const FileFault &f)
{
    switch (f.kind) {
    case FileFault::Kind::OthersMayWrite:
        if (!f.writer.isEmpty())
            return FormatLangText(
                GetLangText("Resource", "RestoreFileListWriter", "文件 %s 的访问控制列表项 %s 允许其他用户写入。"),
                {f.path, f.writer});
        return FormatLangText(
            GetLangText("Resource", "RestoreFileOpen", "文件 %s（权限 %s，所有者 %s）可被其他用户写入。"),
            {f.path, f.mode, f.owner});
    case FileFault::Kind::AnotherOwner:
        return FormatLangText(GetLangText("Resource", "RestoreFileOtherOwner", "文件 %s（权限 %s）属于另一个用户 %s。"),
                              {f.path, f.mode, f.owner});
    case FileFault::Kind::Link:
        return FormatLangText(GetLangText("Resource", "RestoreFileLink", "文件 %s 是一个链接。"), {f.path});
    case FileFault::Kind::SecondName:
        return FormatLangText(GetLangText("Resource", "RestoreFileTwoNames", "文件 %s 有两个名称（硬链接）。"),
                              {f.path});
    case FileFault::Kind::NotAFile:
        return FormatLangText(GetLangText("Resource", "RestoreFileNotAFile", "%s 不是普通文件。"), {f.path});
    case FileFault::Kind::Unreadable:
        return FormatLangText(GetLangText("Resource", "ScriptFileUnreadable", "无法检查文件 %s：%s。"),
                              {f.path, f.error});
    }
    return {};
}

} // namespace

QString untrustedBackupLines(const TrustFaults &faults, const QString &chosen)
{
    QStringList lines{
        GetLangText("Resource", "RestoreSourceUntrusted", "其他用户可能放入或更改了此文件，未恢复任何内容：")};
    if (!faults.folders.isEmpty())
        lines << folderFaultLines(faults.folders);
    for (const FileFault &f : faults.files)
        lines << fileLine(f);
    const QString log = chosen + QStringLiteral("-wal");
    QString copy = QStringLiteral("cp ") + QDir::toNativeSeparators(chosen);
    if (QFileInfo(log).exists() || QFileInfo(log).isSymLink())
        copy += QLatin1Char(' ') + QDir::toNativeSeparators(log);
    copy += QStringLiteral(" ~/");
    lines << FormatLangText(GetLangText("Resource", "RestoreSourceMend",
                                        "请将备份（及其旁边的 -wal，如有）复制到您自己的文件夹中（%s），"
                                        "副本即归您所有，然后从副本恢复。文件及其文件夹都属于您时，"
                                        "执行 chmod go-w 也可以。"),
                            {copy});
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
