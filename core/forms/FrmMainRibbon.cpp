// The main window's ribbon, menus and tray icon, its translation and skins.

#include "core/forms/FrmMain.h"

#include "core/forms/CoreCommands.h"
#include "core/forms/Ribbon.h"
#include "core/forms/Skins.h"
#include "core/forms/StretchedImage.h"
#include "core/forms/TranslateForm.h"
#include "core/language/FontSet.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/QtTranslation.h"
#include "core/rights/HasRight.h"
#include "core/settings/BaseSet.h"
#include "core/settings/SettingsNotSaved.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTimer>
#include <QWidgetAction>

namespace core {

namespace {

QDateEdit *dateEditor()
{
    auto *edit = new QDateEdit(platform::Clock::now().date());
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

// Builds a ribbon combo and tags it with the "dataItems" property. The language rule in
// buildLanguageRules reads that tag: a combo tagged true, or one that is still empty, only gets
// the language's font, while its item texts stay untouched. Pass false for combos whose items are
// fixed texts that a translation should replace.
QComboBox *comboEditor(bool dataItems)
{
    auto *combo = new TRibbonCombo;
    // The items of these combos are data (departments, persons, drives, languages), not texts.
    combo->setProperty("dataItems", dataItems);
    return combo;
}

} // namespace

// Creates a window-owned action, registers it in m_commands under its name and hands it back. The
// action stays disabled, so a ribbon button does nothing until bindCommands gives it a handler. A
// negative icon, as the report menu passes with -1, means the action gets no icon.
QAction *TFrmMain::addCommand(const QString &name, const QString &caption, int icon)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (icon >= 0) {
        // Each standard pixmap is resolved through style() only once and then shared from
        // m_standardIcons. For example, the many SP_ArrowDown buttons all reuse the first icon
        // cached for that value.
        auto known = m_standardIcons.constFind(icon);
        if (known == m_standardIcons.constEnd())
            known = m_standardIcons.insert(icon, style()->standardIcon(QStyle::StandardPixmap(icon)));
        action->setIcon(*known);
    }
    action->setEnabled(false); // until its handler is connected
    m_commands.insert(name, action);
    return action;
}

// Binds handlers to registered commands by name. The first pass checks every name before anything
// is connected, so one UnknownCommand leaves all bindings as they were. The vector is taken by
// value, which lets the handlers be moved into the lambdas.
void TFrmMain::bindCommands(std::vector<CommandBinding> commands)
{
    // All names first, so that a typo binds nothing at all.
    for (const CommandBinding &binding : commands)
        if (!hasCommand(binding.name))
            throw UnknownCommand(binding.name);
    for (CommandBinding &binding : commands) {
        QAction *action = m_commands.value(binding.name);
        // Drops every earlier triggered connection from this action to the window. Binding the
        // same name twice therefore replaces the handler instead of running both.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this,
                [name = binding.name, handler = std::move(binding.handler), right = binding.right] {
                    // The right is checked each time the command fires, not when it is bound. A
                    // Governed command whose CheckRight fails simply does nothing; Free commands
                    // skip the check entirely.
                    if (right == CommandRight::Governed && !CheckRight(name))
                        return;
                    handler();
                });
        action->setEnabled(true);
    }
}

// Binds one of the window's own commands with CommandRight::Free, so no right is checked. An
// unknown name still throws, through bindCommands.
void TFrmMain::bindOwnCommand(const QString &name, std::function<void()> handler)
{
    bindCommands({{name, std::move(handler), CommandRight::Free}});
}

// Unlike m_commands.value, an unknown name throws UnknownCommand here instead of handing back a
// null pointer to dereference.
QAction *TFrmMain::command(const QString &name) const
{
    QAction *action = m_commands.value(name);
    if (!action)
        throw UnknownCommand(name);
    return action;
}

bool TFrmMain::hasCommand(const QString &name) const
{
    return m_commands.contains(name);
}

// Returns an empty list when the ribbon has no group of that name, so callers can loop over the
// result without a check.
QList<QAction *> TFrmMain::groupCommands(const QString &groupName) const
{
    if (TRibbonGroup *group = dxRibbon1->group(groupName))
        return group->actions();
    return {};
}

