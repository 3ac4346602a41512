/*
 * Validates and writes terminal registrations in FingerClient, together with the OpClient row for
 * the adding operator and the UserPower rows for people's rights. Add and modify both go through
 * checkFields for normalised numbers, holders for duplicates and bindCommon for the shared
 * columns. linkColumns decides whether IPaddress and Baudrate are written for each link mode. Add,
 * delete and department grants run in a Transaction that rolls back unless it is committed; modify
 * is a single update. RegistryResult brings the outcome and the normalised numbers back to the
 * caller.
 */
#include "terminals/registry/TerminalRegistry.h"

#include "core/database/Dialect.h"
#include "core/security/Scrambler.h"
#include "terminals/registry/MachineNumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace terminals {

namespace {

// ClientName is cut to this many characters after trimming. kAddressWidth cuts the address only
// for TCP and face terminals.
constexpr int kNameWidth = 20;
constexpr int kAddressWidth = 100;
// Written as MachineType for every terminal added or modified.
constexpr int kMachineType = 2011;

// The columns each link mode writes besides the common ones; nothing: the column is left alone.
struct LinkColumns {
    std::optional<QString> address;
    std::optional<QString> baudrate;
};

// A face terminal is handled as TCP whatever linkMode says, as storedLinkMode also does. Example:
// Serial with address "3" writes IPaddress "3" uncut and Baudrate "1". A USB drive leaves
// IPaddress out and writes Baudrate "5".
LinkColumns linkColumns(const TerminalFields &f)
{
    using core::LinkMode;
    if (f.deviceType == core::DeviceType::Face)
        return {f.address.left(kAddressWidth), std::nullopt};
    switch (f.linkMode) {
    case LinkMode::Tcp: return {f.address.left(kAddressWidth), std::nullopt};
    case LinkMode::Serial: return {f.address, QStringLiteral("1")};
    case LinkMode::UsbSerial:
    case LinkMode::UsbDrive:
    case LinkMode::ServerPeer: return {std::nullopt, QStringLiteral("5")};
    }
    // Reached only for a LinkMode value outside the cases; both columns are then left alone.
    return {};
}

int storedLinkMode(const TerminalFields &f)
{
    // A face terminal is stored with the TCP link mode, which agrees with the address linkColumns
    // writes for it.
    return f.deviceType == core::DeviceType::Face ? core::ToStored(core::LinkMode::Tcp) : core::ToStored(f.linkMode);
}

// The checks both add and modify make; the numbers come back normalised.
RegistryResult checkFields(const TerminalFields &f)
{
    RegistryResult r;
    const auto number = ParseTerminalNumber(f.clientNumber);
    const auto machine = ParseMachineNumber(f.machineNo);
    // The three checks give one outcome, so the caller learns only Incomplete and not which field
    // failed. A name of spaces counts as missing. Example: number "12", machine "007" and name
    // "Gate" give clientNumber 12 and machineNo "7".
    if (!number || !machine || f.name.trimmed().isEmpty()) {
        r.outcome = RegistryOutcome::Incomplete;
        return r;
    }
    r.clientNumber = *number;
    r.machineNo = QString::number(*machine);
    return r;
}

RegistryResult failed(RegistryResult r, const QSqlError &error)
{
    // Keeps whatever r already holds, such as the numbers and the old machine number, and sets
    // only the outcome and the database's text.
    r.outcome = RegistryOutcome::DatabaseError;
    r.error = error.text();
    return r;
}

// The rows that hold the terminal number or the machine number.
std::optional<std::vector<quint32>> holders(QSqlDatabase db, quint32 clientNumber, const QString &machineNo, QSqlError *error)
{
    QSqlQuery q(db);
    // One query covers both conflicts: a row with the same machine number text or the same
    // terminal number. Add treats any row found as a duplicate. Modify uses the returned
    // ClientNumbers to ignore the terminal's own row.
    q.prepare(QStringLiteral("select ClientNumber from FingerClient where Clientid = :sid or ClientNumber = :cn"));
    q.bindValue(QStringLiteral(":sid"), machineNo);
    q.bindValue(QStringLiteral(":cn"), qint64(clientNumber));
    if (!q.exec()) {
        *error = q.lastError();
        return std::nullopt;
    }
    std::vector<quint32> rows;
    while (q.next())
        rows.push_back(quint32(q.value(0).toLongLong()));
    return rows;
}

void bindCommon(QSqlQuery &q, QSqlDatabase db, const TerminalFields &f, const RegistryResult &r)
{
    // Binds every placeholder that the insert and the update share. Both statements must name
    // exactly these, plus :address and :baud where linkColumns gives a value. The group is looked
    // up here, so an unknown group stores FloorID -1. The password is stored scrambled with the
    // terminal-password key.
    q.bindValue(QStringLiteral(":cn"), qint64(r.clientNumber));
    q.bindValue(QStringLiteral(":sid"), r.machineNo);
    q.bindValue(QStringLiteral(":name"), f.name.trimmed().left(kNameWidth));
    q.bindValue(QStringLiteral(":recstatus"), f.recStatus);
    q.bindValue(QStringLiteral(":flag"), f.deviceFlag);
    q.bindValue(QStringLiteral(":floor"), DeviceGroupIdOf(db, f.groupName));
    q.bindValue(QStringLiteral(":mtype"), kMachineType);
    q.bindValue(QStringLiteral(":dtype"), core::ToStored(f.deviceType));
    q.bindValue(QStringLiteral(":tz"), f.timeZone);
    q.bindValue(QStringLiteral(":link"), storedLinkMode(f));
    q.bindValue(QStringLiteral(":pwd"), core::ScrambleText(f.password, core::ScrambleKey::TerminalPassword));
    q.bindValue(QStringLiteral(":port"), f.port);
}

class Transaction {
public:
    // Begins a transaction on construction and rolls it back on destruction unless commit was
    // called. A failed begin leaves open() false, so nothing is rolled back. commit clears the
    // flag before committing, so the destructor does not roll back after a commit that failed.
    explicit Transaction(QSqlDatabase db) : m_db(db), m_open(db.transaction()) {}
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool open() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return m_db.commit();
    }

private:
    QSqlDatabase m_db;
    bool m_open;
};

