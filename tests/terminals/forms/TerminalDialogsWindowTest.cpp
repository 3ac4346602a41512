// The terminal dialogs from the real main window offscreen, against a simulated terminal on
// 127.0.0.1: the parameter dialog from the ribbon, the network dialog and the door from the
// terminal list's popup menu and double click.

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "platform/IniFile.h"
#include "support/CraftedZip.h"
#include "support/EndBound.h"
#include "support/GateTerminal.h"
#include "support/QtPrinters.h"
#include "support/StoredZip.h"
#include "support/face/FakeFaceServer.h"
#include "support/forms/WhenShown.h"
#include "support/simterminal/SimHost.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/firmware/FirmwareFile.h"
#include "terminals/forms/FrmChCard.h"
#include "terminals/forms/FrmChSid.h"
#include "terminals/forms/FrmGprs.h"
#include "terminals/forms/FrmMessage.h"
#include "terminals/forms/FrmNetinfo.h"
#include "terminals/forms/FrmPhotoMang.h"
#include "terminals/forms/FrmSet.h"
#include "terminals/forms/FrmSetRing.h"
#include "terminals/forms/FrmSetStatus.h"
#include "terminals/forms/FrmSetStatus2.h"
#include "terminals/forms/FrmUnitInfo.h"
#include "terminals/forms/GateTerminalWindow.h"
#include "terminals/forms/TerminalCommands.h"
#include "terminals/forms/TerminalDialogs.h"
#include "terminals/params/RingTimes.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace terminals;

namespace {

using testsupport::whenShown;

// Fixture that opens the gate-terminal window through its base and adds the terminal dialogs' list
// menu. Tests drive a dialog in a whenShown callback, trigger a window command or a menu item, and
// wait until nothing is busy. They then check the simulated terminal, the fake face server, the
// list's subitems, the MachineInfo file or the database.
class TerminalDialogsWindow : public GateTerminalWindow {
protected:
    // Runs the base SetUp first, then makes row 0 the view's current row, so commands and the menu
    // act on the single terminal the tests use.
    void SetUp() override
    {
        GateTerminalWindow::SetUp();
        // After a fatal failure in the base setup the window may not exist, so view() is not
        // touched.
        if (HasFatalFailure())
            return;
        // Row 0 is the terminal every test edits with list.setSubItem(0, ...).
        view()->setCurrentIndex(view()->model()->index(0, 0));
    }
    void installMore() override
    {
        // InstallTerminalDialogs wires the dialogs into the window and the list, and returns the
        // list's popup menu; menuItem looks actions up on it by object name.
        menu = InstallTerminalDialogs(*window, list, *drivers);
        // Every later menuItem call dereferences menu, so setup stops here when no menu came back.
        ASSERT_NE(menu, nullptr);
    }
    SessionOptions sessionOptions() override
    {
        // Starts from the base's options so the face server is the only thing that can differ.
        SessionOptions options = GateTerminalWindow::sessionOptions();
        // With shippedFaceServer false (the default) sessions answer face terminals through the
        // fake server below; when it is true, options.face is left as the base set it.
        if (!shippedFaceServer)
            options.face = &faceServer;
        return options;
    }
    // The tree view of the window's terminal list panel; the current index and double clicks go
    // through it.
    QTreeView *view() const { return window->terminalListPanel().terminals; }
    // Looks up a menu action by the object name the tests use, such as "S_Setlan" or "dxbrbtn1".
    QAction *menuItem(const char *name) const { return menu->findChild<QAction *>(QLatin1String(name)); }
    // The dialogs' jobs run on the terminal worker against the simulated terminal; in the sanitizer
    // build on a loaded machine one took over 8 s. The waits are for their end.
    bool idle()
    {
        // Three conditions must all hold at once: no core operation running, the terminal worker
        // free and the job runner free. qWaitFor keeps the event loop turning so queued results
        // arrive, and returns false after kHungAfterMs.
        return QTest::qWaitFor([&] { return !core::OpRunning && !worker.isBusy() && !runner.busy(); },
                               testsupport::kHungAfterMs);
    }

    // Opens a list-menu item's dialog and waits until the dialog was handled and the terminal is free.
    ::testing::AssertionResult runMenuDialog(const char *item, const std::shared_ptr<bool> &handled)
    {
        // Emitting aboutToShow without popping the menu lets the menu set its items' enabled
        // states for the current row, as a real opening would.
        emit menu->aboutToShow();
        // A disabled item is reported rather than triggered, so the failure names the item the
        // row's model or rights refused.
        if (!menuItem(item)->isEnabled())
            return ::testing::AssertionFailure() << item << " is disabled";
        // Triggering shows the dialog; the whenShown callback drives it and ends it.
        menuItem(item)->trigger();
        // handled is a shared pointer that the whenShown callback also holds, so it stays valid
        // after the callback ran; it turns true once the dialog was handled.
        if (!QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs))
            return ::testing::AssertionFailure() << "the dialog of " << item << " was not handled";
        // The dialog's last button may queue a job on the worker, so the flag alone does not mean
        // the terminal is free.
        if (!idle())
            return ::testing::AssertionFailure() << "the terminal stayed busy after " << item;
        return ::testing::AssertionSuccess();
    }
    // The list's row becomes a face terminal the fake face server answers.
    testsupport::FakeFaceServer::Device &useFaceTerminal()
    {
        testsupport::FakeFaceServer::Device &device = faceServer.addDevice(QStringLiteral("FACE-7"), QStringLiteral("10.1.2.3"));
        // Device type "1" makes the row a face terminal; with "0", as the door test sets, commands
        // go to the simulated terminal instead.
        list.setSubItem(0, subitem::DeviceType, QStringLiteral("1"));
        // The row's address must match the device's for the fake server to answer it.
        list.setSubItem(0, subitem::IPaddress, QStringLiteral("10.1.2.3"));
        return device;
    }
    // The list may sit on a tab that is not shown: the view's signal stands for the mouse.
    void doubleClickRow() { emit view()->doubleClicked(view()->model()->index(0, 0)); }

    // Used as options.face only while shippedFaceServer is false; see sessionOptions.
    testsupport::FakeFaceServer faceServer;
    bool shippedFaceServer = false; // the program's own (this build has none) in place of the fake
    // Set by installMore; null before it runs.
    QMenu *menu = nullptr;
};

} // namespace

