/*
 * Sets up the window tests' terminal: a simulated device given machine number 7 and model K8 and
 * served over TCP, plus its rows in the FingerClient and OpClient tables.
 */
#include "support/GateTerminal.h"

#include "support/simterminal/SimTcpServer.h"
#include "support/simterminal/SimTerminal.h"

#include <QSqlQuery>

namespace testsupport {

simterminal::SimTcpServer *startGateTerminal(simterminal::SimHost &host, const std::shared_ptr<simterminal::SimTerminal> &sim)
{
    sim->withState([](simterminal::SimState &s) {
        s.machineNo = 7;
        s.model = QStringLiteral("K8");
    });
    return host.startTcpServer(sim);
}

bool registerGateTerminal(QSqlDatabase db, quint16 port, int operatorId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort) "
                             "values (1, '7', 'Gate', 1, '127.0.0.1', ?)"));
    // The Clientid '7' in the statement matches the simulator's machine number, and the port is
    // bound as text.
    q.addBindValue(QString::number(port));
    if (!q.exec())
        return false;
    q.prepare(QStringLiteral("insert into OpClient (OPid, ClientNumber) values (?, 1)"));
    q.addBindValue(operatorId);
    // Fails at the first failed insert. A failed second insert leaves the FingerClient row in
    // place.
    return q.exec();
}

} // namespace testsupport
