/*
 * Tests reading language files from Languages/ in a temporary program folder: plain lookups with
 * their line-break and default rules, typed text tables, list items, file encodings and caching
 * per language. It also covers the language list, and ChangeLanguage, which stores the choice and
 * fills the font and global texts. The fixture writes a .lng file and reloads before it selects a
 * language, so a lookup sees the new file. Tests that change global captions put them back, or
 * switch to Chinese before they end.
 */
#include "core/language/FontSet.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LangItems.h"
#include "core/language/LangTextTable.h"
#include "core/language/LanguageTexts.h"
#include "core/language/QtTranslation.h"
#include "core/language/SectionTexts.h"
#include "core/language/Syshint.h"
#include "core/settings/AttIni.h"
#include "platform/TextCodec.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace core;

namespace {

class LanguageTextsTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder folder;

    // Members are destroyed after this body runs, so the language is cleared while the temporary
    // folder still exists. Later tests therefore start with no language selected.
    ~LanguageTextsTest() override { setCurrentLanguage(QString()); }

    void writeLanguage(const QString &name, const QByteArray &bytes)
    {
        folder.writeFile(QStringLiteral("Languages/") + name + QStringLiteral(".lng"), bytes);
        // Reloading after each write lets the next selection see the file just written.
        ReloadLanguageTexts();
    }
    void useLanguage(const QString &name, const QString &content)
    {
        // The content is written as UTF-8 without a byte-order mark.
        writeLanguage(name, content.toUtf8());
        setCurrentLanguage(name);
    }
};

// Row i is written as key Key<i> when it has a value, and is always read back from that key.
struct TextCase {
    const char *value; // as written in the file; nullptr: no such key
    const char *defaultText;
    const char *expected;
};

TEST_F(LanguageTextsTest, ValuesLineBreaksAndDefaults)
{
    // Values use a literal backslash-r-backslash-n, which the reader turns into CR LF. Breaks at
    // the start are removed, and breaks inside or at the end are kept. A value that becomes empty
    // gives the default, and the default goes through the same rule.
    const TextCase cases[] = {
        {"Hello", "默认", "Hello"},
        {"two\\r\\nlines", "", "two\r\nlines"},
        {"\\r\\n\\r\\nafter leading breaks", "", "after leading breaks"},
        {"kept\\r\\n\\r\\ninner", "", "kept\r\n\r\ninner"},
        {"trailing\\r\\n", "", "trailing\r\n"},
        {"", "默认", "默认"},                    // empty value: the default
        {"\\r\\n\\r\\n", "默认", "默认"},        // nothing but line breaks: the default
        {nullptr, "默认", "默认"},               // missing key
        {nullptr, "\\r\\nDefault", "Default"},   // a missing key's default goes through the same rule
        {"\"  quoted blanks  \"", "", "  quoted blanks  "},
        {"back\\slash", "", "back\\slash"},
    };
    QString file = QStringLiteral("[Section]\n");
    int i = 0;
    // The index advances for missing keys too, so each row keeps its own key number.
    for (const TextCase &c : cases) {
        if (c.value)
            file += QStringLiteral("Key%1=%2\n").arg(i).arg(QString::fromUtf8(c.value));
        ++i;
    }
    useLanguage(QStringLiteral("Test"), file);
    i = 0;
    for (const TextCase &c : cases) {
        EXPECT_EQ(GetLangText("Section", QStringLiteral("Key%1").arg(i), QString::fromUtf8(c.defaultText)),
                  QString::fromUtf8(c.expected))
            << "value " << (c.value ? c.value : "(missing)");
        ++i;
    }
}

struct SampleTexts {
    QString title;
    QString done;
    QString failed;
};

// Each entry ties a member pointer to its section, its key and its built-in text. loadLangTexts
// fills each member from the current file; builtInLangTexts uses the built-in texts alone.
constexpr LangTextEntry<SampleTexts> kSampleTexts[] = {
    {&SampleTexts::title, "Resource", "Title", "标题"},
    {&SampleTexts::done, "Message", "Done", "完成"},
    {&SampleTexts::failed, "Message", "Failed", "失败"},
};

