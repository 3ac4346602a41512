#pragma once

#include "terminals/list/MachineListModel.h"

#include <QIdentityProxyModel>
#include <QTreeView>

namespace terminals {

// Shows the terminal list as its original list did: one line per terminal with its check mark,
// its online icon and its caption; the sub-item columns stay in the model for the commands.
class MachineListIcons : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

// Puts the model behind the view (the main window's `cxListView1`).
void bindMachineListView(QTreeView *view, MachineListModel *model);

} // namespace terminals
