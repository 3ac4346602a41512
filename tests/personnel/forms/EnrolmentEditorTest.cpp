// The editor's enrolment in the real main window: two presses on a fake scanner and a finger
// enrolled on the simulated terminal, each saved as the person's UserFinger row; a computer
// without a scanner; the QR page for a G9T terminal; absent devices told; a card written and read
// on the desktop reader through pcscd; the photo dialogs.

#include "core/database/DataModule.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/enrol/CardReader.h"
#include "personnel/enrol/CardSession.h"
#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/forms/FrmEditUser.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/enrol/CardButtons.h"
#include "personnel/forms/enrol/FingerEnrolPage.h"
#include "personnel/forms/enrol/FrmPhoto.h"
#include "personnel/forms/enrol/FrmPicture.h"
#include "personnel/forms/enrol/PhotoView.h"
#include "personnel/forms/enrol/QrCodePage.h"
#include "platform/Clock.h"
#include "support/ChildLookup.h"
#include "support/PgTestDatabase.h"
#include "support/QtPrinters.h"
#include "support/enrol/FakeFingerScanner.h"
#include "support/enrol/QrDecode.h"
#include "support/enrol/VirtualStorageCard.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"
#include "support/scsi/FakeScsiDrives.h"
#include "support/simterminal/SimHost.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::FakeFingerScanner;
using testsupport::FakeScannerState;

class EnrolmentEditorTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetCardReaderFactory([] { return std::make_unique<NoCardReader>(); }); // no desktop card reader
        core::BaseSet.Enable1N = true;
        core::BaseSet.TemplatesLoaded = false;
        InstallDeptTrees(*window);
        InstallPersonnelPage(*window, [](int, const QStringList &, const std::vector<TerminalRight> &) {});
        ASSERT_NO_FATAL_FAILURE(startUp());
        core::LoginUser.DeptList = QStringLiteral("0,1");
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));
        window->show();
    }

    // Opens the editor for a new person 7 and runs the work in it; saves: the work saves the person.
    void withNewPerson(std::function<void(TFrmEditUser &)> work, bool saves = true)
    {
        if (saves)
            ui.setNextAnswer(false); // Msg100: no further person
        // The handler is registered before the command at 98 opens the editor, so it runs once the
        // form shows. It fills number 7 and name Ann before the work, which is why later queries
        // look for Userid '7'.
        testsupport::whenShown<TFrmEditUser>([work = std::move(work)](TFrmEditUser *form) {
            form->L_bh->setText(QStringLiteral("7"));
            form->L_xm->setText(QStringLiteral("Ann"));
            work(*form);
            // An ASSERT that fails inside the work only returns from the lambda and can leave the
            // editor open. Rejecting it ends the dialog, so the command's trigger returns and the
            // test can go on.
            if (form->isVisible())
                form->reject();
        });
        window->command(cmd::S_AddU)->trigger();
    }

    QByteArray storedTemplate(int fingerid)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        q.prepare("SELECT FPTemplate FROM UserFinger WHERE Userid = '7' AND Fingerid = :f");
        q.bindValue(":f", fingerid);
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray("<none>");
    }

};

