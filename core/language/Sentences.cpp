/*
 * Joins the sentences of one line, skipping empty ones, and puts a blank only where the text so
 * far does not end in a full-width mark.
 */
#include "core/language/Sentences.h"

namespace core {

namespace {

// CJK punctuation and the full-width forms.
bool endsFullWidth(const QString &sentence)
{
    if (sentence.isEmpty())
        return false;
    const char16_t last = sentence.back().unicode();
    return (last >= 0x3000 && last <= 0x303f) || (last >= 0xff00 && last <= 0xffef);
}

} // namespace

QString joinSentences(const QStringList &sentences)
{
    QString joined;
    for (const QString &sentence : sentences) {
        // An empty sentence adds neither text nor a blank.
        if (sentence.isEmpty())
            continue;
        // For example, "a." and "b" give "a. b", while "。" then "b" gives "。b".
        if (!joined.isEmpty() && !endsFullWidth(joined))
            joined += QLatin1Char(' ');
        joined += sentence;
    }
    return joined;
}

} // namespace core