TEST_F(LanguageTextsTest, TextTablesFillEachFieldFromItsSectionOrItsDefault)
{
    // "Done" is also in [Resource]: a field reads its own section only. "Failed" is missing.
    useLanguage(QStringLiteral("Test"), QStringLiteral("[Resource]\nTitle=Title\nDone=Wrong section\n"
                                                        "[Message]\nDone=Done\n"));
    const SampleTexts loaded = loadLangTexts(kSampleTexts);
    EXPECT_EQ(loaded.title, "Title");
    EXPECT_EQ(loaded.done, "Done");
    EXPECT_EQ(loaded.failed, QStringLiteral("失败"));

    // The built-in texts ignore the loaded file, even for keys it contains.
    const SampleTexts builtIn = builtInLangTexts(kSampleTexts);
    EXPECT_EQ(builtIn.title, QStringLiteral("标题"));
    EXPECT_EQ(builtIn.done, QStringLiteral("完成"));
    EXPECT_EQ(builtIn.failed, QStringLiteral("失败"));
}

TEST_F(LanguageTextsTest, ResourceAndMessageTextsReadTheirOwnSection)
{
    // Both sections hold the same key, so each result shows which section was read.
    useLanguage(QStringLiteral("Test"), QStringLiteral("[Resource]\nKey=Resource text\n[Message]\nKey=Message text\n"));
    EXPECT_EQ(resourceText("Key", "默认"), "Resource text");
    EXPECT_EQ(messageText("Key", "默认"), "Message text");
    EXPECT_EQ(resourceText(QStringLiteral("Missing"), QStringLiteral("默认")), QStringLiteral("默认"));
    EXPECT_EQ(messageText(QStringLiteral("Missing"), QStringLiteral("默认")), QStringLiteral("默认"));
}

TEST_F(LanguageTextsTest, BoxCaptionsAreTheLoadedGlobalsOrTheFilesTexts)
{
    // The globals are saved here and restored at the end, since later tests and ChangeLanguage
    // read them.
    const QString info = MsgCaption1;
    const QString confirm = MsgCaption2;
    useLanguage(QStringLiteral("Test"), QStringLiteral("[Message]\nMsgCaption1=Notice\nMsgCaption2=Confirm\n"));
    MsgCaption1 = QStringLiteral("Loaded notice");
    MsgCaption2 = QStringLiteral("Loaded confirm");
    EXPECT_EQ(infoCaption(), "Loaded notice");
    EXPECT_EQ(confirmCaption(), "Loaded confirm");
    // Once the globals are empty, the captions come from the file's [Message] texts.
    MsgCaption1.clear();
    MsgCaption2.clear();
    EXPECT_EQ(infoCaption(), "Notice");
    EXPECT_EQ(confirmCaption(), "Confirm");
    MsgCaption1 = info;
    MsgCaption2 = confirm;
}

