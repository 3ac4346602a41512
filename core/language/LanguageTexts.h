#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace core {

// The language files "Languages/<name>.lng" of the program folder, sorted by name, without the
// extension. They fill the language combo.
QStringList ListLanguageFiles();

// A language is the name of a file in Languages/: a name with a path separator or ".." is none.
bool IsLanguageName(const QString &language);

// The file of a language (found regardless of letter case); empty for a name that is none.
QString languageFilePath(const QString &language);

// A language's name as the language box shows it, in the current language: [Resource]
// "Language.<file name>", else the file name.
QString LanguageDisplayName(const QString &language);

// The language whose file GetLangText reads: the language combo's current text. Setting it
// drops the cached texts; so does ReloadLanguageTexts (for a file changed on disk).
QString currentLanguage();
void setCurrentLanguage(const QString &language);
void ReloadLanguageTexts();

// The text of [section] key in the current language file, or defaultText. A literal "\r\n"
// (backslash, r, backslash, n) in the file becomes a line break; line breaks before the first
// text are dropped; an empty result gives defaultText unchanged. Texts are cut at 1,023
// characters. The file is read once per language, so a lookup per row costs no file access.
QString GetLangText(const QString &section, const QString &key, const QString &defaultText);

// Records every (section, key) asked for while enabled, with the default given at its first
// use, so that a test can check that the shipped language files hold the keys a window uses.
struct RecordedLangKey {
    QString section;
    QString key;
    QString defaultText;
};
void setLangKeyRecording(bool on);
QList<RecordedLangKey> recordedLangKeys(); // in order of first use

// Tells open windows that the language changed, so that they translate themselves again.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    static LanguageNotifier *instance();
signals:
    void languageChanged();
};

} // namespace core
