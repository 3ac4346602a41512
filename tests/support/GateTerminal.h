#pragma once

#include "support/simterminal/SimHost.h"

#include <QSqlDatabase>
#include <memory>

namespace testsupport {

// The window tests' terminal: a simulated "K8" with machine number 7 listening on 127.0.0.1 (null
// when it cannot listen), and its registration as terminal 1 "Gate" (TCP) of an operator.
simterminal::SimTcpServer *startGateTerminal(simterminal::SimHost &host, const std::shared_ptr<simterminal::SimTerminal> &sim);
bool registerGateTerminal(QSqlDatabase db, quint16 port, int operatorId);

} // namespace testsupport