// The scanner factory hands each open the same shared state, so the test drives the finger and
// counts opens and closes from outside while the page reads the scanner.
TEST_F(EnrolmentEditorTest, FingerFromTheScannerIsSavedWithThePerson)
{
    auto state = std::make_shared<FakeScannerState>();
    // Two distinct templates, one per press; the saved row is built from the first 169 bytes of
    // each, as 139 and 140 check.
    state->templates = {FakeFingerScanner::templateOf(1, 'a'), FakeFingerScanner::templateOf(1, 'b')};
    SetFingerScannerFactory([state] { return std::make_unique<FakeFingerScanner>(state); });
    withNewPerson([state](TFrmEditUser &form) {
        form.PageControl1->setCurrentWidget(form.TabSheet3);
        auto *enrol1 = testsupport::child<QPushButton>(form, "S_Enroll1");
        auto *info = testsupport::child<QLabel>(form, "L_Info");
        // The enrol button is enabled only after the page has found the scanner, so the click
        // waits for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return enrol1->isEnabled(); }));
        enrol1->click();
        // The person cannot be saved while enrolment is running.
        EXPECT_FALSE(form.S_OK->isEnabled()) << "no save while enrolling";
        state->fingerOn = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return info->text().startsWith(QString::fromUtf8("请再按手指")); }))
            << info->text().toStdString();
        state->fingerOn = false;
        // Snapshot of the empty reads so far, so the wait below needs at least one new empty read
        // after the lift.
        const int empty = state->emptyReads;
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->emptyReads > empty; })) << "the finger lifted is read";
        state->fingerOn = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return info->text() == QString::fromUtf8("登记成功！"); }))
            << info->text().toStdString();
        EXPECT_TRUE(testsupport::child<QCheckBox>(form, "CB_Finger1")->isChecked());
        EXPECT_TRUE(form.S_OK->isEnabled());
        EXPECT_EQ(state->closed, state->opened) << "the scanner is closed after each use";
        form.S_OK->click();
    });
    // The first enrol button saves as Fingerid 0. The 338 bytes are two 169-byte halves: 'a' from
    // the first press, then 'b' from the second.
    const QByteArray stored = storedTemplate(0);
    ASSERT_EQ(stored.size(), 338);
    EXPECT_EQ(stored.left(169), FakeFingerScanner::templateOf(1, 'a').left(169));
    EXPECT_EQ(stored.mid(169), FakeFingerScanner::templateOf(1, 'b').left(169));
    // Only one finger was enrolled, so Fingerid 1 has no row.
    EXPECT_EQ(storedTemplate(1), QByteArray("<none>"));
    EXPECT_EQ(SharedTemplateTable().count(), 1) << "the saved finger joins the 1:N table";
}

TEST_F(EnrolmentEditorTest, LoadingTheTemplateTableShowsItsNoteInTheStatusBar)
{
    // The panel's usual text is taken before the editor opens, so the test can show that it comes
    // back after the note.
    const QString usual = window->statusPanelText(2);
    auto notes = std::make_shared<QStringList>();
    auto state = std::make_shared<FakeScannerState>();
    SetFingerScannerFactory([state] { return std::make_unique<FakeFingerScanner>(state); });
    withNewPerson(
        [this, notes, usual](TFrmEditUser &form) {
            // What the page hands to the main window, and what the window shows meanwhile.
            form.statusNote = [this, notes, forward = form.statusNote](const QString &note) {
                // Each note goes on to the window first, and then panel 2's text is recorded, so
                // the list holds what the panel showed at every call.
                forward(note);
                *notes << window->statusPanelText(2);
            };
            form.PageControl1->setCurrentWidget(form.TabSheet3);
            // Showing the finger page starts the template load because SetUp left TemplatesLoaded
            // false. With saves false the editor is rejected afterwards and nothing is stored.
            ASSERT_TRUE(QTest::qWaitFor([] { return core::BaseSet.TemplatesLoaded; }));
        },
        false);
    // Two calls are expected: the loading note shown, then the usual text put back.
    EXPECT_EQ(*notes, QStringList({QStringLiteral("正在加载指纹模板..."), usual}));
    EXPECT_EQ(window->statusPanelText(2), usual) << "the panel's own text again";
}