bool execBound(QSqlQuery &q, QSqlError *error)
{
    // Copies the query's error into the caller's QSqlError, which must not be null.
    if (q.exec())
        return true;
    *error = q.lastError();
    return false;
}

bool grantRights(QSqlDatabase db, quint32 clientNumber, const std::vector<int> &departments, QSqlError *error)
{
    // An empty department list grants nothing and succeeds.
    if (departments.empty())
        return true;
    // The ids are integers written as text into the IN list; departments 0, 3 and 7 give "Deptid
    // in (0,3,7)".
    QStringList ids;
    for (int id : departments)
        ids << QString::number(id);
    QSqlQuery people(db);
    people.setForwardOnly(true);
    if (!people.exec(QStringLiteral("select Userid from Userinfo where Deptid in (%1)").arg(ids.join(QLatin1Char(','))))) {
        *error = people.lastError();
        return false;
    }
    QStringList userIds;
    while (people.next())
        userIds << people.value(0).toString();
    // The select is finished before the inserts run on the same connection.
    people.finish();
    QSqlQuery insert(db);
    // The dialect's insert-ignore keeps the right a person already has on the terminal, and the
    // loop goes on.
    insert.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("UserPower"),
                                                      {QStringLiteral("Userid"), QStringLiteral("ClientNumber"), QStringLiteral("PowerFlag")}));
    for (const QString &userId : userIds) {
        insert.bindValue(QStringLiteral(":Userid"), userId);
        insert.bindValue(QStringLiteral(":ClientNumber"), qint64(clientNumber));
        insert.bindValue(QStringLiteral(":PowerFlag"), 0);
        if (!execBound(insert, error))
            return false;
    }
    return true;
}

} // namespace

