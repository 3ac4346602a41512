/*
 * Owns a thread and a context object that lives on it. Every transport is made on that thread as a
 * child of the context through call(), which blocks the caller until it is done. All transports
 * are deleted on that thread when the host is destroyed.
 */
#include "support/simterminal/SimHost.h"

namespace simterminal {

SimHost::SimHost()
{
    m_thread.setObjectName(QStringLiteral("simterminal"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SimHost::~SimHost()
{
    // Transports are children of the context: delete them on their own thread.
    call([this] {
        // Copied before deleting, since each deletion removes a child from the context's list.
        const QObjectList children = m_context->children();
        qDeleteAll(children);
    });
    m_thread.quit();
    m_thread.wait();
    // Deleted only after the thread has finished, so nothing running on it still uses the context.
    delete m_context;
}

SimTcpServer *SimHost::startTcpServer(const std::shared_ptr<SimTerminal> &terminal)
{
    return call([this, terminal]() -> SimTcpServer * {
        auto *server = new SimTcpServer(terminal, m_context);
        if (server->listen())
            return server;
        delete server;
        return nullptr;
    });
}

SimSerialBus *SimHost::startSerialBus(const std::vector<std::shared_ptr<SimTerminal>> &terminals)
{
    return call([this, terminals]() -> SimSerialBus * {
        auto *bus = new SimSerialBus(terminals, m_context);
        if (bus->open())
            return bus;
        delete bus;
        return nullptr;
    });
}

SimClientConnector *SimHost::startClient(const std::shared_ptr<SimTerminal> &terminal, quint16 port,
                                         const SimClientOptions &options)
{
    return call([this, terminal, port, options]() -> SimClientConnector * {
        auto *client = new SimClientConnector(terminal, QHostAddress::LocalHost, port, options, m_context);
        client->start();
        return client;
    });
}

} // namespace simterminal
