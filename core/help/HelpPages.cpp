#include "core/help/HelpPages.h"

#include "core/language/LanguageTexts.h"
#include "platform/AppPaths.h"

#include <QFileInfo>

namespace core {

QString HelpIndexPage(const QString &language)
{
    if (!language.isEmpty() && !language.contains(QLatin1Char('/')) && !language.contains(QLatin1String(".."))) {
        const QString page = platform::appFile(QStringLiteral("Help/") + language + QStringLiteral("/index.html"));
        if (QFileInfo(page).isFile())
            return page;
    }
    return platform::appFile(QStringLiteral("Help/English/index.html"));
}

QString SupportPageAddress(int kind)
{
    if (kind == 0)
        return GetLangText("Resource", "url1", "https://support.palvenora.example/ask");
    return GetLangText("Resource", "url2", "https://support.palvenora.example/faq");
}

} // namespace core