bool TFrmMain::isRibbonTabCurrent(const QString &tabName) const
{
    return dxRibbon1->currentTab() == dxRibbon1->tabIndex(tabName);
}

void TFrmMain::setRibbonEnabled(bool enabled)
{
    dxRibbon1->setEnabled(enabled);
}

// Builds the ribbon tab by tab and group by group, in the order they appear on screen. Every
// button becomes a named action through addCommand; those names are the keys that bindCommands and
// command() use later. Only the few commands bound at the end of this method work straight away.
// The editor fields assigned inline here are kept by the window for the query and export handlers.
void TFrmMain::buildRibbon()
{
    using S = QStyle;
    dxRibbon1 = new TRibbon(this);
    setMenuWidget(dxRibbon1);

    // Each tuple is a name, a UTF-8 caption and a QStyle::StandardPixmap. The tuple creates and
    // registers the action, then places it in the group, in list order.
    const auto commands = [this](TRibbonGroup *group, std::initializer_list<std::tuple<const char *, const char *, int>> items) {
        for (const auto &[name, caption, icon] : items)
            group->addCommand(addCommand(QLatin1String(name), QString::fromUtf8(caption), icon));
    };

    // System.
    int tab = dxRibbon1->addTab(QStringLiteral("dxRibbon1Tab2"), QStringLiteral("系统管理"));
    auto *bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar4"), QStringLiteral("系统管理项目"));
    commands(bar, {{"S_DB", "数据库设置", S::SP_DriveHDIcon},
                   {"S_SystemPara", "基本参数", S::SP_FileDialogDetailedView},
                   {"S_AttPara", "考勤参数", S::SP_FileDialogInfoView},
                   {"S_Dept", "部门管理", S::SP_DirHomeIcon},
                   {"S_Status", "考勤状态", S::SP_FileDialogListView},
                   {"S_LeaveClass", "假类设置", S::SP_FileDialogContentsView},
                   {"S_WorkCode", "工种设置", S::SP_FileIcon},
                   {"S_Holiday", "节假日设置", S::SP_DialogYesButton},
                   {"S_ClassSet", "排班管理", S::SP_BrowserReload},
                   {"S_AccessSet", "门禁管理", S::SP_DialogOpenButton},
                   {"S_ManagerUser", "用户管理", S::SP_DirIcon}});
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar1"), QStringLiteral("管理员操作"));
    commands(bar, {{"S_Guide", "系统导航", S::SP_DirHomeIcon},
                   {"S_ModifyPWD", "修改密码", S::SP_DialogResetButton},
                   {"S_Lock", "锁定系统", S::SP_DialogNoButton},
                   {"S_ReLoad", "重新登录", S::SP_BrowserReload},
                   {"S_Exit", "退出系统", S::SP_DialogCloseButton}});
    // Hidden from the ribbon but still registered. It is bound below to a settings page, so it can
    // still be triggered through command().
    command(cmd::S_Guide)->setVisible(false);
    // Checkable, so each settings-page button can show as pressed.
    for (const QString &name : settingsPageButtons())
        command(name)->setCheckable(true);

    // Personnel.
    tab = dxRibbon1->addTab(QStringLiteral("dxRibbon1Tab3"), QStringLiteral("人员管理"));
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar12"), QStringLiteral("人员查询"));
    bar->addEditor(QStringLiteral("E_Uid"), QStringLiteral("人员编号"), E_Uid = new QLineEdit);
    bar->addEditor(QStringLiteral("E_Uname"), QStringLiteral("姓名"), E_Uname = new QLineEdit);
    bar->addEditor(QStringLiteral("E_Umachine"), QStringLiteral("终端编号"), E_Umachine = new QLineEdit);
    commands(bar, {{"S_SearchU", "查询人员", S::SP_FileDialogContentsView}});
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar7"), QStringLiteral("数据库人员管理"));
    commands(bar,
             {{"S_AddU", "增加人员", S::SP_FileDialogNewFolder},
              {"S_ModifyU", "修改人员", S::SP_FileDialogDetailedView},
              {"S_DelU", "删除人员", S::SP_TrashIcon},
              {"S_ExportUser", "导出人员", S::SP_ArrowUp},
              {"S_ImportUser", "导入人员", S::SP_ArrowDown},
              {"S_Move", "调动部门", S::SP_ArrowRight},
              {"S_Leaving", "人员离职", S::SP_DialogNoButton},
              {"S_SetPower", "设置权限", S::SP_DialogApplyButton},
              {"S_Copypower", "复制权限", S::SP_FileLinkIcon},
              {"S_TenFinger", "显示十枚指纹", S::SP_FileDialogListView},
              {"S_AllU", "全部选择", S::SP_DialogYesButton},
              {"S_NoneU", "取消选择", S::SP_DialogResetButton}});
    // A toggle button: its checked state is the setting it stands for.
    command(QStringLiteral("S_TenFinger"))->setCheckable(true);
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar8"), QStringLiteral("人员通讯管理"));
    commands(bar, {{"S_DownUser", "下载人员", S::SP_ArrowDown},
                   {"S_DownFP", "下载指纹", S::SP_ArrowDown},
                   {"S_UPUser", "上传人员", S::SP_ArrowUp},
                   {"S_UpFP", "上传指纹", S::SP_ArrowUp},
                   {"S_DelU2", "从设备删除人员", S::SP_TrashIcon}});

    // Terminals.
    tab = dxRibbon1->addTab(QStringLiteral("dxRibbon1Tab6"), QStringLiteral("设备管理"));
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar17"), QStringLiteral("终端设备管理"));
    commands(bar, {{"S_AddC", "增加终端", S::SP_ComputerIcon},
                   {"S_ModifyC", "修改终端", S::SP_FileDialogDetailedView},
                   {"S_DelC", "删除终端", S::SP_TrashIcon}});
    // The order of this toolbar is fixed: rights address its items by position.
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar18"), QStringLiteral("与终端设备通讯"));
    commands(bar, {{"S_SyncTime", "同步时间", S::SP_BrowserReload},
                   {"S_Init", "初始化终端", S::SP_DialogResetButton},
                   {"S_Set", "终端参数", S::SP_FileDialogDetailedView},
                   {"S_SetRing", "打铃设置", S::SP_MediaVolume},
                   {"S_ReadNewRec", "读取新记录", S::SP_ArrowDown},
                   {"S_ReadRec", "读取全部记录", S::SP_ArrowDown},
                   {"S_DelRec", "清除记录", S::SP_TrashIcon},
                   {"S_Backup", "备份人员", S::SP_DialogSaveButton},
                   {"S_Restore", "恢复人员", S::SP_DialogOpenButton}});
    // These editors follow the communication commands in the same group, and S_ReadRecord reads
    // only the records they select.
    bar->addEditor(QStringLiteral("E_From3"), QStringLiteral("开始日期"), E_From3 = dateEditor());
    bar->addEditor(QStringLiteral("E_To3"), QStringLiteral("结束日期"), E_To3 = dateEditor());
    bar->addEditor(QStringLiteral("E_Uid3"), QStringLiteral("考勤号"), E_Uid3 = new QLineEdit);
    commands(bar, {{"S_ReadRecord", "读取指定记录", S::SP_FileDialogContentsView}});
    // Hidden rather than left out, so the positions of the later items in this group stay the same
    // for the rights that address them by position.
    command(QStringLiteral("S_Init"))->setVisible(false);
    command(QStringLiteral("S_DelRec"))->setVisible(false);
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar5"), QStringLiteral("实时管理"));
    commands(bar, {{"S_Start", "启用实时", S::SP_MediaPlay}, {"S_End", "禁用实时", S::SP_MediaStop}});
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar13"), QStringLiteral("U盘管理"));
    // The combo holds drive entries, so it is tagged as data and is never translated.
    bar->addEditor(QStringLiteral("C_U"), QStringLiteral("U盘"), C_U = comboEditor(true));
    // Finding the disks belongs to the disk list: a small button under it.
    bar->addCommand(addCommand(QStringLiteral("U_Refresh"), QStringLiteral("查找U盘"), S::SP_BrowserReload), false);
    commands(bar, {{"U_Record", "从U盘读取记录", S::SP_ArrowDown},
                   {"U_Restore", "从U盘恢复人员", S::SP_DialogOpenButton},
                   {"U_Backup", "备份人员到U盘", S::SP_DialogSaveButton}});

    // Records.
    tab = dxRibbon1->addTab(QStringLiteral("dxRibbon1Tab4"), QStringLiteral("记录管理"));
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar9"), QStringLiteral("记录查询"));
    bar->addEditor(QStringLiteral("E_Dept"), QStringLiteral("部门"), E_Dept = comboEditor(true));
    bar->addEditor(QStringLiteral("E_User"), QStringLiteral("人员"), E_User = comboEditor(true));
    // An untagged combo: its entries are texts for translation. The language step in
    // buildLanguageRules also appends the invalid-record entry at its end.
    bar->addEditor(QStringLiteral("E_RecordFlag"), QStringLiteral("记录类型"), E_RecordFlag = comboEditor(false));
    bar->addEditor(QStringLiteral("E_deviceno"), QStringLiteral("终端编号"), E_deviceno = new QLineEdit);
    bar->addEditor(QStringLiteral("E_From"), QStringLiteral("开始日期"), E_From = dateEditor());
    bar->addEditor(QStringLiteral("E_To"), QStringLiteral("结束日期"), E_To = dateEditor());
    commands(bar, {{"S_Search", "查询记录", S::SP_FileDialogContentsView}});
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar10"), QStringLiteral("导出记录"));
    // The export combos are untagged, so once filled their entries are translated like any other
    // text.
    bar->addEditor(QStringLiteral("E_Format"), QStringLiteral("导出格式"), E_Format = comboEditor(false));
    bar->addEditor(QStringLiteral("E_Field"), QStringLiteral("导出字段"), E_Field = comboEditor(false));
    bar->addEditor(QStringLiteral("E_DTFormat"), QStringLiteral("日期格式"), E_DTFormat = comboEditor(false));
    bar->addEditor(QStringLiteral("E_ULength"), QStringLiteral("考勤号长度"), E_ULength = new QLineEdit);
    bar->addEditor(QStringLiteral("E_Space"), QStringLiteral("分隔符"), E_Space = comboEditor(false));
    bar->addEditor(QStringLiteral("E_SLength"), QStringLiteral("分隔符长度"), E_SLength = new QLineEdit);
    commands(bar, {{"S_Export", "导出记录", S::SP_DialogSaveButton}, {"S_ClearInvalid", "清除无效记录", S::SP_TrashIcon}});

    // Statistics.
    tab = dxRibbon1->addTab(QStringLiteral("dxRibbon1Tab5"), QStringLiteral("考勤统计"));
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar15"), QStringLiteral("考勤统计查询"));
    bar->addEditor(QStringLiteral("E_Dept2"), QStringLiteral("部门"), E_Dept2 = comboEditor(true));
    bar->addEditor(QStringLiteral("E_User2"), QStringLiteral("人员"), E_User2 = comboEditor(true));
    bar->startColumn(); // the date range in a column of its own, From over To
    bar->addEditor(QStringLiteral("E_From2"), QStringLiteral("开始日期"), E_From2 = dateEditor());
    bar->addEditor(QStringLiteral("E_To2"), QStringLiteral("结束日期"), E_To2 = dateEditor());
    commands(bar, {{"S_Check", "统计分析", S::SP_MediaPlay}, {"S_Select", "浏览", S::SP_FileDialogContentsView}});
    // The report button is created outside the commands helper so that its drop-down menu can be
    // attached before the button joins the group.
    S_ReportMenu = new QMenu(this);
    QAction *report = addCommand(QStringLiteral("S_Report"), QStringLiteral("报表预览"), S::SP_FileDialogDetailedView);
    report->setMenu(S_ReportMenu);
    // The report menu: the design switch, the report commands, the current grid's printout.
    const std::initializer_list<std::pair<const char *, const char *>> reportItems = {
        {"dxbrbtn3", "设计报表"}, {nullptr, nullptr},
        {"R_Record", "流水记录表"}, {"R_DayRecord", "每日记录表"}, {nullptr, nullptr},
        {"R_DayReport", "月考勤符号表"}, {"R_DayReport2", "月考勤明细表"}, {"R_HourReport", "月工时汇总表"},
        {"R_StatReport", "考勤统计总表"}, {nullptr, nullptr},
        {"R_OtherReport2", "考勤异常报表"}, {"R_OtherReport", "外出/请假报表"}, {nullptr, nullptr},
        {"R_CurrentReport", "当前数据报表"}};
    // A null name marks a separator. Every other entry becomes a registered command with no icon
    // (-1), shown only in the drop-down menu.
    for (const auto &[name, caption] : reportItems) {
        if (!name)
            S_ReportMenu->addSeparator();
        else
            S_ReportMenu->addAction(addCommand(QLatin1String(name), QString::fromUtf8(caption), -1));
    }
    // The design switch is a toggle, unlike the report commands around it.
    command(QStringLiteral("dxbrbtn3"))->setCheckable(true);
    bar->addCommand(report);
    commands(bar, {{"S_ExportData", "导出当前数据", S::SP_DialogSaveButton}, {"S_SaveResult", "保存结果", S::SP_DialogApplyButton}});

    // Data.
    tab = dxRibbon1->addTab(QStringLiteral("dxRibbon1Tab7"), QStringLiteral("数据管理"));
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar14"), QStringLiteral("考勤异常处理"));
    commands(bar, {{"S_Leave", "公出/请假", S::SP_FileDialogNewFolder},
                   {"S_ForgetAtt", "忘记签到/签退", S::SP_DialogResetButton},
                   {"S_GroupAtt", "集体迟到/早退", S::SP_DirIcon}});
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar20"), QStringLiteral("数据管理"));
    commands(bar, {{"S_ExportRecord", "导出记录", S::SP_ArrowUp}, {"S_ImportRecord", "导入记录", S::SP_ArrowDown}});
    // The same QAction objects as on the personnel tab. Binding, enabling or checking one of them
    // therefore changes both buttons at once.
    bar->addCommand(command(QStringLiteral("S_ExportUser"))); // the same items as on the personnel tab
    bar->addCommand(command(QStringLiteral("S_ImportUser")));
    commands(bar, {{"S_BackupToDB", "备份数据库", S::SP_DialogSaveButton},
                   {"S_RestoreFromDB", "恢复数据库", S::SP_DialogOpenButton},
                   {"S_DeleteDB", "清除过期数据", S::SP_TrashIcon},
                   {"S_ManagerLog", "管理日志", S::SP_FileDialogListView},
                   {"S_ModifyLog", "记录修改日志", S::SP_FileDialogInfoView}});
    // Checkable, so each data-page button can show as pressed.
    for (const QString &name : dataPageButtons())
        command(name)->setCheckable(true);

    // Help.
    tab = dxRibbon1->addTab(QStringLiteral("dxRibbon1Tab8"), QStringLiteral("系统帮助"));
    bar = dxRibbon1->addGroup(tab, QStringLiteral("dxBarManager1Bar21"), QStringLiteral("系统帮助"));
    commands(bar, {{"S_UpdateProg", "在线升级", S::SP_BrowserReload},
                   {"S_AskQuestion", "在线提交问题", S::SP_MessageBoxQuestion},
                   {"S_Question", "常见问题", S::SP_DialogHelpButton},
                   {"S_About", "关于软件", S::SP_MessageBoxInformation},
                   {"S_Help", "帮助文件", S::SP_TitleBarContextHelpButton}});
    // The pages of the help viewer stay pressed while shown; the about box is a dialog, not a page.
    for (const char *name : {"S_AskQuestion", "S_Question", "S_Help"})
        command(QLatin1String(name))->setCheckable(true);

    // Quick access.
    for (const auto &[name, caption, icon] : std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"S_Home", "首页", S::SP_DirHomeIcon}, {"S_Style", "界面风格", S::SP_DesktopIcon}, {"S_Language", "语言", S::SP_FileDialogInfoView}})
        dxRibbon1->addQuickAccess(addCommand(QLatin1String(name), QString::fromUtf8(caption), icon));

    // Only the window's own commands are bound here, with no right check. Every other command
    // stays disabled until some other code binds it through bindCommands.
    bindOwnCommand(QStringLiteral("S_Exit"), [this] { S_ExitClick(); });
    bindOwnCommand(QStringLiteral("S_Home"), [this] { S_HomeClick(); });
    bindOwnCommand(QStringLiteral("S_Style"), [this] { S_StyleClick(); });
    bindOwnCommand(QStringLiteral("S_Language"), [this] { S_LanguageClick(); });
    bindOwnCommand(cmd::S_Guide, [this] { ShowSettingsPage(12); });
    // Reports each switch of the ribbon tab to dxRibbon1TabChanged.
    connect(dxRibbon1, &TRibbon::tabChanged, this, &TFrmMain::dxRibbon1TabChanged);
}

