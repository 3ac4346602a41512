// The machine-number, card, photo, mobile-network, message and status-switching dialogs with their
// terminal work done on a simulated terminal: what reaches the terminal, what the operator is
// told, and what is refused before anything is sent.

#include "support/ScriptedOperatorUi.h"
#include "support/simterminal/SimDirectExchanger.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/commands/UtilityCommands.h"
#include "terminals/forms/FrmChCard.h"
#include "terminals/forms/FrmChSid.h"
#include "terminals/forms/FrmGprs.h"
#include "terminals/forms/FrmMessage.h"
#include "terminals/forms/FrmPhotoMang.h"
#include "terminals/forms/FrmSetStatus.h"
#include "terminals/forms/FrmSetStatus2.h"
#include "terminals/photos/PhotoCommands.h"
#include "terminals/photos/PhotoKey.h"
#include "terminals/protocol/CommandCodes.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;

namespace {

// Runs dialog callbacks straight against a SimTerminal through SimDirectExchanger, with no worker
// or job runner. Number 7 and model K8PRO are set both on the simulator and in machine, so the
// commands and the simulator agree on the model. messagePages is raised to 4.
class DialogsOnSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim->withState([](SimState &s) {
            s.machineNo = 7;
            s.model = QStringLiteral("K8PRO");
            s.messagePages = 4;
        });
        machine.MachineNo = 7;
        machine.Model = QStringLiteral("K8PRO");
    }
    // Runs the work synchronously with the shared context and returns its bool. Every dialog
    // callback below goes through it.
    template <typename Work>
    bool onTerminal(Work work)
    {
        return work(ctx);
    }
    // Returns the request payloads the simulator received for one command code, in arrival order.
    std::vector<QByteArray> sent(quint8 command) { return sim->requestsOf(command); }
    QStringList infos() const { return ui.infoMessages(); }

    testsupport::ScriptedOperatorUi ui;
    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link{sim};
    TMachineInfo machine;
    // The caption 7[Gate] is the name the commands use in messages about this terminal.
    CommandContext ctx{link, machine, QStringLiteral("7[Gate]")};
};

// Clears the selection first, so rows from an earlier call do not stay selected. It then selects
// each listed row as a whole row.
void selectRows(QTableView *view, std::initializer_list<int> rows)
{
    view->selectionModel()->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TEST_F(DialogsOnSimulator, MachineNumberTakenOrOutOfRangeSendsNothing)
{
    TfrmChSid dialog;
    bool written = false;
    // Only number 5 counts as taken.
    dialog.isTaken = [](quint32 n) { return n == 5; };
    dialog.write = [&](quint32 n) { return onTerminal([n](const CommandContext &c) { return WriteTerminalNumber(c, n); }); };
    dialog.onWritten = [&](quint32) { written = true; };
    // 5 is refused as taken. 4294967296, one above the quint32 maximum, is refused as out of
    // range. Neither reaches the simulator.
    dialog.edt1->setText(QStringLiteral("5"));
    dialog.btn2->click();
    dialog.edt1->setText(QStringLiteral("4294967296"));
    dialog.btn2->click();
    EXPECT_EQ(infos(), (QStringList{QStringLiteral("机器编号或机器序号已经存在！"),
                                   QStringLiteral("机器编号必须在 0 到 4294967295 之间！")}));
    EXPECT_TRUE(sim->log().empty());

    // The top of the range is accepted, written and reported through onWritten.
    dialog.edt1->setText(QStringLiteral("4294967295"));
    dialog.btn2->click();
    EXPECT_TRUE(written);
    EXPECT_EQ(sim->machineNo(), 4294967295u);
    EXPECT_EQ(sent(cmd::WriteMachineNo).size(), 1u) << "K8PRO has the 0x46/0x47 pair";
}

TEST_F(DialogsOnSimulator, CardsAndALayoutTwoMobileRecordGoBackAsRead)
{
    TfrmChCard cards;
    cards.write = [&](const QString &a, const QString &d) {
        return onTerminal([a, d](const CommandContext &c) { return WriteManagementCards(c, a, d); });
    };
    cards.btn2->click();
    EXPECT_TRUE(sim->log().empty()) << "both fields empty: nothing happens";
    // Only the add field is set, so an add of card 1234 goes out and no delete card is set.
    cards.edt1->setText(QStringLiteral("1234"));
    cards.btn2->click();
    EXPECT_EQ(sim->snapshot().addCard, std::optional<quint32>(1234));
    EXPECT_EQ(sim->snapshot().deleteCard, std::nullopt);

    // Layout 2 uses an 80-byte record. Its first 20 bytes hold the name, and the rest are zeros.
    sim->withState([](SimState &s) {
        s.mobileLayout = 2;
        s.mobile = QByteArray(80, '\0');
        s.mobile.replace(0, 20, QByteArray("internet.example.net"));
    });
    QByteArray record;
    ASSERT_TRUE(ReadMobileNet(ctx, record));
    Tfrmgprs gprs;
    // The record is parsed into settings and loaded into the dialog. The name field limits input
    // to 32 characters.
    gprs.load(MobileSettingsFromRecord(record));
    EXPECT_EQ(gprs.GPRSName->text(), QStringLiteral("internet.example.net"));
    EXPECT_EQ(gprs.GPRSName->maxLength(), 32);
    EXPECT_EQ(gprs.EPassword->echoMode(), QLineEdit::Password);
    gprs.EUserName->setText(QStringLiteral("user"));
    // Writing after editing the user name must keep the record at 80 bytes.
    gprs.write = [&](const QByteArray &r) { return onTerminal([r](const CommandContext &c) { return WriteMobileNet(c, r); }); };
    gprs.BOK->click();
    const std::vector<QByteArray> writes = sent(cmd::WriteMobileNetwork);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 80) << "layout 2 stays layout 2";
}

