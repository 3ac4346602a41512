#pragma once

#include "core/database/Dataset.h"
#include "core/database/DbConnection.h"
#include "core/database/Dialect.h"
#include "core/settings/ConnectionString.h"

#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <optional>
#include <vector>

namespace core {

// A language text: section, key, default. The data module's calculated fields take their words
// through it; the program points it at the current language file.
using LangTextFunction = std::function<QString(const QString &section, const QString &key, const QString &defaultText)>;

// The data module: the program's one database connection on the user-interface thread and the few
// shared datasets. Other threads open their own connection (ThreadDatabase) from connectionInfo().
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr); // the first one becomes DM
    ~TDM() override;

    // Opens the connection described by a connection string (DBConnStr). False when the string is
    // unusable, the database cannot be opened or is not one of this program's: the program then runs
    // without data, and the start-up shows [Resource] LinkDBError; lastError() holds the reason, lastFailure() its cause.
    bool Connect(const QString &dbConnStr, MissingSqliteFile missing = MissingSqliteFile::Create);
    bool ConnectTo(const DbConnectionInfo &info, MissingSqliteFile missing = MissingSqliteFile::Create);
    // Closes the connection and opens the one now stored, at the database page's request.
    bool Reconnect(const QString &dbConnStr);
    void Disconnect();

    bool connected() const { return m_connected; }
    const QString &lastError() const { return m_lastError; }
    // Why the last connect failed, as the operator is told it (None after a success).
    ConnectFailure lastFailure() const { return m_lastFailure; }
    // The files that cause names when not the database itself (DbOpenResult::files).
    const QStringList &lastFailureFiles() const { return m_lastFailureFiles; }
    // The last connect found its SQLite file open to other users (and made it owner-only, or could not).
    const QList<DatabaseFileOpenToOthers> &wasOpenToOthers() const { return m_wasOpenToOthers; }
    // The last successful connect made a new SQLite database from the creation script.
    bool databaseCreated() const { return m_created; }
    QSqlDatabase ADOConnection1() const;
    Dialect dialect() const { return m_dialect; }
    // The settings of the open connection, for the connections of other threads (a SQLite file by the
    // path it resolved to when opened).
    const DbConnectionInfo &connectionInfo() const { return m_info; }

    // Called once right after a new database was made, before anything else uses it (the
    // administrator's initial password is set here).
    void setDatabaseCreatedHook(std::function<void(QSqlDatabase &)> hook) { m_createdHook = std::move(hook); }
    void setLangText(LangTextFunction f) { m_langText = std::move(f); }

    // The scratch query.
    TDataset Qry{QStringLiteral("Qry")};

    // The punch records with their design SQL.
    TDataset Qryrecord;

    // Every dataset, the scratch one first.
    std::vector<TDataset *> datasets();
    TDataset *dataset(const QString &name);

    // While true, UserClass() computes nothing (the schedule page's select-all).
    bool SkipUserClassCalc = false;

    // Calculated fields.
    static std::optional<qint64> uid64(const QString &userid); // null for a non-number
    QString UserClass(int classFlag, const QString &userid);   // shift of today by ClassFlag
    QString Edittype(int opFlag) const;                        // 1 added, 2 changed, 3 deleted
    QString LeaveType(int leaveClassid);                       // 0 business trip, else the class name
    // The record query's text with the empty first column "_datetime" for the grid.
    static QString QryrecordBeforeOpen(const QString &sql);

signals:
    void connectionChanged(bool connected);

private:
    QString lang(const char *key, const char *defaultText) const;

    QString m_connectionName;
    DbConnectionInfo m_info;
    Dialect m_dialect;
    bool m_connected = false;
    bool m_created = false;
    QString m_lastError;
    ConnectFailure m_lastFailure = ConnectFailure::None;
    QStringList m_lastFailureFiles;
    QList<DatabaseFileOpenToOthers> m_wasOpenToOthers;
    std::function<void(QSqlDatabase &)> m_createdHook;
    LangTextFunction m_langText;
};

// The data module of the program.
extern TDM *DM;

} // namespace core
