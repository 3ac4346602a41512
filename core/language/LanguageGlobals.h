#pragma once

#include "platform/IniFile.h"

#include <QString>

namespace core {

// Texts of the current language that many places use, kept current by ChangeLanguage.
extern QString MsgCaption1;       // caption of information boxes
extern QString MsgCaption2;       // caption of confirmation boxes
extern QString SelAll;            // the "all" entry of the person pickers
extern QString LeaveStaff;        // the leaving-staff node of the department trees
extern QString DisposeRecordText; // the plan of a punch that is dropped or to be deleted

// The captions of information and confirmation boxes: MsgCaption1 / MsgCaption2, or the language
// file's text while they are not loaded (empty).
QString infoCaption();
QString confirmCaption();

// Reads the texts above and Syshint from the current language.
void LoadLanguageGlobals();

// The language-independent part of switching the language (the language combo's change):
// stores the name as [System] "Language" of Att.ini, makes it the current language, reads its
// FontSet and the shared texts, and tells open windows to translate themselves again. The main
// window then sets its font and translates itself. False when the language differed from the
// stored one and could not be stored (the language is taken all the same).
bool ChangeLanguage(platform::IniFile &attIni, const QString &language);

} // namespace core
