// The USB-disk group of the terminal tab from the real main window offscreen, with a temporary
// folder as the disk: the drive box filled when the terminal tab is shown, records read from the
// disk into Checkinout, the people backed up onto it, no disk, no people, and the right check.

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/QtPrinters.h"
#include "support/UsbDiskFixture.h"
#include "support/forms/MainWindowTest.h"
#include "terminals/forms/TerminalCommandNames.h"
#include "terminals/forms/usb/UsbCommands.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using Fixture = testsupport::UsbDiskFixture;

class UsbCommandsWindow : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("Chinese"));
        terminals::InstallUsbCommands(*window, jobs, disk.drives(), [this] { ++restored; });
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_TRUE(core::MainState.DBConnected);
        window->show();
    }
    void TearDown() override
    {
        runner.shutdown(10000);
        MainWindowTest::TearDown();
    }

    void showTerminalTab()
    {
        core::TRibbon &ribbon = window->ribbon();
        ribbon.setCurrentTab(0);
        ribbon.setCurrentTab(ribbon.tabIndex(terminals::cmd::TerminalTab));
    }
    // Clicks the command, answers its confirmation and waits for the job's end.
    void runCommand(const QString &name)
    {
        QSignalSpy finished(&runner, &core::JobRunner::finished);
        ui.setNextAnswer(true);
        window->command(name)->trigger();
        ASSERT_TRUE(runner.isBusy());
        ASSERT_TRUE(finished.wait(20000));
    }
    int count(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    void addPerson(const char *id, const char *pwd, const char *card)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        q.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Pwd, Cardnum) VALUES (?, 'P', ?, ?)"));
        q.addBindValue(QString::fromLatin1(id));
        q.addBindValue(QString::fromLatin1(pwd));
        q.addBindValue(QString::fromLatin1(card));
        ASSERT_TRUE(q.exec());
    }

    Fixture disk;
    core::JobRunner runner;
    core::JobProgressWindow jobs{runner};
    int restored = 0;
};

TEST_F(UsbCommandsWindow, ReadsRecordsThenBacksUpThePeople)
{
    for (const QString &name : terminals::cmd::usb)
        EXPECT_TRUE(window->hasCommand(name)) << name.toStdString();
    showTerminalTab();
    ASSERT_EQ(window->usbDrives()->count(), 1);
    EXPECT_EQ(window->usbDrives()->currentData().toString(), disk.root());

    addPerson("12", "0012", "1000000");
    disk.write(QStringLiteral("7/Bak.Kq"),
               Fixture::recordsFile({{12, QDateTime(QDate(2026, 3, 2), QTime(8, 0))}, {12, QDateTime(QDate(2026, 3, 2), QTime(17, 0))}}));
    runCommand(terminals::cmd::U_Record);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Checkinout WHERE Userid = '12' AND Sensorid = 7")), 2);
    EXPECT_TRUE(ui.progressShown);
    EXPECT_TRUE(ui.progressLines.join(QLatin1Char('\n')).contains(QStringLiteral("考勤记录总数：2 ；读取成功：2")))
        << ui.progressLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui.progressStepText, QStringLiteral("操作完成"));
    EXPECT_TRUE(window->ribbon().isEnabled());

    runCommand(terminals::cmd::U_Backup);
    const auto people = Fixture::readUsers(Fixture::UserLayout::Yg5, disk.read(QStringLiteral("BAK.YG5")).value_or(QByteArray()));
    ASSERT_TRUE(people);
    ASSERT_EQ(people->size(), 1u);
    EXPECT_EQ(people->at(0).password, QStringLiteral("0012"));
    EXPECT_EQ(people->at(0).card, QStringLiteral("1000000"));
    EXPECT_TRUE(disk.exists(QStringLiteral("QUELT-C/YG")));
    EXPECT_TRUE(disk.exists(QStringLiteral("BAK.YG2")));

    runCommand(terminals::cmd::U_Restore);
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(ui.infos().empty());
}

TEST_F(UsbCommandsWindow, NoDiskNoPeopleAndNoRight)
{
    // No people: the backup stops before it starts.
    showTerminalTab();
    ui.setNextAnswer(true);
    window->command(terminals::cmd::U_Backup)->trigger();
    EXPECT_FALSE(runner.isBusy());
    ASSERT_EQ(ui.infoMessages(), QStringList{QStringLiteral("数据库中没有人员！")});

    // Find disk answers: a disk found fills the box quietly, none found is said.
    window->command(terminals::cmd::U_Refresh)->trigger();
    EXPECT_EQ(window->usbDrives()->count(), 1);
    EXPECT_EQ(ui.infoMessages().size(), 1);
    disk.detach();
    window->command(terminals::cmd::U_Refresh)->trigger();
    EXPECT_EQ(window->usbDrives()->count(), 0);
    EXPECT_EQ(ui.infoMessages().value(1), QStringLiteral("没有找到U盘！"));

    // No disk: the box is searched again, then the message.
    window->command(terminals::cmd::U_Record)->trigger();
    EXPECT_FALSE(runner.isBusy());
    EXPECT_EQ(ui.infoMessages().value(2), QStringLiteral("请先插入U盘！"));
    EXPECT_EQ(ui.questions().size(), 1u);

    // Without the right the command does nothing.
    core::setRightsCheck([](const QString &name) { return name != terminals::cmd::U_Record; });
    window->command(terminals::cmd::U_Record)->trigger();
    EXPECT_EQ(ui.questions().size(), 1u);
    EXPECT_FALSE(runner.isBusy());
}

} // namespace
