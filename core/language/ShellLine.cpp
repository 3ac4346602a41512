/*
 * Builds command lines with each path quoted as one shell word. shellLine refuses any path holding
 * a control character. mendSentence then puts either the line into the caller's sentence or,
 * failing that, the rename-first text naming the offending path.
 */
#include "core/language/ShellLine.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QRegularExpression>
#include <algorithm>

namespace core {

QString shellWord(const QString &word)
{
    // Characters in this set are taken literally by shells, so such a word needs no quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+,:@%=-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Each quote closes the quoting, adds an escaped quote and reopens, e.g. it's becomes
    // 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

bool hasControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(), isControl);
}

QString shownPath(const QString &path)
{
    QString shown = path;
    std::replace_if(shown.begin(), shown.end(), isControl, QLatin1Char('?'));
    return shown;
}

std::optional<QString> shellLine(const QString &pattern, const QStringList &paths)
{
    if (std::any_of(paths.cbegin(), paths.cend(), hasControlCharacter))
        return std::nullopt;
    // One pass, so that a name holding "%2" is never filled in again.
    QString line;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A '%' at the very end gets -1, so it is copied as it stands.
        const qsizetype digit = i + 1 < pattern.size() ? pattern[i + 1].digitValue() : -1;
        // Only %1 to %n for n paths is replaced; "%0" or "%3" with two paths stays literal. In
        // "%12" only %1 is replaced and "2" follows.
        if (pattern[i] == QLatin1Char('%') && digit >= 1 && digit <= paths.size()) {
            line += shellWord(paths[digit - 1]);
            ++i;
        } else {
            line += pattern[i];
        }
    }
    return line;
}

QString renameFirstText(const QString &path)
{
    return FormatLangText(GetLangText("Resource", "ShellRenameFirst",
                                      "%s 的名称含有控制字符（显示为 ?），无法给出可运行的命令：请先将它改名。"),
                          {shownPath(path)});
}

QString mendSentence(const QString &sentence, const QString &pattern, const QStringList &paths)
{
    if (const std::optional<QString> line = shellLine(pattern, paths))
        return FormatLangText(sentence, {*line});
    // shellLine returns nullopt only when some path has a control character, so this search always
    // finds one.
    const auto named = std::find_if(paths.cbegin(), paths.cend(), hasControlCharacter);
    return renameFirstText(*named);
}

} // namespace core
