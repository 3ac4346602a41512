/*
 * Tests LoadSettings. It reads Att.ini into a TBaseSet and a LoadedSettings result, applies
 * defaults and corrections, writes some keys back and logs refused ports to err.log. On a first
 * run it asks hooks for the installer language, selects a language, runs the setup wizard and
 * closes the database. The fixture opens Att.ini in a temporary program folder, and load passes
 * its hooks through. Tests reset base before each load because LoadSettings fills it in place.
 * Writing System/firstTime keeps the first-run path out of tests that check plain reading.
 */
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/LoadSettings.h"
#include "platform/Registry.h"
#include "platform/TextCodec.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace core;

namespace {

class LoadSettingsTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder folder;
    // Members are built in declaration order, so folder exists before Att.ini is opened inside it.
    std::unique_ptr<platform::IniFile> ini = openAttIni();
    TBaseSet base;

    // Marks the first run as done so that only the plain reading is exercised.
    void notFirstRun() { ini->writeString("System", "firstTime", "2024-01-01 00:00:00"); }
    // Fills base by reference, so each call overwrites whatever fields it sets; hooks default to
    // an empty set.
    LoadedSettings load(const SettingsHooks &hooks = {}) { return LoadSettings(*ini, base, hooks); }
};

TEST_F(LoadSettingsTest, EmptyFileGivesEveryDefault)
{
    notFirstRun();
    const LoadedSettings s = load();
    EXPECT_EQ(s.skin, "Blue");
    EXPECT_EQ(s.minClose, 0);
    EXPECT_EQ(base.COM_RespTimeout, 3);
    EXPECT_EQ(base.NET_RespTimeout, 5);
    EXPECT_EQ(base.RS485DelayTime, 250);
    EXPECT_EQ(base.DelayTime, 20);
    EXPECT_FALSE(base.EnableLog);
    EXPECT_EQ(base.NETPort, 5010);
    EXPECT_EQ(base.FACENETPort, 33302);
    EXPECT_EQ(base.ServerMaxConnections, 500);
    EXPECT_EQ(base.TrafficLogLimitMB, 100);
    EXPECT_EQ(base.SpaceCharIndex, 1);
    EXPECT_EQ(base.RealTimeSecond, 5);
    // realTimeIntervalMs is RealTimeSecond times 1000, so 5 s gives 5000 ms.
    EXPECT_EQ(s.realTimeIntervalMs, 5000);
    EXPECT_EQ(base.LogonUser, "ADMIN");
    EXPECT_TRUE(base.ViewTenFinger);
    EXPECT_TRUE(base.AutoBackupDB);
    EXPECT_TRUE(base.Enable1N);
    EXPECT_FALSE(base.ntpServer.isEmpty());
    // No language list is given in the hooks, so no position can be found and the index stays -1.
    EXPECT_EQ(base.LanguageIndex, -1);
    EXPECT_EQ(s.timezoneOn, -1);
    EXPECT_EQ(s.dbConnStr, defaultConnectionString());
    EXPECT_EQ(s.fontSet.Name, QStringLiteral("宋体"));
    EXPECT_EQ(s.fontSet.Size, 9);
    // Keys written back on reading.
    EXPECT_EQ(ini->readString("CommSetting", "DelayTime"), "20");
    EXPECT_EQ(ini->readString("System", "Timezone"), "-1");
    // Once written, the file must not be readable by group or others.
    EXPECT_FALSE(QFileInfo(folder.file("Att.ini")).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(LoadSettingsTest, ValuesAndTheirCorrections)
{
    notFirstRun();
    QDir().mkpath(folder.file("exports"));
    // Each case writes one key, reloads into a fresh TBaseSet and runs its check.
    struct Case { const char *section; const char *key; QString value; std::function<void(const LoadedSettings &, const TBaseSet &)> check; };
    const QString existing = folder.file("exports");
    // A Style name matches only in its exact case, so "black" falls back to the Blue skin but
    // stays in style. Only MinClose "1" checks the box. RealTimeSecond below 1 becomes 1, while
    // text keeps 5. A non-numeric NETPort and a zero ServerMaxConnections keep their defaults.
    // ExportPath ends with exactly one slash, a trailing backslash becomes that slash, and a
    // folder that does not exist clears the path. An unreadable DBConnection gives the default
    // string.
    const Case cases[] = {
        {"System", "Style", "Black", [](auto &s, auto &) { EXPECT_EQ(s.skin, "Black"); }},
        {"System", "Style", "Silver", [](auto &s, auto &) { EXPECT_EQ(s.skin, "Silver"); }},
        {"System", "Style", "black", [](auto &s, auto &) { EXPECT_EQ(s.skin, "Blue"); EXPECT_EQ(s.style, "black"); }},
        {"System", "MinClose", "1", [](auto &s, auto &) { EXPECT_TRUE(s.minCloseChecked); }},
        {"System", "MinClose", "2", [](auto &s, auto &) { EXPECT_FALSE(s.minCloseChecked); }},
        {"CommSetting", "RealTimeSecond", "0", [](auto &s, auto &b) { EXPECT_EQ(b.RealTimeSecond, 1); EXPECT_EQ(s.realTimeIntervalMs, 1000); }},
        {"CommSetting", "RealTimeSecond", "-5", [](auto &, auto &b) { EXPECT_EQ(b.RealTimeSecond, 1); }},
        {"CommSetting", "RealTimeSecond", "x", [](auto &, auto &b) { EXPECT_EQ(b.RealTimeSecond, 5); }},
        {"CommSetting", "FaceNETPort", "4370", [](auto &, auto &b) { EXPECT_EQ(b.FACENETPort, 4370); }},
        {"CommSetting", "DelayTime", "35", [](auto &, auto &b) { EXPECT_EQ(b.DelayTime, 35); }},
        {"CommSetting", "NETPort", "abc", [](auto &, auto &b) { EXPECT_EQ(b.NETPort, 5010); }},
        {"CommSetting", "ServerMaxConnections", "0", [](auto &, auto &b) { EXPECT_EQ(b.ServerMaxConnections, 500); }},
        {"CommSetting", "TrafficLogLimitMB", "5", [](auto &, auto &b) { EXPECT_EQ(b.TrafficLogLimitMB, 5); }},
        {"CommSetting", "ExportPath", existing + "/", [existing](auto &, auto &b) { EXPECT_EQ(b.ExportPath, existing + "/"); }},
        {"CommSetting", "ExportPath", existing + "\\", [existing](auto &, auto &b) { EXPECT_EQ(b.ExportPath, existing + "/"); }},
        {"CommSetting", "ExportPath", existing, [existing](auto &, auto &b) { EXPECT_EQ(b.ExportPath, existing + "/"); }},
        {"CommSetting", "ExportPath", folder.file("absent/"), [](auto &, auto &b) { EXPECT_TRUE(b.ExportPath.isEmpty()); }},
        {"System", "Timezone", "1", [](auto &s, auto &) { EXPECT_EQ(s.timezoneOn, 1); }},
        {"FormSetting", "LogonUser", "CLERK", [](auto &, auto &b) { EXPECT_EQ(b.LogonUser, "CLERK"); }},
        {"System", "DBConnection", "GARBAGE!", [](auto &s, auto &) { EXPECT_EQ(s.dbConnStr, defaultConnectionString()); }},
    };
    for (const Case &c : cases) {
        ini->writeString(c.section, c.key, c.value);
        // EnableExport is switched on each time, so the check below shows that export stays on
        // only while an export path survives.
        ini->writeBool("CommSetting", "EnableExport", true);
        base = TBaseSet{};
        const LoadedSettings s = load();
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toStdString());
        c.check(s, base);
        EXPECT_EQ(base.EnableExport, !base.ExportPath.isEmpty());
        // Removing the case's key and ExportPath lets the next case start from the defaults.
        ini->deleteKey(c.section, c.key);
        ini->deleteKey("CommSetting", "ExportPath");
    }
}

// A port is cut to 16 bits where it is used (99999999 would listen on 57599): a value outside
// 1-65535 is refused at load, the default kept and err.log told.
TEST_F(LoadSettingsTest, PortsOutsideTheirRangeAreRefused)
{
    notFirstRun();
    struct Case { const char *key; const char *value; int expected; };
    // Both ends of 1-65535 are accepted; 0, negative values and values past 65535 are refused.
    const Case cases[] = {
        {"NETPort", "99999999", 5010},  {"NETPort", "0", 5010},           {"NETPort", "-7", 5010},
        {"NETPort", "65535", 65535},    {"NETPort", "1", 1},              {"FACENETPort", "65536", 33302},
        {"FACENETPort", "4370", 4370},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // err.log is removed first, so each case sees only its own entry.
        QFile::remove(folder.file("err.log"));
        ini->writeString("CommSetting", c.key, c.value);
        base = TBaseSet{};
        load();
        EXPECT_EQ(QString(c.key) == "NETPort" ? base.NETPort : base.FACENETPort, c.expected);
        // The log is read as an ini file: a section such as "Settings NETPort", with the message
        // under the key err.
        const platform::IniFile errLog(folder.file("err.log"));
        const QString logged = errLog.readString(QStringLiteral("Settings ") + c.key, "err");
        // An accepted value must leave no log entry, and a refused one must quote the value as
        // written.
        if (c.expected == QString(c.value).toInt()) {
            EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
        } else {
            EXPECT_TRUE(logged.contains(c.value)) << logged.toStdString();
        }
        ini->deleteKey("CommSetting", c.key);
    }
}

// The language names a file in Languages/: a value that leads elsewhere counts as missing, at
// start-up and on the first run.
TEST_F(LoadSettingsTest, ALanguageThatIsAPathCountsAsMissing)
{
    notFirstRun();
    SettingsHooks hooks;
    hooks.languages = {"Chinese", "English"};
    // Each value leads out of Languages/ or into a subfolder, so each falls back to the default,
    // Chinese, at index 0 of the hooks' list.
    for (const char *value : {"../../etc/passwd", "Languages/English", "..\\English", "..", "sub/Chinese"}) {
        SCOPED_TRACE(value);
        ini->writeString("System", "Language", value);
        base = TBaseSet{};
        load(hooks);
        EXPECT_EQ(base.LanguageIndex, 0) << "the default, Chinese";
        EXPECT_FALSE(IsLanguageName(value));
        EXPECT_TRUE(languageFilePath(value).isEmpty());
    }
    EXPECT_TRUE(IsLanguageName("English"));

    // Removing firstTime and Language forces the first run. Registry id 2052 then finds a
    // [LanguageId] entry that is itself a path, which counts as missing.
    ini->deleteKey("System", "firstTime");
    ini->deleteKey("System", "Language");
    ini->writeString("LanguageId", "2052", "../Chinese");
    QString selected;
    hooks.registryLanguageId = [](const QString &) { return std::optional<QString>("2052"); };
    hooks.selectLanguage = [&](const QString &l) { selected = l; };
    load(hooks);
    EXPECT_EQ(selected, "English") << "the first run's default";
}

TEST_F(LoadSettingsTest, BackgroundPictureIsNamedAfterTheStoredStyle)
{
    notFirstRun();
    folder.writeFile("Images/BackGround_black.png", "png");
    // The skin falls back to Blue, but the background file name still uses the stored value
    // "black".
    ini->writeString("System", "Style", "black");
    const LoadedSettings s = load();
    EXPECT_EQ(s.skin, "Blue");
    EXPECT_EQ(s.backgroundImage, folder.file("Images/BackGround_black.png"));
}

TEST_F(LoadSettingsTest, ScrambledConnectionStringIsRead)
{
    notFirstRun();
    const QString conn = "Driver=QPSQL;Host=127.0.0.1;Port=5432;Database=att;User ID=u;Password=pw";
    ini->writeString("System", "DBConnection", storedFromConnectionString(conn));
    EXPECT_EQ(load().dbConnStr, conn);
    // Loading must not write the connection string back as plain text.
    EXPECT_FALSE(ini->readString("System", "DBConnection").contains("pw"));
}

TEST_F(LoadSettingsTest, LanguageIndexIsTheExactPositionInTheList)
{
    notFirstRun();
    SettingsHooks hooks;
    hooks.languages = {"Chinese", "English", "Big5"};
    // Chinese, the default language, is first in the list, so its index is 0.
    EXPECT_EQ(load(hooks).dbConnStr.isEmpty(), false);
    EXPECT_EQ(base.LanguageIndex, 0); // default "Chinese"
    // The name must match exactly: "english" differs in case, so the index is -1.
    ini->writeString("System", "Language", "english");
    load(hooks);
    EXPECT_EQ(base.LanguageIndex, -1);
    ini->writeString("System", "Language", "Big5");
    load(hooks);
    EXPECT_EQ(base.LanguageIndex, 2);
}

TEST_F(LoadSettingsTest, FirstRunTakesTheInstallerLanguageThenRunsTheWizard)
{
    // The settings file maps id 2052 to Chinese; the other ids have no entry.
    ini->writeString("LanguageId", "2052", "Chinese");
    struct Case { std::optional<QString> registry; QString expectedLanguage; bool selected; };
    const Case cases[] = {
        {QString("2052"), "Chinese", true},
        {QString("1041"), "English", true},   // an id without an entry
        {QString(""), "English", true},       // empty value counts as 1033
        {std::nullopt, "Chinese", false},     // the key does not open: the stored default stays
    };
    for (const Case &c : cases) {
        ini->deleteKey("System", "Language");
        QStringList calls;
        SettingsHooks hooks;
        // Each hook records its call, so the test checks both which hooks run and in what order:
        // the registry query, the selection (only when the registry answered), the wizard, then
        // closing the database.
        hooks.registryLanguageId = [&](const QString &regPath) {
            calls << "registry:" + regPath;
            return c.registry;
        };
        hooks.selectLanguage = [&](const QString &l) { calls << "select:" + l; };
        hooks.runSetupWizard = [&](const QString &l) { calls << "wizard:" + l; };
        hooks.closeDatabase = [&] { calls << "close"; };
        const LoadedSettings s = load(hooks);
        EXPECT_TRUE(s.firstRun);
        // The registry is queried once, with the installer's key path.
        QStringList expected{"registry:SOFTWARE\\Quelt\\Palvenora Roririzu"};
        if (c.selected)
            expected << "select:" + c.expectedLanguage;
        expected << "wizard:" + c.expectedLanguage << "close";
        EXPECT_EQ(calls, expected);
        if (c.selected) {
            // A selected language is also stored in [System] Language.
            EXPECT_EQ(ini->readString("System", "Language"), c.expectedLanguage);
        }
    }
    // Once the wizard wrote firstTime, it never runs again.
    notFirstRun();
    bool wizard = false;
    SettingsHooks hooks;
    hooks.runSetupWizard = [&](const QString &) { wizard = true; };
    EXPECT_FALSE(load(hooks).firstRun);
    EXPECT_FALSE(wizard);
}

// A fresh program folder has no [LanguageId]: the shipped languages' ids find them; an entry of
// the settings file wins.
TEST_F(LoadSettingsTest, FirstRunFindsAShippedLanguageUnlessTheFileHasItsOwnEntry)
{
    struct Case {
        const char *id;
        const char *ownEntry; // nullptr: none
        const char *expected;
    };
    // 2052 and 4100 both find the shipped Chinese file. An id with no shipped file or entry, such
    // as 1028, gets English. An entry in the settings file's [LanguageId] wins over the shipped
    // mapping.
    const Case cases[] = {
        {"2052", nullptr, "Chinese"},   {"4100", nullptr, "Chinese"},
        {"1033", nullptr, "English"},   {"1028", nullptr, "English"}, // no shipped file: an id without an entry
        {"2052", "English", "English"}, {"1041", "Chinese", "Chinese"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.ownEntry ? " with its own entry" : ""));
        // The section is erased each time, so one case's entry does not carry into the next.
        ini->eraseSection("LanguageId");
        if (c.ownEntry)
            ini->writeString("LanguageId", c.id, c.ownEntry);
        ini->deleteKey("System", "Language");
        SettingsHooks hooks;
        hooks.registryLanguageId = [&](const QString &) { return std::optional<QString>(c.id); };
        load(hooks);
        EXPECT_EQ(ini->readString("System", "Language"), QString::fromLatin1(c.expected));
    }
}

