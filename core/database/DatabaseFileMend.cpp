#include "core/database/DatabaseFileMend.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/ShellLine.h"

namespace core {

std::optional<QString> databaseReplaceLine(const QString &database)
{
    // Plain cp makes a new file of the user's, without the old one's access list.
    return shellLine(QStringLiteral("cp -- %1 %2 && mv -- %2 %1 && if [ -e %3 ]; then cp -- %3 %4 && mv -- %4 %3; fi"
                                    " && rm -f -- %5"),
                     {database, database + QStringLiteral(".new"), database + QStringLiteral("-wal"),
                      database + QStringLiteral("-wal.new"), database + QStringLiteral("-shm")});
}

QString databaseFileText(const FileFault &f)
{
    const QString line = f.writer.isEmpty()
        ? FormatLangText(
            GetLangText("Resource", "DbFileOpen", "数据库文件 %s（权限 %s，所有者 %s）曾可被其他用户写入。"),
            {f.path, f.mode, f.owner})
        : FormatLangText(
            GetLangText("Resource", "DbFileListWriter", "数据库文件 %s 的访问控制列表项 %s 曾允许其他用户写入。"),
            {f.path, f.writer});
    // Plain cp makes a new file with no access list of the old one; the rename leaves a process
    // that holds the old file with a file nobody else opens.
    const QString file = shellWord(f.path);
    const QString copy = shellWord(f.path + QStringLiteral(".new"));
    const QString mend = QStringLiteral("cp %1 %2 && mv %2 %1").arg(file, copy);
    return line + QLatin1Char(' ')
        + FormatLangText(GetLangText("Resource", "DbFileNarrowed",
                                     "程序已将其改为仅所有者可读写，但其他用户写入的内容仍在其中，"
                                     "此前打开它的进程仍可读写它。请在本程序关闭时，以运行本程序的用户运行 %s"
                                     "（用 cp，不要用 cp -p），以关掉仍持有旧文件的进程；或恢复一个您信任的备份。"),
                         {mend});
}

} // namespace core