int DeviceGroupIdOf(QSqlDatabase db, const QString &storedName)
{
    // An empty name gives -1 without a query. When several groups match the name without regard to
    // case, the lowest id wins. A failed query also gives -1.
    if (storedName.isEmpty())
        return -1;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select devicegroupid from DeviceGroup where %1 order by devicegroupid")
                  .arg(core::Dialect::of(db).equalsNoCase(QStringLiteral("devicegroupname"), QStringLiteral(":name"))));
    q.bindValue(QStringLiteral(":name"), storedName);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

RegistryResult CheckNewTerminal(QSqlDatabase db, const TerminalFields &fields)
{
    RegistryResult r = checkFields(fields);
    if (!r.ok())
        return r;
    QSqlError error;
    const auto rows = holders(db, r.clientNumber, r.machineNo, &error);
    if (!rows)
        return failed(r, error);
    // A new terminal may share neither its terminal number nor its machine number, so any row
    // found makes it a duplicate.
    if (!rows->empty())
        r.outcome = RegistryOutcome::Duplicate;
    return r;
}

RegistryResult AddTerminal(QSqlDatabase db, const TerminalFields &fields, int operatorId,
                           const std::optional<std::vector<int>> &rightsForDepartments)
{
    // The checks run outside the transaction. A later refusal by the database comes back as
    // DatabaseError.
    RegistryResult r = CheckNewTerminal(db, fields);
    if (!r.ok())
        return r;
    // From here on, every early return rolls the insert back through tx's destructor. A failure in
    // OpClient or UserPower therefore leaves no FingerClient row.
    Transaction tx(db);
    if (!tx.open())
        return failed(r, db.lastError());
    const LinkColumns link = linkColumns(fields);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, RecStatus, deviceflag, FloorID, "
                             "MachineType, DeviceType, timezone, LinkMode, IPaddress, Baudrate, CommPWD, CommPort) values "
                             "(:cn, :sid, :name, :recstatus, :flag, :floor, :mtype, :dtype, :tz, :link, :address, :baud, :pwd, :port)"));
    bindCommon(q, db, fields, r);
    // A column that linkColumns leaves alone is inserted as a typed null string, so the insert
    // names the same columns for every link mode.
    q.bindValue(QStringLiteral(":address"), link.address ? QVariant(*link.address) : QVariant(QMetaType(QMetaType::QString)));
    q.bindValue(QStringLiteral(":baud"), link.baudrate ? QVariant(*link.baudrate) : QVariant(QMetaType(QMetaType::QString)));
    QSqlError error;
    if (!execBound(q, &error))
        return failed(r, error);
    QSqlQuery own(db);
    own.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("OpClient"), {QStringLiteral("OPid"), QStringLiteral("ClientNumber")}));
    own.bindValue(QStringLiteral(":OPid"), operatorId);
    own.bindValue(QStringLiteral(":ClientNumber"), qint64(r.clientNumber));
    if (!execBound(own, &error))
        return failed(r, error);
    // nullopt skips rights altogether; an empty list grants none.
    if (rightsForDepartments && !grantRights(db, r.clientNumber, *rightsForDepartments, &error))
        return failed(r, error);
    if (!tx.commit())
        return failed(r, db.lastError());
    return r;
}

