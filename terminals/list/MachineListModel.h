#pragma once

#include "terminals/machine/MachineInfo.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <vector>

namespace terminals {

// The sub-items of a terminal-list item, in the list's order.
namespace subitem {
constexpr int ClientNumber = 0;
constexpr int ClientName = 1;
constexpr int ClientID = 2; // machine number
constexpr int Linkmode = 3;
constexpr int IPaddress = 4; // COM port number on serial links
constexpr int Online = 5;    // "0" or "1"
constexpr int Baudrate = 6;
constexpr int RecStatus = 7;
constexpr int FloorID = 8;
constexpr int Model = 9;          // cached model name
constexpr int DeviceInfo = 10;    // cached firmware text
constexpr int LastDisconnect = 11; // last disconnection from the terminal server
constexpr int DeviceType = 12;
constexpr int CommPwd = 13; // communication password in clear: never displayed
constexpr int CommPort = 14;
constexpr int DeviceFlag = 15;
constexpr int Count = 16;
} // namespace subitem

// Icon of an item: online, offline, online with the status report's alarm bit.
enum class MachineIcon { Online = 0, Offline = 1, OnlineAlarm = 2 };

// One item of the terminal list: caption, check mark, icon and the sub-item texts.
struct MachineListItem {
    std::array<QString, subitem::Count> subItems;
    bool checked = true;
    MachineIcon icon = MachineIcon::Offline;

    QString caption() const; // "3[Gate]"
};

// Which terminals a list shows: those the operator may use (the main list) or all (operators page).
enum class MachineListScope { OperatorTerminals, AllTerminals };

// The terminal list `cxListView1` as a model: column 0 is the caption with the check mark (the
// selection of batch operations) and the icon index (IconIndexRole); columns 1-16 are sub-items 0-15.
// The password column shows nothing; SubItemRole gives every sub-item's text. The user-interface
// thread owns it; workers report online marks and cache fills through queued calls.
class MachineListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CaptionColumn = 0;
    static constexpr int IconIndexRole = Qt::UserRole + 1; // 0 online, 1 offline, 2 online with alarm
    static constexpr int SubItemRole = Qt::UserRole + 2;    // the raw text of the column's sub-item

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Rebuilds the list from FingerClient in ClientNumber order: every item checked and offline,
    // caches empty. OperatorTerminals shows the terminals of OpClient rows of operatorId. False
    // (and an empty list) when the query fails.
    bool FillMachineList(const QSqlDatabase &db, MachineListScope scope, int operatorId = 0);
    // The operator's terminals in one device group, found by its stored name without regard to
    // case (the first such group); an unknown name gives an empty list.
    bool FillMachineListByGroup(const QSqlDatabase &db, int operatorId, const QString &groupName);

    int CountCheckedMachines() const;
    std::vector<int> checkedRows() const;
    const MachineListItem &item(int row) const { return m_items.at(size_t(row)); }
    QString subItem(int row, int index) const { return item(row).subItems.at(size_t(index)); }
    void setSubItem(int row, int index, const QString &text);
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);

    // Online marking: an operation that reached the terminal, or one that could not.
    void setOnline(int row, bool online);
    // The status report's alarm bit of an online terminal.
    void setStatusAlarm(int row, bool alarm);

    // -1 when no item matches.
    int rowOfCaption(const QString &caption) const;
    int rowOfClientNumber(int clientNumber) const;
    int rowOfMachineNo(qint64 machineNo) const;

    // The current-terminal record of an item (the caches are not part of it).
    TMachineInfo machineFromRow(int row) const;

private:
    void changed(int row, int firstColumn, int lastColumn);

    std::vector<MachineListItem> m_items;
};

// Fills CurMachine and CurClientNumber from an item.
void LoadMachineFromRow(const MachineListModel &list, int row);

} // namespace terminals
