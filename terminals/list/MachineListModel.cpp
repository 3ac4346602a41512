/*
 * A table model of the terminals read from FingerClient. Column 0 is the caption with a check box
 * and icon, and column n+1 shows sub-item n as text. The Fill functions replace all rows by query.
 * The setters change one row and emit dataChanged for the columns they touch. machineFromRow turns
 * a row's texts back into a TMachineInfo, and LoadMachineFromRow puts it into the current-machine
 * globals.
 */
#include "terminals/list/MachineListModel.h"

#include "core/database/Dialect.h"
#include "core/security/Scrambler.h"
#include "terminals/machine/CurrentMachine.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace terminals {

namespace {

// Used when the stored port is empty or not a number.
constexpr int kDefaultCommPort = core::FaceTcpPort;

// A sub-item holding a stored code; a text that is no number counts as an unknown code.
template<typename Kind>
std::optional<Kind> kindOf(const QString &text, std::optional<Kind> (*fromStored)(int))
{
    bool ok = false;
    const int code = text.toInt(&ok);
    return ok ? fromStored(code) : std::nullopt;
}

QString textOr(const QVariant &v, const QString &fallback)
{
    // A null or empty value gives the fallback, while a stored "0" stays "0".
    const QString text = v.isNull() ? QString() : v.toString();
    return text.isEmpty() ? fallback : text;
}

MachineListItem itemFromRecord(const QSqlRecord &r)
{
    auto value = [&r](const char *name) { return r.value(QLatin1String(name)); };
    MachineListItem item;
    auto &s = item.subItems;
    s[subitem::ClientNumber] = value("ClientNumber").toString();
    s[subitem::ClientName] = value("ClientName").toString();
    s[subitem::ClientID] = value("Clientid").toString();
    s[subitem::Linkmode] = value("LinkMode").toString();
    s[subitem::IPaddress] = value("IPaddress").toString();
    // Every row starts offline until setOnline says otherwise.
    s[subitem::Online] = QStringLiteral("0");
    s[subitem::Baudrate] = textOr(value("Baudrate"), QStringLiteral("5"));
    s[subitem::RecStatus] = QString::number(value("RecStatus").toInt()); // a null reads as 0
    s[subitem::FloorID] = QString::number(value("FloorID").toInt());
    s[subitem::DeviceType] = textOr(value("DeviceType"), QStringLiteral("0"));
    // The password is kept unscrambled in the row. data() keeps it off the display, and only
    // SubItemRole returns it.
    s[subitem::CommPwd] = core::UnscrambleText(value("CommPWD").toString(), core::ScrambleKey::TerminalPassword);
    s[subitem::CommPort] = textOr(value("CommPort"), QString::number(kDefaultCommPort));
    s[subitem::DeviceFlag] = value("deviceflag").toString();
    return item;
}

} // namespace

QString MachineListItem::caption() const
{
    // Example: number "3" and name "Door" give "3[Door]". rowOfCaption relies on this form.
    return subItems[subitem::ClientNumber] + QLatin1Char('[') + subItems[subitem::ClientName] + QLatin1Char(']');
}

int MachineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int MachineListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + subitem::Count;
}

QVariant MachineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MachineListItem &it = item(index.row());
    if (index.column() == CaptionColumn) {
        switch (role) {
        case Qt::DisplayRole: return it.caption();
        case Qt::CheckStateRole: return it.checked ? Qt::Checked : Qt::Unchecked;
        case IconIndexRole: return int(it.icon);
        default: return {};
        }
    }
    // Column n+1 holds sub-item n.
    const int sub = index.column() - 1;
    if (role == SubItemRole)
        return it.subItems[size_t(sub)];
    if (role == Qt::DisplayRole)
        return sub == subitem::CommPwd ? QString() : it.subItems[size_t(sub)];
    return {};
}

bool MachineListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the caption's check state can be edited.
    if (!index.isValid() || index.column() != CaptionColumn || role != Qt::CheckStateRole)
        return false;
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags MachineListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == CaptionColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool MachineListModel::FillMachineList(const QSqlDatabase &db, MachineListScope scope, int operatorId)
{
    // The reset frames the whole refill. On a failed prepare or exec the list is left empty and
    // false is returned.
    beginResetModel();
    m_items.clear();
    QSqlQuery q(db);
    bool ok = false;
    if (scope == MachineListScope::OperatorTerminals) {
        // Only terminals assigned to the operator in OpClient, in client-number order.
        ok = q.prepare(QStringLiteral("select * from FingerClient where ClientNumber in "
                                      "(select ClientNumber from OpClient where OPid = :opid) order by ClientNumber"));
        q.bindValue(QStringLiteral(":opid"), operatorId);
        ok = ok && q.exec();
    } else {
        ok = q.exec(QStringLiteral("select * from FingerClient order by ClientNumber"));
    }
    while (ok && q.next())
        m_items.push_back(itemFromRecord(q.record()));
    if (!ok)
        m_items.clear();
    endResetModel();
    return ok;
}