RegistryResult ModifyTerminal(QSqlDatabase db, const TerminalFields &fields)
{
    // The terminal number selects the row and is never changed.
    RegistryResult r = checkFields(fields);
    if (!r.ok())
        return r;
    QSqlError error;
    QSqlQuery old(db);
    old.prepare(QStringLiteral("select Clientid from FingerClient where ClientNumber = :cn"));
    old.bindValue(QStringLiteral(":cn"), qint64(r.clientNumber));
    if (!old.exec())
        return failed(r, old.lastError());
    // No row has that terminal number: the result is NotFound and nothing is written.
    if (!old.next()) {
        r.outcome = RegistryOutcome::NotFound;
        return r;
    }
    // The machine number before the change goes back to the caller in oldMachineNo.
    r.oldMachineNo = old.value(0).toString();
    // The select is finished before holders runs its own query on the same connection.
    old.finish();
    const auto rows = holders(db, r.clientNumber, r.machineNo, &error);
    if (!rows)
        return failed(r, error);
    // The terminal's own row matches its own number, so only a holder with another terminal number
    // is a duplicate. Example: terminal 5 takes machine "9" while terminal 8 has Clientid "9". The
    // rows are {5, 8}, and 8 makes the result Duplicate.
    for (quint32 holder : *rows)
        if (holder != r.clientNumber)
            r.outcome = RegistryOutcome::Duplicate;
    if (!r.ok())
        return r;

    const LinkColumns link = linkColumns(fields);
    // IPaddress and Baudrate are appended only when linkColumns gives them, so a USB terminal
    // keeps its stored address. The bindings below follow the same conditions.
    QString sql = QStringLiteral("update FingerClient set Clientid = :sid, ClientName = :name, RecStatus = :recstatus, "
                                 "deviceflag = :flag, FloorID = :floor, MachineType = :mtype, DeviceType = :dtype, "
                                 "timezone = :tz, LinkMode = :link, CommPWD = :pwd, CommPort = :port");
    if (link.address)
        sql += QStringLiteral(", IPaddress = :address");
    if (link.baudrate)
        sql += QStringLiteral(", Baudrate = :baud");
    QSqlQuery q(db);
    q.prepare(sql + QStringLiteral(" where ClientNumber = :cn"));
    bindCommon(q, db, fields, r);
    if (link.address)
        q.bindValue(QStringLiteral(":address"), *link.address);
    if (link.baudrate)
        q.bindValue(QStringLiteral(":baud"), *link.baudrate);
    if (!execBound(q, &error))
        return failed(r, error);
    return r;
}

bool DeleteTerminal(QSqlDatabase db, quint32 clientNumber, QString *error)
{
    // The three deletes share one transaction. Any failure returns through fail, and the
    // destructor rolls back the deletes already done. The table names come from the fixed list.
    Transaction tx(db);
    auto fail = [&](const QSqlError &e) {
        if (error)
            *error = e.text();
        return false;
    };
    if (!tx.open())
        return fail(db.lastError());
    for (const char *table : {"FingerClient", "UserPower", "OpClient"}) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("delete from %1 where ClientNumber = :cn").arg(QLatin1String(table)));
        q.bindValue(QStringLiteral(":cn"), qint64(clientNumber));
        if (!q.exec())
            return fail(q.lastError());
    }
    if (!tx.commit())
        return fail(db.lastError());
    return true;
}

bool GrantTerminalToDepartments(QSqlDatabase db, quint32 clientNumber, const std::vector<int> &departments,
                                QString *error)
{
    Transaction tx(db);
    QSqlError failure;
    if (tx.open() && grantRights(db, clientNumber, departments, &failure) && tx.commit())
        return true;
    if (error)
        *error = failure.isValid() ? failure.text() : db.lastError().text();
    return false;
}

bool GrantTerminalToEveryone(QSqlDatabase db, quint32 clientNumber, QString *error)
{
    // Gives every person a row with flag 0 in one statement; a row that would conflict is skipped.
    QSqlQuery q(db);
    // "WHERE 1 = 1" lets SQLite read ON CONFLICT after a SELECT.
    q.prepare(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) SELECT Userid, :cn, 0 FROM Userinfo "
                             "WHERE 1 = 1 ON CONFLICT DO NOTHING"));
    q.bindValue(QStringLiteral(":cn"), qint64(clientNumber));
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

std::optional<quint32> NextClientNumber(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select max(ClientNumber) from FingerClient")) || !q.next())
        return std::nullopt;
    // max() over an empty table is null, which gives 1. Example: numbers 1, 2 and 7 give 8; gaps
    // are not reused.
    if (q.value(0).isNull())
        return 1;
    return quint32(q.value(0).toLongLong() + 1);
}

std::vector<int> DepartmentIds(const QString &deptList)
{
    std::vector<int> ids;
    // Empty pieces and pieces that are not integers are dropped, and repeats are kept. Example:
    // "0, 3,,x,7" gives 0, 3 and 7.
    for (const QString &part : deptList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    return ids;
}

} // namespace terminals
