/*
 * Shows the people matching a condition as a table model. requery reads the Userinfo rows in
 * numeric Userid order and builds two lookups: terminal numbers per Userid from UserPower, and a
 * template bit mask per Userid from UserFinger. data reads each cell from a row and these two
 * maps. The columns come from a fixed static list that gives each view position a kind, a
 * component number and, for templates, a Fingerid. columnName and columnOf convert between a
 * position and its "cxGrid2DBTableView1Column<number>" name, and headerData uses that name as the
 * key for the caption text. If any query fails, the rows are emptied and the error text is kept.
 */
#include "personnel/people/PeopleTableModel.h"

#include "core/database/Dialect.h"
#include "core/language/LanguageTexts.h"
#include "personnel/people/Person.h"

#include <QColor>
#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

namespace {

// Selects which PeopleRow field or lookup map a column displays.
enum class Kind { UserCode, Userid, Card, Name, EmployDate, Terminals, Template, Sex, Duty, Birthday, Telephone, Address, Password, AdminGroup };

struct Column {
    int number; // cxGrid2DBTableView1Column<number>
    const char *caption;
    Kind kind;
    // Used only by Template columns, as the bit tested in the template map. Other columns keep -1.
    int fingerId = -1;
};

// The grid's columns in their order (the hidden ones of the original are left out).
const std::vector<Column> &columns()
{
    // The list order is the model's column order, and the component number does not follow it:
    // position 4 is EmployDate with number 9, so columnName(4) ends in "Column9".
    static const std::vector<Column> list{
        {0, "人员编号", Kind::UserCode},  {1, "考勤号", Kind::Userid},      {2, "卡号", Kind::Card},
        {3, "姓名", Kind::Name},          {9, "聘用日期", Kind::EmployDate}, {12, "机器", Kind::Terminals},
        {17, "指纹1", Kind::Template, 0}, {18, "指纹2", Kind::Template, 1},  {27, "面部", Kind::Template, 10},
        {28, "虹膜", Kind::Template, 11}, {4, "性别", Kind::Sex},           {7, "职务", Kind::Duty},
        {8, "出生日期", Kind::Birthday},  {10, "联系电话", Kind::Telephone}, {11, "联系地址", Kind::Address},
        {16, "密码", Kind::Password},     {19, "指纹3", Kind::Template, 2}, {20, "指纹4", Kind::Template, 3},
        {21, "指纹5", Kind::Template, 4}, {22, "指纹6", Kind::Template, 5}, {23, "指纹7", Kind::Template, 6},
        {24, "指纹8", Kind::Template, 7}, {25, "指纹9", Kind::Template, 8}, {26, "指纹10", Kind::Template, 9},
        {29, "管理员组", Kind::AdminGroup}};
    return list;
}

const QString columnPrefix = QStringLiteral("cxGrid2DBTableView1Column");

// Keeps the first ten characters of the value's text, turning "2020-03-05T00:00:00" into
// "2020-03-05".
QString day(const QVariant &value)
{
    return value.toString().left(10);
}

} // namespace

// The numbers 19 to 26 are the Template columns with Fingerid 2 to 9. "…Column20" gives true and
// "…Column17" gives false. A suffix that is not a number fails toInt and gives false.
bool PeopleTableModel::isTenFingerColumn(const QString &columnName)
{
    if (!columnName.startsWith(columnPrefix))
        return false;
    bool ok = false;
    const int number = columnName.mid(columnPrefix.size()).toInt(&ok);
    return ok && number >= 19 && number <= 26;
}

PeopleTableModel::PeopleTableModel(QObject *parent) : QAbstractTableModel(parent) {}