// Reads the terminal's values into the dialog, checks that the number fields refuse letters and
// that sleep is capped, then sends volume 1 and sleep 250. Afterwards it checks the simulator's
// page 1 and the TCParam section of MachineInfo.
TEST_F(TerminalDialogsWindow, ParameterDialogSendsTheChangedVolume)
{
    // whenShown runs the callback when a TFrmSet is shown and returns a shared flag that turns
    // true once the callback ran; the callback must end the dialog, here with OK.
    const auto handled = whenShown<TFrmSet>([this](TFrmSet *dialog) {
        // OK is enabled only after a successful read; the read-failure tests below show it
        // disabled.
        EXPECT_TRUE(dialog->S_OK->isEnabled()) << "the terminal's values were read";
        EXPECT_EQ(dialog->E_vol->text(), QStringLiteral("3"));
        EXPECT_EQ(dialog->E_pass->echoMode(), QLineEdit::Password);
        // A letter typed over any number field the terminal offers is ignored.
        for (QLineEdit *edit : {dialog->E_pass, dialog->E_Sleep, dialog->E_vol, dialog->E_Record, dialog->E_Space,
                                dialog->E_wghead, dialog->E_Locktime}) {
            // selectAll first means an accepted letter would replace the whole text, so unchanged
            // text shows the field refused it.
            const QString before = edit->text();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("a"));
            EXPECT_EQ(edit->text(), before) << edit->objectName().toStdString();
        }
        dialog->E_vol->selectAll();
        QTest::keyClicks(dialog->E_vol, QStringLiteral("1"));
        dialog->E_Sleep->selectAll();
        QTest::keyClicks(dialog->E_Sleep, QStringLiteral("300"));
        // Typing 300 into the sleep field leaves 250: the field holds no value above 250.
        EXPECT_EQ(dialog->E_Sleep->text(), QStringLiteral("250"));
        // Queues a yes for the confirmation that OK asks through the fake operator UI.
        ui.setNextAnswer(true);
        dialog->S_OK->click();
    });
    // The spy exists before the trigger, so a finished emitted while the command runs is still
    // recorded.
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    // "S_Set" is the ribbon's parameter command; it acts on the one checked terminal.
    window->command(QStringLiteral("S_Set"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs));
    // Either finished was already recorded or the test waits for it; idle() then waits for the
    // worker to settle.
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());

    // The simulator stored page 1 as sent: byte 12 holds the volume 1 and byte 11 the capped sleep
    // value 250.
    const QByteArray page1 = sim->snapshot().page1;
    EXPECT_EQ(quint8(page1[12]), 1);
    EXPECT_EQ(quint8(page1[11]), 250);
    // TCParam in MachineInfoPath keeps the volume that was sent but no communication password.
    platform::IniFile tcParam(MachineInfoPath());
    EXPECT_EQ(tcParam.readString("TCParam", "Volume"), QStringLiteral("1"));
    EXPECT_FALSE(tcParam.valueExists("TCParam", "CommPassword"));
}

// The dialog asks the terminal for its model when it opens and follows the answer: a terminal
// replaced by another model at the same address gets its own rules (its door-contact delay is shown
// and sent back, not written over with "not set"), and each page is read once, cache or none.
TEST_F(TerminalDialogsWindow, ParameterDialogAsksTheModelAndReadsEachPageOnce)
{
    // The terminal now answers LJ82, whatever the list's cache says.
    sim->withState([](simterminal::SimState &s) { s.model = QStringLiteral("LJ82"); }); // delay 5 in page 2
    // Two cases: a cache naming K8 with its firmware, and an empty cache. Both must end with the
    // terminal's own answers.
    const struct {
        const char *name, *cachedModel, *cachedFirmware;
    } cases[] = {{"the list remembers the K8 that was here", "K8", "V0.99.00"}, {"first opening", "", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Model and DeviceInfo are the list's cached model and firmware.
        list.setSubItem(0, subitem::Model, QLatin1String(c.cachedModel));
        list.setSubItem(0, subitem::DeviceInfo, QLatin1String(c.cachedFirmware));
        // Counts are taken per case, so the second case's expected counts do not include the first
        // case's requests.
        const size_t models = sim->requestsOf(cmd::ReadModel).size();
        const size_t firstPages = sim->requestsOf(cmd::ReadParamPage1).size();
        const size_t writes = sim->requestsOf(cmd::WriteParamPage2).size();
        const auto handled = whenShown<TFrmSet>([&](TFrmSet *dialog) {
            // When the dialog shows, exactly one model read and one page-1 read went out in this
            // case, whether or not the cache was empty.
            EXPECT_EQ(sim->requestsOf(cmd::ReadModel).size(), models + 1);
            EXPECT_EQ(sim->requestsOf(cmd::ReadParamPage1).size(), firstPages + 1);
            // Enabled and showing 5 means the dialog applied LJ82's rules to page 2's value, not
            // the cached model's.
            EXPECT_TRUE(dialog->EdtMagnetic->isEnabled());
            EXPECT_EQ(dialog->EdtMagnetic->text(), QStringLiteral("5"));
            ui.setNextAnswer(true);
            dialog->S_OK->click();
        });
        QSignalSpy finished(&runner, &TerminalJobRunner::finished);
        window->command(QStringLiteral("S_Set"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs));
        ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
        ASSERT_TRUE(idle());
        // After the run the cache holds what the terminal answered, LJ82 and V1.00.00, replacing
        // K8 and V0.99.00 in the first case.
        EXPECT_EQ(list.subItem(0, subitem::Model), QStringLiteral("LJ82"));
        EXPECT_EQ(list.subItem(0, subitem::DeviceInfo), QStringLiteral("V1.00.00"));
        const std::vector<QByteArray> written = sim->requestsOf(cmd::WriteParamPage2);
        ASSERT_EQ(written.size(), writes + 1);
        // Byte 12 of the page-2 write carries the delay read from the terminal, 5, unchanged.
        EXPECT_EQ(quint8(written.back().at(12)), 5) << "the terminal's door-contact delay stays";
    }
}

// With no checked terminal the command stops before any dialog.
TEST_F(TerminalDialogsWindow, ParameterDialogNeedsExactlyOneCheckedTerminal)
{
    list.setAllChecked(false);
    window->command(QStringLiteral("S_Set"))->trigger();
    // ui is the fake operator UI; it records boxes instead of showing them.
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("请只选择一个考勤机！"));
    // An empty simulator log means not one frame reached the terminal.
    EXPECT_EQ(sim->log().size(), 0u);
}