TEST_F(EnrolmentEditorTest, WithoutAScannerThePageSaysSoAndCannotEnrol)
{
    withNewPerson([](TFrmEditUser &form) {
        form.PageControl1->setCurrentWidget(form.TabSheet3);
        auto *state = testsupport::child<QLabel>(form, "Label21");
        // Label21 reports the scanner state. The wait gives the page time to probe for the scanner
        // before the text is compared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->text() == QString::fromUtf8("指纹仪未连接！"); }))
            << state->text().toStdString();
        EXPECT_FALSE(testsupport::child<QPushButton>(form, "S_Enroll1")->isEnabled());
        EXPECT_FALSE(testsupport::child<QPushButton>(form, "S_Enroll2")->isEnabled());
        // The person is saved with no finger, and 177 checks that no Fingerid 0 row was written.
        form.S_OK->click();
    });
    EXPECT_EQ(storedTemplate(0), QByteArray("<none>"));
}

// Adds a simulated terminal with machine number 3, served over TCP on localhost. The enrolment
// page lists it as its single checked terminal, and jobs go through a real worker and job runner.
class TerminalEnrolmentEditorTest : public EnrolmentEditorTest {
protected:
    void SetUp() override
    {
        EnrolmentEditorTest::SetUp();
        // The simulator's machine number is set before the server starts and matches
        // gate.machine.MachineNo below.
        sim->withState([](simterminal::SimState &s) { s.machineNo = 3; });
        server = host.startTcpServer(sim);
        ASSERT_NE(server, nullptr);
        gate.caption = QStringLiteral("3[Gate]");
        gate.machine.ClientNumber = 3;
        gate.machine.ClientName = QStringLiteral("Gate");
        gate.machine.MachineNo = 3;
        gate.machine.Address = QStringLiteral("127.0.0.1");
        gate.machine.CommPort = server->port();
        gate.checked = true;
        // The list always returns the one gate, jobs run on runner, and the third callback writes
        // a model the page reports back into gate; the QR test checks this at 257.
        SetEnrolTerminalAccess({[this] { return std::vector<EnrolTerminal>{gate}; }, &runner,
                                [this](int, const QString &model) { gate.machine.Model = model; }});
    }
    // The terminal's model, as the list caches it and the terminal answers it.
    void useModel(const QString &model)
    {
        gate.machine.Model = model;
        sim->withState([&](simterminal::SimState &s) { s.model = model; });
    }

    simterminal::SimHost host;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *server = nullptr;
    EnrolTerminal gate;
    // The worker is declared before the runner because the runner is built from it, and members
    // are constructed in declaration order.
    terminals::TerminalWorker worker;
    terminals::TerminalJobRunner runner{worker};
};

TEST_F(TerminalEnrolmentEditorTest, FingerEnrolledOnTheTerminalIsSavedWithThePerson)
{
    useModel(QStringLiteral("K8PRO"));
    withNewPerson([](TFrmEditUser &form) {
        form.PageControl1->setCurrentWidget(form.TabSheet3);
        // rb5 switches enrolment to a terminal; cbb1 then lists the one gate by its caption.
        testsupport::child<QRadioButton>(form, "rb5")->click();
        auto *terminals = testsupport::child<QComboBox>(form, "cbb1");
        ASSERT_EQ(terminals->count(), 1);
        EXPECT_EQ(terminals->currentText(), QStringLiteral("3[Gate]"));
        // The second enrol button; its finger is saved as Fingerid 1, which 230 reads back.
        testsupport::child<QPushButton>(form, "S_Enroll2")->click();
        auto *second = testsupport::child<QCheckBox>(form, "CB_Finger2");
        // Enrolment needs round trips to the terminal, so this wait is allowed 10 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->isChecked(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.S_OK->isEnabled(); }));
        EXPECT_TRUE(testsupport::child<QPlainTextEdit>(form, "mmo1")->toPlainText().contains(QString::fromUtf8("登记成功")));
        EXPECT_FALSE(testsupport::child<QLabel>(form, "L_NetNote")->text().isEmpty()) << "the page says the terminal copy goes";
        form.S_OK->click();
    });
    const QByteArray stored = storedTemplate(1);
    ASSERT_EQ(stored.size(), 338);
    EXPECT_EQ(stored, QByteArray(338, char(7 + 2))) << "the simulated terminal's template of finger 2";
    // The simulator logs requests by command code; exactly two DeleteUser requests are expected
    // over the enrolment and the save.
    EXPECT_EQ(sim->requestsOf(terminals::cmd::DeleteUser).size(), 2u);
}