// Builds the three menus that live outside the ribbon: the skin menu opened by S_Style, the
// language combo opened by S_Language, and the tray icon with its context menu. It must run after
// buildRibbon? No: it needs only the window itself, but its skin actions must exist before
// ApplySkin runs, since that method checks one of them.
void TFrmMain::buildMenusAndTray()
{
    // Skins: one of the three is always pressed.
    dxPopupMenu2 = new QMenu(this);
    dxPopupMenu2->setObjectName(QStringLiteral("dxPopupMenu2"));
    // An exclusive group, so checking one skin unchecks the other two. Blue is checked until
    // ApplySkin picks the stored skin.
    m_skinGroup = new QActionGroup(this);
    m_skinGroup->setExclusive(true);
    const auto skinAction = [this](const char *name, const char *caption, const QString &skin) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        m_skinGroup->addAction(action);
        dxPopupMenu2->addAction(action);
        // Each skin action always applies the fixed skin name it was made with. ApplySkin then
        // re-checks the matching action itself.
        connect(action, &QAction::triggered, this, [this, skin] { ApplySkin(skin); });
        return action;
    };
    S_blue = skinAction("S_blue", "蓝色", QStringLiteral("Blue"));
    S_Black = skinAction("S_Black", "黑色", QStringLiteral("Black"));
    S_Silver = skinAction("S_Silver", "银色", QStringLiteral("Silver"));
    S_blue->setChecked(true);

    // The language combo.
    dxPopupMenu4 = new QMenu(this);
    dxPopupMenu4->setObjectName(QStringLiteral("dxPopupMenu4"));
    // A QWidgetAction is what lets the combo sit inside the popup menu as a live widget.
    auto *languageAction = new QWidgetAction(this);
    languageAction->setObjectName(QStringLiteral("C_Language"));
    languageAction->setText(QStringLiteral("语言"));
    C_Language = new QComboBox(this);
    C_Language->setObjectName(QStringLiteral("C_Language"));
    // Tagged as data, so the language rule leaves its items alone. nameLanguages writes their
    // display names instead.
    C_Language->setProperty("dataItems", true);
    C_Language->setMinimumWidth(140);
    languageAction->setDefaultWidget(C_Language);
    dxPopupMenu4->addAction(languageAction);
    // QComboBox::activated fires only on a user choice, not on programmatic index changes. The
    // menu is closed first, then the chosen language is applied.
    connect(C_Language, &QComboBox::activated, this, [this] {
        dxPopupMenu4->close();
        C_LanguageChange();
    });

    // The tray icon and its menu.
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    // Adds a named tray-menu action and connects it straight to the given member slot of the
    // window.
    const auto trayAction = [this](const char *name, const char *caption, void (TFrmMain::*slot)()) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(name));
        pm1->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    Show1 = trayAction("Show1", "显示", &TFrmMain::Show1Click);
    Hide1 = trayAction("Hide1", "隐藏", &TFrmMain::Hide1Click);
    pm1->addSeparator();
    Exit1 = trayAction("Exit1", "退出", &TFrmMain::Exit1Click);

    // The icon is taken from windowIcon() as it is at this moment, so the window icon must already
    // be set.
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(QStringLiteral("Palvenora Roririzu"));
    m_tray->setContextMenu(pm1);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) { trayActivated(reason); });
}