TEST_F(LoadSettingsTest, InstallerLanguageComesFromTheRegistryStandIn)
{
    // The value is written under the local-machine hive and read back with the path in lower case,
    // so paths match without regard to case.
    platform::Registry::writeLocalMachine("SOFTWARE\\Quelt\\Palvenora Roririzu", "Language", "2052");
    EXPECT_EQ(InstallerLanguageId("software\\quelt\\palvenora roririzu"), QString("2052"));
    // Underscores, hyphens and a script tag are all accepted in locale names; an unknown name
    // gives 0.
    EXPECT_EQ(platform::lcidForLocaleName("zh_CN"), 2052);
    EXPECT_EQ(platform::lcidForLocaleName("en-US"), 1033);
    EXPECT_EQ(platform::lcidForLocaleName("zh-Hant-TW"), 1028);
    EXPECT_EQ(platform::lcidForLocaleName("xx"), 0);
}

TEST_F(LoadSettingsTest, CheckBoxWritersAndCodePage)
{
    // Checked is written as 1. Reading it back with a lower-case section and key shows that
    // lookups ignore case.
    SaveMinClose(*ini, true);
    EXPECT_EQ(ini->readString("system", "minclose"), "1");
    // Updates base and the file together.
    SaveAutoBackupDB(*ini, base, false);
    EXPECT_FALSE(base.AutoBackupDB);
    EXPECT_EQ(ini->readString("System", "AutoBackupDB"), "0");
    // With nothing stored, the code page is 936. 950 is accepted and also becomes the platform's
    // code page, while 1252 is refused and gives 936.
    EXPECT_EQ(ReadSysCodePage(*ini), 936);
    ini->writeInteger("System", "SysCodePage", 950);
    EXPECT_EQ(ReadSysCodePage(*ini), 950);
    EXPECT_EQ(platform::systemCodePage(), 950);
    ini->writeInteger("System", "SysCodePage", 1252);
    EXPECT_EQ(ReadSysCodePage(*ini), 936);
}

TEST_F(LoadSettingsTest, MalformedFileFallsBackKeyByKey)
{
    // The file starts with zero and 0xFF bytes, has an unclosed [System header and a line without
    // '='. Keys under a valid header are still read, and every other key keeps its default.
    folder.writeFile("Att.ini", QByteArray("\x00\xff\xfe", 3) + " garbage\n[System\nStyle=Silver\n[CommSetting]\nNETPort=6000\nbroken line\n");
    notFirstRun();
    const LoadedSettings s = load();
    EXPECT_EQ(base.NETPort, 6000);
    EXPECT_EQ(base.COM_RespTimeout, 3);
    EXPECT_EQ(s.skin, "Blue"); // the Style line sits under a broken section header
}

} // namespace