bool MachineListModel::FillMachineListByGroup(const QSqlDatabase &db, int operatorId, const QString &groupName)
{
    beginResetModel();
    m_items.clear();
    QSqlQuery q(db);
    // The group is the smallest devicegroupid whose name matches case-insensitively in the
    // database's dialect. The name and operator are bound, not pasted into the text.
    bool ok = q.prepare(QStringLiteral("select * from FingerClient where FloorID = "
                                       "(select min(devicegroupid) from DeviceGroup where %1) and ClientNumber in "
                                       "(select ClientNumber from OpClient where OPid = :opid) order by ClientNumber")
                            .arg(core::Dialect::of(db).equalsNoCase(QStringLiteral("devicegroupname"), QStringLiteral(":name"))));
    q.bindValue(QStringLiteral(":name"), groupName);
    q.bindValue(QStringLiteral(":opid"), operatorId);
    ok = ok && q.exec();
    while (ok && q.next())
        m_items.push_back(itemFromRecord(q.record()));
    if (!ok)
        m_items.clear();
    endResetModel();
    return ok;
}

int MachineListModel::CountCheckedMachines() const
{
    return int(checkedRows().size());
}

std::vector<int> MachineListModel::checkedRows() const
{
    std::vector<int> rows;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].checked)
            rows.push_back(int(i));
    return rows;
}

void MachineListModel::changed(int row, int firstColumn, int lastColumn)
{
    emit dataChanged(index(row, firstColumn), index(row, lastColumn));
}

void MachineListModel::setSubItem(int row, int index, const QString &text)
{
    m_items.at(size_t(row)).subItems.at(size_t(index)) = text;
    // The caption is made of sub-items 0 and 1.
    changed(row, index <= subitem::ClientName ? CaptionColumn : index + 1, index + 1);
}

void MachineListModel::setChecked(int row, bool checked)
{
    m_items.at(size_t(row)).checked = checked;
    changed(row, CaptionColumn, CaptionColumn);
}

void MachineListModel::setAllChecked(bool checked)
{
    for (int row = 0; row < rowCount(); ++row)
        setChecked(row, checked);
}

void MachineListModel::setOnline(int row, bool online)
{
    MachineListItem &it = m_items.at(size_t(row));
    it.subItems[subitem::Online] = online ? QStringLiteral("1") : QStringLiteral("0");
    // Both the icon and the Online text change, so the caption and Online columns are both
    // signalled.
    it.icon = online ? MachineIcon::Online : MachineIcon::Offline;
    changed(row, CaptionColumn, CaptionColumn);
    changed(row, subitem::Online + 1, subitem::Online + 1);
}

void MachineListModel::setStatusAlarm(int row, bool alarm)
{
    MachineListItem &it = m_items.at(size_t(row));
    // An alarm never replaces the offline icon.
    if (it.icon == MachineIcon::Offline)
        return;
    it.icon = alarm ? MachineIcon::OnlineAlarm : MachineIcon::Online;
    changed(row, CaptionColumn, CaptionColumn);
}

int MachineListModel::rowOfCaption(const QString &caption) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].caption() == caption)
            return int(i);
    return -1;
}

int MachineListModel::rowOfClientNumber(int clientNumber) const
{
    // Finds the first match. Text that is not a number reads as 0, so a search for 0 can match
    // such rows.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].subItems[subitem::ClientNumber].toInt() == clientNumber)
            return int(i);
    return -1;
}

int MachineListModel::rowOfMachineNo(qint64 machineNo) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].subItems[subitem::ClientID].toLongLong() == machineNo)
            return int(i);
    return -1;
}

TMachineInfo MachineListModel::machineFromRow(int row) const
{
    const auto &s = item(row).subItems;
    TMachineInfo m;
    m.ClientNumber = s[subitem::ClientNumber].toInt();
    m.MachineNo = s[subitem::ClientID].toLongLong();
    m.ClientName = s[subitem::ClientName];
    // A text that is not a number gives no link mode or device type.
    m.LinkMode = kindOf(s[subitem::Linkmode], core::LinkModeFromStored);
    m.Address = s[subitem::IPaddress];
    m.DeviceType = kindOf(s[subitem::DeviceType], core::DeviceTypeFromStored);
    m.CommPwd = s[subitem::CommPwd];
    bool ok = false;
    const int port = s[subitem::CommPort].toInt(&ok);
    m.CommPort = ok ? port : kDefaultCommPort;
    // A terminal from the list always starts disconnected.
    m.Connected = false;
    return m;
}

void LoadMachineFromRow(const MachineListModel &list, int row)
{
    // Sets the program-wide current terminal and its client number text.
    CurMachine = list.machineFromRow(row);
    CurClientNumber = list.subItem(row, subitem::ClientNumber);
}

} // namespace terminals