// The page-2 read fails, so OK stays disabled and the failure label shows; only the defaults
// button enables OK, and leaving by Exit sends nothing.
TEST_F(TerminalDialogsWindow, AFailedParameterReadKeepsOkDisabledUntilTheOperatorActs)
{
    // The simulator answers ReadParamPage2 with return code 1.
    sim->addFault({cmd::ReadParamPage2, simterminal::SimFault::ReturnCode, 1});
    const auto handled = whenShown<TFrmSet>([](TFrmSet *dialog) {
        EXPECT_FALSE(dialog->S_OK->isEnabled());
        EXPECT_FALSE(dialog->L_ReadFailed->isHidden());
        // Loading defaults is the operator's act that makes OK usable after a failed read.
        dialog->S_default->click();
        EXPECT_TRUE(dialog->S_OK->isEnabled());
        // Leaving by Exit rather than OK is why no page is written and TCParam is never created.
        dialog->S_Exit->click();
    });
    window->command(QStringLiteral("S_Set"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());
    EXPECT_EQ(sim->requestsOf(cmd::WriteParamPage1).size(), 0u) << "Cancel sends nothing";
    EXPECT_FALSE(platform::IniFile(MachineInfoPath()).sectionExists("TCParam"));
}

// Every on/off combo of the dialog says "off" with one word in each language, and the Wiegand and
// door combos speak Chinese in Chinese, each keeping its items' count (the codes go by position).
TEST_F(TerminalDialogsWindow, ParameterDialogCombosSpeakTheLanguageWithOneWordForOff)
{
    // English items must each contain a Latin letter and Chinese items none; "off" is one fixed
    // word per language.
    const struct {
        const char *language, *off;
        bool latinLetters;
    } cases[] = {{"English", "Disabled", true}, {"Chinese", "禁用", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the dialog is built; setCurrentLanguage(QString()) at the end
        // restores the default for later tests.
        core::setCurrentLanguage(QString::fromLatin1(c.language));
        const auto handled = whenShown<TFrmSet>([&c](TFrmSet *dialog) {
            // Item counts are fixed per combo because the codes sent are item positions, so a
            // translation must neither add nor drop an item.
            const struct {
                QComboBox *combo;
                int items;
                bool hasOff;
            } combos[] = {{dialog->E_Workcode, 2, true}, {dialog->E_RealTime, 2, true}, {dialog->E_Ring, 2, true},
                          {dialog->E_Update, 2, true},   {dialog->cbb1, 5, true},       {dialog->cbb2, 3, true},
                          {dialog->cbb3, 2, false},      {dialog->cbb4, 2, true},       {dialog->cbb5, 5, true}};
            for (const auto &combo : combos) {
                const std::string name = combo.combo->objectName().toStdString();
                // ASSERT leaves the callback only, and the loop never reads items past a wrong
                // count.
                ASSERT_EQ(combo.combo->count(), combo.items) << name;
                // cbb3 has no "off" item, so its first item is not compared.
                if (combo.hasOff) {
                    EXPECT_EQ(combo.combo->itemText(0), QString::fromUtf8(c.off)) << name;
                }
                for (int i = 0; i < combo.combo->count(); ++i) {
                    const QString item = combo.combo->itemText(i);
                    // An item counts as Latin when one of its characters has a nonzero toLatin1
                    // and is a letter: "Disabled" is Latin, "禁用" is not.
                    const bool latin = std::any_of(item.begin(), item.end(),
                                                   [](QChar ch) { return ch.toLatin1() != 0 && ch.isLetter(); });
                    EXPECT_EQ(latin, c.latinLetters) << name << ": " << item.toStdString();
                }
            }
            // Exit sends nothing, so each language case leaves the terminal as it was.
            dialog->S_Exit->click();
        });
        window->command(QStringLiteral("S_Set"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs));
        ASSERT_TRUE(idle());
    }
    core::setCurrentLanguage(QString());
}

TEST_F(TerminalDialogsWindow, ParameterDialogOnAFaceTerminalSendsItsLevelAndPassword)
{
    // The device's threshold 80 and password 4321 are what the dialog must read through the fake
    // server.
    testsupport::FakeFaceServer::Device &device = useFaceTerminal();
    device.identifyThreshold = 80;
    device.adminPassword = QStringLiteral("4321");
    const auto handled = whenShown<TFrmSet>([this](TFrmSet *dialog) {
        EXPECT_TRUE(dialog->S_OK->isEnabled()) << "the face terminal's values were read";
        // Threshold 80 shows as level index 2; choosing index 0 below makes the device's threshold
        // 35.
        EXPECT_EQ(dialog->E_ver->currentIndex(), 2);
        EXPECT_EQ(dialog->E_pass->text(), QStringLiteral("4321"));
        for (QWidget *unsent : std::initializer_list<QWidget *>{dialog->E_vol, dialog->E_Sleep, dialog->E_Wiegand, dialog->cbb1})
            EXPECT_FALSE(unsent->isEnabled()) << unsent->objectName().toStdString() << ": a face terminal keeps no such value";
        dialog->E_ver->setCurrentIndex(0);
        dialog->E_pass->selectAll();
        // selectAll then typing replaces the password 4321 with 97531.
        QTest::keyClicks(dialog->E_pass, QStringLiteral("97531"));
        ui.setNextAnswer(true);
        dialog->S_OK->click();
    });
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    window->command(QStringLiteral("S_Set"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());

    // Both edits reached the device through the fake server: level index 0 became threshold 35,
    // and the password is 97531.
    EXPECT_EQ(device.identifyThreshold, 35);
    EXPECT_EQ(device.adminPassword, QStringLiteral("97531"));
    EXPECT_EQ(sim->log().size(), 0u) << "no frame goes to a face terminal";
    // For a face terminal no TCParam section is written at all.
    EXPECT_FALSE(platform::IniFile(MachineInfoPath()).sectionExists("TCParam"));
}

// The fake server fails the face parameter read, so OK stays disabled, and leaving by Exit writes
// nothing.
TEST_F(TerminalDialogsWindow, FaceParameterReadFailureKeepsOkDisabled)
{
    useFaceTerminal();
    // Makes the fake server answer event op code 162 with 1; the test expects this to fail the
    // dialog's read.
    faceServer.setEventOpCode(162, 1);
    const auto handled = whenShown<TFrmSet>([](TFrmSet *dialog) {
        EXPECT_FALSE(dialog->S_OK->isEnabled());
        EXPECT_FALSE(dialog->L_ReadFailed->isHidden());
        dialog->S_Exit->click();
    });
    window->command(QStringLiteral("S_Set"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());
    // calls() lists each request the fake server received; none may carry dispatch 130.
    for (const auto &call : faceServer.calls())
        EXPECT_NE(call.dispatch, 130) << "nothing was written";
}

// Opens unit info twice on a face terminal: first it shows what the device keeps and marks the row
// online, then a failed read gives one box and marks it offline.
TEST_F(TerminalDialogsWindow, UnitInfoOfAFaceTerminalShowsWhatItKeeps)
{
    testsupport::FakeFaceServer::Device &device = useFaceTerminal();
    // 3 users and 5 records; the firmware text has spaces around it, and the dialog shows it
    // trimmed.
    device.users.resize(3);
    device.records.resize(5);
    device.storage.templateCount = 20;
    device.info.softwareVer = QStringLiteral(" F1.2 ");
    // Shared state outlives the callback: the callback copies each edit's text, then exits the
    // dialog.
    struct Shown {
        bool done = false;
        QStringList texts;
    };
    auto shown = std::make_shared<Shown>();
    whenShown<TFrmUnitInfo>([shown](TFrmUnitInfo *dialog) {
        for (QLineEdit *e : dialog->Edit)
            shown->texts << e->text();
        shown->done = true;
        dialog->S_Exit->click();
    });
    menuItem("S_UnitInfo")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());
    // Users, templates, (no passwords, cards or new records), all records, firmware, serial.
    EXPECT_EQ(shown->texts, QStringList({"3", "2", "", "", "", "5", "F1.2", "FACE-7"}));
    EXPECT_TRUE(ui.infos().empty());
    // A successful read marks the row online with "1".
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("1"));

    // Op code 160 answered with 1 makes the next info read fail; the dialog still opens.
    faceServer.setEventOpCode(160, 1);
    // The same shared state is reused, so done is cleared before the second opening.
    shown->done = false;
    whenShown<TFrmUnitInfo>([shown](TFrmUnitInfo *dialog) {
        shown->done = true;
        dialog->S_Exit->click();
    });
    menuItem("S_UnitInfo")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("获取终端信息失败！"));
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("0"));
}