TEST_F(DialogsOnSimulator, PhotosFetchedIntoTheTerminalsFolderAndDeletedAfterAQuestion)
{
    // Each key is 9 bytes: a 5-byte big-endian user id (10, 11, 12) followed by a 4-byte
    // big-endian number (1000+i). Each photo holds 5000+i bytes of 'a', 'b' or 'c'.
    sim->withState([](SimState &s) {
        for (int i = 0; i < 3; ++i) {
            QByteArray key;
            AppendBigEndian(key, 10 + quint64(i), 5);
            AppendBigEndian(key, quint32(1000 + i), 4);
            s.photos.push_back({key, QByteArray(5000 + i, char('a' + i))});
        }
    });
    QTemporaryDir root;
    // Two stores share one AttPic root, for terminals 7 and 8. Terminal 8 already holds a file, so
    // the test can show that deleting on 7 leaves it.
    const PhotoStore store(root.filePath(QStringLiteral("AttPic")), 7);
    const PhotoStore other(root.filePath(QStringLiteral("AttPic")), 8);
    ASSERT_TRUE(other.save(QStringLiteral("00000000010000000A"), "kept"));
    Tfrmphotomang dialog(nullptr, store);
    dialog.listPhotos = [&](std::vector<QByteArray> &keys) {
        return onTerminal([&keys](const CommandContext &c) {
            int count = 0;
            return ReadPhotoCount(c, count) && ReadPhotoKeys(c, count, keys);
        });
    };
    dialog.fetchPhoto = [&](const QByteArray &key, QByteArray &jpeg) {
        return onTerminal([&](const CommandContext &c) { return ReadPhoto(c, key, jpeg); });
    };
    dialog.deletePhoto = [&](const QByteArray &key) { DeletePhoto(ctx, key); };
    dialog.deleteAllPhotos = [&] { DeleteAllPhotos(ctx); };
    // Only user 11 has a name, so row 1 shows Li.
    dialog.personName = [](quint64 id) { return id == 11 ? QStringLiteral("Li") : QString(); };

    dialog.btnS_ReadInfo->click();
    QStandardItemModel *rows = dialog.kbmtbl1;
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->item(1, Tfrmphotomang::ColUser)->text(), QStringLiteral("11"));
    EXPECT_EQ(rows->item(1, Tfrmphotomang::ColName)->text(), QStringLiteral("Li"));

    // Rows 0 and 2 are selected. After fetching, row 0's photo is in the store with its saved
    // column filled, and the unselected row 1 is not.
    selectRows(dialog.cxgrdbtblvwGrid1DBTableView1, {0, 2});
    dialog.btnS_ReadFile->click();
    const QString first = rows->item(0, Tfrmphotomang::ColKey)->text();
    EXPECT_TRUE(store.has(first));
    EXPECT_FALSE(store.has(rows->item(1, Tfrmphotomang::ColKey)->text()));
    EXPECT_FALSE(rows->item(0, Tfrmphotomang::ColSaved)->text().isEmpty());

    ui.setNextAnswer(false);
    dialog.btnS_Delsel->click();
    EXPECT_EQ(rows->rowCount(), 3) << "nothing without the operator's yes";
    EXPECT_TRUE(sent(cmd::DeletePhotos).empty());
    ui.setNextAnswer(true);
    // With a yes, one delete request goes out per selected photo. The first photo's saved file is
    // removed as well.
    dialog.btnS_Delsel->click();
    EXPECT_EQ(rows->rowCount(), 1) << "both selected rows, not only the current one";
    EXPECT_EQ(sent(cmd::DeletePhotos).size(), 2u);
    EXPECT_FALSE(store.has(first));
    EXPECT_EQ(sim->snapshot().photos.size(), 1u);

    ui.setNextAnswer(true);
    dialog.btnS_Delall->click();
    EXPECT_EQ(rows->rowCount(), 0);
    EXPECT_TRUE(sim->snapshot().photos.empty());
    // Delete-all sends a key-sized request of nine 0xFF bytes and empties both the grid and the
    // simulator.
    EXPECT_EQ(sent(cmd::DeletePhotos).back(), QByteArray(9, '\xFF'));
    EXPECT_TRUE(other.has(QStringLiteral("00000000010000000A"))) << "another terminal's photos stay";
}

