/*
 * Builds the rows of the real-time punch grid and holds them in a table model. FindLivePerson
 * looks a punch's user up in Userinfo, BuildLiveRow merges that result with the punch and its
 * terminal into fourteen column values, and append adds the row to a window of at most MaxRows
 * rows, dropping the oldest first. Headers start as the built-in captions and can be replaced
 * through setHeaderData, for example by translation under the names LiveGridColumnNames gives.
 */
#include "terminals/realtime/LiveGridModel.h"

#include "terminals/params/StatusList.h"
#include "terminals/records/VerifyModeText.h"

#include <QSqlQuery>

namespace terminals {

std::optional<LivePerson> FindLivePerson(const QSqlDatabase &db, const QString &userId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Userinfo.Usercode, Userinfo.Name, Dept.DeptName, Userinfo.Duty, Userinfo.Picture "
                             "from Userinfo left join Dept on Userinfo.Deptid = Dept.Deptid where Userinfo.Userid = :id"));
    q.bindValue(QStringLiteral(":id"), userId);
    // A failed query and a user with no Userinfo row both give nothing; the left join still
    // returns a person whose department is missing, with an empty DeptName.
    if (!q.exec() || !q.next())
        return std::nullopt;
    LivePerson p;
    p.UserCode = q.value(0).toString();
    p.Name = q.value(1).toString();
    p.DeptName = q.value(2).toString();
    p.Duty = q.value(3).toString();
    p.Picture = q.value(4).toByteArray();
    return p;
}

LiveRow BuildLiveRow(const LivePunch &live, const std::optional<LivePerson> &person)
{
    const PunchRecord &p = live.punch;
    LiveRow row;
    auto &c = row.columns;
    c[1] = p.Userid;
    if (person) {
        c[0] = person->UserCode;
        c[2] = person->Name;
        c[8] = person->DeptName;
        c[9] = person->Duty;
    } else {
        // Without a person the code, name, department and duty columns hold empty strings, so the
        // row still shows the id and time.
        c[0] = c[2] = c[8] = c[9] = QString();
    }
    c[3] = p.Checktime.text();
    // The status text is looked up only for a Checktype inside StatusList; a negative or too large
    // type leaves the column empty instead of indexing past the list.
    c[4] = (p.Checktype >= 0 && p.Checktype < kStatusCount) ? StatusList[size_t(p.Checktype)].StatusText : QString();
    // For a registered terminal, say client 3 with machine number 101, columns 5 to 7 read 3, 101
    // and its name.
    if (live.clientNumber > 0) {
        c[5] = QString::number(live.clientNumber);
        c[6] = QString::number(live.machineNo);
        c[7] = live.clientName;
    } else { // a terminal that is not registered: its id and two empty columns
        c[5] = QString::number(live.machineNo);
        c[6] = c[7] = QString();
    }
    c[10] = p.WorkType;
    c[11] = p.AttFlag;
    // Column 11 keeps the raw AttFlag for the hidden column and column 12 holds its text.
    c[12] = VerifyModeText(p.AttFlag);
    c[13] = p.OpenDoorFlag;
    return row;
}

QStringList LiveGridColumnNames()
{
    QStringList names;
    // Names are numbered from 1, so column index 0 is "cxGrid1DBTableView1Column1" and index 13 is
    // "cxGrid1DBTableView1Column14".
    for (int i = 1; i <= LiveRow::ColumnCount; ++i)
        names << QStringLiteral("cxGrid1DBTableView1Column%1").arg(i);
    return names;
}

LiveGridModel::LiveGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    static const char *const captions[LiveRow::ColumnCount] = {
        "人员编号", "考勤号", "姓名", "日期/时间", "状态说明", "机器号", "机器序列号",
        "机器名称", "部门", "职务", "工作码", "验证方式", "验证方式", "是否开门"};
    for (int i = 0; i < LiveRow::ColumnCount; ++i)
        m_headers[size_t(i)] = QString::fromUtf8(captions[i]);
}

int LiveGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LiveGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : LiveRow::ColumnCount;
}

QVariant LiveGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QVariant &v = m_rows[size_t(index.row())].columns[size_t(index.column())];
    // Column 13 shows only as a check box: the display role yields nothing there, the edit role
    // the raw flag.
    if (index.column() == 13) { // the door flag as a check mark
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return role == Qt::EditRole ? v : QVariant();
    }
    return (role == Qt::DisplayRole || role == Qt::EditRole) ? v : QVariant();
}

QVariant LiveGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < LiveRow::ColumnCount)
        return m_headers[size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool LiveGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= LiveRow::ColumnCount
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_headers[size_t(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void LiveGridModel::append(const LiveRow &row)
{
    // Removing row 0 before inserting keeps the count at MaxRows: the twenty-first punch drops the
    // first and lands at row 19.
    if (m_rows.size() >= MaxRows) {
        beginRemoveRows({}, 0, 0);
        m_rows.pop_front();
        endRemoveRows();
    }
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.push_back(row);
    endInsertRows();
}

void LiveGridModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

} // namespace terminals
