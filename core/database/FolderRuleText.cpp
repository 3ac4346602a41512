#include "core/database/FolderRuleText.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/language/Sentences.h"
#include "core/language/ShellLine.h"

namespace core {

namespace {

// Past this many, the rest are counted: a long list would hide the lead sentence and the mends.
constexpr qsizetype kLinesShown = 5;

// "the folder /x" or "the link /x": a link is called what it is; a control character is shown as '?'.
QString subject(const FolderFault &fault)
{
    const QString path = shownPath(fault.path);
    return fault.isLink ? FormatLangText(GetLangText("Resource", "FolderFaultLink", "链接 %s"), {path})
                        : FormatLangText(GetLangText("Resource", "FolderFaultFolder", "文件夹 %s"), {path});
}

// The owner's user name out of userLabel's "name (uid)"; the number where the system has no name.
QString ownerName(const QString &owner)
{
    const qsizetype open = owner.indexOf(QLatin1String(" ("));
    return open > 0 ? owner.left(open) : owner;
}

// Who an access-list entry "u:NAME" / "g:NAME" lets write.
QString writerText(const QString &writer)
{
    const QString name = writer.mid(2);
    return writer.startsWith(QLatin1String("g:"))
        ? FormatLangText(GetLangText("Resource", "FolderFaultGroup", "用户组 %s"), {name})
        : FormatLangText(GetLangText("Resource", "FolderFaultUser", "用户 %s"), {name});
}

QString unmendedLine(const FolderFault &fault);

// A name with a control character has no line to run: what is wrong, and to rename it first.
QString renameFirstLine(const FolderFault &fault)
{
    return joinSentences({unmendedLine(fault), renameFirstText(fault.path)});
}

// The mend is the user's own to run on a folder of theirs; another owner's (root's too) is asked.
// Each path is one word of the shell, after "--".
QString openLine(const FolderFault &fault)
{
    const std::optional<QString> chmod = shellLine(QStringLiteral("chmod go-w -- %1"), {fault.path});
    if (!chmod)
        return renameFirstLine(fault);
    const QString what = subject(fault);
    const std::optional<QString> setfacl = fault.writer.isEmpty()
        ? std::nullopt
        : shellLine(QStringLiteral("setfacl -x %1 -- %2"), {fault.writer, fault.path});
    if (setfacl) {
        const QString who = writerText(fault.writer);
        return fault.ownersOwn
            ? FormatLangText(GetLangText("Resource", "FolderFaultListOwn",
                                         "%s（权限 %s，所有者 %s）的访问控制列表允许%s 写入：请运行 %s"
                                         "（它会降低列表的掩码），或运行 %s。"),
                             {what, fault.mode, fault.owner, who, *chmod, *setfacl})
            : FormatLangText(GetLangText("Resource", "FolderFaultListOther",
                                         "%s（权限 %s，所有者 %s）的访问控制列表允许%s 写入：请让 %s 运行 %s"
                                         "（它会降低列表的掩码），或运行 %s。"),
                             {what, fault.mode, fault.owner, who, ownerName(fault.owner), *chmod, *setfacl});
    }
    return fault.ownersOwn ? FormatLangText(
               GetLangText("Resource", "FolderFaultOpenOwn", "其他用户可以写入%s（权限 %s，所有者 %s）：请运行 %s。"),
               {what, fault.mode, fault.owner, *chmod})
                           : FormatLangText(GetLangText("Resource", "FolderFaultOpenOther",
                                                        "其他用户可以写入%s（权限 %s，所有者 %s）：请让 %s 运行 %s。"),
                                            {what, fault.mode, fault.owner, ownerName(fault.owner), *chmod});
}

QString faultLine(const FolderFault &fault)
{
    switch (fault.kind) {
    case FolderFault::Kind::OthersMayWrite: return openLine(fault);
    case FolderFault::Kind::AnotherOwner:
        return FormatLangText(GetLangText("Resource", "FolderFaultForeign", "%s（权限 %s，所有者 %s）属于另一个用户。"),
                              {subject(fault), fault.mode, fault.owner});
    case FolderFault::Kind::Unreadable:
        return FormatLangText(GetLangText("Resource", "FolderFaultUnreadable", "无法查看%s：%s"),
                              {subject(fault), fault.error});
    }
    return {};
}

// What is wrong, without a mend: for a caller whose own mend is the only one it gives (a restore
// takes a copy of its backup, since a chmod leaves in place what another user put there meanwhile).
QString unmendedLine(const FolderFault &fault)
{
    const QString what = subject(fault);
    switch (fault.kind) {
    case FolderFault::Kind::OthersMayWrite:
        if (!fault.writer.isEmpty())
            return FormatLangText(GetLangText("Resource", "FolderFaultListUnmended",
                                              "%s（权限 %s，所有者 %s）的访问控制列表允许%s 写入。"),
                                  {what, fault.mode, fault.owner, writerText(fault.writer)});
        return FormatLangText(
            GetLangText("Resource", "FolderFaultOpenUnmended", "其他用户可以写入%s（权限 %s，所有者 %s）。"),
            {what, fault.mode, fault.owner});
    case FolderFault::Kind::AnotherOwner: // its line gives no mend
    case FolderFault::Kind::Unreadable: return faultLine(fault);
    }
    return {};
}

} // namespace

QString folderFaultLines(const QList<FolderFault> &faults, FolderMends mends)
{
    QStringList lines;
    for (const FolderFault &fault : faults.first(std::min(faults.size(), kLinesShown)))
        lines << (mends == FolderMends::Given ? faultLine(fault) : unmendedLine(fault));
    if (faults.size() > kLinesShown)
        lines << FormatLangText(GetLangText("Resource", "FolderFaultMore", "另有 %s 个。"),
                                {QString::number(faults.size() - kLinesShown)});
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