// This build has no face-terminal server: a face terminal's commands say that face terminals need
// it, in the single command's box and in the batch's memo, and the batch is headlined as failed.
TEST_F(TerminalDialogsWindow, AFaceTerminalsCommandsSayThatThisBuildHasNoFaceServer)
{
    // Set before any command, so sessionOptions leaves options.face as the base set it instead of
    // using the fake server.
    shippedFaceServer = true;
    useFaceTerminal();
    // English makes the compared message the English text; the language is restored at the end.
    core::setCurrentLanguage(QStringLiteral("English"));
    const QString missing =
        QStringLiteral("1[Gate] : face terminals need the face-terminal server, which this build does not have");

    emit menu->aboutToShow();
    ASSERT_TRUE(menuItem("S_UnitInfo")->isEnabled());
    menuItem("S_UnitInfo")->trigger();
    // The single command reports the missing server in one info box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.infos().empty(); }, testsupport::kHungAfterMs));
    EXPECT_EQ(ui.infos().back().message, missing);
    ASSERT_TRUE(idle());

    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    // A yes for the batch's confirmation question.
    ui.setNextAnswer(true);
    // S_ReadNewRec runs as a batch over checked terminals; the face terminal's refusal appears as
    // one memo line, and the headline says no terminal completed it.
    window->command(QStringLiteral("S_ReadNewRec"))->trigger();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
    EXPECT_EQ(ui.progressLines.filter(missing).size(), 1) << ui.progressLines.join('|').toStdString();
    EXPECT_EQ(ui.progressStepText, QStringLiteral("Failed: no terminal completed it (see the lines above)"));
    // The failed attempt marks the row offline.
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("0"));
    core::setCurrentLanguage(QString());
}

// Three double clicks each change one condition: a model without a door with the right, then K8
// without the right, then K8 with it. Only the last sends a frame.
TEST_F(TerminalDialogsWindow, DoubleClickOpensTheDoorOnlyWhenTheRowAllowsIt)
{
    core::LoginUser.Powers[9] |= 1 << 8; // the extended-function right
    list.setSubItem(0, subitem::DeviceType, QStringLiteral("0"));
    list.setSubItem(0, subitem::Model, QStringLiteral("Y6")); // no door
    doubleClickRow();
    // idle() lets any queued job run before the log is checked, so an empty log really means
    // nothing was sent.
    ASSERT_TRUE(idle());
    EXPECT_EQ(sim->log().size(), 0u) << "nothing sent to a terminal without a door";

    list.setSubItem(0, subitem::Model, QStringLiteral("K8"));
    // Clearing the whole word removes the extended-function right along with any other bit in it.
    core::LoginUser.Powers[9] = 0;
    doubleClickRow();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sim->log().size(), 0u) << "nothing without the right";

    core::LoginUser.Powers[9] |= 1 << 8;
    doubleClickRow();
    // The door opening is reported in a box, and the simulator counts exactly one door opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.infos().empty(); }, testsupport::kHungAfterMs));
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("软件开门成功"));
    EXPECT_EQ(sim->snapshot().doorsOpened, 1);
    ASSERT_TRUE(idle());
}

