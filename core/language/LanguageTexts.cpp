/*
 * Reads texts of the current language file through one process-wide cache guarded by a mutex.
 * setCurrentLanguage and ReloadLanguageTexts only mark the cache stale; the next GetLangText loads
 * the whole .lng file at once, matching keys without regard to case, cutting values to a fixed
 * length and turning literal backslash-r backslash-n pairs into line breaks. Missing keys give the
 * processed default and empty texts the raw default. While recording is on, each distinct key
 * asked for is noted with its default.
 */
#include "core/language/LanguageTexts.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace core {

namespace {

// The original read texts into a buffer of 1,024 wide characters.
constexpr int kMaxTextLength = 1023;

const QString kLiteralLineBreak = QStringLiteral("\\r\\n");

QString cacheKey(const QString &section, const QString &key)
{
    // Lower-casing makes lookups case-insensitive; the 0x1F separator keeps ("ab", "c") and ("a",
    // "bc") apart.
    return section.toLower() + QChar(0x1F) + key.toLower();
}

QString cutToBuffer(const QString &text)
{
    if (text.size() <= kMaxTextLength)
        return text;
    int length = kMaxTextLength;
    // When the 1023rd unit starts a surrogate pair, 1022 units are kept instead, so no lone half
    // remains.
    if (text.at(length - 1).isHighSurrogate())
        --length; // never leave half a character
    return text.left(length);
}

// Literal "\r\n" pairs become line breaks; line breaks before the first text are dropped.
QString expandLineBreaks(const QString &text)
{
    if (!text.contains(kLiteralLineBreak))
        return text;
    QStringList pieces = text.split(kLiteralLineBreak);
    // A leading literal pair is dropped, so literal "\r\nA\r\nB" becomes A, CR LF, B; empty pieces
    // after the first text stay, so doubled breaks inside are kept.
    while (!pieces.isEmpty() && pieces.front().isEmpty())
        pieces.removeFirst();
    return pieces.join(QStringLiteral("\r\n"));
}

QString processed(const QString &raw)
{
    return expandLineBreaks(cutToBuffer(raw));
}

struct LanguageCache {
    QMutex mutex;
    QString language;
    bool loaded = false;
    QHash<QString, QString> texts; // processed values by cacheKey
    bool recording = false;
    QList<RecordedLangKey> recorded;
    QSet<QString> recordedSet;

    void loadIfNeeded()
    {
        if (loaded)
            return;
        // Marked loaded before reading, so an empty language or a missing file is not looked for
        // again on each call; only setCurrentLanguage or ReloadLanguageTexts clear the mark.
        loaded = true;
        texts.clear();
        if (language.isEmpty())
            return;
        const QString path = languageFilePath(language);
        // A name IsLanguageName rejects gives an empty path and fails here too, leaving the table
        // empty so every lookup gives its default.
        if (!QFileInfo(path).isFile())
            return;
        const platform::IniFile file(path);
        for (const QString &section : file.sections()) {
            for (const auto &[key, value] : file.entries(section)) {
                const QString id = cacheKey(section, key);
                if (texts.contains(id))
                    continue; // the first of duplicate keys wins, as in the profile functions
                texts.insert(id, processed(value));
            }
        }
    }
};

LanguageCache &cache()
{
    static LanguageCache instance;
    return instance;
}

} // namespace

QStringList ListLanguageFiles()
{
    const QDir dir(platform::appFile(QStringLiteral("Languages")));
    QStringList names;
    // Hidden and system files count too, sorted by name ignoring case; completeBaseName keeps
    // inner dots, so "zh.CN.lng" gives "zh.CN".
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files)
        names << info.completeBaseName();
    return names;
}

bool IsLanguageName(const QString &language)
{
    // Rejects separators and "..", so the name stays a single file name inside the Languages
    // folder.
    return !language.contains(QLatin1Char('/')) && !language.contains(QLatin1Char('\\'))
        && !language.contains(QLatin1String(".."));
}

QString languageFilePath(const QString &language)
{
    if (!IsLanguageName(language))
        return QString();
    return platform::appFile(QStringLiteral("Languages/") + language + QStringLiteral(".lng"));
}

QString LanguageDisplayName(const QString &language)
{
    // Display names come from [Resource] "Language.<name>", falling back to the name itself.
    return GetLangText(QStringLiteral("Resource"), QStringLiteral("Language.") + language, language);
}

QString currentLanguage()
{
    LanguageCache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.language;
}

void setCurrentLanguage(const QString &language)
{
    LanguageCache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.language = language;
    // Switching only marks the cache stale; the file is read on the next lookup, not here.
    c.loaded = false;
    c.texts.clear();
}

void ReloadLanguageTexts()
{
    LanguageCache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.loaded = false;
    c.texts.clear();
}

QString GetLangText(const QString &section, const QString &key, const QString &defaultText)
{
    LanguageCache &c = cache();
    QMutexLocker lock(&c.mutex);
    // Keys are recorded before the lookup, so missing ones are listed too, each once with the
    // default of its first request.
    if (c.recording) {
        const QString id = cacheKey(section, key);
        if (!c.recordedSet.contains(id)) {
            c.recordedSet.insert(id);
            c.recorded.append({section, key, defaultText});
        }
    }
    c.loadIfNeeded();
    const auto found = c.texts.constFind(cacheKey(section, key));
    // A missing key reads as its default, which goes through the same line-break rule.
    const QString text = found != c.texts.constEnd() ? *found : processed(defaultText);
    // An empty value in the file, or an empty processed default, returns the raw default, so a
    // blank translation shows the built-in text.
    return text.isEmpty() ? defaultText : text;
}

void setLangKeyRecording(bool on)
{
    LanguageCache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.recording = on;
    // Turning recording on or off both clear the list, so read recordedLangKeys() before switching
    // it off.
    c.recorded.clear();
    c.recordedSet.clear();
}

QList<RecordedLangKey> recordedLangKeys()
{
    LanguageCache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.recorded;
}

LanguageNotifier *LanguageNotifier::instance()
{
    // One notifier for the whole process, created on first use.
    static LanguageNotifier notifier;
    return &notifier;
}

} // namespace core
