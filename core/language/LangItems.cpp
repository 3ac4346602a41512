/*
 * Splits list texts from the language file into items, and takes a language's list only when its
 * item count matches the defaults.
 */
#include "core/language/LangItems.h"

#include "core/language/LanguageTexts.h"

#include <QRegularExpression>

namespace core {

QStringList SplitLangItems(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList items = text.split(lineBreak);
    // Only one trailing empty item is dropped: "a\nb\n" gives a and b, while "a\n\n" keeps a and
    // one empty item.
    if (!items.isEmpty() && items.back().isEmpty())
        items.removeLast();
    return items;
}

QStringList GetLangItems(const QString &section, const QString &key, const QStringList &defaults)
{
    // For a missing key GetLangText expands the literal pairs in the joined default into real line
    // breaks, so both paths split alike.
    const QStringList items = SplitLangItems(GetLangText(section, key, defaults.join(QStringLiteral("\\r\\n"))));
    return items.size() == defaults.size() ? items : defaults;
}

} // namespace core