TEST(SplitLangItemsTest, AnyLineBreakSeparatesItems)
{
    const struct {
        QString text;
        QStringList items;
    } cases[] = {
        {"User\r\nAdministrator", {"User", "Administrator"}},
        {"User\nAdministrator", {"User", "Administrator"}},
        {"User\rAdministrator", {"User", "Administrator"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},          // a text ending with a line break has no empty last item
        {"a\r\n\r\nb", {"a", "", "b"}}, // an empty item inside keeps the indexes after it
        {"one", {"one"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitLangItems(c.text), c.items) << c.text.toStdString();
}

// The file's list is used only when its item count equals the default count. Three items against
// two defaults gives the defaults.
TEST_F(LanguageTextsTest, ListItemsComeFromTheFileWhenTheyAreAsManyAsTheDefaults)
{
    useLanguage(QStringLiteral("Test"), QStringLiteral("[Form]\nTwo.Items.Text=User\\r\\nAdministrator\n"
                                                        "Three.Items.Text=a\\r\\nb\\r\\nc\n"));
    EXPECT_EQ(GetLangItems("Form", "Two.Items.Text", {"普通用户", "管理员"}), QStringList({"User", "Administrator"}));
    EXPECT_EQ(GetLangItems("Form", "Three.Items.Text", {"x", "y"}), QStringList({"x", "y"})) << "another count";
    EXPECT_EQ(GetLangItems("Form", "Missing.Items.Text", {"x", "y"}), QStringList({"x", "y"}));
}

TEST_F(LanguageTextsTest, SectionsAndKeysMatchWithoutRegardToCase)
{
    useLanguage(QStringLiteral("Test"), QStringLiteral("[FrmMain]\nS_Exit.Caption=Exit\n"));
    EXPECT_EQ(GetLangText("frmmain", "s_exit.CAPTION", "退出"), "Exit");
}

TEST_F(LanguageTextsTest, LongTextsAreCutAtTheBuffer)
{
    // The file holds 1500 'x'; the lookup keeps the first 1023 UTF-16 units.
    const QString longText(1500, QLatin1Char('x'));
    useLanguage(QStringLiteral("Test"), QStringLiteral("[S]\nLong=") + longText + QStringLiteral("\n"));
    EXPECT_EQ(GetLangText("S", "Long", ""), QString(1023, QLatin1Char('x')));

    // A cut never splits a character outside the basic plane.
    const QString astral = QString(1022, QLatin1Char('y')) + QString::fromUtf8("😀") + QStringLiteral("z");
    useLanguage(QStringLiteral("Test2"), QStringLiteral("[S]\nLong=") + astral + QStringLiteral("\n"));
    // After 1022 'y', the emoji's two surrogate units would be units 1023 and 1024. The cut drops
    // the whole character instead of keeping half of it.
    EXPECT_EQ(GetLangText("S", "Long", ""), QString(1022, QLatin1Char('y')));
}

TEST_F(LanguageTextsTest, EveryFileEncodingReadsTheSameTexts)
{
    const QString text = QStringLiteral("[Message]\r\nMsgCaption1=系统提示\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"Utf8", text.toUtf8()},
        {"Utf8Bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"Utf16", QByteArray("\xFF\xFE") + platform::encodeText(text, platform::Encoding::Utf16LE)},
        {"Gbk", platform::encodeText(text, platform::Encoding::Gbk)},
    };
    // Sets the system code page to 936 before the files are read; the GBK file carries no
    // byte-order mark.
    platform::setSystemCodePage(936);
    for (const auto &f : files) {
        writeLanguage(QString::fromLatin1(f.name), f.bytes);
        setCurrentLanguage(QString::fromLatin1(f.name));
        EXPECT_EQ(GetLangText("Message", "MsgCaption1", "default"), QStringLiteral("系统提示")) << f.name;
    }
}

TEST_F(LanguageTextsTest, MissingOrDamagedFilesGiveTheDefaults)
{
    setCurrentLanguage(QStringLiteral("NoSuchLanguage"));
    EXPECT_EQ(GetLangText("Message", "MsgCaption1", "系统提示"), QStringLiteral("系统提示"));

    // The explicit size 44 keeps the leading zero byte from ending the data. The file holds
    // control bytes, a header broken by a line break, a value with no key and an unclosed header,
    // so the lookup gives its default.
    writeLanguage(QStringLiteral("Broken"), QByteArray("\x00\x01\xFF[Mess\nage]]\n=novalue\n[Message\nMsgCaption1\n", 44));
    setCurrentLanguage(QStringLiteral("Broken"));
    EXPECT_EQ(GetLangText("Message", "MsgCaption1", "系统提示"), QStringLiteral("系统提示"));

    // With no language selected at all, lookups give their defaults too.
    setCurrentLanguage(QString());
    EXPECT_EQ(GetLangText("Message", "MsgCaption1", "系统提示"), QStringLiteral("系统提示"));
}

TEST_F(LanguageTextsTest, TextsAreReadOncePerLanguage)
{
    useLanguage(QStringLiteral("Test"), QStringLiteral("[S]\nK=first\n"));
    EXPECT_EQ(GetLangText("S", "K", ""), "first");

    // A change on disk is not read again for every lookup ...
    folder.writeFile(QStringLiteral("Languages/Test.lng"), "[S]\nK=second\n");
    EXPECT_EQ(GetLangText("S", "K", ""), "first");
    // ... but choosing the language again reads it.
    setCurrentLanguage(QStringLiteral("Test"));
    EXPECT_EQ(GetLangText("S", "K", ""), "second");
}

// Only .lng files count, whatever the case of the extension, and the names are sorted. Chinese and
// English are not written by the test, so they come with the temporary folder.
TEST_F(LanguageTextsTest, LanguageListHoldsTheLanguageFilesSorted)
{
    folder.writeFile(QStringLiteral("Languages/Arabic.LNG"), "[S]\n");
    folder.writeFile(QStringLiteral("Languages/readme.txt"), "not a language");
    EXPECT_EQ(ListLanguageFiles(), (QStringList{"Arabic", "Chinese", "English"}));
}

TEST_F(LanguageTextsTest, ChangingTheLanguageStoresItAndReadsItsFontAndTexts)
{
    auto ini = openAttIni();
    // Counts languageChanged signals, and each ChangeLanguage call here adds one.
    QSignalSpy changed(LanguageNotifier::instance(), &LanguageNotifier::languageChanged);

    // ChangeLanguage stores [System] Language, selects the file, reads its font settings and
    // reloads global texts such as the captions and Syshint.
    ChangeLanguage(*ini, QStringLiteral("English"));
    EXPECT_EQ(ini->readString("System", "Language"), "English");
    EXPECT_EQ(currentLanguage(), "English");
    EXPECT_EQ(FontSet.Name, "DejaVu Sans");
    EXPECT_EQ(FontSet.Charset, 0);
    EXPECT_EQ(MsgCaption1, "Information");
    EXPECT_EQ(MsgCaption2, "Please confirm...");
    EXPECT_EQ(SelAll, "<All>");
    EXPECT_EQ(DisposeRecordText, "Delete");
    EXPECT_EQ(Syshint.HourText, "Hours");
    EXPECT_EQ(changed.count(), 1);

    ChangeLanguage(*ini, QStringLiteral("Chinese"));
    EXPECT_EQ(FontSet.Name, QStringLiteral("宋体"));
    EXPECT_EQ(FontSet.Size, 9);
    EXPECT_EQ(FontSet.Charset, 1);
    EXPECT_EQ(MsgCaption1, QStringLiteral("系统提示"));
    EXPECT_EQ(LeaveStaff, QStringLiteral("离职人员"));
    EXPECT_EQ(Syshint.DayText, QStringLiteral("工作日"));
    EXPECT_EQ(ReadReportFontName(), "MS Sans Serif");
    EXPECT_EQ(changed.count(), 2);
}

// Qt's own dialogs (file dialog, standard buttons) speak the chosen language too.
TEST_F(LanguageTextsTest, ChangingTheLanguageSwitchesQtsOwnTexts)
{
    auto ini = openAttIni();
    const auto qtText = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    // Without Qt's Chinese translation file, switching could not change the text, so the test is
    // skipped.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "Qt's translations are not installed (scripts/install-deps build)";
    ChangeLanguage(*ini, QStringLiteral("Chinese"));
    EXPECT_NE(qtText(), QLatin1String("Look in:"));
    ChangeLanguage(*ini, QStringLiteral("English"));
    EXPECT_EQ(qtText(), QLatin1String("Look in:"));
    ChangeLanguage(*ini, QStringLiteral("Chinese"));
    EXPECT_NE(qtText(), QLatin1String("Look in:"));
    // With no language name, the Qt translation chosen is the Chinese one, matching the built-in
    // texts.
    EXPECT_EQ(qtTranslationName(QString()), QLatin1String("qtbase_zh_CN")); // built-in texts are Chinese
}

TEST_F(LanguageTextsTest, NonNumericFontValuesKeepTheirDefaults)
{
    auto ini = openAttIni();
    // Numbers that are not numeric, or empty, leave the defaults (size 9, charset 1, code page 0),
    // while the font name is taken as written.
    writeLanguage(QStringLiteral("Odd"),
                  "[LanguageOptions]\nCodePage=abc\nFontName=Noto Sans\nFontSize=big\nFontCharSet=\n");
    ChangeLanguage(*ini, QStringLiteral("Odd"));
    EXPECT_EQ(FontSet.Name, "Noto Sans");
    EXPECT_EQ(FontSet.Size, 9);
    EXPECT_EQ(FontSet.Charset, 1);
    EXPECT_EQ(FontSet.CodePage, 0);
    // Switching back to Chinese resets the font and global texts for later tests.
    ChangeLanguage(*ini, QStringLiteral("Chinese"));
}

} // namespace
