// A settings file the program cannot use is not met in silence: one that cannot be read, one that
// is not empty yet holds none of the program's settings (random bytes) and one far too large are
// each set aside under a new name, unchanged, and a box says so in the installer's language before
// the setup wizard of the first start opens (leaving the wizard ends the program, so a word after
// it would never show). No key of the program is written among the junk.

#include "WiredProgram.h"
#include "core/forms/FrmMain.h"
#include "core/settings/AttIni.h"
#include "core/settings/OversizedSettings.h"
#include "core/settings/SettingsKeys.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "platform/Registry.h"
#include "support/OrdinaryUserAccess.h"
#include "support/TakenRights.h"
#include "support/forms/WhenShown.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct BadSettingsCase {
    const char *name;
    const char *language;
    const char *lcid; // the installer's language
    enum { RandomBytes, Unreadable, TooLarge } fault;
    const char *keptAs;  // how the kept file's name goes on after "Att.ini."
    const char *message; // %1 the file, %2 where it is kept, %3 its size
};

class BadSettingsFileTest : public ::testing::TestWithParam<BadSettingsCase> {};

QByteArray randomBytes(int size)
{
    QRandomGenerator random(69); // the same bytes each run
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

QByteArray oversized()
{
    QByteArray huge = "[System]\r\nLanguage=English\r\nfirstTime=2026-01-01 00:00:00\r\n";
    while (huge.size() <= core::kMaxSettingsFileBytes)
        huge += "; padding padding padding padding padding padding padding padding padding\r\n";
    return huge;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(BadSettingsFileTest, IsSetAsideAndSaidBeforeTheSetupWizard)
{
    const BadSettingsCase &c = GetParam();
    QByteArray planted;
    QString attIni;
    std::unique_ptr<testsupport::OrdinaryUserAccess> asUser;
    apptest::WiredProgram::Options options;
    options.language = QLatin1String(c.language);
    options.assembling = [&] {
        platform::Registry::writeLocalMachine(QLatin1String(core::SettingsKeys::DefaultRegPath),
                                              QStringLiteral("Language"), QLatin1String(c.lcid));
        attIni = core::attIniPath();
        planted = c.fault == BadSettingsCase::RandomBytes ? randomBytes(3000)
            : c.fault == BadSettingsCase::TooLarge        ? oversized()
                                                          : QByteArray("[System]\nfirstTime=2026-01-01 00:00:00\n");
        QFile f(attIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(planted);
    };
    apptest::WiredProgram program(options);
    testsupport::TakenRights taken; // given back before the program's folder goes
    if (c.fault == BadSettingsCase::Unreadable) {
        asUser = std::make_unique<testsupport::OrdinaryUserAccess>(program.folder().path());
        ASSERT_TRUE(taken.take(attIni, {}));
    }

    std::vector<testsupport::ScriptedOperatorUi::Info> saidBeforeWizard;
    bool wizardShown = false;
    testsupport::whenShown<personnel::TFrmGuid>([&](personnel::TFrmGuid *wizard) {
        wizardShown = true;
        saidBeforeWizard = program.ui().infos();
        wizard->reject();
    });
    EXPECT_EQ(program.window().FormCreate(), 0) << "the wizard left: the program ends";
    asUser.reset();

    EXPECT_TRUE(wizardShown);
    const QStringList kept = QDir(program.folder().path())
                                 .entryList({QStringLiteral("Att.ini.") + QLatin1String(c.keptAs) + QLatin1Char('*')});
    ASSERT_EQ(kept.size(), 1) << "set aside once";
    const QString keptAs = program.folder().file(kept[0]);
    QFile::setPermissions(keptAs, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(keptAs), planted) << "kept unchanged";
    EXPECT_FALSE(readAll(attIni).contains(planted.left(64))) << "nothing of it in the new settings file";

    ASSERT_EQ(saidBeforeWizard.size(), 1u);
    EXPECT_EQ(saidBeforeWizard[0].message,
              QString::fromUtf8(c.message).arg(attIni, keptAs, QString::number(planted.size())));
    EXPECT_EQ(program.ui().infos().size(), 1u) << "said once";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsFileTest,
    ::testing::Values(
        BadSettingsCase{"EnglishRandomBytes", "English", "1033", BadSettingsCase::RandomBytes, "not-settings-",
                        "The settings file %1 holds none of this program's settings: it was kept as %2 and the "
                        "program starts as on its first run"},
        BadSettingsCase{
            "EnglishUnreadable", "English", "1033", BadSettingsCase::Unreadable, "unreadable-",
            "The settings file %1 cannot be read: it was kept as %2 and the program starts as on its first run"},
        BadSettingsCase{"EnglishTooLarge", "English", "1033", BadSettingsCase::TooLarge, "too-large-",
                        "The settings file %1 is too large (%3 bytes): it was kept as %2 and the program starts with "
                        "default settings"},
        BadSettingsCase{"ChineseRandomBytes", "Chinese", "2052", BadSettingsCase::RandomBytes, "not-settings-",
                        "设置文件 %1 中没有本程序的设置，已改名为 %2 保存；程序按首次运行启动"},
        BadSettingsCase{"ChineseUnreadable", "Chinese", "2052", BadSettingsCase::Unreadable, "unreadable-",
                        "无法读取设置文件 %1，已改名为 %2 保存；程序按首次运行启动"},
        BadSettingsCase{"ChineseTooLarge", "Chinese", "2052", BadSettingsCase::TooLarge, "too-large-",
                        "设置文件 %1 过大（%3 字节），已改名为 %2 保存；程序以默认设置启动"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