TEST_F(TerminalEnrolmentEditorTest, QrCodeForAG9TTerminalDecodesToTheCipher)
{
    useModel(QStringLiteral("G9T20"));
    // The useModel call above gave the simulator its model; clearing only the cached copy makes
    // the page ask the terminal.
    gate.machine.Model.clear(); // not cached yet: the page reads it from the terminal
    withNewPerson([](TFrmEditUser &form) {
        form.PageControl1->setCurrentWidget(form.TabSheet5);
        auto *create = testsupport::child<QPushButton>(form, "S_QR");
        auto *line = testsupport::child<QLabel>(form, "L_qr");
        // The QR button is enabled only once the model is known, which here needs the terminal's
        // answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return create->isEnabled(); }, 10000));
        create->click();
        // An empty password in L_mm is refused before any code is built.
        EXPECT_EQ(line->text(), QStringLiteral("The password must not be empty."));
        form.L_mm->setText(QStringLiteral("1234"));
        create->click();
        auto *box = testsupport::child<QrPaintBox>(form, "PaintBox1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->code().isNull(); }, 10000));
        // The code image is scaled up four times before it is decoded.
        const QString text = testsupport::DecodeQr(box->code().scaled(box->code().size() * 4));
        EXPECT_FALSE(text.isEmpty());
        // The decoded text equals its lower-case form, so any hex letters are lower case.
        EXPECT_EQ(text, text.toLower());
        // A 16-byte AES block is 32 hex characters, so one block gives 32 and two give 64.
        EXPECT_EQ(text.size() % 32, 0) << "whole AES blocks as hex";
        form.S_OK->click();
    });
    EXPECT_EQ(gate.machine.Model, QStringLiteral("G9T20")) << "the list keeps the model read";
}

TEST_F(TerminalEnrolmentEditorTest, AnAbsentDeviceIsToldInAWholeSentence)
{
    core::setCurrentLanguage(QStringLiteral("English"));
    useModel(QStringLiteral("G9T20"));
    // The gate now points at port 1 on localhost, so a network connection to it fails.
    gate.machine.CommPort = 1; // nothing listens there
    CardButtons::setUsbDrives(std::make_shared<testsupport::FakeScsiDrives>()); // no terminal on USB
    withNewPerson([this](TFrmEditUser &form) {
        // Btn3 reads a card. With no terminal on USB and the fixture's NoCardReader, the one
        // message is the whole sentence below.
        testsupport::child<QPushButton>(form, "Btn3")->click(); // no desktop card reader either
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.infoMessages().isEmpty(); }));
        EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("Cannot connect to the terminal.")});

        form.L_mm->setText(QStringLiteral("1234"));
        form.PageControl1->setCurrentWidget(form.TabSheet5);
        auto *create = testsupport::child<QPushButton>(form, "S_QR");
        ASSERT_TRUE(QTest::qWaitFor([&] { return create->isEnabled(); }, 10000));
        create->click();
        auto *line = testsupport::child<QLabel>(form, "L_qr");
        // The message names the gate's caption, address and port.
        const QString unreached = QStringLiteral("3[Gate] cannot be reached (127.0.0.1:1)");
        ASSERT_TRUE(QTest::qWaitFor([&] { return line->text() == unreached; }, 10000)) << line->text().toStdString();
    }, false);
}