// Sets up how the window is translated. The rule claims special objects: ribbon tabs and groups
// get their captions from the language file, data combos, empty combos and data lists get only the
// font, and Qt's tab-bar scroll buttons and popup menus are claimed with nothing done. The step
// then fixes texts that are not simple captions.
void TFrmMain::buildLanguageRules()
{
    m_applier = std::make_unique<LanguageApplier>(this, TranslationMode::MainWindow);
    m_applier->addRule([](QObject *object, const QString &section) {
        if (auto *ribbon = qobject_cast<TRibbon *>(object)) {
            applyFontSetName(ribbon);
            for (int i = 0; i < ribbon->count(); ++i)
                ribbon->setTabCaption(i, GetLangText(section, ribbon->tabName(i) + QStringLiteral(".Caption"), ribbon->tabCaption(i)));
            return true;
        }
        if (auto *group = qobject_cast<TRibbonGroup *>(object)) {
            applyFontSetName(group);
            group->setTitle(GetLangText(section, group->objectName() + QStringLiteral(".Caption"), group->title()));
            return true;
        }
        // Combos holding data, and combos whose items their own parts fill, have no texts here.
        if (auto *combo = qobject_cast<QComboBox *>(object);
            combo && (combo->property("dataItems").toBool() || combo->count() == 0)) {
            applyFontSetName(combo);
            return true;
        }
        // Lists holding data (group and operator names) have no texts either.
        if (auto *list = qobject_cast<QListWidget *>(object); list && list->property("dataItems").toBool()) {
            applyFontSetName(list);
            return true;
        }
        // The scroll buttons of a tab bar are Qt's own.
        if (qobject_cast<QToolButton *>(object) && qobject_cast<QTabBar *>(object->parent()))
            return true;
        // Popup menus show no title.
        return qobject_cast<QMenu *>(object) != nullptr;
    });
    // Runs each time the language is applied, after construction, so everything in it must be safe
    // to repeat.
    m_applier->addStep([this] {
        // Skipped while the device tree has no top-level item to label.
        if (cxTreeView2->topLevelItemCount() > 0)
            cxTreeView2->topLevelItem(0)->setText(0, GetLangText("FrmMain", "cxTreeview2.Items[0].Text", "全部设备组"));
        // The invalid-record entry ends the record-flag list exactly once.
        for (int i = E_RecordFlag->count() - 1; i >= 0; --i)
            if (E_RecordFlag->itemData(i).toString() == QLatin1String("Attflag9"))
                E_RecordFlag->removeItem(i);
        E_RecordFlag->addItem(GetLangText("Resource", "Attflag9", "无效记录"), QStringLiteral("Attflag9"));
        // Texts built from data, not from a single language key, are rebuilt after the captions.
        showLastBackup();
        nameLanguages();
    });
}

