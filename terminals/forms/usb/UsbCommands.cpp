/*
 * Binds the four USB-disk commands of the main window to one shared UsbCommands object, which
 * fills the window's drive box from the removable drives and starts disk transfers as jobs on the
 * progress window. Before it starts a job, run checks several things in order: that the box holds
 * a drive (refilling it once if not), that a data module exists, that no job or operation is
 * running, that the operator confirms, and, for a backup, that there are people to back up. The
 * ribbon stays disabled from posting until the job's completion callback enables it again. A hook
 * chained onto terminalTabShown refreshes the box each time the terminal tab appears.
 */
#include "terminals/forms/usb/UsbCommands.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/startup/StartupHooks.h"
#include "terminals/forms/TerminalCommandNames.h"
#include "terminals/usb/DiskBackup.h"
#include "terminals/usb/RemovableDrives.h"
#include "terminals/usb/UsbDiskJob.h"

#include <QAction>
#include <QComboBox>

namespace terminals {

namespace {

// Replaces the items with the drive roots, each kept as both text and data, and selects the last
// one; with no roots the index is -1, so nothing is selected.
void fillDrives(QComboBox *box, const usb::IRemovableDrives &drives)
{
    box->clear();
    for (const QString &root : drives.roots())
        box->addItem(root, root);
    box->setCurrentIndex(box->count() - 1);
}

class UsbCommands {
public:
    UsbCommands(core::MainFrame &window, core::JobProgressWindow &jobs, std::shared_ptr<usb::IRemovableDrives> drives,
                std::function<void()> peopleRestored)
        : m_window(window), m_jobs(jobs), m_drives(std::move(drives)), m_peopleRestored(std::move(peopleRestored))
    {
    }

    void refresh() { fillDrives(m_window.usbDrives(), *m_drives); }

    // The find-disk command: the list refilled, and a word when it stays empty.
    void find()
    {
        refresh();
        if (m_window.usbDrives()->count() == 0)
            core::ShowInfoBox(core::infoCaption(),
                              core::GetLangText(QStringLiteral("Message"), QStringLiteral("NoUsbDisk"), QStringLiteral("没有找到U盘！")), 1);
    }

    void run(usb::UsbTransfer transfer, const QString &commandName)
    {
        QComboBox *box = m_window.usbDrives();
        // An empty box is refilled once before the message, so a disk plugged in after the last
        // refresh is still found.
        if (box->count() == 0)
            refresh();
        if (box->count() == 0) {
            core::ShowInfoBox(core::infoCaption(),
                              core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg193"), QStringLiteral("请先插入U盘！")), 1);
            return;
        }
        // These cases return without any message, and before the confirmation is asked.
        if (!core::DM || m_jobs.runner().isBusy() || core::OpRunning)
            return;
        // Only an answer of 1 lets the transfer go on; any other answer cancels it.
        if (core::AskSure(core::confirmCaption(),
                          core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg0"), QStringLiteral("确定要继续吗？")))
            != 1)
            return;
        // Only a backup counts the people first, on the main connection, before any job is posted.
        if (transfer == usb::UsbTransfer::BackupPeople && usb::CountPeople(core::DM->ADOConnection1()) == 0) {
            core::ShowInfoBox(core::infoCaption(),
                              core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg197"), QStringLiteral("数据库中没有人员！")),
                              1);
            return;
        }
        // The item's data is preferred, and the visible text is used when the data is empty.
        const QString root = box->currentData().toString().isEmpty() ? box->currentText() : box->currentData().toString();
        QString caption = m_window.command(commandName)->text();
        // Only the first CR LF is removed from the command's text, so a two-line caption becomes
        // one line for the job's title.
        if (const qsizetype lineBreak = caption.indexOf(QLatin1String("\r\n")); lineBreak >= 0)
            caption.remove(lineBreak, 2);
        // The callback ignores the outcome: it always enables the ribbon again, and only after a
        // restore does it call peopleRestored, if one was given.
        auto job = std::make_unique<usb::UsbDiskJob>(transfer, root, usb::UsbTexts::load(), [this, transfer](usb::UsbOutcome) {
            m_window.setRibbonEnabled(true);
            if (transfer == usb::UsbTransfer::RestorePeople && m_peopleRestored)
                m_peopleRestored();
        });
        m_window.setRibbonEnabled(false);
        // When post refuses the job, the ribbon is enabled again here at once.
        if (!m_jobs.post(caption, std::move(job), core::DM->connectionInfo()))
            m_window.setRibbonEnabled(true);
    }

private:
    core::MainFrame &m_window;
    core::JobProgressWindow &m_jobs;
    std::shared_ptr<usb::IRemovableDrives> m_drives;
    std::function<void()> m_peopleRestored;
};

} // namespace

void InstallUsbCommands(core::MainFrame &window, core::JobProgressWindow &jobs,
                        std::shared_ptr<usb::IRemovableDrives> drives, std::function<void()> peopleRestored)
{
    // Lives as long as the window's command bindings.
    auto commands = std::make_shared<UsbCommands>(window, jobs, std::move(drives), std::move(peopleRestored));
    window.bindCommands({
        {cmd::U_Refresh, [commands] { commands->find(); }},
        {cmd::U_Record, [commands] { commands->run(usb::UsbTransfer::ReadRecords, cmd::U_Record); }},
        {cmd::U_Restore, [commands] { commands->run(usb::UsbTransfer::RestorePeople, cmd::U_Restore); }},
        {cmd::U_Backup, [commands] { commands->run(usb::UsbTransfer::BackupPeople, cmd::U_Backup); }},
    });
    core::StartupHooks &hooks = core::startupHooks();
    // The previous hook runs first. The refresh happens only while the commands object is still
    // alive, because the weak pointer does not keep it alive.
    hooks.terminalTabShown = [previous = hooks.terminalTabShown, weak = std::weak_ptr<UsbCommands>(commands)] {
        core::runHook(previous);
        if (const auto c = weak.lock())
            c->refresh();
    };
}

} // namespace terminals
