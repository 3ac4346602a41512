/*
 * Builds the notice for a language file in use that others could write, from sentences held in the
 * source rather than read from that file. languageFileNotice opens with one sentence chosen by the
 * fault's owner and writer, then adds the copy-and-rename line from languageReplaceLine, or a
 * request to rename first where no such line can be built. Where a group alone may write, it also
 * adds the narrower chmod mend, and joinSentences joins the lot.
 */
#include "core/startup/LanguageFileNotice.h"

#include "core/language/LanguageTexts.h"
#include "core/language/Sentences.h"
#include "core/language/ShellLine.h"

namespace core {

namespace {

// One sentence in both of the program's own languages.
struct Words {
    const char *english;
    const char *chinese;
};

constexpr Words kOpen{
    "The language file in use, %1 (mode %2, owner %3), may be written by other users, and the program's words "
    "are read from it.",
    "正在使用的语言文件 %1（权限 %2，所有者 %3）可被其他用户写入，而本程序的文字都从它读取。"};
constexpr Words kListWriter{"The access-list entry %2 of the language file in use, %1, lets other users write it, "
                            "and the program's words are read from it.",
                            "正在使用的语言文件 %1 的访问控制列表项 %2 允许其他用户写入，而本程序的文字都从它读取。"};
constexpr Words kOtherOwner{
    "The language file in use, %1 (mode %2), belongs to another user, %3, and the program's words are read from it.",
    "正在使用的语言文件 %1（权限 %2）属于另一个用户 %3，而本程序的文字都从它读取。"};
constexpr Words kReplace{
    "A process that holds it open could still write it after a chmod: put back the same file of the package or of "
    "the source's dist/Languages/ (NEW below) by copy and rename: %1.",
    "打开着它的进程在 chmod 之后仍可写入：请用复制再改名的方式放回安装包或源代码 dist/Languages/ 中的同一文件"
    "（下面的 NEW）：%1。"};
constexpr Words kOnlyGroup{
    "Besides its owner, only members of the group %1 could write it: if none of them changed it, %2 is enough.",
    "除其所有者外，只有用户组 %1 的成员可以写入它：如果他们都没有改过它，运行 %2 即可。"};
constexpr Words kRenameFirst{
    "The name of %1 holds a control character (shown as ?), so no line can be given to run: rename it first.",
    "%1 的名称含有控制字符（显示为 ?），无法给出可运行的命令：请先将它改名。"};

// Chinese is the program's own default, as where no language file is read.
QString said(const Words &words)
{
    // Only a current language named "English", in any letter case, picks the English text; every
    // other name, an empty one too, gets the Chinese.
    const bool english = currentLanguage().compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
    return QString::fromUtf8(english ? words.english : words.chinese);
}

} // namespace

// The copy goes to file.new and is renamed over the name, so the name leads to a new file while a
// process holding the old one writes only that one; shellLine's nullopt is passed on unchanged.
std::optional<QString> languageReplaceLine(const QString &file)
{
    // Plain cp makes a new file of the user's, without the old one's access list.
    return shellLine(QStringLiteral("cp -- NEW %1 && mv -- %1 %2"), {file + QStringLiteral(".new"), file});
}

QString languageFileNotice(const FileFault &f, const QString &onlyGroup, const QString &programFolder)
{
    const QString path = shownPath(f.path);
    // QString::arg with several arguments fills them in one pass: a "%1" in a path stays as it is.
    QStringList sentences;
    // Another owner comes first; otherwise a named access-list writer is reported in place of the
    // mode and owner.
    if (f.kind == FileFault::Kind::AnotherOwner)
        sentences << said(kOtherOwner).arg(path, f.mode, f.owner);
    else if (!f.writer.isEmpty())
        sentences << said(kListWriter).arg(path, f.writer);
    else
        sentences << said(kOpen).arg(path, f.mode, f.owner);
    const std::optional<QString> replace = languageReplaceLine(f.path);
    // Without a runnable line the notice ends here, offering neither the replace line nor the
    // group's chmod.
    if (!replace)
        return joinSentences(sentences << said(kRenameFirst).arg(path));
    sentences << said(kReplace).arg(*replace);
    // The group's chmod comes after the replace line, never in its place, and only when the folder
    // gives a shell line and a group alone may write.
    if (const std::optional<QString> narrow = shellLine(QStringLiteral("chmod -R go-w -- %1"), {programFolder});
        narrow && !onlyGroup.isEmpty())
        sentences << said(kOnlyGroup).arg(onlyGroup, *narrow);
    return joinSentences(sentences);
}

} // namespace core