TEST_F(TerminalEnrolmentEditorTest, CardIsReadThroughAUsbTerminalAndWritingWithoutAReaderFails)
{
    auto usb = std::make_shared<simterminal::SimTerminal>();
    // The USB terminal has machine number 0, unlike the network gate's 3.
    usb->withState([](simterminal::SimState &s) { s.machineNo = 0; });
    // Command 0x79 is answered with this fixed reply, which the test expects to appear as card
    // number 12345678 in L_kh.
    usb->registerCommand(0x79, [](simterminal::SimRequest &) {
        return simterminal::SimReply::ok(QByteArray::fromHex("02" "00bc614e") + QByteArray(15, '\0'));
    });
    auto drives = std::make_shared<testsupport::FakeScsiDrives>();
    drives->add(QStringLiteral("sg0"), usb);
    CardButtons::setUsbDrives(drives);
    withNewPerson([this](TFrmEditUser &form) {
        testsupport::child<QPushButton>(form, "Btn3")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.L_kh->text() == QStringLiteral("12345678"); }))
            << form.L_kh->text().toStdString();
        // btn1 writes a card. Writing goes to the desktop reader, and the fixture's NoCardReader
        // makes it fail with the error text below.
        testsupport::child<QPushButton>(form, "btn1")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.infoMessages().isEmpty(); }));
        EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("Error: 257")) << "no desktop card reader";
    }, false);
}

TEST_F(TerminalEnrolmentEditorTest, CardIsWrittenAndReadOnTheDesktopReaderThroughPcscd)
{
    const QString missing = testsupport::VirtualStorageCard::missingReader();
    // The test needs pcscd and the virtual reader. Under CI a missing one fails the test;
    // elsewhere the test is skipped.
    if (!missing.isEmpty()) {
        if (testsupport::PgTestDatabase::underCi())
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString();
    }
    // The turn object lives until the end of the test.
    testsupport::VirtualReaderTurn turn;
    SetCardReaderFactory(nullptr); // the reader pcscd offers
    // The [Card] Reader key names the virtual reader for the program to use.
    core::openAttIni()->writeString(QStringLiteral("Card"), QStringLiteral("Reader"),
                                    QString::fromLatin1(testsupport::VirtualStorageCard::kReaderName));
    core::setCurrentLanguage(QStringLiteral("English"));
    auto card = testsupport::VirtualStorageCard::layOnReader();
    ASSERT_NE(card, nullptr) << "pcscd does not see the card";
    withNewPerson([this](TFrmEditUser &form) {
        // The card is written first, then read back. Clearing L_kh at 322 means the read at 323
        // must refill it from the card.
        testsupport::child<QPushButton>(form, "btn1")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.infoMessages().isEmpty(); }, 20000));
        EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("Write card completed."));
        EXPECT_EQ(form.L_kh->text(), QStringLiteral("3283263748")) << "the serial of UID 04 A1 B2 C3";
        form.L_kh->clear();
        testsupport::child<QPushButton>(form, "Btn3")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.L_kh->text() == QStringLiteral("3283263748"); }, 10000))
            << form.L_kh->text().toStdString();
    }, false);
    // Block 1 holds the person number as eight digits followed by eight zero bytes, 16 bytes in
    // all.
    EXPECT_EQ(card->block(1), QByteArray("00000007").append(8, '\0')) << "person 7's number first";
    card.reset();
    // Once the card is reset, the reader must report no card present.
    EXPECT_TRUE(testsupport::VirtualStorageCard::readerSees(false));
}

// The program clock, moved only by the test; read on the card's thread too.
struct DrivenClock {
    // Only the amounts the tests add to ms matter; the starting instant is just a fixed base. The
    // value is atomic because one thread adds to it while another reads it.
    std::atomic<qint64> ms{QDateTime(QDate(2026, 12, 13), QTime(9, 0)).toMSecsSinceEpoch()};
    DrivenClock()
    {
        // Every read of the program clock returns ms, so time moves only when a test adds to it.
        platform::Clock::setSource([this] { return QDateTime::fromMSecsSinceEpoch(ms.load()); });
    }
    // The source is unhooked when the clock goes out of scope at the end of the test that made it.
    ~DrivenClock() { platform::Clock::setSource(nullptr); }
};