// Wires every message-dialog callback through onTerminal. Only person "12" exists, as Wang in
// Sales.
class MessageDialog : public DialogsOnSimulator {
protected:
    void SetUp() override
    {
        DialogsOnSimulator::SetUp();
        dialog.listMessages = [&](std::vector<TMemMessageRow> &rows) {
            return onTerminal([&rows](const CommandContext &c) { return ReadMessageList(c, rows); });
        };
        dialog.readText = [&](int id, QString &text) {
            return onTerminal([&](const CommandContext &c) { return ReadMessageText(c, id, text); });
        };
        dialog.addMessage = [&](const OutgoingMessage &m) {
            return onTerminal([m](const CommandContext &c) { return WriteMessage(c, m); });
        };
        dialog.deleteMessage = [&](int id) {
            return onTerminal([id](const CommandContext &c) { return DeleteMessage(c, id); });
        };
        dialog.personExists = [](const QString &id) { return id == QLatin1String("12"); };
        dialog.person = [](const QString &id) {
            return id == QLatin1String("12") ? std::make_pair(QStringLiteral("Wang"), QStringLiteral("Sales"))
                                             : std::make_pair(QString(), QString());
        };
    }
    // The person id is typed only while its field is enabled, so a public message keeps the "0"
    // the dialog forces.
    void addViaDialog(int flag, const QString &userId, const QString &text)
    {
        dialog.E_Flag->setCurrentIndex(flag);
        if (dialog.E_Userid->isEnabled())
            dialog.E_Userid->setText(userId);
        dialog.E_Text->setText(text);
        dialog.S_Add->click();
    }

    TFrmMessage dialog;
};

