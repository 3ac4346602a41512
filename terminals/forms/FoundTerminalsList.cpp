/*
 * Fills the tree widget that lists the terminals a network search found. SetUpFoundTerminalsList
 * must run first: it sets the fourteen built-in headers, gives each column a name for the language
 * lookup and makes the list read-only with single-row selection. AddFoundTerminalRow then appends
 * one row per reply, and SelectedFoundTerminal maps the selection back to that reply's index.
 */
#include "terminals/forms/FoundTerminalsList.h"

#include "core/forms/HeaderFit.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LanguageTexts.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace terminals {

namespace {

QString modeText(discovery::ReplyMode mode)
{
    switch (mode) {
    case discovery::ReplyMode::Server: return core::GetLangText("Message", "Msg248", "服务器");
    case discovery::ReplyMode::ClientDdns: return core::GetLangText("Message", "Msg253", "Client+DDNS");
    case discovery::ReplyMode::ClientWifi: return core::GetLangText("Message", "Msg255", "Client+WIFI");
    // Client has no case of its own: it leaves the switch and gets Msg247 below, as any unlisted
    // value would.
    case discovery::ReplyMode::Client: break;
    }
    return core::GetLangText("Message", "Msg247", "客户端");
}

} // namespace

void SetUpFoundTerminalsList(QTreeWidget *list)
{
    list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("设备类型"), QStringLiteral("机器号"), QStringLiteral("序列号"),
                           QStringLiteral("IP"), QStringLiteral("子网掩码"), QStringLiteral("网关"), QStringLiteral("MAC"),
                           QStringLiteral("服务器 IP"), QStringLiteral("端口"), QStringLiteral("模式"), QStringLiteral("固件版本"),
                           QStringLiteral("DNS"), QStringLiteral("服务器地址")});
    // The headers take the language's captions ("ListView.Columns[<n>].Caption" of the form's section).
    QStringList columnNames;
    for (int c = 0; c < list->columnCount(); ++c)
        columnNames << QStringLiteral("ListView.Columns[%1]").arg(c);
    core::setColumnNames(list, columnNames);
    core::keepSectionsFitToCaptions(list->header());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void AddFoundTerminalRow(QTreeWidget *list, int index, const discovery::DiscoveredTerminal &t)
{
    // The first column shows the 1-based position while the stored data keeps the 0-based index;
    // DNS and server address stay blank when the reply has no DNS part.
    auto *item = new QTreeWidgetItem(QStringList{QString::number(index + 1), t.deviceType, QString::number(t.machineNo),
                                                 t.serialNumber, t.ip, t.mask, t.gateway, t.mac, t.serverIp,
                                                 QString::number(t.serverPort), modeText(t.mode), t.firmware,
                                                 t.hasDns ? t.dns : QString(), t.hasDns ? t.serverUrl : QString()});
    item->setData(0, Qt::UserRole, index);
    list->addTopLevelItem(item);
}

int SelectedFoundTerminal(const QTreeWidget *list)
{
    const QTreeWidgetItem *item = list->currentItem();
    // A current item that is not selected, as after the selection was cleared, counts as no
    // selection and gives -1.
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : -1;
}

} // namespace terminals