// A card that stops answering part-way through a write: the window goes on, shows the block being
// written meanwhile, and after the time-out of [Card] ExchangeTimeout on the program clock says
// which block failed and that the card holds part of the new record; while the reader still waits
// for the card, both card buttons are refused with a message.
TEST_F(TerminalEnrolmentEditorTest, ACardThatStopsAnsweringIsToldAndTheReaderRefusedUntilItReturns)
{
    const QString missing = testsupport::VirtualStorageCard::missingReader();
    if (!missing.isEmpty()) {
        if (testsupport::PgTestDatabase::underCi())
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString();
    }
    testsupport::VirtualReaderTurn turn;
    SetCardReaderFactory(nullptr); // the reader pcscd offers
    const auto ini = core::openAttIni();
    ini->writeString(QStringLiteral("Card"), QStringLiteral("Reader"),
                     QString::fromLatin1(testsupport::VirtualStorageCard::kReaderName));
    // The timeout is in seconds, as the 7 s and 9 s steps below show against 8.
    ini->writeInteger(QStringLiteral("Card"), QStringLiteral("ExchangeTimeout"), 8);
    core::setCurrentLanguage(QStringLiteral("English"));
    // The clock is installed after the settings and before the card is laid on the reader.
    DrivenClock clock;
    testsupport::VirtualStorageCard::Options options;
    options.stall = testsupport::VirtualStorageCard::Options::Stall::Never;
    options.stallAtUpdate = 3; // blocks 1 and 2 written, block 4 unanswered
    auto card = testsupport::VirtualStorageCard::layOnReader(options);
    ASSERT_NE(card, nullptr) << "pcscd does not see the card";
    withNewPerson(
        [&](TFrmEditUser &form) {
            auto *write = testsupport::child<QPushButton>(form, "btn1");
            write->click();
            auto *progress = testsupport::child<QLabel>(form, "Label27");
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return progress->text() == QStringLiteral("Writing the card: block 4"); }, 10000))
                << progress->text().toStdString();
            // The clock moves only once the update of block 4 waits on the card: the call's time
            // counts from its start.
            ASSERT_TRUE(QTest::qWaitFor([&] { return card->updates() == 3; }, 10000)) << card->updates();
            // The write button stays disabled while the block update waits.
            EXPECT_FALSE(write->isEnabled());
            // 7000 ms is under the 8 s timeout; the 200 ms wait lets the window run, and still no
            // message appears.
            clock.ms += 7000;
            QTest::qWait(200);
            EXPECT_TRUE(ui.infoMessages().isEmpty()) << "7 s of 8";
            // 7000 + 2000 = 9000 ms passes the 8 s timeout, so the message follows.
            clock.ms += 2000;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.infoMessages().isEmpty(); }));
            EXPECT_EQ(ui.infoMessages().last(),
                      QStringLiteral("The card did not answer in time at block 4.\n"
                                     "The card now holds part of the new record; write it again."));
            EXPECT_TRUE(write->isEnabled());
            // When the write ends, the progress label returns to its prompt.
            EXPECT_EQ(progress->text(), QStringLiteral("Please select a device before writing card."));

            // Write and read are both refused, with the same message, while the reader is still
            // busy with the stalled call.
            for (const char *button : {"btn1", "Btn3"}) {
                testsupport::child<QPushButton>(form, button)->click();
                EXPECT_EQ(
                    ui.infoMessages().last(),
                    QStringLiteral("The card reader is still waiting for the last card to answer; try again later."))
                    << button;
            }
            card.reset(); // the card taken away ends the waiting call
            EXPECT_TRUE(testsupport::VirtualStorageCard::readerSees(false));
            // The reader counts as busy until the waiting call ends, so the test waits until it is
            // free before finishing.
            ASSERT_TRUE(QTest::qWaitFor([] { return !CardSession::readerBusy(); }, 20000));
        },
        false);
}

