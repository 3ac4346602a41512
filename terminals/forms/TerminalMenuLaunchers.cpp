/*
 * Launches the terminal list's per-row popup actions. Each launcher takes what it needs from the
 * clicked row and asks the drivers to open a single-command link to that terminal. Once the
 * terminal is reached, it shows a modal dialog whose callbacks each run one command on the open
 * link through CallOpenTerminal. Inside the dialogs, rows are found again by client number. A
 * firmware update first checks the chosen archive on a background runner owned by the main window,
 * then asks the operator, and only then runs the transfer as a job on the open terminal.
 */
#include "terminals/forms/TerminalMenuLaunchers.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/forms/MainFrame.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/MessagePeople.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/commands/UtilityCommands.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/firmware/FirmwareUpdate.h"
#include "terminals/forms/FrmChCard.h"
#include "terminals/forms/FrmChSid.h"
#include "terminals/forms/FrmGprs.h"
#include "terminals/forms/FrmMessage.h"
#include "terminals/forms/FrmPhotoMang.h"
#include "terminals/forms/FrmSetStatus.h"
#include "terminals/forms/FrmSetStatus2.h"
#include "terminals/forms/OpenTerminalCall.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/params/StatusList.h"
#include "terminals/photos/PhotoCommands.h"
#include "terminals/registry/MachineNumberChange.h"
#include "terminals/worker/TerminalWorker.h"

#include <QLineEdit>
#include <memory>

