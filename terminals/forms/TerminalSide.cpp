/*
 * Builds and wires the terminal side of the main window. The machine list, one worker and its job
 * runner come first, then real-time monitoring, the drivers, the command handlers, the access
 * page, the terminal dialogs and the registry panel, each taking objects made before it. It also
 * fills core startup hooks for the list fill, the discovery reset, the UDP stop and the server
 * stop. Destruction shuts the worker down, empties the two hooks that point at the registry, and
 * destroys the registry and real-time objects before the remaining members.
 */
#include "terminals/forms/TerminalSide.h"

#include "core/database/DataModule.h"
#include "core/forms/MainFrame.h"
#include "core/operators/LoginUser.h"
#include "core/settings/BaseSet.h"
#include "core/settings/CoreSettings.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/StartupHooks.h"
#include "platform/IniFile.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/access/AccessPage.h"
#include "terminals/forms/MachineListView.h"
#include "terminals/forms/TerminalCommands.h"
#include "terminals/forms/TerminalDialogs.h"
#include "terminals/forms/TerminalRealTime.h"
#include "terminals/forms/TerminalRegistryPanel.h"
#include "terminals/server/TerminalServer.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"
#include "terminals/worker/TerminalWorker.h"

namespace terminals {

namespace {

// Milliseconds the worker gets to end, both at exit and in the destructor.
constexpr int kWorkerShutdownMs = 3000;

// The session options, connection info and timezone are read each time the drivers call these
// functions. Connection info is nullopt when there is no data module or its connection is closed.
// The last member is left empty.
DriverEnvironment driverEnvironment(core::MainFrame &frame)
{
    return DriverEnvironment{
        [&frame] { return SessionOptions::standard(core::BaseSet, &frame.attIni()); },
        []() -> std::optional<core::DbConnectionInfo> {
            if (!core::DM || !core::DM->ADOConnection1().isOpen())
                return std::nullopt;
            return core::DM->connectionInfo();
        },
        [&frame] { return core::CoreSettings::Timezone.read(frame.attIni()); },
        {}};
}

} // namespace

// Members are initialized in declaration order, so m_worker already exists when m_jobs is built
// from it.
TerminalSide::TerminalSide(core::MainFrame &frame)
    : m_machineList(std::make_unique<MachineListModel>()),
      m_worker(std::make_unique<TerminalWorker>()),
      m_jobs(std::make_unique<TerminalJobRunner>(*m_worker))
{
    defineMemMessage(m_messages);
    bindMachineListView(frame.terminalListPanel().terminals, m_machineList.get());
    core::StartupHooks &hooks = core::startupHooks();
    hooks.fillMachineList = [list = m_machineList.get()] {
        list->FillMachineList(core::DM->ADOConnection1(), MachineListScope::OperatorTerminals, core::LoginUser.OPid);
    };

    // Made in the body because each needs the list, the worker and the jobs built above.
    m_realTime = std::make_unique<TerminalRealTime>(frame, *m_machineList, *m_worker, *m_jobs);
    m_drivers = std::make_unique<TerminalDrivers>(*m_machineList, *m_worker, *m_jobs, driverEnvironment(frame));
    InstallTerminalCommands(frame, *m_drivers, *m_jobs);
    InstallAccessPage(frame, [drivers = m_drivers.get()] { drivers->RunBatchCommand(batch::UpdateAccessRights); });
    TerminalServer &server = m_realTime->server();
    // The machine-number dialog first tells the server to expect the renumbering. When the number
    // was written to the terminal the server is told it changed; otherwise it is told the number
    // was kept.
    InstallTerminalDialogs(frame, *m_machineList, *m_drivers,
                           {[&server](quint32 oldNo, quint32 newNo) { server.expectMachineNumber(oldNo, newNo); },
                            [&server](quint32 oldNo, quint32 newNo, bool written) {
                                if (written)
                                    server.machineNumberChanged(oldNo, newNo);
                                else
                                    server.machineNumberKept(oldNo, newNo);
                            }});
    m_registry = std::make_unique<TerminalRegistryPanel>(frame, *m_machineList, *m_drivers, *m_realTime);
    hooks.resetDiscoveryLists = [registry = m_registry.get()] { registry->discovery().resetLists(); };
    hooks.stopUdpListener = [registry = m_registry.get()] { registry->discovery().stop(); };

    // At exit (Closing is already set) the server stops and the running terminal job ends at its
    // next wait. The database page stops the server too, without closing: the worker stays.
    hooks.stopServer = [previous = hooks.stopServer, worker = m_worker.get()] {
        core::runHook(previous);
        if (core::Closing)
            worker->shutdown(kWorkerShutdownMs);
    };
}

TerminalSide::~TerminalSide()
{
    m_worker->shutdown(kWorkerShutdownMs);
    core::StartupHooks &hooks = core::startupHooks();
    // These two hooks hold the registry's pointer, so they are emptied before it is destroyed.
    hooks.resetDiscoveryLists = {};
    hooks.stopUdpListener = {};
    // After the worker has stopped, the registry and then real-time are destroyed here. The
    // drivers, job runner, worker and list follow as members.
    m_registry.reset();
    m_realTime.reset();
}

} // namespace terminals