void TFrmMain::ApplyLanguage()
{
    m_applier->apply();
}

// Lets other code add its own steps, which then run on every later ApplyLanguage.
void TFrmMain::addLanguageStep(std::function<void()> step)
{
    m_applier->addStep(std::move(step));
}

void TFrmMain::C_LanguageChange()
{
    // Said after the window has taken the language, so in the language chosen.
    if (!applyChosenLanguage())
        SaySettingsNotSaved(m_ini->path());
}

// The language change is always applied to the window, even when ChangeLanguage could not store it
// in the ini file. The return value reports only whether it was stored. The font is set from
// FontSet before ApplyLanguage runs, and the status panels are refreshed last so they use the new
// texts.
bool TFrmMain::applyChosenLanguage()
{
    const bool stored = ChangeLanguage(*m_ini, chosenLanguage());
    QFont font = this->font();
    font.setFamily(FontSet.Name);
    font.setPointSize(FontSet.Size);
    setFont(font);
    ApplyLanguage();
    updateStatusPanels();
    return stored;
}

// The items hold the language files' names; they show the languages' names in the current language.
void TFrmMain::setLanguageList(const QStringList &languages)
{
    // The blocker keeps the combo's change signals quiet while the list is cleared and refilled.
    const QSignalBlocker blocker(C_Language);
    C_Language->clear();
    for (const QString &language : languages)
        C_Language->addItem(LanguageDisplayName(language), language);
}

