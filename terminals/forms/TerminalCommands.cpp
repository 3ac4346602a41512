/*
 * Wires the terminal tab's communication commands to batch jobs and ties the job runner's busy
 * state to the main window. Plain commands map a ribbon name to a batch code with no inputs. The
 * record query reads its dates and user id from the window's query widgets each time it runs.
 * While the runner reports busy, the ribbon and the personnel and terminal widgets are disabled,
 * and they are re-enabled when it reports idle.
 */
#include "terminals/forms/TerminalCommands.h"

#include "core/dialogs/DateRangeCheck.h"
#include "core/forms/MainFrame.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/TerminalCommandNames.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTreeWidget>

namespace terminals {

void InstallTerminalCommands(core::MainFrame &window, TerminalDrivers &drivers, TerminalJobRunner &runner)
{
    // drivers is captured by reference in every binding, so it must outlive the window's commands.
    const auto batchCommand = [&drivers](const QString &name, int code) -> core::CommandBinding {
        return {name, [&drivers, code] { drivers.RunBatchCommand(code); }};
    };
    // The record query reads the user id as typed; a start after the end does nothing.
    const core::TerminalRecordQuery query = window.terminalRecordQuery();
    // The pattern also matches an empty string, so an empty user id is accepted and passed on as
    // typed.
    query.userId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), query.userId));
    window.bindCommands({
        batchCommand(cmd::S_ReadNewRec, batch::ReadNewRecords),
        batchCommand(cmd::S_ReadRec, batch::ReadAllRecords),
        batchCommand(cmd::S_SyncTime, batch::SyncTime),
        batchCommand(cmd::S_Init, batch::InitMachine),
        batchCommand(cmd::S_DelRec, batch::ClearRecords),
        batchCommand(cmd::S_Backup, batch::BackupUsersWithTemplates),
        batchCommand(cmd::S_Restore, batch::RestoreUsers),
        {cmd::S_ReadRecord,
         [query, &drivers] {
             // The dates are read when the command runs, not when it is installed.
             const QDate from = query.from->date();
             const QDate to = query.to->date();
             if (!core::DateRangeInOrder(from, to))
                 return;
             BatchInputs inputs;
             inputs.query = RecordQuery{query.userId->text(), from, to};
             drivers.RunBatchCommand(batch::QueryRecords, inputs);
         }},
    });

    // The frame widget is the connection's context, so the connection ends when that widget is
    // destroyed.
    QObject::connect(&runner, &TerminalJobRunner::busyChanged, window.frameWidget(), [&window](bool busy) {
        window.setRibbonEnabled(!busy);
        const core::PersonnelArea personnel = window.personnelArea();
        const core::TerminalListPanel terminals = window.terminalListPanel();
        // The widgets are fetched on each change, and any the window does not provide (null) are
        // skipped.
        for (QWidget *w : std::initializer_list<QWidget *>{personnel.people, personnel.departments, terminals.terminals,
                                                            terminals.deviceGroups})
            if (w)
                w->setEnabled(!busy);
    });
}

} // namespace terminals
