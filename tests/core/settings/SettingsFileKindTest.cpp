// Which settings files the start keeps: a file with any one section the program itself reads or
// writes is its settings file, kept where it is and unchanged; a file of another program is set
// aside under a new name.

#include "core/settings/AttIni.h"
#include "core/settings/OversizedSettings.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(SettingsFileKindTest, AFileWithOnlyOneOfTheProgramsSectionsIsKeptAndAnotherProgramsIsSetAside)
{
    const struct {
        const char *content;
        bool ours;
    } cases[] = {
        {"[UDP]\r\nBroadcastPort=65000\r\n", true},
        {"[Help]\r\nFaq=https://help.example/faq\r\n", true},
        {"[CurrentVer]\r\nVersion=1.0.0.0\r\n", true},
        {"[Server]\r\nURL=https://update.example/\r\n", true},
        {"[Card]\r\nReader=1\r\n", true},
        {"[System]\r\nLanguage=English\r\n", true},
        {"[Printer]\r\nName=Office\r\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        testsupport::TempProgramFolder folder;
        const QString path = core::attIniPath();
        folder.writeFile(QFileInfo(path).fileName(), c.content);

        const std::optional<core::SetAsideSettings> aside = core::SetAsideBadSettings(path);
        const QStringList setAside = QDir(folder.path()).entryList({QStringLiteral("Att.ini.*")});
        if (c.ours) {
            EXPECT_FALSE(aside.has_value());
            EXPECT_EQ(readAll(path), c.content) << "kept where it is, unchanged";
            EXPECT_TRUE(setAside.isEmpty());
        } else {
            ASSERT_TRUE(aside.has_value());
            EXPECT_EQ(aside->reason, core::SetAsideReason::NotSettings);
            ASSERT_EQ(setAside.size(), 1);
            EXPECT_EQ(readAll(folder.file(setAside[0])), c.content);
        }
        core::TakeSetAsideSettingsNotice(); // the notice is for the start that set it aside
    }
}

} // namespace