TEST_F(MessageDialog, PublicMessagesGoToEverybodyAndPrivateOnesNeedAKnownPerson)
{
    dialog.E_Flag->setCurrentIndex(1);
    EXPECT_EQ(dialog.E_Userid->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.E_Userid->isEnabled());
    addViaDialog(1, QString(), QStringLiteral("Hello all"));
    addViaDialog(0, QStringLiteral("99"), QStringLiteral("For nobody"));
    addViaDialog(0, QStringLiteral("12"), QStringLiteral("For Wang"));
    EXPECT_EQ(infos(), (QStringList{QStringLiteral("增加消息成功！"), QStringLiteral("输入的人员编号不存在，请检查！"),
                                   QStringLiteral("增加消息成功！")}));
    const std::vector<QByteArray> writes = sent(cmd::WriteMessage);
    ASSERT_EQ(writes.size(), 2u) << "the unknown person's message was never sent";
    // Each written message starts with a 5-byte big-endian person id. Public messages use 0, and
    // person 12 appears as 0x0c.
    EXPECT_EQ(writes[0].left(5), QByteArray(5, '\0')) << "person 0 for everybody";
    EXPECT_EQ(writes[1].left(5), QByteArray::fromHex("000000000c"));

    dialog.S_Read->click();
    ASSERT_EQ(dialog.MemMessage->rowCount(), 2);
    // A public message has no person, so its name column is empty.
    EXPECT_EQ(dialog.MemMessage->item(0, TFrmMessage::ColName)->text(), QString());
    EXPECT_EQ(dialog.MemMessage->item(1, TFrmMessage::ColName)->text(), QStringLiteral("Wang"));
    EXPECT_EQ(dialog.MemMessage->item(1, TFrmMessage::ColText)->text(), QStringLiteral("For Wang"));
}

TEST_F(MessageDialog, DeletingStopsAtTheFirstFailureAndKeepsEveryRow)
{
    for (int i = 0; i < 3; ++i)
        addViaDialog(1, QString(), QStringLiteral("m%1").arg(i));
    dialog.S_Read->click();
    ASSERT_EQ(dialog.MemMessage->rowCount(), 3);
    // The fault makes a delete fail. With three rows selected, only two requests go out, and the
    // second one fails.
    sim->addFault({cmd::DeleteMessage, SimFault::ReturnCode, 1, 2, 1});
    selectRows(dialog.cxGrid1DBTableView1, {0, 1, 2});
    ui.setNextAnswer(true);
    dialog.S_Delsel->click();
    EXPECT_EQ(infos().back(), QStringLiteral("删除消息失败！"));
    // After the failure the grid keeps all three rows, even the one the terminal has already
    // deleted.
    EXPECT_EQ(dialog.MemMessage->rowCount(), 3);
    EXPECT_EQ(sent(cmd::DeleteMessage).size(), 2u) << "the third was never asked for";
    EXPECT_EQ(sim->snapshot().messages.count(0), 0u) << "the first is gone on the terminal";

    ui.setNextAnswer(true);
    dialog.S_Delall->click();
    // Delete-all sends a single 0xFF byte and clears both sides.
    EXPECT_EQ(sent(cmd::DeleteMessage).back(), QByteArray(1, '\xFF'));
    EXPECT_EQ(dialog.MemMessage->rowCount(), 0);
    EXPECT_TRUE(sim->snapshot().messages.empty());
}