// Renames the existing items in place and keeps their data. The selected language file therefore
// stays selected across a language change.
void TFrmMain::nameLanguages()
{
    C_Language->setAccessibleName(GetLangText("FrmMain", "C_Language.Caption", "语言"));
    for (int i = 0; i < C_Language->count(); ++i)
        C_Language->setItemText(i, LanguageDisplayName(C_Language->itemData(i).toString()));
}

QString TFrmMain::chosenLanguage() const
{
    // When no item is selected, as after useBuiltInLanguage, currentData is an invalid QVariant
    // and this returns an empty string.
    return C_Language->currentData().toString();
}

// The selection is made with the combo's signals blocked. The blocker ends with the inner scope,
// before the language is applied, so nameLanguages and the other steps run with signals on.
bool TFrmMain::selectLanguage(const QString &language)
{
    {
        const QSignalBlocker blocker(C_Language);
        const int index = C_Language->findData(language);
        if (index >= 0)
            C_Language->setCurrentIndex(index);
        else
            C_Language->setEditText(language);
    }
    return applyChosenLanguage();
}

// Deselects the combo with signals blocked and clears both the program's language and Qt's
// translation. The window's texts are not re-applied here.
void TFrmMain::useBuiltInLanguage()
{
    const QSignalBlocker blocker(C_Language);
    C_Language->setCurrentIndex(-1);
    setCurrentLanguage(QString());
    useQtTranslation(QString());
}