// The list's menu on a terminal never connected (no model in the cache) leaves the terminal items
// as the previous opening set them, and the double click follows the door item it left.
TEST_F(TerminalDialogsWindow, TheMenuOnANeverConnectedTerminalKeepsWhatThePreviousOpeningSet)
{
    // Items whose enabled state must not change when the menu opens on a row with no cached model.
    const char *const items[] = {"S_Setlan", "S_UnitInfo", "S_OpenDoor",  "S_Message", "S_ClearMG",
                                 "dxbrbtn1", "dxbrbtn2",   "dxbrlrgbtn1", "dxbrbtn4"};
    const auto states = [&] {
        std::vector<bool> enabled;
        for (const char *item : items)
            enabled.push_back(menuItem(item)->isEnabled());
        return enabled;
    };
    list.setSubItem(0, subitem::Model, QStringLiteral("Y6")); // no door, no cards, no photos
    // The Y6 opening disables the door item, while S_Message stays enabled, so the recorded states
    // are mixed.
    emit menu->aboutToShow();
    const std::vector<bool> afterY6 = states();
    ASSERT_FALSE(menuItem("S_OpenDoor")->isEnabled());
    ASSERT_TRUE(menuItem("S_Message")->isEnabled());

    // An empty model is how the list shows a terminal never connected.
    list.setSubItem(0, subitem::Model, QString());
    emit menu->aboutToShow();
    // The same states as after the Y6 opening, item by item.
    EXPECT_EQ(states(), afterY6);
    // These two items are enabled even with no model in the cache.
    EXPECT_TRUE(menuItem("S_updatever")->isEnabled());
    EXPECT_TRUE(menuItem("S_switchstatus")->isEnabled());

    core::LoginUser.Powers[9] |= 1 << 8; // the extended-function right
    // The door item kept Y6's disabled state, so even with the right the double click sends
    // nothing.
    doubleClickRow();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sim->log().size(), 0u) << "the door item stayed disabled";
}

// Edits the address of a TCP terminal in the network dialog: a bad gateway is refused with the
// dialog kept open, and the valid one writes once to the terminal, the list and FingerClient.
TEST_F(TerminalDialogsWindow, NetworkDialogStoresTheNewAddressOfATcpTerminal)
{
    const auto handled = whenShown<TFrmNetinfo>([this](TFrmNetinfo *dialog) {
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("192.168.0.218")) << "what the network step read";
        // Checking CB1 and CB7 enables the address and port edits, so the typing below reaches
        // live fields.
        dialog->CB1->setChecked(true);
        dialog->CB7->setChecked(true);
        EXPECT_TRUE(dialog->Edit1->isEnabled() && dialog->Edit7->isEnabled());
        // Letters typed into the address and the port are ignored.
        const QString port = dialog->Edit7->text();
        for (QLineEdit *edit : {dialog->Edit1, dialog->Edit7}) {
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("x"));
        }
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("192.168.0.218"));
        EXPECT_EQ(dialog->Edit7->text(), port);
        dialog->CB7->setChecked(false);
        dialog->Edit1->setText(QStringLiteral("10.1.2.3"));
        dialog->CB2->setChecked(true);
        dialog->Edit2->setText(QStringLiteral("1.2.3"));
        dialog->S_OK->click();
        EXPECT_EQ(ui.infos().back().message, QStringLiteral("输入的默认网关不合法！"));
        EXPECT_TRUE(dialog->isVisible());
        dialog->Edit2->setText(QStringLiteral("10.1.2.1"));
        dialog->S_OK->click();
    });
    ASSERT_TRUE(runMenuDialog("S_Setlan", handled));

    EXPECT_EQ(ui.infos().back().message, QStringLiteral("设置网络参数成功，需要重新启动考勤机！"));
    // A single WriteNetwork shows the refused OK sent no frame.
    EXPECT_EQ(sim->requestsOf(cmd::WriteNetwork).size(), 1u) << "the invalid gateway wrote nothing";
    EXPECT_EQ(sim->snapshot().network.left(4), QByteArray::fromHex("0a010203"));
    // The new address goes to the list row and to the FingerClient row whose Clientid is 7.
    EXPECT_EQ(list.subItem(0, subitem::IPaddress), QStringLiteral("10.1.2.3"));
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec(QStringLiteral("select IPaddress from FingerClient where Clientid = '7'")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("10.1.2.3"));
}

// The dynamic-DNS record that could not be read is said to be missing and is never written back.
TEST_F(TerminalDialogsWindow, NetworkDialogShowsAFailedDdnsReadAndRefusesToWriteIt)
{
    // The simulator answers ReadDdns with return code 1.
    sim->addFault({cmd::ReadDdns, simterminal::SimFault::ReturnCode, 1, 1, -1});
    const auto handled = whenShown<TFrmNetinfo>([this](TFrmNetinfo *dialog) {
        dialog->CB6->setChecked(true);
        // Choosing Client+DDNS and emitting activated, as a user's pick would, makes the dialog
        // read the DDNS record now.
        dialog->CB6_Flag->setCurrentIndex(netmode::ClientDdns);
        emit dialog->CB6_Flag->activated(netmode::ClientDdns);
        ASSERT_FALSE(ui.infos().empty());
        EXPECT_EQ(ui.infos().back().message, QStringLiteral("1[Gate]获取网络参数失败"));
        // Nothing was read, so both DDNS boxes stay clear.
        EXPECT_FALSE(dialog->chk1->isChecked());
        EXPECT_FALSE(dialog->chk2->isChecked());

        dialog->chk1->setChecked(true);
        dialog->edt1->setText(QStringLiteral("att.example.org"));
        // Even after the operator fills the record in, OK refuses with a box, keeps the dialog
        // open, and reject ends it.
        dialog->S_OK->click();
        EXPECT_EQ(ui.infos().back().message,
                  QStringLiteral("尚未从终端读取动态域名设置，不能写入。请重新选择 Client+DDNS 读取。"));
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    ASSERT_TRUE(runMenuDialog("S_Setlan", handled));
    // Neither the DDNS record nor the network record was written.
    EXPECT_TRUE(sim->requestsOf(cmd::WriteDdns).empty());
    EXPECT_TRUE(sim->requestsOf(cmd::WriteNetwork).empty());
}

TEST_F(TerminalDialogsWindow, FirmwareFromTheListMenuIsSentAndTheTerminalRestarted)
{
    // K8PRO is a model whose list menu offers firmware updates; the simulator's firmwarePolls
    // starts at 0.
    sim->withState([](simterminal::SimState &s) {
        s.model = QStringLiteral("K8PRO");
        s.firmwarePolls = 0;
    });
    const QString zip = folder.file(QStringLiteral("fw.zip"));
    // storedZip(40000) builds the package; the same bytes are hashed below to find the SHA-256
    // text in the question, the memo and OPLog.
    ASSERT_TRUE(testsupport::writeFile(zip, testsupport::storedZip(40000)));
    // setFileChooser replaces the file dialog: it checks that the filter offers *.zip and returns
    // the package path, and is reset to nullptr after the run.
    core::setFileChooser([zip](const core::FileChoice &choice) {
        EXPECT_TRUE(choice.filter.contains(QStringLiteral("*.zip")));
        return zip; // NOLINT(performance-no-automatic-move): a lambda's capture, which is never moved from
    });
    // A yes for the confirmation that names the package.
    ui.setNextAnswer(true);
    emit menu->aboutToShow();
    ASSERT_TRUE(menuItem("S_updatever")->isEnabled());
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    menuItem("S_updatever")->trigger();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());
    core::setFileChooser(nullptr);

    // Exactly one question is asked: the confirmation with the name, size and SHA-256.
    ASSERT_EQ(ui.questions().size(), 1u);
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(testsupport::storedZip(40000), QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(ui.questions()[0].message.contains(sha)) << "the operator confirms name, size and SHA-256";
    EXPECT_TRUE(ui.progressLines.join(QLatin1Char('\n')).contains(sha)) << "and the memo keeps them";
    QStringList logged;
    QSqlQuery q(core::DM->ADOConnection1());
    // OPLog rows are ordered by time, then text, and collected for filtering.
    ASSERT_TRUE(q.exec(QStringLiteral("select OPlog from OPLog order by Optime, OPlog"))) << q.lastError().text().toStdString();
    while (q.next())
        logged << q.value(0).toString();
    // Exactly one OPLog row carries the terminal prefix, the file name and the hash together.
    EXPECT_EQ(logged.filter(QStringLiteral("1[Gate] ")).filter(QStringLiteral("fw.zip")).filter(sha).size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("1[Gate] Update completed."))) << "the outcome is logged too";
    const simterminal::SimState s = sim->snapshot();
    // The 40000-byte package went as two blocks numbered 1 and 2, and the terminal was restarted
    // once.
    ASSERT_EQ(s.firmwareBlocks.size(), 2u) << ui.progressLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.firmwareBlocks[0].first, 1);
    EXPECT_EQ(s.firmwareBlocks[1].first, 2);
    EXPECT_EQ(s.restarts, 1);
}

