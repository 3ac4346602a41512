#pragma once

#include "support/simterminal/SimClientConnector.h"
#include "support/simterminal/SimSerialBus.h"
#include "support/simterminal/SimTcpServer.h"

#include <QThread>
#include <type_traits>

namespace simterminal {

// Runs simulated terminals on a thread of their own, so that a test can drive them with blocking
// calls from its own thread. Transports are made on that thread and live until the host ends.
class SimHost {
public:
    SimHost();
    ~SimHost();
    SimHost(const SimHost &) = delete;
    SimHost &operator=(const SimHost &) = delete;

    // Runs f on the simulator's thread and returns its result.
    template <typename F>
    auto call(F &&f)
    {
        using R = std::invoke_result_t<F>;
        if (QThread::currentThread() == &m_thread)
            return f();
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(m_context, std::forward<F>(f), Qt::BlockingQueuedConnection);
        } else {
            R result{};
            QMetaObject::invokeMethod(m_context, std::forward<F>(f), Qt::BlockingQueuedConnection, &result);
            return result;
        }
    }

    // A terminal the program reaches over TCP; nullptr when it cannot listen.
    SimTcpServer *startTcpServer(const std::shared_ptr<SimTerminal> &terminal);
    // Terminals on one serial line; nullptr when no pseudo-terminal is to be had.
    SimSerialBus *startSerialBus(const std::vector<std::shared_ptr<SimTerminal>> &terminals);
    // A terminal in client mode connecting to the program's server on 127.0.0.1.
    SimClientConnector *startClient(const std::shared_ptr<SimTerminal> &terminal, quint16 port,
                                    const SimClientOptions &options = {});

private:
    QThread m_thread;
    QObject *m_context = nullptr;
};

} // namespace simterminal