// A card that falls silent at the first block's write took that block: the time-out says that the
// card may hold part of the new record, in each language.
TEST_F(TerminalEnrolmentEditorTest, ACardSilentAtItsFirstBlockIsToldItMayHoldPartOfTheRecord)
{
    const QString missing = testsupport::VirtualStorageCard::missingReader();
    if (!missing.isEmpty()) {
        if (testsupport::PgTestDatabase::underCi())
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString();
    }
    testsupport::VirtualReaderTurn turn;
    SetCardReaderFactory(nullptr); // the reader pcscd offers
    const auto ini = core::openAttIni();
    ini->writeString(QStringLiteral("Card"), QStringLiteral("Reader"),
                     QString::fromLatin1(testsupport::VirtualStorageCard::kReaderName));
    ini->writeInteger(QStringLiteral("Card"), QStringLiteral("ExchangeTimeout"), 8);
    DrivenClock clock;
    struct Case {
        const char *language, *told;
    };
    const Case cases[] = {
        {"English",
         "The card did not answer in time at block 1.\n"
         "The card may now hold part of the new record; write it again."},
        {"Chinese", "写第 1 块时卡片没有及时应答。\n卡片上现在可能只有新记录的一部分，请重新写卡。"},
    };
    // Each case sets the language, lays a fresh stalling card and opens a new editor.
    for (const Case &c : cases) {
        core::setCurrentLanguage(QString::fromLatin1(c.language));
        testsupport::VirtualStorageCard::Options options;
        options.stall = testsupport::VirtualStorageCard::Options::Stall::Never;
        options.stallAtUpdate = 1; // block 1 taken, never answered
        auto card = testsupport::VirtualStorageCard::layOnReader(options);
        ASSERT_NE(card, nullptr) << "pcscd does not see the card";
        withNewPerson(
            [&](TFrmEditUser &form) {
                // Messages from an earlier case may still be in the list, so only a message added
                // after this count counts.
                const qsizetype toldBefore = ui.infoMessages().size();
                testsupport::child<QPushButton>(form, "btn1")->click();
                // The clock moves only after the card has taken block 1's update.
                ASSERT_TRUE(QTest::qWaitFor([&card] { return card->updates() == 1; }, 10000));
                // 9000 ms passes the 8 s timeout.
                clock.ms += 9000;
                ASSERT_TRUE(QTest::qWaitFor([&] { return ui.infoMessages().size() > toldBefore; }, 5000));
                EXPECT_EQ(ui.infoMessages().last(), QString::fromUtf8(c.told));
                // Block 1 already holds the new record's start, which is why the message says the
                // card may hold part of it.
                EXPECT_EQ(card->block(1), QByteArray("00000007").append(8, '\0')) << "the card took the block";
                card.reset(); // the card taken away ends the waiting call
                EXPECT_TRUE(testsupport::VirtualStorageCard::readerSees(false));
                ASSERT_TRUE(QTest::qWaitFor([] { return !CardSession::readerBusy(); }, 20000));
            },
            false);
    }
}

