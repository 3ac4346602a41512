/*
 * Lets the operators page use a MachineListModel as a TerminalChecklist: it fills the list with
 * every terminal and passes each call on to it.
 */
#pragma once

#include "core/operators/TerminalChecklist.h"
#include "terminals/list/MachineListModel.h"

namespace terminals {

// Every registered terminal with check marks, for the operators page.
class AllTerminalsChecklist : public core::TerminalChecklist {
public:
    QAbstractItemModel *model() override { return &m_list; }
    void fillAll(const QSqlDatabase &db) override { m_list.FillMachineList(db, MachineListScope::AllTerminals); }
    int rowCount() const override { return m_list.rowCount(); }
    // A client number that is not a number reads as 0.
    int clientNumber(int row) const override { return m_list.subItem(row, subitem::ClientNumber).toInt(); }
    bool isChecked(int row) const override { return m_list.item(row).checked; }
    void setChecked(int row, bool checked) override { m_list.setChecked(row, checked); }

private:
    MachineListModel m_list;
};

} // namespace terminals
