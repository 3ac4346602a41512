/*
 * Draws the terminal list through an identity proxy that replaces the caption column's decoration
 * with a lamp chosen from the source model's IconIndexRole. Every other role and column passes
 * through unchanged. bindMachineListView puts the proxy between the model and the tree view, hides
 * every column but the first, and stretches the caption column.
 */
#include "terminals/forms/MachineListView.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace terminals {

namespace {

// Small round lamps: green online, grey offline, orange online with the alarm bit raised.
QIcon lamp(const QColor &colour)
{
    // Each lamp is painted into a transparent 16 by 16 pixmap: an 11-pixel circle at 2.5 with an
    // outline from colour.darker(150).
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

} // namespace

QVariant MachineListIcons::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == MachineListModel::CaptionColumn) {
        // Function-local statics paint each lamp once, on the first decoration request, rather
        // than once per row.
        static const QIcon online = lamp(QColor(0x2e, 0xa0, 0x43));
        static const QIcon offline = lamp(QColor(0x9a, 0x9a, 0x9a));
        static const QIcon alarm = lamp(QColor(0xf0, 0x8a, 0x00));
        // Any icon index other than Online and OnlineAlarm gets the grey lamp.
        switch (QIdentityProxyModel::data(index, MachineListModel::IconIndexRole).toInt()) {
        case int(MachineIcon::Online): return online;
        case int(MachineIcon::OnlineAlarm): return alarm;
        default: return offline;
        }
    }
    return QIdentityProxyModel::data(index, role);
}

void bindMachineListView(QTreeView *view, MachineListModel *model)
{
    // The proxy is parented to the view, so it is deleted with the view.
    auto *icons = new MachineListIcons(view);
    icons->setSourceModel(model);
    view->setModel(icons);
    view->setRootIsDecorated(false);
    view->setHeaderHidden(true);
    // Counting starts at 1, so column 0 is the only visible column; the rest stay in the model.
    for (int column = 1; column < model->columnCount(); ++column)
        view->setColumnHidden(column, true);
    view->header()->setSectionResizeMode(MachineListModel::CaptionColumn, QHeaderView::Stretch);
}

} // namespace terminals
