/*
 * Binds the parameter and bell commands and builds the terminal list's context menu.
 * Single-terminal actions share one flow: RunSingleCommand opens a link for a row and calls back
 * with ok. The callback then either closes the link itself or passes it to ShowOnOpenTerminal,
 * whose dialog talks to the terminal through CallOpenTerminal; the link is closed when the dialog
 * ends. After the wait, rows are found again by client number, because the list may have changed
 * meanwhile. Item enabled states are recomputed by MachineMenuStates each time the menu opens.
 */
#include "terminals/forms/TerminalDialogs.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/SingleCommand.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/FrmNetinfo.h"
#include "terminals/forms/FrmSet.h"
#include "terminals/forms/FrmSetRing.h"
#include "terminals/forms/FrmUnitInfo.h"
#include "terminals/forms/OpenTerminalCall.h"
#include "terminals/forms/TerminalCommandNames.h"
#include "terminals/forms/TerminalMenuLaunchers.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/list/MachineMenuStates.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/params/RingTimes.h"
#include "terminals/registry/TerminalAddress.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

namespace terminals {

namespace {

// The row the menu and the double click act on: the selected (highlighted) row.
int selectedRow(const QTreeView *view)
{
    // Returns -1 without a view, a selection model or a selection. When several indexes are
    // selected (one per column), the first one's row is used.
    if (!view || !view->selectionModel())
        return -1;
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

MenuRowFacts factsOf(const MachineListModel &list, int row)
{
    // Any row outside the list, -1 included, gives default facts; a real row has its first field
    // set to true.
    if (row < 0 || row >= list.rowCount())
        return {};
    return {true, list.subItem(row, subitem::DeviceType), list.subItem(row, subitem::Model),
            list.subItem(row, subitem::DeviceInfo)};
}

// HasRight wrapped as a std::function, for the menu-state and double-click rules.
const std::function<bool(const QString &)> operatorRight = [](const QString &item) { return core::HasRight(item); };

bool extendedRight()
{
    return core::LoginUser.hasPower(10, 8);
}

// Holds references only and is copied into every callback and connection, so the frame, the list
// and the drivers must outlive them all.
struct Context {
    core::MainFrame &frame;
    MachineListModel &list;
    TerminalDrivers &drivers;
};

void openDoor(const Context &c, QAction *action, int row)
{
    // The item stays disabled while the door command is pending, so it cannot be started twice. It
    // is re-enabled when starting fails and when the callback arrives.
    action->setEnabled(false);
    // The menu and its actions may be gone when the callback arrives, so the action is reached
    // through a QPointer.
    QPointer<QAction> guarded(action);
    const bool started = c.drivers.RunSingleCommand(single::OpenDoor, row, [c, guarded](bool ok) {
        if (ok) {
            // On success the link is closed here, before the confirmation box is shown.
            c.drivers.CloseSingleCommand();
            if (guarded)
                guarded->setEnabled(true);
            core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg6", "软件开门成功"), 1);
        } else if (guarded) {
            guarded->setEnabled(true);
        }
    });
    if (!started)
        action->setEnabled(true);
}

void clearAdministrators(const Context &c, int row)
{
    // Any answer other than 1 cancels before a link is opened.
    if (core::AskSure(core::MsgCaption2, core::messageText("Msg162", "确定要清除设备上的管理员吗？")) != 1)
        return;
    c.drivers.RunSingleCommand(single::ClearAdministrators, row, [c](bool ok) {
        if (!ok)
            return;
        c.drivers.CloseSingleCommand();
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg164", "清除管理员成功"), 1);
    });
}

void openNetwork(const Context &c, int row)
{
    // The client number is captured, not the row, because the row index may point to another
    // terminal once the callback runs.
    const int clientNumber = c.list.item(row).subItems[subitem::ClientNumber].toInt();
    c.drivers.RunSingleCommand(single::Network, row, [c, clientNumber](bool ok) {
        if (!ok)
            return;
        const int current = c.list.rowOfClientNumber(clientNumber);
        // If the terminal has left the list meanwhile, the link is closed and no dialog opens.
        if (current < 0) {
            c.drivers.CloseSingleCommand();
            return;
        }
        const TMachineInfo machine = c.list.machineFromRow(current);
        const QString caption = c.list.item(current).caption();
        const SingleCommandReads reads = c.drivers.OpenTerminalReads();
        // show runs synchronously inside ShowOnOpenTerminal, so capturing the locals and the
        // dialog by reference holds for the dialog's whole life.
        ShowOnOpenTerminal(c.drivers, [&] {
            TFrmNetinfo dialog(c.frame.frameWidget());
            dialog.terminalCaption = caption;
            NetworkRead read;
            read.netParams = reads.netParams;
            read.wifi = reads.wifi;
            dialog.load(read);
            dialog.readDdns = [&]() -> std::optional<TDDNS> {
                TDDNS ddns;
                // Each read posts to the open link and waits; a failed post or a false read gives
                // nullopt.
                if (CallOpenTerminal(c.drivers, &dialog, [&ddns](const CommandContext &ctx) { return ReadDDNS(ctx, ddns); }))
                    return ddns;
                return std::nullopt;
            };
            dialog.readWifi = [&]() -> std::optional<WifiSettings> {
                WifiSettings wifi;
                if (CallOpenTerminal(c.drivers, &dialog, [&wifi](const CommandContext &ctx) { return ReadWifiInfo(ctx, wifi); }))
                    return wifi;
                return std::nullopt;
            };
            dialog.apply = [&](const NetworkChangePlan &plan) {
                return CallOpenTerminal(c.drivers, &dialog, [plan](const CommandContext &ctx) { return ApplyNetworkChange(ctx, plan); });
            };
            dialog.onWritten = [&](const QString &ip, bool) {
                if (machine.LinkMode == core::LinkMode::Serial)
                    return; // the address column holds the COM port
                QString error;
                // The new address is stored under the machine number, and a storage error is shown
                // with its text. The list row is looked up again and its address column is changed
                // only for TCP links.
                if (core::DM
                    && !StoreTerminalAddress(core::DM->ADOConnection1(), QString::number(machine.MachineNo), ip,
                                             &error))
                    core::ShowInfoBox(
                        core::MsgCaption1,
                        core::FormatLangText(core::messageText("TerminalSaveFailed", "终端保存失败：%s"), {error}), 2);
                const int r = c.list.rowOfClientNumber(clientNumber);
                if (r >= 0 && machine.LinkMode == core::LinkMode::Tcp)
                    c.list.setSubItem(r, subitem::IPaddress, ip);
            };
            dialog.onWriteFailed = [&] {
                // A failed write marks the terminal offline in the list if it is still there.
                const int r = c.list.rowOfClientNumber(clientNumber);
                if (r >= 0)
                    c.list.setOnline(r, false);
            };
            dialog.exec();
        });
    });
}

void openUnitInfo(const Context &c, int row)
{
    const int clientNumber = c.list.item(row).subItems[subitem::ClientNumber].toInt();
    c.drivers.RunSingleCommand(single::Information, row, [c, clientNumber](bool ok) {
        if (!ok)
            return;
        ShowOnOpenTerminal(c.drivers, [&] {
            TFrmUnitInfo dialog(c.frame.frameWidget());
            // CallOpenTerminal's result is ignored. The dialog gets whatever ReadUnitInfo filled
            // in, complete or not, or a default UnitInfo when the job never ran.
            dialog.read = [&] {
                UnitInfo info;
                CallOpenTerminal(c.drivers, &dialog, [&info](const CommandContext &ctx) {
                    info = ReadUnitInfo(ctx);
                    return info.complete();
                });
                return info;
            };
            dialog.onOnline = [&](bool online) {
                const int r = c.list.rowOfClientNumber(clientNumber);
                if (r >= 0)
                    c.list.setOnline(r, online);
            };
            dialog.exec();
        });
    });
}

// What a face terminal is sent of the dialog: the level item and the password, each when given.
FaceParams faceParamsOf(const TerminalParamFields &f)
{
    FaceParams params;
    // A negative level and an empty password count as not given. For example, E_ver -1 with an
    // empty E_pass leaves both fields unset.
    if (f.E_ver >= 0)
        params.levelItem = f.E_ver;
    if (!f.E_pass.isEmpty())
        params.adminPassword = f.E_pass;
    return params;
}

// Collects what the parameter read gathered for the dialog. A failed or skipped read keeps ok
// false, and the dialog still opens to show it.
struct ParameterRead {
    bool face = false;
    bool ok = false;
    TerminalParamFields fields;
    bool magneticDisabled = false;
    FaceParams faceParams;
};

void showParameterDialog(const Context &c, const ParameterRead &read)
{
    TFrmSet dialog(c.frame.frameWidget());
    if (read.face)
        dialog.showFaceRead(read.faceParams, read.ok);
    else
        dialog.showRead(read.fields, read.ok, read.magneticDisabled);
    // Face terminals are sent only the FaceParams. Other terminals get the fields, the chosen
    // language and the machine info path. Both go through a batch, since the link is already
    // closed.
    dialog.onSend = [c, face = read.face](const TerminalParamFields &f, int language) {
        BatchInputs inputs;
        if (face) {
            inputs.faceParams = faceParamsOf(f);
        } else {
            inputs.params = f;
            inputs.paramLanguage = language;
            inputs.tcParamFile = MachineInfoPath();
        }
        c.drivers.RunBatchCommand(batch::SetParameters, inputs);
    };
    // Clearing and initialising trigger the ribbon's own S_DelRec and S_Init actions when they
    // exist, so they run the same code as from the ribbon.
    dialog.onClearRecords = [c] {
        if (QAction *a = c.frame.command(cmd::S_DelRec))
            a->trigger();
    };
    dialog.onInitialise = [c] {
        if (QAction *a = c.frame.command(cmd::S_Init))
            a->trigger();
    };
    dialog.exec();
}

void S_SetClick(const Context &c)
{
    // Exactly one ticked terminal is required; none or several give the same message.
    if (c.list.CountCheckedMachines() != 1) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg52", "请只选择一个考勤机！"), 1);
        return;
    }
    const int row = c.list.checkedRows().front();
    const bool face = c.list.machineFromRow(row).DeviceType == core::DeviceType::Face;
    const int clientNumber = c.list.machineFromRow(row).ClientNumber;
    // The device type and client number are read before the link opens and captured by value,
    // because the row may move.
    c.drivers.RunSingleCommand(single::Parameters, row, [c, face, clientNumber](bool ok) {
        ParameterRead read;
        read.face = face;
        // When the link could not be opened, the dialog still opens with the default, unread
        // fields.
        if (!ok) {
            showParameterDialog(c, read);
            return;
        }
        QString firmware;
        // The model was just asked of the terminal (its answer is in ctx.machine); page 1 is read
        // once, here, and its firmware text goes to the list's cache.
        CallOpenTerminal(c.drivers, nullptr, [&read, &firmware](const CommandContext &ctx) {
            if (read.face) {
                read.ok = LoadFaceParams(ctx, read.faceParams);
            } else {
                // The firmware text is cleared before page 1 is loaded, so a non-empty value
                // afterwards comes from this read. It is collected only for non-face terminals.
                ctx.machine.FirmwareVer.clear();
                read.fields = LoadTerminalParams(ctx, &read.ok);
                read.magneticDisabled = ModelHasFeature(ctx.machine.Model, feature::TenFingers);
                firmware = ctx.machine.FirmwareVer;
            }
            return read.ok;
        });
        // The link is closed before the dialog opens, so anything the dialog sends goes out as a
        // new batch.
        c.drivers.CloseSingleCommand();
        // The row is found again by client number, and its cached device info changes only when a
        // firmware text was read.
        if (const int r = c.list.rowOfClientNumber(clientNumber); r >= 0 && !firmware.isEmpty())
            c.list.setSubItem(r, subitem::DeviceInfo, firmware);
        showParameterDialog(c, read);
    });
}

void S_SetRingClick(const Context &c)
{
    // At least one ticked terminal is required; the bell times go to every terminal the batch
    // covers.
    if (c.list.CountCheckedMachines() == 0) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg40", "尚未选择考勤机！"), 1);
        return;
    }
    TFrmSetRing dialog(c.frame.frameWidget());
    // The dialog starts from the bell times stored in the machine info file and sends its rows
    // with the first free slot.
    dialog.LoadRingTimes(MachineInfoPath());
    dialog.onSend = [c](const std::vector<BellRow> &rows, int firstFreeSlot) {
        BatchInputs inputs;
        inputs.bells = rows;
        inputs.bellFirstFreeSlot = firstFreeSlot;
        c.drivers.RunBatchCommand(batch::SetBellTimes, inputs);
    };
    dialog.exec();
}

QAction *menuItem(QMenu *menu, const char *name, const char *caption)
{
    // Captions are UTF-8 literals. In a Qt menu, && shows a single ampersand rather than a
    // shortcut marker.
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

QMenu *InstallTerminalDialogs(core::MainFrame &frame, MachineListModel &list, TerminalDrivers &drivers,
                              MachineNumberHooks machineNumber)
{
    const Context c{frame, list, drivers};
    frame.bindCommands({
        {cmd::S_Set, [c] { S_SetClick(c); }},
        {cmd::S_SetRing, [c] { S_SetRingClick(c); }},
    });

    QTreeView *view = frame.terminalListPanel().terminals;
    // Without a terminal tree, the two ribbon commands stay bound but no menu is built, and
    // nullptr is returned.
    if (!view)
        return nullptr;
    // The menu is parented to the view, and every connection below uses the menu as its context,
    // so all of them end with it.
    auto *menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("dxPopupMenu1"));
    QAction *S_All = menuItem(menu, "S_All", "全选");
    QAction *S_Other = menuItem(menu, "S_Other", "反选");
    menu->addSeparator();
    QAction *S_Setlan = menuItem(menu, "S_Setlan", "设置网络参数");
    QAction *S_UnitInfo = menuItem(menu, "S_UnitInfo", "终端信息");
    QAction *S_OpenDoor = menuItem(menu, "S_OpenDoor", "软件开门");
    QAction *S_Message = menuItem(menu, "S_Message", "消息管理");
    QAction *S_ClearMG = menuItem(menu, "S_ClearMG", "清除管理员");
    QAction *dxbrbtn1 = menuItem(menu, "dxbrbtn1", "设置机器号");
    QAction *dxbrbtn2 = menuItem(menu, "dxbrbtn2", "设置管理卡");
    QAction *dxbrlrgbtn1 = menuItem(menu, "dxbrlrgbtn1", "比对图像管理");
    QAction *dxbrbtn4 = menuItem(menu, "dxbrbtn4", "GPRS 设置");
    QAction *S_updatever = menuItem(menu, "S_updatever", "Update Firmware");
    QAction *S_switchstatus = menuItem(menu, "S_switchstatus", "T&&A Status Auto Switch Settings");

    // What the items show now: the previous opening's states, or the items' own before the first.
    const auto shownStates = [=] {
        MenuStates s;
        s.S_Setlan = S_Setlan->isEnabled();
        s.S_UnitInfo = S_UnitInfo->isEnabled();
        s.S_OpenDoor = S_OpenDoor->isEnabled();
        s.S_Message = S_Message->isEnabled();
        s.S_ClearMG = S_ClearMG->isEnabled();
        s.dxbrbtn1 = dxbrbtn1->isEnabled();
        s.dxbrbtn2 = dxbrbtn2->isEnabled();
        s.dxbrlrgbtn1 = dxbrlrgbtn1->isEnabled();
        s.dxbrbtn4 = dxbrbtn4->isEnabled();
        return s;
    };
    // Each opening recomputes the states from the current selection, the states shown last and the
    // operator's rights. S_updatever and S_switchstatus take their states only from the result.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [=, &list] {
        const MenuStates s = MachineMenuStates(factsOf(list, selectedRow(view)), shownStates(), operatorRight);
        S_All->setEnabled(s.S_All && list.rowCount() > 0); // nothing to check on an empty list
        S_Other->setEnabled(s.S_Other && list.rowCount() > 0);
        S_Setlan->setEnabled(s.S_Setlan);
        S_UnitInfo->setEnabled(s.S_UnitInfo);
        S_OpenDoor->setEnabled(s.S_OpenDoor);
        S_ClearMG->setEnabled(s.S_ClearMG);
        S_Message->setEnabled(s.S_Message);
        dxbrbtn1->setEnabled(s.dxbrbtn1);
        dxbrbtn2->setEnabled(s.dxbrbtn2);
        dxbrlrgbtn1->setEnabled(s.dxbrlrgbtn1);
        dxbrbtn4->setEnabled(s.dxbrbtn4);
        S_updatever->setEnabled(s.S_updatever);
        S_switchstatus->setEnabled(s.S_switchstatus);
    });
    QObject::connect(S_All, &QAction::triggered, menu, [&list] { list.setAllChecked(true); });
    // Inverts each row's tick. For example, ticks on, off, on become off, on, off.
    QObject::connect(S_Other, &QAction::triggered, menu, [&list] {
        for (int row = 0; row < list.rowCount(); ++row)
            list.setChecked(row, !list.item(row).checked);
    });
    QObject::connect(S_OpenDoor, &QAction::triggered, menu, [c, view, S_OpenDoor] {
        const int row = selectedRow(view);
        // The selection and the right are checked when the item is triggered, not when the menu
        // opened.
        if (row >= 0 && core::CheckRight(QStringLiteral("S_OpenDoor")))
            openDoor(c, S_OpenDoor, row);
    });
    QObject::connect(S_ClearMG, &QAction::triggered, menu, [c, view] {
        const int row = selectedRow(view);
        if (row >= 0 && core::CheckRight(QStringLiteral("S_ClearMG")))
            clearAdministrators(c, row);
    });
    QObject::connect(S_Setlan, &QAction::triggered, menu, [c, view] {
        const int row = selectedRow(view);
        if (row >= 0 && core::CheckRight(QStringLiteral("S_Setlan")))
            openNetwork(c, row);
    });
    QObject::connect(S_UnitInfo, &QAction::triggered, menu, [c, view] {
        const int row = selectedRow(view);
        if (row >= 0 && core::CheckRight(QStringLiteral("S_UnitInfo")))
            openUnitInfo(c, row);
    });

    // machineNumber moves into the launcher context, which each bound item then holds a copy of.
    const LauncherContext launch{frame, list, drivers, std::move(machineNumber)};
    // Binds an item with the same pattern as above: the selected row, then the right named by a
    // string literal (so the pointer stays valid), then the launcher.
    const auto bindItem = [menu, view, launch](QAction *action, const char *right, void (*click)(const LauncherContext &, int)) {
        QObject::connect(action, &QAction::triggered, menu, [view, launch, right, click] {
            const int row = selectedRow(view);
            if (row >= 0 && core::CheckRight(QLatin1String(right)))
                click(launch, row);
        });
    };
    bindItem(S_updatever, "S_updatever", S_updateverClick);
    bindItem(S_Message, "S_Message", S_MessageClick);
    bindItem(S_switchstatus, "S_switchstatus", S_switchstatusClick);
    bindItem(dxbrbtn1, "dxbrbtn1", MachineNumberClick);
    bindItem(dxbrbtn2, "dxbrbtn2", ManagementCardsClick);
    bindItem(dxbrlrgbtn1, "dxbrlrgbtn1", PhotosClick);
    bindItem(dxbrbtn4, "dxbrbtn4", MobileNetworkClick);

    // Right clicks now arrive as customContextMenuRequested with viewport coordinates instead of
    // going to the default handling.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [view, menu](const QPoint &pos) {
        // A right click selects the row under the mouse, as the list's own click would.
        const QModelIndex index = view->indexAt(pos);
        if (index.isValid())
            view->setCurrentIndex(index);
        // A click on empty space leaves the selection as it is and still opens the menu, whose
        // items then see that selection.
        menu->popup(view->viewport()->mapToGlobal(pos));
    });
    // The double click opens the door only when the clicked row's state and the rights allow it now.
    QObject::connect(view, &QAbstractItemView::doubleClicked, menu, [c, view, S_OpenDoor, shownStates, &list] {
        // Acts on the selected row, not on the double-clicked index, and re-evaluates the rule on
        // every double click.
        const int row = selectedRow(view);
        if (row >= 0 && DoubleClickOpensDoor(factsOf(list, row), shownStates(), extendedRight(), operatorRight))
            openDoor(c, S_OpenDoor, row);
    });
    // The returned menu belongs to the view.
    return menu;
}

} // namespace terminals
