/*
 * Builds the operator's text for a backup refused as untrusted: a heading, one line for each
 * folder and file at fault, then a single mend that copies the backup into the user's own folder.
 * Each line is read from the language files by key, with the built-in text as the fallback. File
 * paths in the fault lines pass through shownPath.
 */
#include "core/database/BackupSourceText.h"

#include "core/database/FolderRuleText.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/ShellLine.h"

#include <QStringList>

namespace core {

namespace {

// What is wrong with the file, in the words of the scripts' lines; the mend is the copy, said once.
QString fileLine(const FileFault &f)
{
    const QString path = shownPath(f.path);
    switch (f.kind) {
    case FileFault::Kind::OthersMayWrite:
        // When an ACL entry is named as the writer, that more exact line replaces the
        // mode-and-owner one.
        if (!f.writer.isEmpty())
            return FormatLangText(
                GetLangText("Resource", "RestoreFileListWriter", "文件 %s 的访问控制列表项 %s 允许其他用户写入。"),
                {path, f.writer});
        return FormatLangText(
            GetLangText("Resource", "RestoreFileOpen", "文件 %s（权限 %s，所有者 %s）可被其他用户写入。"),
            {path, f.mode, f.owner});
    case FileFault::Kind::AnotherOwner:
        return FormatLangText(GetLangText("Resource", "RestoreFileOtherOwner", "文件 %s（权限 %s）属于另一个用户 %s。"),
                              {path, f.mode, f.owner});
    case FileFault::Kind::Link:
        return FormatLangText(GetLangText("Resource", "RestoreFileLink", "文件 %s 是一个链接。"), {path});
    case FileFault::Kind::SecondName:
        return FormatLangText(GetLangText("Resource", "RestoreFileTwoNames", "文件 %s 有两个名称（硬链接）。"), {path});
    case FileFault::Kind::NotAFile:
        return FormatLangText(GetLangText("Resource", "RestoreFileNotAFile", "%s 不是普通文件。"), {path});
    case FileFault::Kind::Unreadable:
        return FormatLangText(GetLangText("Resource", "ScriptFileUnreadable", "无法检查文件 %s：%s。"),
                              {path, f.error});
    }
    return {};
}

} // namespace

QString backupCopyMend(const RefusedBackup &backup)
{
    QStringList lines;
    // Size and change time are given only when the file could be opened without following a link;
    // otherwise nothing was fstat'ed.
    if (backup.judged.opened)
        lines << FormatLangText(
            GetLangText("Resource", "RestoreSourceSeen", "程序所见的所选文件为 %s 字节，最后修改于 %s。"),
            {QString::number(backup.judged.size),
             backup.judged.changed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    // The -wal is named by appending "-wal" to the chosen path, so /b/att.db gives /b/att.db-wal.
    const QString log = backup.path + QStringLiteral("-wal");
    if (backup.log == BackupLogBeside::Backups) {
        lines << GetLangText("Resource", "RestoreSourceMendLog",
                             "请将备份及其旁边的 -wal 复制到您自己的文件夹中，再从副本恢复。"
                             "副本保存的是复制时文件中的内容：只有在您知道它们的来历时才复制。");
    } else {
        lines << GetLangText("Resource", "RestoreSourceMend",
                             "请将备份复制到您自己的文件夹中，再从副本恢复。"
                             "副本保存的是复制时文件中的内容：只有在您知道它的来历时才复制。");
    }
    const QString into = GetLangText("Resource", "RestoreSourceCopyLine", "复制到您的主文件夹：%s");
    // The copy line names the -wal only when it is the backup's. "--" ends cp's options, so a path
    // that starts with "-" is taken as a name.
    lines << (backup.log == BackupLogBeside::Backups
                  ? mendSentence(into, QStringLiteral("cp -- %1 %2 ~/"), {backup.path, log})
                  : mendSentence(into, QStringLiteral("cp -- %1 ~/"), {backup.path}));
    // A -wal that is left out is said so, with its owner, because the copy then lacks whatever
    // only that log held.
    if (backup.log == BackupLogBeside::NotBackups)
        lines << FormatLangText(GetLangText("Resource", "RestoreSourceLogLeftOut",
                                            "备份旁的 -wal %s（所有者 %s）不是备份的，因此不复制："
                                            "恢复的内容中缺少只有该日志中才有的内容。"),
                                {shownPath(log), backup.logOwner});
    return lines.join(QLatin1Char('\n'));
}

QString untrustedBackupLines(const TrustFaults &faults, const RefusedBackup &backup)
{
    QStringList lines{
        GetLangText("Resource", "RestoreSourceUntrusted", "其他用户可能放入或更改了此文件，未恢复任何内容：")};
    // Folder lines carry no mends of their own (Omitted), because backupCopyMend ends the text
    // with the one mend for every fault.
    if (!faults.folders.isEmpty())
        lines << folderFaultLines(faults.folders, FolderMends::Omitted);
    for (const FileFault &f : faults.files)
        lines << fileLine(f);
    lines << backupCopyMend(backup);
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
