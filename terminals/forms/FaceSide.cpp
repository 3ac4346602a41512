/*
 * Connects the face server's live records to the main window: stored punches reach the real-time
 * monitor, terminals coming online are marked in the machine list, and the registry can ask for
 * the last connected serial.
 */
#include "terminals/forms/FaceSide.h"

#include "core/database/DataModule.h"
#include "terminals/face/FaceLiveRecords.h"
#include "terminals/forms/TerminalRealTime.h"
#include "terminals/forms/TerminalRegistryPanel.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"

#include <QPointer>

namespace terminals {

FaceSide::FaceSide(TerminalSide &terminals, IFaceServer &server)
    : m_live(std::make_unique<FaceLiveRecords>(
          server, [] { return core::DM ? core::DM->ADOConnection1() : QSqlDatabase(); }))
{
    QObject::connect(m_live.get(), &FaceLiveRecords::punchStored, &terminals.realTime().monitor(),
                     &RealTimeMonitor::showPunch);
    MachineListModel *list = &terminals.machineList();
    QObject::connect(m_live.get(), &FaceLiveRecords::terminalOnline, list, [list](int clientNumber) {
        // A client number with no row in the list is ignored.
        if (const int row = list->rowOfClientNumber(clientNumber); row >= 0)
            list->setOnline(row, true);
    });
    // Either side may go first at exit.
    terminals.registry().lastFaceSerial = [live = QPointer<FaceLiveRecords>(m_live.get())] {
        // The guarded pointer goes null once the live records are destroyed, and the registry then
        // gets "0" instead of reaching a freed object.
        return live ? live->lastConnectedSerial() : QStringLiteral("0");
    };
}

FaceSide::~FaceSide() = default;

} // namespace terminals
