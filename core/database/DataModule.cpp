/*
 * Keeps the user-interface thread's database connection and its shared datasets, and computes the
 * grid's calculated fields. ConnectTo disconnects first, opens through openDatabase and records
 * the outcome for lastError and its kin. On success it runs the creation hook and attaches every
 * dataset before signalling. Disconnect reverses this: the datasets detach, then the named
 * connection closes. The calculated fields query the open connection and give empty text when it
 * is closed or nothing is found.
 */
#include "core/database/DataModule.h"

#include "platform/Clock.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace core {

TDM *DM = nullptr;

namespace {

int g_instances = 0;

} // namespace

TDM::TDM(QObject *parent)
    : QObject(parent), Qryrecord(QStringLiteral("Qryrecord"), QStringLiteral("select * from Checkinout"))
{
    // Each instance needs its own Qt connection name. Because of the post-increment, the first
    // instance gets "ADOConnection1" and the second gets "ADOConnection1-2", since arg receives
    // the count already incremented.
    m_connectionName =
        g_instances++ == 0 ? QStringLiteral("ADOConnection1") : QStringLiteral("ADOConnection1-%1").arg(g_instances);
    Qryrecord.setBeforeOpen(&TDM::QryrecordBeforeOpen);
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    Disconnect();
    if (DM == this)
        DM = nullptr;
}

std::vector<TDataset *> TDM::datasets()
{
    return {&Qry, &Qryrecord};
}

TDataset *TDM::dataset(const QString &name)
{
    for (TDataset *d : datasets())
        if (d->name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

bool TDM::Connect(const QString &dbConnStr, MissingSqliteFile missing)
{
    const auto info = parseConnectionString(dbConnStr);
    if (!info) {
        Disconnect();
        m_lastError = QStringLiteral("the connection string cannot be read");
        m_lastFailure = ConnectFailure::Other;
        m_lastFailureFiles.clear();
        m_wasOpenToOthers.clear();
        return false;
    }
    return ConnectTo(*info, missing);
}

bool TDM::ConnectTo(const DbConnectionInfo &info, MissingSqliteFile missing)
{
    // Closing first detaches the datasets and frees the connection name that openDatabase reuses.
    // The outcome fields below are written on failure too, so they describe this attempt.
    Disconnect();
    const DbOpenResult r = openDatabase(info, m_connectionName, missing);
    m_lastError = r.error;
    m_lastFailure = r.failure;
    m_lastFailureFiles = r.files;
    m_wasOpenToOthers = r.wasOpenToOthers;
    m_created = r.created;
    if (!r.ok)
        return false;
    // Only a successful open replaces the stored settings, so after a failure connectionInfo()
    // still returns those of the last connection that opened.
    m_info = info;
    // Other threads open the file this connection resolved to, not whatever the path leads to later.
    if (info.isSqlite() && !r.sqliteFile.isEmpty())
        m_info.database = r.sqliteFile;
    QSqlDatabase db = ADOConnection1();
    m_dialect = Dialect::of(db);
    // The hook runs before any dataset is attached, so nothing reads the new database before it is
    // prepared.
    if (m_created && m_createdHook)
        m_createdHook(db);
    for (TDataset *d : datasets())
        d->attach(db);
    m_connected = true;
    emit connectionChanged(true);
    return true;
}

bool TDM::Reconnect(const QString &dbConnStr)
{
    return Connect(dbConnStr);
}

void TDM::Disconnect()
{
    for (TDataset *d : datasets())
        d->detach();
    // contains() makes a repeated Disconnect, or one before any Connect, skip the close; the
    // signal goes out only when the state really changes.
    if (QSqlDatabase::contains(m_connectionName))
        closeDatabase(m_connectionName);
    if (m_connected) {
        m_connected = false;
        emit connectionChanged(false);
    }
}

QSqlDatabase TDM::ADOConnection1() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString TDM::lang(const char *key, const char *defaultText) const
{
    const QString def = QString::fromUtf8(defaultText);
    return m_langText ? m_langText(QStringLiteral("Resource"), QString::fromLatin1(key), def) : def;
}

std::optional<qint64> TDM::uid64(const QString &userid)
{
    bool ok = false;
    // Surrounding blanks are ignored: " 42 " gives 42, while "4a" or an empty id gives nullopt.
    const qint64 v = userid.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString TDM::UserClass(int classFlag, const QString &userid)
{
    if (SkipUserClassCalc)
        return {};
    // Flags 2 and 0 need no database; any other flag looks up today's shift.
    if (classFlag == 2)
        return lang("ScheduleType3", "智能排班");
    if (classFlag == 0)
        return lang("ScheduleType1", "不排班");
    if (!m_connected)
        return {};
    const DbDateText today = DbDateText::fromDate(platform::Clock::now().date());
    QSqlQuery q(ADOConnection1());
    // This finds the shift whose date range covers today. Where ranges overlap, the one beginning
    // latest wins, since only the first row is read.
    q.prepare(QStringLiteral("Select Schid from Usershift where Userid=:Userid and BeginDate<=:BeginDate "
                             "and EndDate>=:EndDate order by BeginDate desc"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    bindDateText(q, QStringLiteral(":BeginDate"), today);
    bindDateText(q, QStringLiteral(":EndDate"), today);
    if (!q.exec() || !q.next())
        return {};
    const QVariant schid = q.value(0);
    // finish() releases the first result before the same query object is prepared again.
    q.finish();
    q.prepare(QStringLiteral("Select Schname from Schedule where Schid=:Schid"));
    q.bindValue(QStringLiteral(":Schid"), schid);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

QString TDM::Edittype(int opFlag) const
{
    switch (opFlag) {
    case 1: return lang("RecordEditType1", "增加");
    case 2: return lang("RecordEditType2", "修改");
    case 3: return lang("RecordEditType3", "删除");
    default: return {};
    }
}

QString TDM::LeaveType(int leaveClassid)
{
    if (leaveClassid == 0)
        return lang("Beaway", "公出");
    if (!m_connected)
        return {};
    QSqlQuery q(ADOConnection1());
    q.prepare(QStringLiteral("Select Classname from LeaveClass where Classid=:Classid"));
    q.bindValue(QStringLiteral(":Classid"), leaveClassid);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

QString TDM::QryrecordBeforeOpen(const QString &sql)
{
    // Only the statement's own leading SELECT (after DISTINCT when present) gets the column, so a
    // sub-select, a column such as "Selected" or a quoted word stays as written.
    static const QRegularExpression lead(QStringLiteral("^(\\s*select\\s+(?:distinct\\s+)?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = lead.match(sql);
    if (!m.hasMatch())
        return sql;
    // captured(1) keeps the matched blank, so "SELECT DISTINCT a FROM t" becomes "SELECT DISTINCT
    // ''as _datetime, a FROM t"; text that does not start with SELECT is returned unchanged.
    return m.captured(1) + QStringLiteral("''as _datetime, ") + sql.mid(m.capturedEnd(1));
}

} // namespace core