TEST_F(EnrolmentEditorTest, PictureFileBecomesA150PixelPhoto)
{
    const QString png = folder.path() + QStringLiteral("enrol-face.png");
    QImage picture(600, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(png));
    const QString text = folder.path() + QStringLiteral("enrol-notes.png");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // An empty byte array gives no preset picture.
    TFrmPicture dialog(window.get(), QByteArray());
    EXPECT_FALSE(dialog.hasPicture()) << "no photo and no preset picture: empty";
    // A file that is not a picture fails to load and gives exactly one message naming the file.
    EXPECT_FALSE(dialog.loadFile(text));
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infoMessages().last().contains("enrol-notes.png"));
    ASSERT_TRUE(dialog.loadFile(png));
    // Saving the uncut 600×800 picture is refused with a size message; cutting with no selection
    // is refused as well.
    dialog.S_SaveClick();
    EXPECT_EQ(ui.infoMessages().last(), QString::fromUtf8("照片尺寸不对，请选择合适的图片范围裁剪后保存！"));
    dialog.S_CutClick();
    EXPECT_EQ(ui.infoMessages().last(), QString::fromUtf8("尚未选择任何区域！"));
    // A 300×420 selection has the same 5:7 shape as 150×210, the size the saved photo ends up as.
    dialog.ImageEnView1->setSelection(QRect(100, 100, 300, 420));
    // The track bar drives the view's zoom, here to 250.
    dialog.TrackBar1->setValue(250);
    EXPECT_EQ(dialog.ImageEnView1->zoom(), 250);
    dialog.S_CutClick();
    dialog.S_SaveClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QImage saved;
    // photoJpeg holds JPEG data, which is loaded to check the saved size.
    ASSERT_TRUE(saved.loadFromData(dialog.photoJpeg(), "JPEG"));
    EXPECT_EQ(saved.size(), QSize(150, 210));
}

TEST_F(EnrolmentEditorTest, EveryWritableTypeTheFileDialogOffersLoads)
{
    TFrmPicture dialog(window.get(), QByteArray());
    QImage picture(300, 420, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    for (const char *suffix : {"jpg", "jpeg", "bmp", "png", "tif", "tiff"}) { // no writer for gif
        const QString path = folder.path() + QStringLiteral("enrol-face.") + QLatin1String(suffix);
        ASSERT_TRUE(picture.save(path)) << suffix << ": no image format plugin";
        EXPECT_TRUE(dialog.loadFile(path)) << suffix;
        EXPECT_EQ(dialog.ImageEnView1->image().size(), picture.size()) << suffix;
    }
    // No type gave a message.
    EXPECT_TRUE(ui.infos().empty());
}

TEST_F(EnrolmentEditorTest, PhotoFromAFileIsSavedWithThePerson)
{
    const QString png = folder.path() + QStringLiteral("enrol-portrait.png");
    QImage picture(300, 420, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(png));
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    core::setFileChooser([png](const core::FileChoice &) { return png; });
    withNewPerson([](TFrmEditUser &form) {
        // Registered before SpeedButton1 opens the picture dialog. It picks the file through the
        // chooser, cuts the whole 300×420 picture and saves.
        testsupport::whenShown<TFrmPicture>([](TFrmPicture *dialog) {
            dialog->S_Select->click();
            dialog->ImageEnView1->setSelection(QRect(0, 0, 300, 420));
            dialog->S_Cut->click();
            dialog->S_Save->click();
        });
        form.SpeedButton1->click();
        // The editor shows the photo before the person is saved.
        EXPECT_FALSE(form.Img_P->pixmap().isNull());
        form.S_OK->click();
    });
    // The chooser is unhooked again.
    core::setFileChooser(nullptr);
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec("SELECT Picture FROM Userinfo WHERE Userid = '7'") && q.next());
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(q.value(0).toByteArray(), "JPEG"));
    // The 300×420 picture is stored as a 150×210 JPEG in Userinfo.
    EXPECT_EQ(stored.size(), QSize(150, 210));
}

TEST_F(EnrolmentEditorTest, CameraDialogWithoutCamerasDisablesItsTools)
{
    TFrmPhoto dialog(window.get());
    dialog.show();
    // A computer with a camera lists it, so the no-camera state cannot be checked there.
    if (testsupport::child<QComboBox>(dialog, "C_sxt")->count() > 0)
        GTEST_SKIP() << "this computer has a camera";
    EXPECT_FALSE(testsupport::child<QWidget>(dialog, "Panel2")->isEnabled());
    EXPECT_FALSE(testsupport::child<QLabel>(dialog, "L_NoCamera")->text().isEmpty());
}

} // namespace
