/*
 * Builds the message for a failed settings write from the language texts, with a built-in fallback
 * and the file's path in place of %s, and shows it in an information box.
 */
#include "core/settings/SettingsNotSaved.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"

namespace core {

QString SettingsNotSavedText(const QString &file)
{
    return FormatLangText(GetLangText("Resource", "SettingsNotSaved", "设置未能保存：无法写入 %s。"), {file});
}

void SaySettingsNotSaved(const QString &file)
{
    ShowInfoBox(MsgCaption1, SettingsNotSavedText(file), 2);
}

} // namespace core