TEST_F(DialogsOnSimulator, StatusSwitchingByWeekdayAndBySlot)
{
    const QStringList names{QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                            QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                            QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15")};
    TFrmSetStatus2 byWeekday;
    byWeekday.setStatusNames(names);
    // The weekday dialog only offers the first 8 of the 16 status names.
    EXPECT_EQ(byWeekday.C_Status[0]->count(), 8) << "statuses 0-7 only";
    byWeekday.readWeekday = [&](int d, WeekdaySwitch &out) {
        return onTerminal([&](const CommandContext &c) { return ReadStatusSwitch2(c, d, out); });
    };
    byWeekday.writeWeekday = [&](int d, const WeekdaySwitch &in) {
        return onTerminal([&](const CommandContext &c) { return WriteStatusSwitch2(c, d, in); });
    };
    byWeekday.S_Set->click();
    EXPECT_TRUE(sim->log().empty()) << "no weekday chosen";
    // No weekday chosen sent nothing. Index 1 now selects one.
    byWeekday.C_sn->setCurrentIndex(1); // Monday
    // Window n runs from (8+n):30 to (9+n):00 with status n. Window 0 therefore encodes as 08 1e
    // 09 00 00, hour 8, minute 30 (0x1e), hour 9, minute 0, status 0.
    for (int n = 0; n < 4; ++n) {
        byWeekday.DateTimePicker[2 * size_t(n)]->setTime(QTime(8 + n, 30));
        byWeekday.DateTimePicker[2 * size_t(n) + 1]->setTime(QTime(9 + n, 0));
        byWeekday.C_Status[size_t(n)]->setCurrentIndex(n);
    }
    byWeekday.DateTimePicker[8]->setTime(QTime(20, 0)); // window 5 has times but no status
    byWeekday.S_Set->click();
    const std::vector<QByteArray> writes = sent(cmd::WriteStatusSwitchEx);
    ASSERT_EQ(writes.size(), 1u);
    // 41 bytes = 1 weekday byte + 8 windows × 5 bytes. Window 3 starts at 1 + 3×5 = 16: 11:30 to
    // 12:00 with status 3.
    ASSERT_EQ(writes[0].size(), 41);
    EXPECT_EQ(quint8(writes[0][0]), 1);
    EXPECT_EQ(writes[0].mid(1, 5), QByteArray::fromHex("081e090000"));
    EXPECT_EQ(writes[0].mid(16, 5), QByteArray::fromHex("0b1e0c0003"));
    EXPECT_EQ(writes[0].mid(21, 20), QByteArray(20, '\0')) << "windows 5-8 without a status go as zeros";
    EXPECT_EQ(infos().back(), QStringLiteral("设置考勤状态切换成功"));

    TFrmSetStatus bySlot;
    bySlot.setStatusNames(names);
    EXPECT_EQ(bySlot.C_Status->count(), 16);
    bySlot.writeSlot = [&](int slot, const StatusSwitchSlot &in) {
        return onTerminal([&](const CommandContext &c) { return WriteStatusSwitch(c, slot, in); });
    };
    bySlot.readSlot = [&](int slot, StatusSwitchSlot &out) {
        return onTerminal([&](const CommandContext &c) { return ReadStatusSwitch(c, slot, out); });
    };
    // Remember how many messages were shown, to prove the next refusal shows none.
    const size_t told = size_t(infos().size());
    bySlot.C_sn->setCurrentIndex(2);
    bySlot.S_Set->click();
    EXPECT_TRUE(sent(cmd::WriteStatusSwitch).empty()) << "no status chosen: nothing sent";
    EXPECT_EQ(size_t(infos().size()), told) << "and nothing shown";
    // Status 15 with a Sunday start of 7:05 on the slot chosen above.
    bySlot.C_Status->setCurrentIndex(15);
    bySlot.DateTimePicker[12]->setTime(QTime(7, 5)); // Sunday start
    bySlot.S_Set->click();
    const std::vector<QByteArray> slotWrites = sent(cmd::WriteStatusSwitch);
    ASSERT_EQ(slotWrites.size(), 1u);
    EXPECT_EQ(quint8(slotWrites[0][0]), 3) << "item index + 1";
    EXPECT_EQ(quint8(slotWrites[0][29]), 15) << "the status at byte 29 of the request";
    // Clearing the status and the Sunday time first shows that S_Get fills both from the terminal
    // rather than leaving them as they were.
    bySlot.C_Status->setCurrentIndex(-1);
    bySlot.DateTimePicker[12]->setTime(QTime(0, 0));
    bySlot.S_Get->click();
    EXPECT_EQ(bySlot.C_Status->currentIndex(), 15) << "read back from byte 28 of the reply";
    EXPECT_EQ(bySlot.DateTimePicker[12]->time(), QTime(7, 5));
}

} // namespace