// A refused package is told with its cause and never reaches the terminal. The package is checked
// off the window's thread (a package of millions of entries once held the window for 44 s): the
// answer comes through the event loop, after the command has returned.
TEST_F(TerminalDialogsWindow, ARefusedFirmwareFileNeverReachesTheTerminal)
{
    // Two refused packages: a text file named .zip and an archive of kFirmwareMaxEntries + 1
    // entries. Each refusal's message must contain its cause, the file name or the limit.
    const QString text = folder.file(QStringLiteral("readme.zip"));
    ASSERT_TRUE(testsupport::writeFile(text, "not an archive"));
    const QString many = folder.file(QStringLiteral("many.zip"));
    std::vector<testsupport::ZipEntry> entries;
    entries.reserve(size_t(kFirmwareMaxEntries) + 1);
    // i runs from 0 to kFirmwareMaxEntries inclusive, one entry over the limit.
    for (int i = 0; i <= kFirmwareMaxEntries; ++i)
        entries.push_back(testsupport::ZipEntry::text(QByteArray::number(i), {}));
    ASSERT_TRUE(testsupport::writeZip(many, entries));
    const struct {
        QString path;
        QString cause;
    } cases[] = {
        {text, QStringLiteral("readme.zip")},
        {many, QString::number(kFirmwareMaxEntries)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const size_t before = ui.infos().size();
        // A local copy is captured so the chooser returns this case's path.
        const QString path = c.path;
        // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
        core::setFileChooser([path](const core::FileChoice &) { return path; });
        emit menu->aboutToShow();
        menuItem("S_updatever")->trigger();
        core::setFileChooser(nullptr);
        // No box yet right after trigger returns: the package is checked elsewhere, and its answer
        // comes through the event loop.
        EXPECT_EQ(ui.infos().size(), before) << "checked on a runner, not in the command";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.infos().size() > before; }, testsupport::kHungAfterMs));
        ASSERT_TRUE(idle());
        // Exactly one box per refusal, no confirmation question, and no frame to the simulator.
        ASSERT_EQ(ui.infos().size(), before + 1);
        EXPECT_TRUE(ui.infos().back().message.contains(c.cause)) << ui.infos().back().message.toStdString();
        EXPECT_TRUE(ui.questions().empty());
        EXPECT_EQ(sim->log().size(), 0u);
    }
}

