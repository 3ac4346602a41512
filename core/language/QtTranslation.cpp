/*
 * Picks and installs Qt's own translation for a language. useQtTranslation first removes the
 * translator it installed before. It then installs a new one only when qtTranslationName gives a
 * name and that file loads from Qt's translations folder.
 */
#include "core/language/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace core {

QString qtTranslationName(const QString &language)
{
    if (language.isEmpty() || language.compare(QLatin1String("Chinese"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("qtbase_zh_CN");
    return {};
}

void useQtTranslation(const QString &language)
{
    // Kept between calls so that the next call can remove exactly the translator this one
    // installed.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString name = qtTranslationName(language);
    if (name.isEmpty() || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    // A missing file leaves no Qt translation at all, because the old one is already removed.
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}

} // namespace core