// Switches the window to a skin. The name is normalised, and the style sheet and background image
// are replaced only when they differ from the current ones. The matching skin action is checked,
// the dialog skin and caption colour are set, and the window is resized one pixel out and back to
// force a new layout.
void TFrmMain::ApplySkin(const QString &name)
{
    const QString skin = normalisedSkinName(name);
    m_skin = skin;
    // Setting a sheet polishes every widget of the window again, even when the sheet is the same.
    if (const QString sheet = skinStyleSheet(skin); sheet != styleSheet())
        setStyleSheet(sheet);
    lbl5->adjustSize(); // the skin's padding
    // The window takes no input while the skin is being switched; it is enabled again at the end
    // of this method.
    setEnabled(false);
    // A skin whose background is missing keeps the background shown before; the one shown is not decoded again.
    if (const QString background = platform::appFile(QStringLiteral("Images/BackGround_") + skin + QStringLiteral(".png"));
        background != Img_back->fileName())
        Img_back->loadFromFile(background);
    // "Black" maps to S_Black and "Silver" to S_Silver; any other normalised name maps to S_blue.
    // setChecked does not emit triggered, so this never calls ApplySkin again.
    QAction *button = skin == QLatin1String("Black") ? S_Black : skin == QLatin1String("Silver") ? S_Silver : S_blue;
    button->setChecked(true);
    setDialogSkin(dialogSkinFor(skin));
    setDialogCaptionTextColor(skinCaptionTextColor(skin));
    // Growing the window by one pixel and then shrinking it back leaves the size unchanged. It
    // still sends two resize events, so the window lays out again with the new skin's metrics.
    resize(width() + 1, height());
    resize(width() - 1, height());
    setEnabled(true);
}

// The skin is applied first because ApplySkin loads the skin's own background. The stored image
// loaded afterwards then replaces it. In the reverse order, ApplySkin would see a different file
// name and load the skin's background over the stored one.
void TFrmMain::applySettings(const LoadedSettings &settings)
{
    ApplySkin(settings.skin);
    // The stored style's own background, when it has one.
    if (!settings.backgroundImage.isEmpty())
        Img_back->loadFromFile(settings.backgroundImage);
    m_minClose = settings.minCloseChecked;
    // The interval is given in milliseconds.
    Timer2->setInterval(settings.realTimeIntervalMs);
}

void TFrmMain::S_StyleClick()
{
    // Opens the skin menu at the mouse pointer rather than under the button.
    dxPopupMenu2->popup(QCursor::pos());
}

void TFrmMain::S_LanguageClick()
{
    // Opens the language combo's menu at the mouse pointer.
    dxPopupMenu4->popup(QCursor::pos());
}

} // namespace core
