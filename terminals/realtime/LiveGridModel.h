#pragma once

#include "terminals/realtime/LivePunch.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSqlDatabase>
#include <array>
#include <deque>
#include <optional>

namespace terminals {

// The person a punch belongs to, as the live panel shows him.
struct LivePerson {
    QString UserCode;
    QString Name;
    QString DeptName;
    QString Duty;
    QByteArray Picture; // JPEG; empty when none
};

// Userinfo with its department by Userid; nothing when the person is not registered.
std::optional<LivePerson> FindLivePerson(const QSqlDatabase &db, const QString &userId);

// One row of the real-time grid, columns in the grid's order.
struct LiveRow {
    static constexpr int ColumnCount = 14;
    std::array<QVariant, ColumnCount> columns;
};

// The row for a stored punch: person columns from the lookup (empty when unknown), status text from
// StatusList (empty outside 0-15), the terminal's number, machine number and name, work code,
// verification mode with its text, and the door flag.
LiveRow BuildLiveRow(const LivePunch &punch, const std::optional<LivePerson> &person);

// The real-time grid `cxGrid1DBTableView1`: the last 20 punches shown, oldest first. Column 11 (the
// verification mode as a number) is kept for the view to hide.
class LiveGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int MaxRows = 20;
    static constexpr int HiddenColumn = 11;

    explicit LiveGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

    // Appends a row; the oldest goes when the grid holds 20.
    void append(const LiveRow &row);
    const LiveRow &row(int r) const { return m_rows.at(size_t(r)); }
    void clear();

private:
    std::deque<LiveRow> m_rows;
    std::array<QString, LiveRow::ColumnCount> m_headers;
};

// The grid's column names for translation ("cxGrid1DBTableView1Column1" ...).
QStringList LiveGridColumnNames();

} // namespace terminals
