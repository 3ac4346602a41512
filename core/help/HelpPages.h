#pragma once

#include <QString>

namespace platform {
class IniFile;
}

namespace core {

// The local help's start page for a language: "Help/<language>/index.html" of the program folder
// when it exists, else the English one (whether or not that exists).
QString HelpIndexPage(const QString &language);

// The help commands' pages: 0 asking a question, 1 the frequent questions, 2 the help itself.
enum class HelpPageKind { AskQuestion = 0, Faq = 1, Index = 2 };

// A shipped help page of a language ("Help/<language>/<file>"), else the English one.
QString LocalHelpPage(const QString &language, HelpPageKind kind);

// The web address that replaces the shipped page of asking a question ([Help] AskQuestionUrl of
// Att.ini) or of the frequent questions ([Help] FaqUrl); empty (the default) keeps the shipped page.
QString SupportPageAddress(platform::IniFile &attIni, HelpPageKind kind);

} // namespace core
