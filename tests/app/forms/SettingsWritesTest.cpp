// A settings file that cannot be written: every command of the window that stores a setting says
// so once ([Resource] SettingsNotSaved with the file), never nothing. Leaving on a signal (shutdown,
// the end of the session) may find nobody to answer a box: err.log records it instead.

#include "WiredProgram.h"

#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/settings/AttIni.h"
#include "core/settings/SettingsNotSaved.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct WriterCase {
    const char *name;
    std::function<void(core::TFrmMain &)> act;
    bool said;   // one box; else none
    bool logged; // err.log's [Settings] names the file
};

void trigger(core::TFrmMain &window, const char *command)
{
    window.command(QLatin1String(command))->trigger();
}

TEST(SettingsWritesTest, EachCommandThatCannotStoreItsSettingSaysSoOnce)
{
    const WriterCase cases[] = {
        {"the ten-finger button", [](core::TFrmMain &w) { trigger(w, "S_TenFinger"); }, true, false},
        {"another language",
         [](core::TFrmMain &w) {
             auto *box = w.findChild<QComboBox *>(QStringLiteral("C_Language"));
             const int english = box->findData(QStringLiteral("English"));
             box->setCurrentIndex(english);
             emit box->activated(english);
         },
         true, false},
        {"a backup from the data tab",
         [](core::TFrmMain &w) {
             trigger(w, "S_BackupToDB");
             EXPECT_TRUE(QTest::qWaitFor([&w] { return w.ribbon().isEnabled(); }, 60000)) << "the backup did not end";
         },
         true, false},
        {"Exit from the tray menu",
         [](core::TFrmMain &w) { w.findChild<QAction *>(QStringLiteral("Exit1"))->trigger(); }, true, true},
        {"leaving on a signal", [](core::TFrmMain &w) { w.exitOnSignal(); }, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Chinese is also what an unreadable file gives: a change to English must be stored.
        apptest::WiredProgram program({.language = QStringLiteral("Chinese")});
        ASSERT_TRUE(program.start());
        // A directory in the file's place: no writer can replace it, whoever runs the test.
        const QString file = core::attIniPath();
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkdir(file));
        const auto before = program.ui().infos().size();

        c.act(program.window());

        QStringList said;
        for (auto i = before; i < program.ui().infos().size(); ++i)
            said << program.ui().infos()[i].message;
        EXPECT_EQ(said, c.said ? QStringList{core::SettingsNotSavedText(file)} : QStringList{});
        if (!said.isEmpty()) {
            EXPECT_EQ(program.ui().infos().back().icon, 2);
        }
        const QString logged = platform::IniFile(platform::appFile(QStringLiteral("err.log")))
                                   .readString(QStringLiteral("Settings"), QStringLiteral("err"));
        EXPECT_EQ(logged.contains(file), c.logged) << logged.toStdString();
    }
}

} // namespace