// Two bells from MachineInfo load into the dialog; deleting one and confirming sends the rest,
// clears the freed slot, and saves the list again.
TEST_F(TerminalDialogsWindow, BellDialogSendsTheListClearsFreedSlotsAndSavesIt)
{
    {
        // The block ends the IniFile before the dialog reads the same file.
        platform::IniFile ring(MachineInfoPath());
        ring.writeString("RingTime", "RingTime1", "08:00");
        ring.writeInteger("RingTime", "RingWeek1", 62);
        ring.writeString("RingTime", "RingTime2", "12:00");
        ring.writeInteger("RingTime", "RingWeek2", 2);
    }
    const auto handled = whenShown<TFrmSetRing>([this](TFrmSetRing *dialog) {
        ASSERT_EQ(dialog->ListView1->topLevelItemCount(), 2);
        dialog->ListView1->setCurrentItem(dialog->ListView1->topLevelItem(0));
        // Row 0 is the 08:00 bell, so only the 12:00 bell remains.
        ui.setNextAnswer(true); // delete the selected bell
        dialog->S_Del->click();
        ASSERT_EQ(dialog->ListView1->topLevelItemCount(), 1);
        ui.setNextAnswer(true); // the batch over the checked terminals
        dialog->S_OK->click();
    });
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    window->command(QStringLiteral("S_SetRing"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *handled; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());

    const simterminal::SimState s = sim->snapshot();
    // Slot 0 holds the remaining bell; slot 1, freed by the delete, is written as zeros; slot 3
    // was never written.
    EXPECT_EQ(s.bells[0], QByteArray::fromHex("0c0002"));
    EXPECT_EQ(s.bells[1], QByteArray::fromHex("000000")) << "the freed slot is cleared on the terminal";
    EXPECT_TRUE(s.bells[3].isEmpty());
    platform::IniFile ring(MachineInfoPath());
    // The remaining bell moves up to RingTime1, with its week value 2.
    EXPECT_EQ(ring.readString("RingTime", "RingTime1"), QStringLiteral("12:00"));
    EXPECT_EQ(ring.readInteger("RingTime", "RingWeek1", 0), 2);
}

// The record of what was sent (MachineInfo.dat) cannot be written: the terminal still gets the
// values and the record's failure is said, once: a box after the bells, a progress line of the
// parameters' run.
TEST_F(TerminalDialogsWindow, ARecordOfWhatWasSentThatCannotBeWrittenIsSaid)
{
    // A directory in the file's place: no writer can replace it, whoever runs the test.
    const QString file = MachineInfoPath();
    // The file is removed so the directory can be made at its path.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));
    // The expected text is built from the same path, so the filters match the exact message.
    const QString said = core::SettingsNotSavedText(file);
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);

    const auto bells = whenShown<TFrmSetRing>([this](TFrmSetRing *dialog) {
        // Adds a 12:00 bell, so the batch has something to send.
        dialog->T_Ringtime->setText(QStringLiteral("12:00"));
        dialog->S_Add->click();
        ui.setNextAnswer(true); // the batch over the checked terminals
        dialog->S_OK->click();
    });
    window->command(QStringLiteral("S_SetRing"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *bells; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());
    // The bell reached the terminal despite the unwritable file.
    EXPECT_EQ(sim->snapshot().bells[0].left(2), QByteArray::fromHex("0c00")) << "sent all the same";
    // The bells report the failure as exactly one info box.
    EXPECT_EQ(ui.infoMessages().filter(said).size(), 1) << ui.infoMessages().join('|').toStdString();

    // Clearing the spy makes the next wait be for the parameter run's own finished.
    finished.clear();
    const auto parameters = whenShown<TFrmSet>([this](TFrmSet *dialog) {
        // setText rather than typing, so the value is set directly without going through key
        // input.
        dialog->E_vol->setText(QStringLiteral("1"));
        ui.setNextAnswer(true);
        dialog->S_OK->click();
    });
    window->command(QStringLiteral("S_Set"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *parameters; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());
    EXPECT_EQ(quint8(sim->snapshot().page1[12]), 1) << "sent all the same";
    // The parameter run reports the failure as one progress line, and the info boxes still number
    // one.
    EXPECT_EQ(ui.progressLines.filter(said).size(), 1) << ui.progressLines.join('|').toStdString();
    EXPECT_EQ(ui.infoMessages().filter(said).size(), 1) << "no second box";
}

// Changes the terminal's machine number from the list menu: the number it already has is refused,
// then 21 lands in the terminal, the list and FingerClient.
TEST_F(TerminalDialogsWindow, MachineNumberFromTheListMenuLandsInTheTerminalTheDatabaseAndTheList)
{
    const auto handled = whenShown<TfrmChSid>([this](TfrmChSid *dialog) {
        EXPECT_EQ(dialog->edt1->text(), QStringLiteral("7")) << "what the terminal answered";
        // The first click uses 7, the terminal's own number, which the dialog refuses as already
        // registered.
        dialog->btn2->click(); // its own number is registered
        EXPECT_EQ(ui.infos().back().message, QStringLiteral("机器编号或机器序号已经存在！"));
        dialog->edt1->setText(QStringLiteral("21"));
        dialog->btn2->click();
    });
    ASSERT_TRUE(runMenuDialog("dxbrbtn1", handled));

    EXPECT_EQ(sim->machineNo(), 21u);
    // Either write command may carry the number, but only one frame in total.
    EXPECT_EQ(sim->requestsOf(cmd::WriteMachineNoAlt).size() + sim->requestsOf(cmd::WriteMachineNo).size(), 1u);
    EXPECT_EQ(list.subItem(0, subitem::ClientID), QStringLiteral("21"));
    QSqlQuery q(core::DM->ADOConnection1());
    // The FingerClient row with ClientNumber 1 now carries Clientid 21.
    ASSERT_TRUE(q.exec(QStringLiteral("select Clientid from FingerClient where ClientNumber = 1")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("21"));
}

TEST_F(TerminalDialogsWindow, StatusSwitchingOpensTheDialogTheModelsFeatureChooses)
{
    // Feature 33 (K8PRO), feature 33 winning over 32 (XR6285N): by weekday; feature 32 only: by slot.
    for (const char *model : {"K8PRO", "XR6285N"}) {
        // Each model is set on the simulator and the cached model cleared, so the menu reads the
        // model from the terminal again.
        sim->withState([model](simterminal::SimState &s) { s.model = QLatin1String(model); });
        list.setSubItem(0, subitem::Model, QString()); // read again from the terminal
        const auto handled = whenShown<TFrmSetStatus2>([](TFrmSetStatus2 *dialog) {
            // The weekday dialog's C_sn offers 7 items.
            EXPECT_EQ(dialog->C_sn->count(), 7);
            dialog->S_Exit->click();
        });
        ASSERT_TRUE(runMenuDialog("S_switchstatus", handled)) << model;
    }

    sim->withState([](simterminal::SimState &s) { s.model = QStringLiteral("XR6285"); });
    list.setSubItem(0, subitem::Model, QString());
    const auto bySlot = whenShown<TFrmSetStatus>([](TFrmSetStatus *dialog) {
        // The by-slot dialog's C_Status offers 16 items.
        EXPECT_EQ(dialog->C_Status->count(), 16);
        dialog->S_Exit->click();
    });
    menuItem("S_switchstatus")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *bySlot; }, testsupport::kHungAfterMs));
    ASSERT_TRUE(idle());

    // A model without either feature is refused before any dialog.
    sim->withState([](simterminal::SimState &s) { s.model = QStringLiteral("K8"); });
    list.setSubItem(0, subitem::Model, QString());
    // K8 has neither feature: the item gives a box ending in the refusal text and no dialog.
    menuItem("S_switchstatus")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.infos().empty(); }, testsupport::kHungAfterMs));
    EXPECT_TRUE(ui.infos().back().message.endsWith(QStringLiteral("该机型无此功能")));
    ASSERT_TRUE(idle());
}

