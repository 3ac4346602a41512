#pragma once

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace terminals {

// A terminal registered with link mode 4: the only ones whose pushed records are stored.
struct ClientModeTerminal {
    qint64 machineNo = 0;
    int clientNumber = 0;
    QString clientName;
    int recStatus = 0;
    QString model; // empty until an operation read it: the long-user-id rule is then left out
};

// The registered client-mode terminals by their frame id. The server thread reads it for every
// frame, the user-interface thread replaces it when terminals are added, edited or deleted.
class ClientModeDirectory {
public:
    void replace(QHash<quint32, ClientModeTerminal> terminals);
    std::optional<ClientModeTerminal> find(quint32 terminalId) const;
    void setModel(qint64 machineNo, const QString &model);
    // A terminal about to take a new machine number is known under both ids until renumber (the
    // old id goes) or forget (the new one goes), so that its frames under either id are trusted.
    void addAlias(quint32 oldId, quint32 newId);
    void renumber(quint32 oldId, quint32 newId);
    void forget(quint32 terminalId);
    int size() const;

private:
    mutable QMutex m_mutex;
    QHash<quint32, ClientModeTerminal> m_terminals;
};

// The FingerClient rows with link mode 4 by frame id; nothing when the query fails.
std::optional<QHash<quint32, ClientModeTerminal>> LoadClientModeTerminals(const QSqlDatabase &db);

// True when at least one terminal connects to the program (the server is needed).
bool AnyClientModeTerminal(const QSqlDatabase &db);

} // namespace terminals