namespace terminals {

namespace {

QSqlDatabase database()
{
    // Falls back to a default-constructed QSqlDatabase when core::DM is null.
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

// The row of the terminal now (the list may have been refilled while the dialog was open).
void markOnline(const LauncherContext &c, int clientNumber, bool online)
{
    // A negative row means the terminal is no longer listed, and then nothing is marked.
    const int row = c.list.rowOfClientNumber(clientNumber);
    if (row >= 0)
        c.list.setOnline(row, online);
}

// Runs a dialog on the link the code opened: show(dialog parent) after the terminal was reached.
void launch(const LauncherContext &c, int code, int row, std::function<void()> show)
{
    // The callback gets the outcome of reaching the terminal; on failure the dialog is never
    // shown. c is copied but holds references, so the frame, list and drivers must outlive the
    // pending command.
    c.drivers.RunSingleCommand(code, row, [c, show = std::move(show)](bool ok) {
        if (ok)
            ShowOnOpenTerminal(c.drivers, show);
    });
}

// Wraps the command lambda as a std::function taking the CommandContext and runs it on the open
// link with the dialog as parent; the result is whatever CallOpenTerminal returns.
template <typename Work>
bool onTerminal(const LauncherContext &c, QWidget *dialog, Work work)
{
    return CallOpenTerminal(c.drivers, dialog, std::function<bool(const CommandContext &)>(work));
}

QStringList statusNames()
{
    QStringList names;
    // Names follow StatusList order, so entry i in the dialogs corresponds to StatusList[i].
    for (const TStatusEntry &e : StatusList)
        names << e.StatusText;
    return names;
}

// The package is checked on a runner of the window's own: a crafted archive takes time and memory
// to look into, and the window answers meanwhile.
core::JobRunner &firmwareChecks(QWidget *frame)
{
    static const QString name = QStringLiteral("firmware-check");
    // Looks among the frame's direct children by object name: the first call creates the runner as
    // a child of the frame, and later calls find and reuse that same runner.
    auto *runner = frame->findChild<core::JobRunner *>(name, Qt::FindDirectChildrenOnly);
    if (!runner) {
        runner = new core::JobRunner(name, frame);
        runner->setObjectName(name);
    }
    return *runner;
}

// The checked package goes to the terminal once the operator confirmed it.
void sendFirmware(const LauncherContext &c, int row, const FirmwareFile &file)
{
    // A failed check shows the fault text and sends nothing.
    if (!file.ok()) {
        core::ShowInfoBox(core::MsgCaption1, FirmwareFaultText(file), 2);
        return;
    }
    const QString description = FirmwareFileDescription(file);
    const QString question = description + QLatin1Char('\n')
        + core::messageText("FirmwareConfirm", "确定要把这个固件发送到终端并安装吗？（无法校验厂商签名）");
    // Any answer other than 1 cancels the update.
    if (core::AskSure(core::MsgCaption2, question) != 1)
        return;
    const QString caption = c.list.item(row).caption();
    const QString title = core::GetLangText(QStringLiteral("FrmMain"), QStringLiteral("S_updatever.Caption"),
                                            QStringLiteral("Update Firmware"));
    const FirmwareTexts texts = FirmwareTexts::current();
    const qint64 timeoutSecs = FirmwareTimeoutSecs();
    // The first stage only opens the link for FirmwareUpdate; the transfer runs as a job only when
    // that succeeds. Everything the job needs is captured by value, so it outlives this function.
    c.drivers.RunSingleCommand(single::FirmwareUpdate, row, [c, title, file, texts, timeoutSecs, description, caption](bool ok) {
        if (!ok)
            return;
        c.drivers.RunOnOpenTerminal(title, file.blocks + 1, [=](const CommandContext &ctx, TerminalJobContext &job) {
            // Name, size and SHA-256 of what is sent go to the memo and the operation log.
            ctx.line(description);
            job.opLog(caption + QLatin1Char(' ') + description);
            FirmwareWait wait;
            wait.timeoutSecs = timeoutSecs;
            // Sleeps during the update go through job.wait, and its result is handed back to
            // UpdateFirmware.
            wait.sleep = [&job](int ms) { return job.wait(ms); };
            const FirmwareOutcome outcome = UpdateFirmware(ctx, file, wait, texts);
            // The outcome text is logged after UpdateFirmware returns, whatever the outcome.
            job.opLog(caption + QLatin1Char(' ') + FirmwareOutcomeText(outcome, texts));
        });
    });
}

} // namespace

void S_updateverClick(const LauncherContext &c, int row)
{
    core::JobRunner &checks = firmwareChecks(c.frame.frameWidget());
    // Only one check runs at a time: while the runner is busy, a notice is shown and no file
    // chooser opens.
    if (checks.isBusy()) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("FirmwareChecking", "正在检查固件文件，请稍候"), 1);
        return;
    }
    core::FileChoice choice;
    choice.parent = c.frame.frameWidget();
    choice.filter = core::messageText("FirmwareFilter", "固件文件 (*.zip)|*.zip");
    const QString path = core::ChooseFile(choice);
    // An empty path means the chooser was cancelled.
    if (path.isEmpty())
        return;
    // Nothing reaches the terminal before the file passed its checks and the operator confirmed it.
    auto file = std::make_shared<FirmwareFile>();
    // The check writes into the shared FirmwareFile on the runner, and the end callback reads it
    // afterwards; the shared_ptr keeps it alive between the two. Only a job ending without an
    // error reaches sendFirmware, with the row captured at the click.
    checks.post(core::callJob([path, file](core::JobContext &) { *file = CheckFirmwareFile(path); },
                              [c, row, file](const core::JobEnd &end) {
                                  if (end.error.isEmpty())
                                      sendFirmware(c, row, *file);
                              }));
}

void S_MessageClick(const LauncherContext &c, int row)
{
    launch(c, single::Messages, row, [c] {
        // The callbacks capture dialog and c by reference; this works because they are called only
        // during dialog.exec(), while both exist.
        TFrmMessage dialog(c.frame.frameWidget());
        dialog.listMessages = [&](std::vector<TMemMessageRow> &rows) {
            return onTerminal(c, &dialog, [&rows](const CommandContext &ctx) { return ReadMessageList(ctx, rows); });
        };
        dialog.readText = [&](int id, QString &text) {
            return onTerminal(c, &dialog, [id, &text](const CommandContext &ctx) { return ReadMessageText(ctx, id, text); });
        };
        dialog.addMessage = [&](const OutgoingMessage &m) {
            return onTerminal(c, &dialog, [m](const CommandContext &ctx) { return WriteMessage(ctx, m); });
        };
        dialog.deleteMessage = [&](int id) {
            return onTerminal(c, &dialog, [id](const CommandContext &ctx) { return DeleteMessage(ctx, id); });
        };
        // Person lookups go to the program database, not to the terminal.
        dialog.personExists = [](const QString &userId) { return PersonExists(database(), userId); };
        dialog.person = [](const QString &userId) {
            const MessagePerson p = LookUpMessagePerson(database(), userId);
            return std::make_pair(p.name, p.department);
        };
        dialog.exec();
    });
}

