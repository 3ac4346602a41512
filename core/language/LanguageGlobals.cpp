/*
 * Keeps the shared language-dependent texts as globals that start at built-in defaults, reloads
 * them with Syshint, and performs a language switch: store the name, set the current language and
 * Qt translation, reread the font set and texts, then notify open windows.
 */
#include "core/language/LanguageGlobals.h"

#include "core/language/FontSet.h"
#include "core/language/LanguageTexts.h"
#include "core/language/QtTranslation.h"
#include "core/language/Syshint.h"
#include "core/settings/CoreSettings.h"

namespace core {

QString MsgCaption1 = QStringLiteral("系统提示");
QString MsgCaption2 = QStringLiteral("请确认...");
QString SelAll = QStringLiteral("<全部>");
QString LeaveStaff = QStringLiteral("离职人员");
QString DisposeRecordText = QStringLiteral("删除");

QString infoCaption()
{
    // An emptied global falls back to a fresh lookup, so a box does not get an empty caption.
    return MsgCaption1.isEmpty() ? GetLangText("Message", "MsgCaption1", "系统提示") : MsgCaption1;
}

QString confirmCaption()
{
    return MsgCaption2.isEmpty() ? GetLangText("Message", "MsgCaption2", "请确认...") : MsgCaption2;
}

void LoadLanguageGlobals()
{
    MsgCaption1 = GetLangText("Message", "MsgCaption1", "系统提示");
    MsgCaption2 = GetLangText("Message", "MsgCaption2", "请确认...");
    SelAll = GetLangText("Message", "SelAll", "<全部>");
    LeaveStaff = GetLangText("Resource", "LeaveStaff", "离职人员");
    DisposeRecordText = GetLangText("Resource", "DisposeRecord", "删除");
    Syshint = ReadSyshint();
}

// The comparison short-circuits the write, so an unchanged name is not written; a failed write is
// reported but the switch goes on.
bool ChangeLanguage(platform::IniFile &attIni, const QString &language)
{
    // Showing the stored language again (every start) writes nothing.
    const bool stored =
        CoreSettings::Language.read(attIni) == language || CoreSettings::Language.write(attIni, language);
    // Order matters: the language is set first so ReadFontSet and LoadLanguageGlobals read the new
    // file, and the signal comes last so windows find the new texts.
    setCurrentLanguage(language);
    useQtTranslation(language);
    FontSet = ReadFontSet();
    LoadLanguageGlobals();
    emit LanguageNotifier::instance()->languageChanged();
    return stored;
}

} // namespace core