bool PeopleTableModel::requery(QSqlDatabase db, const SqlCondition &condition)
{
    // The reset spans the whole reload and all state is cleared first, so a view never sees new
    // rows next to old maps.
    beginResetModel();
    m_rows.clear();
    m_terminals.clear();
    m_templates.clear();
    m_error.clear();

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // condition.sql is inserted as text and its values are bound by name. Ordering by the numeric
    // Userid and then by its text puts "10" after "9".
    q.prepare(QStringLiteral("SELECT Userid, UserCode, Cardnum, Name, Deptid, EmployDate, Pwd, Sex, MgFlag, Duty, "
                             "Birthday, Telephone, Address, admingroupid FROM Userinfo WHERE %1 ORDER BY %2, Userid")
                  .arg(condition.sql, core::Dialect::of(db).numeric(QStringLiteral("Userid"))));
    for (const auto &[name, value] : condition.binds)
        q.bindValue(name, value);
    bool ok = q.exec();
    while (ok && q.next()) {
        PeopleRow r;
        r.Userid = q.value(0).toString();
        r.UserCode = q.value(1).toString();
        r.CardNum = q.value(2).toString();
        r.Name = q.value(3).toString();
        r.Deptid = q.value(4).toInt();
        r.EmployDate = day(q.value(5));
        // Only whether a password exists is kept. Its text is not held by the model.
        r.hasPassword = !q.value(6).toString().isEmpty();
        r.Sex = q.value(7).toString();
        r.MgFlag = q.value(8).toInt();
        r.Duty = q.value(9).toString();
        r.Birthday = day(q.value(10));
        r.Telephone = q.value(11).toString();
        r.Address = q.value(12).toString();
        r.AdminGroupId = q.value(13).toInt();
        m_rows.push_back(std::move(r));
    }
    // Each map is read only if every earlier query succeeded.
    if (ok) {
        QSqlQuery rights(db);
        rights.setForwardOnly(true);
        // Sorting by Userid and ClientNumber makes each joined list ascending, so rights 3 and 1
        // for one person read "1,3".
        ok = rights.exec(QStringLiteral("SELECT Userid, ClientNumber FROM UserPower ORDER BY Userid, ClientNumber"));
        while (ok && rights.next()) {
            QString &list = m_terminals[rights.value(0).toString()];
            if (!list.isEmpty())
                list += QLatin1Char(',');
            list += QString::number(rights.value(1).toInt());
        }
        if (!ok)
            m_error = rights.lastError().text();
    }
    if (ok) {
        QSqlQuery templates(db);
        templates.setForwardOnly(true);
        ok = templates.exec(QStringLiteral("SELECT Userid, Fingerid FROM UserFinger"));
        while (ok && templates.next()) {
            const int finger = templates.value(1).toInt();
            // A Fingerid outside 0 to 31 does not fit the 32-bit mask and is skipped. Fingerid 10
            // sets the bit with value 1024.
            if (finger >= 0 && finger < 32)
                m_templates[templates.value(0).toString()] |= 1u << finger;
        }
        if (!ok)
            m_error = templates.lastError().text();
    }
    // A map query has already stored its own error. Otherwise the people query failed, so its
    // error is taken.
    if (!ok) {
        if (m_error.isEmpty())
            m_error = q.lastError().text();
        m_rows.clear();
    }
    // Called on failure as well, so the view always sees the reset end, with no rows in that case.
    endResetModel();
    return ok;
}

int PeopleTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PeopleTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant PeopleTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const PeopleRow &r = m_rows[size_t(index.row())];
    const Column &c = columns()[size_t(index.column())];
    // Administrators are shown red in every column.
    if (role == Qt::ForegroundRole)
        return r.MgFlag == AdministratorFlag ? QVariant(QColor(Qt::red)) : QVariant();
    // A check state is given only for template and password cells. Their display value is empty,
    // so only the check mark shows.
    if (role == Qt::CheckStateRole) {
        if (c.kind == Kind::Template)
            return hasTemplate(r.Userid, c.fingerId) ? Qt::Checked : Qt::Unchecked;
        if (c.kind == Kind::Password)
            return r.hasPassword ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (c.kind) {
    case Kind::UserCode: return r.UserCode;
    case Kind::Userid: return r.Userid;
    case Kind::Card: return r.CardNum;
    case Kind::Name: return r.Name;
    case Kind::EmployDate: return r.EmployDate;
    case Kind::Terminals: return terminalsOf(r.Userid);
    case Kind::Sex: return r.Sex;
    case Kind::Duty: return r.Duty;
    case Kind::Birthday: return r.Birthday;
    case Kind::Telephone: return r.Telephone;
    case Kind::Address: return r.Address;
    case Kind::AdminGroup: return r.AdminGroupId;
    case Kind::Template:
    case Kind::Password: return {};
    }
    return {};
}

QVariant PeopleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &c = columns()[size_t(section)];
    // The caption is looked up under FrmMain with the key "<component name>.Caption", falling back
    // to the built-in caption.
    return core::GetLangText(QStringLiteral("FrmMain"), columnName(section) + QStringLiteral(".Caption"),
                             QString::fromUtf8(c.caption));
}

int PeopleTableModel::rowOf(const QString &userid) const
{
    // A linear search by Userid that returns -1 when the person is not loaded.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Userid == userid)
            return int(i);
    return -1;
}

QString PeopleTableModel::columnName(int column)
{
    if (column < 0 || column >= int(columns().size()))
        return {};
    return columnPrefix + QString::number(columns()[size_t(column)].number);
}

int PeopleTableModel::columnOf(const QString &name)
{
    // Builds each column's name in turn and compares it, returning -1 when none matches.
    for (int i = 0; i < int(columns().size()); ++i)
        if (columnName(i) == name)
            return i;
    return -1;
}

QString PeopleTableModel::terminalsOf(const QString &userid) const
{
    // Empty for a person who holds no terminal rights.
    return m_terminals.value(userid);
}

bool PeopleTableModel::hasTemplate(const QString &userid, int fingerId) const
{
    // Out-of-range finger ids give false, and so does a person missing from the map, whose mask
    // reads as 0.
    return fingerId >= 0 && fingerId < 32 && (m_templates.value(userid) >> fingerId) & 1u;
}

} // namespace personnel
