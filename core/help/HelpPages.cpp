/*
 * Finds the local help page of a language and kind, falling back to English, and reads from an ini
 * file the web address that may replace the question and FAQ pages.
 */
#include "core/help/HelpPages.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"

#include <QFileInfo>

namespace core {

namespace {

QString pageFile(HelpPageKind kind)
{
    // Index, and any value outside the enum, yields "index.html".
    switch (kind) {
    case HelpPageKind::AskQuestion:
        return QStringLiteral("question.html");
    case HelpPageKind::Faq:
        return QStringLiteral("faq.html");
    case HelpPageKind::Index:
        break;
    }
    return QStringLiteral("index.html");
}

} // namespace

QString LocalHelpPage(const QString &language, HelpPageKind kind)
{
    const QString file = pageFile(kind);
    // The language must be one folder name: an empty name, a '/' or ".." goes straight to English,
    // so the path stays inside Help.
    if (!language.isEmpty() && !language.contains(QLatin1Char('/')) && !language.contains(QLatin1String(".."))) {
        QString page = platform::appFile(QStringLiteral("Help/") + language + QLatin1Char('/') + file);
        // Only an existing file is taken; the English path below is returned without a check.
        if (QFileInfo(page).isFile())
            return page;
    }
    return platform::appFile(QStringLiteral("Help/English/") + file);
}

QString HelpIndexPage(const QString &language)
{
    return LocalHelpPage(language, HelpPageKind::Index);
}

QString SupportPageAddress(platform::IniFile &attIni, HelpPageKind kind)
{
    // The help index has no web address, so it always stays the shipped page.
    if (kind == HelpPageKind::Index)
        return QString();
    const QString key = kind == HelpPageKind::AskQuestion ? QStringLiteral("AskQuestionUrl") : QStringLiteral("FaqUrl");
    // Spaces around the value are cut, so a value of only spaces counts as empty and keeps the
    // shipped page.
    return attIni.readString(QStringLiteral("Help"), key).trimmed();
}

} // namespace core