void S_switchstatusClick(const LauncherContext &c, int row)
{
    // The client number is taken at the click because the row index can change before the dialog
    // appears.
    const int clientNumber = c.list.item(row).subItems[subitem::ClientNumber].toInt();
    launch(c, single::StatusSwitching, row, [c, clientNumber] {
        // The model was read when the terminal was reached: by weekday when it has feature 33.
        const int r = c.list.rowOfClientNumber(clientNumber);
        const QString model = r >= 0 ? c.list.subItem(r, subitem::Model) : QString();
        const QString firmware = r >= 0 ? c.list.subItem(r, subitem::DeviceInfo) : QString();
        // If the terminal has left the list, model and firmware are empty strings, and
        // ModelHasFeature decides on those.
        if (ModelHasFeature(model, feature::StatusSwitchingEx, firmware)) {
            TFrmSetStatus2 dialog(c.frame.frameWidget());
            dialog.setStatusNames(statusNames());
            dialog.readWeekday = [&](int weekday, WeekdaySwitch &out) {
                return onTerminal(c, &dialog, [weekday, &out](const CommandContext &ctx) { return ReadStatusSwitch2(ctx, weekday, out); });
            };
            dialog.writeWeekday = [&](int weekday, const WeekdaySwitch &in) {
                return onTerminal(c, &dialog, [weekday, in](const CommandContext &ctx) { return WriteStatusSwitch2(ctx, weekday, in); });
            };
            dialog.exec();
            // Terminals with the feature get the weekday dialog and stop here; all others fall
            // through to the slot dialog.
            return;
        }
        TFrmSetStatus dialog(c.frame.frameWidget());
        dialog.setStatusNames(statusNames());
        dialog.readSlot = [&](int slot, StatusSwitchSlot &out) {
            return onTerminal(c, &dialog, [slot, &out](const CommandContext &ctx) { return ReadStatusSwitch(ctx, slot, out); });
        };
        dialog.writeSlot = [&](int slot, const StatusSwitchSlot &in) {
            return onTerminal(c, &dialog, [slot, in](const CommandContext &ctx) { return WriteStatusSwitch(ctx, slot, in); });
        };
        dialog.exec();
    });
}

void MachineNumberClick(const LauncherContext &c, int row)
{
    const int clientNumber = c.list.item(row).subItems[subitem::ClientNumber].toInt();
    launch(c, single::MachineNumber, row, [c, clientNumber] {
        // The number before the change is taken from the terminal's current row, with std::max
        // keeping the index at 0 or above.
        const auto oldNumber = quint32(c.list.machineFromRow(std::max(c.list.rowOfClientNumber(clientNumber), 0)).MachineNo);
        TfrmChSid dialog(c.frame.frameWidget());
        // The edit starts with the number read from the terminal when the link was opened.
        dialog.edt1->setText(c.drivers.OpenTerminalReads().machineNumber);
        dialog.isTaken = [](quint32 number) { return MachineNumberTaken(database(), number); };
        // The optional hooks bracket the write: before runs ahead of sending, and after receives
        // the write's result whether or not it succeeded.
        dialog.write = [&](quint32 number) {
            if (c.machineNumber.before)
                c.machineNumber.before(oldNumber, number);
            const bool ok =
                onTerminal(c, &dialog, [number](const CommandContext &ctx) { return WriteTerminalNumber(ctx, number); });
            if (c.machineNumber.after)
                c.machineNumber.after(oldNumber, number, ok);
            return ok;
        };
        dialog.onWritten = [&](quint32 number) {
            // The terminal has the number; a database that refused it is said.
            if (QString error; !StoreMachineNumber(database(), clientNumber, number, &error))
                core::ShowInfoBox(
                    core::MsgCaption1,
                    core::FormatLangText(core::messageText("TerminalSaveFailed", "终端保存失败：%s"), {error}), 2);
            // The list shows the new number under ClientID and marks the terminal online, since it
            // has just answered.
            const int r = c.list.rowOfClientNumber(clientNumber);
            if (r >= 0) {
                c.list.setSubItem(r, subitem::ClientID, QString::number(number));
                c.list.setOnline(r, true);
            }
        };
        // A failed write marks the terminal offline in the list.
        dialog.onWriteFailed = [&] { markOnline(c, clientNumber, false); };
        dialog.exec();
    });
}

