#pragma once

#include "personnel/people/PeopleQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <vector>

namespace personnel {

// One person as the personnel grid shows it.
struct PeopleRow {
    QString Userid;
    QString UserCode;
    QString CardNum;
    QString Name;
    int Deptid = 0;
    QString EmployDate;
    bool hasPassword = false;
    QString Sex;
    int MgFlag = 0;
    QString Duty;
    QString Birthday;
    QString Telephone;
    QString Address;
    int AdminGroupId = 0;
};

// The personnel grid (cxGrid2): the people of a condition in numeric Userid order, with their
// terminals and templates from maps built once per requery. Administrators are red; the
// password and template columns show a check mark for what the person has.
class PeopleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The fingerprint column of Fingerid 2-9 ("指纹3" .. "指纹10"): shown only with ten fingers.
    static bool isTenFingerColumn(const QString &columnName);

    explicit PeopleTableModel(QObject *parent = nullptr);

    // Reads the people of the condition and the terminal and template maps anew. False on a
    // database error (the grid is then empty).
    bool requery(QSqlDatabase db, const SqlCondition &condition);
    QString lastError() const { return m_error; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const PeopleRow &person(int row) const { return m_rows.at(size_t(row)); }
    int rowOf(const QString &userid) const;
    // The column's component name ("cxGrid2DBTableView1Column12") and back (-1: none).
    static QString columnName(int column);
    static int columnOf(const QString &name);
    // The terminal numbers on which the person holds a right, ascending, joined with ",".
    QString terminalsOf(const QString &userid) const;
    bool hasTemplate(const QString &userid, int fingerId) const;

private:
    std::vector<PeopleRow> m_rows;
    QHash<QString, QString> m_terminals; // Userid -> "1,3"
    QHash<QString, quint32> m_templates; // Userid -> bit per Fingerid
    QString m_error;
};

} // namespace personnel
