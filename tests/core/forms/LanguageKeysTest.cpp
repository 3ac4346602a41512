// Every text the program asks for must be in both shipped language files, so that no English
// user meets a Chinese default by accident: the texts the sources ask for by literal section
// and key, and the texts every dialog of the form catalogue asks for when it is translated.
// The Chinese file must hold the built-in (default) text itself.

#include "core/forms/TranslateForm.h"
#include "core/language/LanguageTexts.h"
#include "platform/IniFile.h"
#include "support/forms/FormCatalog.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct UsedKey {
    QString section;
    QString key;
    std::optional<QString> defaultText; // when the default is one plain literal
    QString where;
};

// One C++ string literal, optionally inside QStringLiteral(...) or with a u / u8 prefix.
const QString kLiteral = QStringLiteral(R"re((?:QStringLiteral\s*\(\s*)?(?:u8|u|L)?"((?:[^"\\\n]|\\.)*)"\s*\)?)re");

// The ways the sources name a text by literal key; section is empty where the pattern captures it.
// The texts asked for through the section helpers and texts tables keep defaults of their own
// (e.g. a "stopped" line naming the work that stopped), so only their keys are checked.
struct KeyPattern {
    QRegularExpression call;
    QString section;
    bool compareDefault = false;
};

std::vector<KeyPattern> keyPatterns()
{
    const QString comma = QStringLiteral(R"(\s*,\s*)");
    return {
        // GetLangText( "Section" , "Key" , "default" ) spread over any number of lines; GetLangItems
        // takes a list of defaults, so only its key is checked.
        {QRegularExpression(QStringLiteral(R"(\bGetLang(?:Text|Items)\s*\(\s*)") + kLiteral + comma + kLiteral + comma), {}, true},
        {QRegularExpression(QStringLiteral(R"(\bresourceText\s*\(\s*)") + kLiteral + comma), QStringLiteral("Resource")},
        {QRegularExpression(QStringLiteral(R"(\bmessageText\s*\(\s*)") + kLiteral + comma), QStringLiteral("Message")},
        // A texts struct's table entry: { &Texts::field, "Section", "Key", "default" }.
        {QRegularExpression(QStringLiteral(R"(\{\s*&[\w:]+\s*,\s*)") + kLiteral + comma + kLiteral + comma), {}},
    };
}

// The keys one source file asks for, where names the file in the messages.
void scanSource(const QString &source, const QString &where, std::vector<UsedKey> &used)
{
    static const std::vector<KeyPattern> patterns = keyPatterns();
    static const QRegularExpression plainDefault(QStringLiteral(R"(^)") + kLiteral + QStringLiteral(R"(\s*\))"));
    for (const KeyPattern &pattern : patterns) {
        auto matches = pattern.call.globalMatch(source);
        while (matches.hasNext()) {
            const auto m = matches.next();
            UsedKey key = pattern.section.isEmpty() ? UsedKey{m.captured(1), m.captured(2), std::nullopt, QString()}
                                                    : UsedKey{pattern.section, m.captured(1), std::nullopt, QString()};
            const int line = int(source.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            key.where = where + QLatin1Char(':') + QString::number(line);
            const auto d = plainDefault.match(source.mid(m.capturedEnd(), 2000));
            if (pattern.compareDefault && d.hasMatch()) {
                QString text = d.captured(1);
                text.replace(QLatin1String("\\\""), QLatin1String("\""));
                // "\r\n" in the source is written the same way in the file; other escapes are not compared.
                if (!QString(text).remove(QLatin1String("\\r\\n")).contains(QLatin1Char('\\')))
                    key.defaultText = text;
            }
            used.push_back(key);
        }
    }
}

std::vector<UsedKey> scanSources()
{
    std::vector<UsedKey> used;
    const QString root = QStringLiteral(PALVENORA_SOURCE_DIR);
    for (const char *folder : {"app", "core", "codepage", "terminals", "personnel", "attendance", "platform"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                scanSource(QString::fromUtf8(file.readAll()), path.mid(root.size() + 1), used);
        }
    }
    return used;
}

std::vector<UsedKey> translateCatalogForms()
{
    core::setCurrentLanguage(QString()); // the forms keep their built-in texts as defaults
    core::setLangKeyRecording(true);
    for (const auto &form : testsupport::translatableForms()) {
        auto widget = form.make();
        if (form.translate)
            form.translate(widget.get());
        else
            core::TranslateForm(widget.get());
    }
    std::vector<UsedKey> used;
    for (const core::RecordedLangKey &k : core::recordedLangKeys())
        used.push_back({k.section, k.key, k.defaultText, QStringLiteral("form ") + k.section});
    core::setLangKeyRecording(false);
    return used;
}

void checkLanguageFiles(const std::vector<UsedKey> &used)
{
    const QString languages = QStringLiteral(PALVENORA_DIST_DIR) + QStringLiteral("/Languages/");
    const platform::IniFile english(languages + QStringLiteral("English.lng"));
    const platform::IniFile chinese(languages + QStringLiteral("Chinese.lng"));
    for (const UsedKey &k : used) {
        const QString id = QLatin1Char('[') + k.section + QStringLiteral("] ") + k.key + QStringLiteral(" (") + k.where + QLatin1Char(')');
        EXPECT_FALSE(english.readString(k.section, k.key).isEmpty()) << "English.lng lacks " << id.toStdString();
        const std::optional<QString> zh = chinese.value(k.section, k.key);
        EXPECT_TRUE(zh.has_value()) << "Chinese.lng lacks " << id.toStdString();
        if (zh && k.defaultText) {
            EXPECT_EQ(*zh, *k.defaultText) << "Chinese.lng differs from the built-in text of " << id.toStdString();
        }
    }
}

TEST(LanguageKeysTest, EveryKeyTheSourcesAskForIsInBothLanguageFiles)
{
    const std::vector<UsedKey> used = scanSources();
    // The scan must see the calls it is meant to check (a broken pattern would pass silently).
    const bool sawFontName = std::any_of(used.begin(), used.end(), [](const UsedKey &k) {
        return k.section == "LanguageOptions" && k.key == "FontName" && k.defaultText == QStringLiteral("宋体");
    });
    EXPECT_TRUE(sawFontName);
    checkLanguageFiles(used);
}

TEST(LanguageKeysTest, EveryKeyTheDialogsAskForIsInBothLanguageFiles)
{
    testsupport::TempProgramFolder folder;
    const std::vector<UsedKey> used = translateCatalogForms();
    EXPECT_FALSE(used.empty());
    checkLanguageFiles(used);
}

TEST(LanguageKeysTest, TheScanFindsCallsSpreadOverLines)
{
    // The patterns themselves, on a sample written the ways the sources write calls.
    const QString sample = QStringLiteral(R"sample(
        a = GetLangText("Resource", "One", "x");
        b = GetLangText(
                QStringLiteral("Message"),
                QStringLiteral("Two"),
                u"y"_s);
        c = GetLangText(section, "NotLiteral", "z");
        d = GetLangText("Resource",
                        "Three", QStringLiteral("w"));
        e = core::resourceText("Four", "v");
        f = messageText(
                "Five", "u");
        g = messageText(key, "NotLiteral");
        constexpr core::LangTextEntry<Texts> kTexts[] = {
            {&Texts::done, "Message", "Six", "t"},
        };
    )sample");
    std::vector<UsedKey> used;
    scanSource(sample, QStringLiteral("sample"), used);
    QStringList found;
    for (const UsedKey &k : used)
        found << k.section + QLatin1Char('/') + k.key + QLatin1Char('=') + k.defaultText.value_or(QStringLiteral("-"));
    found.sort();
    EXPECT_EQ(found, (QStringList{"Message/Five=-", "Message/Six=-", "Message/Two=-", "Resource/Four=-",
                                  "Resource/One=x", "Resource/Three=w"}));
}

} // namespace