void ManagementCardsClick(const LauncherContext &c, int row)
{
    const int clientNumber = c.list.item(row).subItems[subitem::ClientNumber].toInt();
    launch(c, single::AdministratorCards, row, [c, clientNumber] {
        // The dialog starts with the add and delete card values read when the link was opened.
        const SingleCommandReads reads = c.drivers.OpenTerminalReads();
        TfrmChCard dialog(c.frame.frameWidget());
        dialog.edt1->setText(reads.addCard);
        dialog.edt2->setText(reads.deleteCard);
        dialog.write = [&](const QString &add, const QString &del) {
            return onTerminal(c, &dialog, [add, del](const CommandContext &ctx) { return WriteManagementCards(ctx, add, del); });
        };
        dialog.onOnline = [&](bool online) { markOnline(c, clientNumber, online); };
        dialog.exec();
    });
}

void PhotosClick(const LauncherContext &c, int row)
{
    // The row's machine number picks the photo folder inside the program folder.
    const auto machineNo = quint32(c.list.machineFromRow(row).MachineNo);
    launch(c, single::Photos, row, [c, machineNo] {
        Tfrmphotomang dialog(c.frame.frameWidget(), PhotoStore::inProgramFolder(machineNo));
        dialog.listPhotos = [&](std::vector<QByteArray> &keys) {
            return onTerminal(c, &dialog, [&keys](const CommandContext &ctx) {
                int count = 0;
                // The count is read first, then that many keys; && stops at the first failing
                // read.
                return ReadPhotoCount(ctx, count) && ReadPhotoKeys(ctx, count, keys);
            });
        };
        dialog.fetchPhoto = [&](const QByteArray &key, QByteArray &jpeg) {
            return onTerminal(c, &dialog, [key, &jpeg](const CommandContext &ctx) { return ReadPhoto(ctx, key, jpeg); });
        };
        dialog.deletePhoto = [&](const QByteArray &key) {
            onTerminal(c, &dialog, [key](const CommandContext &ctx) {
                // The delete result is dropped and the lambda returns true, since these callbacks
                // report nothing back to the dialog.
                DeletePhoto(ctx, key);
                return true;
            });
        };
        dialog.deleteAllPhotos = [&] {
            onTerminal(c, &dialog, [](const CommandContext &ctx) {
                DeleteAllPhotos(ctx);
                return true;
            });
        };
        dialog.personName = [](quint64 userId) { return PhotoPersonName(database(), userId); };
        dialog.exec();
    });
}

void MobileNetworkClick(const LauncherContext &c, int row)
{
    const int clientNumber = c.list.item(row).subItems[subitem::ClientNumber].toInt();
    launch(c, single::MobileNetwork, row, [c, clientNumber] {
        Tfrmgprs dialog(c.frame.frameWidget());
        // The dialog is filled from the mobile record read when the link was opened, and it writes
        // back a whole record.
        dialog.load(MobileSettingsFromRecord(c.drivers.OpenTerminalReads().mobileRecord));
        dialog.write = [&](const QByteArray &record) {
            return onTerminal(c, &dialog, [record](const CommandContext &ctx) { return WriteMobileNet(ctx, record); });
        };
        dialog.onOnline = [&](bool online) { markOnline(c, clientNumber, online); };
        dialog.exec();
    });
}

} // namespace terminals