// Adds a public message through the dialog, reads it back into the table, and checks the single
// write and the one stored message.
TEST_F(TerminalDialogsWindow, PublicMessageFromTheListMenuIsStoredInTheTerminal)
{
    const auto handled = whenShown<TFrmMessage>([](TFrmMessage *dialog) {
        dialog->E_Flag->setCurrentIndex(1); // public
        dialog->E_Text->setText(QStringLiteral("Hello all"));
        // Add writes the message, then Read fills MemMessage from the terminal, so the row seen
        // came back from the simulator.
        dialog->S_Add->click();
        dialog->S_Read->click();
        EXPECT_EQ(dialog->MemMessage->rowCount(), 1);
        if (dialog->MemMessage->rowCount() > 0) {
            EXPECT_EQ(dialog->MemMessage->item(0, TFrmMessage::ColText)->text(), QStringLiteral("Hello all"));
        }
        dialog->reject();
    });
    ASSERT_TRUE(runMenuDialog("S_Message", handled));

    // The only box is the add's success; the read adds none.
    EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("增加消息成功！")});
    const std::vector<QByteArray> writes = sim->requestsOf(cmd::WriteMessage);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].left(5), QByteArray(5, '\0')) << "person 0 for everybody";
    EXPECT_EQ(sim->snapshot().messages.size(), 1u);
}

TEST_F(TerminalDialogsWindow, CardsDialogShowsTheTerminalsCardsAndMarksTheRowByTheWrite)
{
    // K8NANO with add card 1234 and delete card 5678 stored in the simulator.
    sim->withState([](simterminal::SimState &s) {
        s.model = QStringLiteral("K8NANO");
        s.addCard = 1234;
        s.deleteCard = 5678;
    });
    const auto handled = whenShown<TfrmChCard>([this](TfrmChCard *dialog) {
        EXPECT_EQ(dialog->edt1->text(), QStringLiteral("1234")) << "as read with 0x1C";
        EXPECT_EQ(dialog->edt2->text(), QStringLiteral("5678"));
        dialog->edt1->setText(QStringLiteral("4321"));
        // Marking the row offline first means the "1" after the write can only come from the
        // write.
        list.setSubItem(0, subitem::Online, QStringLiteral("0"));
        dialog->btn2->click();
        EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("1")) << "the write marks the row";
        // The dialog may close itself after the write, so it is rejected only when still visible.
        if (dialog->isVisible())
            dialog->reject();
    });
    ASSERT_TRUE(runMenuDialog("dxbrbtn2", handled));

    EXPECT_TRUE(ui.infos().empty());
    EXPECT_EQ(sim->requestsOf(cmd::WriteManagementCards).size(), 1u);
    // The add card is now 4321, and the delete card keeps 5678.
    EXPECT_EQ(sim->snapshot().addCard, std::optional<quint32>(4321));
    EXPECT_EQ(sim->snapshot().deleteCard, std::optional<quint32>(5678));
}

// Lists two photos, saves the first one's file, then edits the second's key into one that is not
// hex: reading or deleting it is refused before any frame.
TEST_F(TerminalDialogsWindow, PhotoFromTheListMenuLandsInTheTerminalsFolderAndBadKeysSendNothing)
{
    const QByteArray key = QByteArray::fromHex("000000000b000003e8"); // person 11
    sim->withState([key](simterminal::SimState &s) {
        s.model = QStringLiteral("XR6285");
        // Two photos, 5000 and 10 bytes, under different keys.
        s.photos.push_back({key, QByteArray(5000, 'j')});
        s.photos.push_back({QByteArray::fromHex("000000000c000003e9"), QByteArray(10, 'k')});
    });
    const auto handled = whenShown<Tfrmphotomang>([this](Tfrmphotomang *dialog) {
        dialog->btnS_ReadInfo->click();
        // With a wrong count the dialog is ended at once, so the test fails instead of waiting.
        if (dialog->kbmtbl1->rowCount() != 2) {
            ADD_FAILURE() << "listed " << dialog->kbmtbl1->rowCount() << " photos";
            dialog->reject();
            return;
        }
        QTableView *grid = dialog->cxgrdbtblvwGrid1DBTableView1;
        grid->selectRow(0);
        // Reading row 0's file saves its 5000 bytes under AttPic/7.
        dialog->btnS_ReadFile->click();

        // Key texts come from the terminal's keys; one that is not a key is refused before a frame.
        dialog->kbmtbl1->item(1, Tfrmphotomang::ColKey)->setText(QStringLiteral("00000000ZZ000003E9"));
        grid->selectRow(1);
        const size_t frames = sim->log().size();
        dialog->btnS_ReadFile->click();
        dialog->btnS_Delsel->click();
        // Neither the read nor the delete sent a frame; each was refused in its own box, and the
        // row was kept.
        EXPECT_EQ(sim->log().size(), frames);
        EXPECT_EQ(ui.infos().size(), 2u);
        EXPECT_EQ(dialog->kbmtbl1->rowCount(), 2) << "the row stays";
        dialog->reject();
    });
    ASSERT_TRUE(runMenuDialog("dxbrlrgbtn1", handled));

    // The file is named by its key in upper-case hex plus .jpg, in the folder of machine number 7.
    QFile photo(folder.file(QStringLiteral("AttPic/7/000000000B000003E8.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly)) << "in the folder of machine number 7";
    EXPECT_EQ(photo.readAll(), QByteArray(5000, 'j'));
    ASSERT_FALSE(ui.infos().empty());
    // The last box is the refusal of the bad key.
    EXPECT_TRUE(ui.infos().back().message.startsWith(QStringLiteral("图像编号不合法")));
}

TEST_F(TerminalDialogsWindow, LayoutTwoMobileRecordFromTheListMenuGoesBackAsRead)
{
    // XR6285 with mobile layout 2: an 80-byte record that begins with "internet.example.net"
    // followed by zeros.
    sim->withState([](simterminal::SimState &s) {
        s.model = QStringLiteral("XR6285");
        s.mobileLayout = 2;
        s.mobile = QByteArray(80, '\0');
        s.mobile.replace(0, 20, QByteArray("internet.example.net"));
    });
    const auto handled = whenShown<Tfrmgprs>([](Tfrmgprs *dialog) {
        EXPECT_EQ(dialog->GPRSName->text(), QStringLiteral("internet.example.net")) << "as read with 0x16";
        // Only the user name changes; everything else goes back as read.
        dialog->EUserName->setText(QStringLiteral("user"));
        dialog->BOK->click();
    });
    ASSERT_TRUE(runMenuDialog("dxbrbtn4", handled));

    const std::vector<QByteArray> writes = sim->requestsOf(cmd::WriteMobileNetwork);
    ASSERT_EQ(writes.size(), 1u);
    // The write keeps the 80-byte layout 2 and its original beginning.
    EXPECT_EQ(writes[0].size(), 80) << "layout 2 stays layout 2";
    EXPECT_TRUE(writes[0].startsWith("internet.example.net"));
    // The write marks the row online.
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("1"));
}
