/*
 * Runs a people batch on a given set of terminals by rewriting the shared terminal list. It
 * reloads the operator's terminals, ticks exactly the rows whose client numbers are in the set,
 * and then starts the batch with the confirmation already answered. A one-shot connection to the
 * job runner's finished signal calls then() when the batch ends normally.
 */
#include "terminals/forms/PeopleBatchOnTerminals.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/operators/LoginUser.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <memory>

namespace terminals {

bool RunPeopleBatchOn(TerminalSide &side, int code, const std::set<int> &clientNumbers, const PeopleSelection &people,
                      std::function<void()> then)
{
    MachineListModel &list = side.machineList();
    // Without a data module the list is not reloaded, and only the ticks of the rows already
    // present are recomputed.
    if (core::DM)
        list.FillMachineList(core::DM->ADOConnection1(), MachineListScope::OperatorTerminals, core::LoginUser.OPid);
    for (int row = 0; row < list.rowCount(); ++row)
        list.setChecked(row, clientNumbers.count(list.machineFromRow(row).ClientNumber) > 0);
    if (list.CountCheckedMachines() == 0) {
        if (then)
            then();
        return true;
    }

    BatchInputs inputs;
    inputs.people = people;
    core::SureChecked = 1; // asked already: the operator pressed OK in the rights dialog
    const bool started = side.drivers().RunBatchCommand(code, inputs);
    // Set to 2 after the call, whether or not the batch started.
    core::SureChecked = 2;
    if (started && then) {
        // The connection is held in a shared_ptr that its own slot captures, so the slot
        // disconnects itself on the first finished signal. As a result, then() runs at most once,
        // and not when stopped is true.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&side.jobs(), &TerminalJobRunner::finished,
                                       [connection, then = std::move(then)](bool stopped) {
                                           QObject::disconnect(*connection);
                                           if (!stopped)
                                               then();
                                       });
    }
    return started;
}

} // namespace terminals
