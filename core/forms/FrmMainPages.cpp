// The main window's work areas, page controls, page switching and ribbon tab changes.

#include "core/forms/FrmMain.h"

#include "core/database/BackupDatabase.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/CoreCommands.h"
#include "core/forms/ExternalUrl.h"
#include "core/forms/FieldNames.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NavigationPage.h"
#include "core/forms/Ribbon.h"
#include "core/forms/StretchedImage.h"
#include "core/help/HelpPages.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/BaseSet.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeWidget>

namespace core {

namespace {

// The values must match the ribbon's tab order, because dxRibbon1TabChanged compares its index
// with them.
enum RibbonTab { TabSystem, TabPersonnel, TabTerminals, TabRecords, TabStatistics, TabData, TabHelp };

// Index of TabSheet18, the thirteenth page added to PageControl2. It matches S_Guide, the last
// entry of settingsPageButtons.
constexpr int kNavigationPage = 12;

QWidget *addPage(QTabWidget *control, const char *name, const char *caption)
{
    // The page is created without a parent; addTab reparents it to the control.
    auto *widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    control->addTab(widget, QString::fromUtf8(caption));
    return widget;
}

// A page control whose tabs are hidden: only the program switches its pages.
QTabWidget *hiddenTabPageControl(const char *name, QWidget *parent)
{
    auto *control = named<QTabWidget>(name, parent);
    // Only the tab bar is hidden, so the pages are still chosen by setCurrentIndex.
    control->tabBar()->hide();
    control->setDocumentMode(true);
    return control;
}

void fill(QWidget *parent, QWidget *child)
{
    // Each parent passed here must not have a layout yet; the child then fills it with no margins.
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// The help tab's page commands, in HelpPageKind order.
const QStringList &helpPageButtons()
{
    // ShowWebPage casts the index into this list to a HelpPageKind, so the order must not change.
    static const QStringList names = {cmd::S_AskQuestion, cmd::S_Question, cmd::S_Help};
    return names;
}

} // namespace

const QStringList &settingsPageButtons()
{
    // Thirteen names, one per PageControl2 page 0 to 12. ShowSettingsPage checks and unchecks them
    // by index.
    static const QStringList names = {
        QStringLiteral("S_SystemPara"), QStringLiteral("S_AttPara"),   QStringLiteral("S_Dept"),       QStringLiteral("S_Status"),
        QStringLiteral("S_LeaveClass"), QStringLiteral("S_WorkCode"),  QStringLiteral("S_Holiday"),    QStringLiteral("S_ClassSet"),
        QStringLiteral("S_AccessSet"),  QStringLiteral("S_ManagerUser"), QStringLiteral("S_DB"),       QStringLiteral("S_ModifyPWD"),
        QStringLiteral("S_Guide")};
    return names;
}

const QStringList &dataPageButtons()
{
    // Seven names, one per PageControl3 page 0 to 6, in the order the TabSheet20 to TabSheet26
    // pages are added.
    static const QStringList names = {QStringLiteral("S_Leave"),     QStringLiteral("S_ForgetAtt"), QStringLiteral("S_GroupAtt"),
                                      QStringLiteral("S_ExportRecord"), QStringLiteral("S_DeleteDB"), QStringLiteral("S_ManagerLog"),
                                      QStringLiteral("S_ModifyLog")};
    return names;
}

void TFrmMain::buildWorkAreas()
{
    // workArea holds two pages: Panel15 for the personnel and terminal areas, and Panel16 for
    // records, results, settings, data and help.
    workArea = new QStackedWidget(this);
    workArea->setObjectName(QStringLiteral("workArea"));
    setCentralWidget(workArea);

    // Personnel and terminals: the terminal list over the personnel, real-time or add-terminal area.
    Panel15 = named<QWidget>("Panel15", workArea);
    spl1 = named<QSplitter>("spl1", Panel15);
    spl1->setOrientation(Qt::Vertical);
    fill(Panel15, spl1);
    pnl3 = named<QWidget>("pnl3", spl1);
    Panel12 = named<QWidget>("Panel12", pnl3);
    auto *terminals = new QSplitter(Qt::Horizontal, Panel12);
    fill(Panel12, terminals);
    cxTreeView2 = named<QTreeWidget>("cxTreeView2", terminals);
    cxTreeView2->setHeaderHidden(true);
    cxTreeView2->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("全部设备组")}));
    cxListView1 = named<QTreeView>("cxListView1", terminals);
    cxListView1->setRootIsDecorated(false);
    // With stretch factor 1 on the list, extra width goes to the terminal list rather than the
    // group tree.
    terminals->setStretchFactor(1, 1);
    terminals->setSizes({200, 800});
    fill(pnl3, Panel12);
    spl1->addWidget(pnl3);

    // Panel15Lower has two pages: Panel2 (the personnel tree and grid) at index 0, and the
    // terminal area holding Panel6 and pnl5 at index 1.
    Panel15Lower = new QStackedWidget(spl1);
    Panel2 = named<QWidget>("Panel2", Panel15Lower);
    auto *personnel = new QSplitter(Qt::Horizontal, Panel2);
    fill(Panel2, personnel);
    cxTreeView1 = named<QTreeView>("cxTreeView1", personnel);
    cxTreeView1->setHeaderHidden(true);
    cxGrid2 = named<QTableView>("cxGrid2", personnel);
    personnel->setStretchFactor(1, 1);
    personnel->setSizes({200, 800});
    Panel15Lower->addWidget(Panel2);

    auto *terminalArea = new QWidget(Panel15Lower);
    auto *terminalLayout = new QVBoxLayout(terminalArea);
    terminalLayout->setContentsMargins(0, 0, 0, 0);
    Panel6 = named<QWidget>("Panel6", terminalArea);
    auto *realTime = new QHBoxLayout(Panel6);
    realTime->setContentsMargins(0, 0, 0, 0);
    Panel4 = named<QWidget>("Panel4", Panel6);
    Panel4->setFixedWidth(220);
    realTime->addWidget(Panel4);
    cxGrid1 = named<QTableView>("cxGrid1", Panel6);
    realTime->addWidget(cxGrid1, 1);
    Panel6->hide(); // shown with real-time mode
    terminalLayout->addWidget(Panel6, 1);
    pnl5 = named<QWidget>("pnl5", terminalArea);
    auto *addTerminal = new QVBoxLayout(pnl5);
    grp6 = named<QGroupBox>("grp6", pnl5);
    grp6->setTitle(QStringLiteral("时区"));
    cbb1 = named<QComboBox>("cbb1", grp6);
    cbb1->setProperty("dataItems", true);
    (new QVBoxLayout(grp6))->addWidget(cbb1);
    grp6->hide();
    addTerminal->addWidget(grp6);
    ListView = named<QTreeWidget>("ListView", pnl5);
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({QString()});
    addTerminal->addWidget(ListView, 1);
    terminalLayout->addWidget(pnl5, 1);
    Panel15Lower->addWidget(terminalArea);
    spl1->addWidget(Panel15Lower);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({200, 400});
    workArea->addWidget(Panel15);

    // Records, settings and data pages.
    Panel16 = named<QStackedWidget>("Panel16", workArea);
    // cxGrid21 is a child of Panel16 but is not added as one of its pages, so the stack never
    // selects it.
    cxGrid21 = named<QTableView>("cxGrid21", Panel16); // the export grid is never shown
    cxGrid21->hide();
    cxGrid3 = named<QTableView>("cxGrid3", Panel16);
    // cxGrid3 is Panel16's first page; the Records tab brings it forward.
    Panel16->addWidget(cxGrid3);

    PageControl3 = hiddenTabPageControl("PageControl3", Panel16);
    addPage(PageControl3, "TabSheet20", "公出/请假");
    addPage(PageControl3, "TabSheet21", "忘记签到/签退");
    addPage(PageControl3, "TabSheet22", "集体迟到/早退");
    addPage(PageControl3, "TabSheet23", "导出记录");
    addPage(PageControl3, "TabSheet24", "清除过期数据");
    addPage(PageControl3, "TabSheet25", "管理日志");
    addPage(PageControl3, "TabSheet26", "记录修改日志");
    Panel16->addWidget(PageControl3);

    PageControl1 = hiddenTabPageControl("PageControl1", Panel16);
    addPage(PageControl1, "TabSheet1", "考勤记录分析");
    addPage(PageControl1, "TabSheet2", "排班分析");
    addPage(PageControl1, "TabSheet3", "请假/公出分析");
    addPage(PageControl1, "TabSheet4", "统计结果");
    addPage(PageControl1, "TabSheet5", "打印当前列表");
    // The operator moves between the four analysis pages by their tabs; the print copy has none.
    PageControl1->tabBar()->show();
    PageControl1->setTabVisible(4, false);
    Panel16->addWidget(PageControl1);

    PageControl2 = hiddenTabPageControl("PageControl2", Panel16);
    addPage(PageControl2, "TabSheet6", "系统参数");
    addPage(PageControl2, "TabSheet7", "考勤参数");
    addPage(PageControl2, "TabSheet8", "部门管理");
    addPage(PageControl2, "TabSheet9", "考勤状态");
    addPage(PageControl2, "TabSheet10", "假类设置");
    addPage(PageControl2, "TabSheet11", "工种设置");
    addPage(PageControl2, "TabSheet12", "节假日设置");
    QWidget *scheduling = addPage(PageControl2, "TabSheet13", "排班管理");
    addPage(PageControl2, "TabSheet14", "门禁管理");
    addPage(PageControl2, "TabSheet15", "用户管理");
    addPage(PageControl2, "TabSheet16", "数据库设置");
    addPage(PageControl2, "TabSheet17", "修改密码");
    QWidget *navigation = addPage(PageControl2, "TabSheet18", "系统导航");
    // PageControl4 lives inside the scheduling page. showPage reaches that host page through
    // PageControl4's parentWidget.
    PageControl4 = named<QTabWidget>("PageControl4", scheduling);
    addPage(PageControl4, "TabSheet27", "时间段设置");
    addPage(PageControl4, "TabSheet28", "班次设置");
    addPage(PageControl4, "TabSheet29", "人员排班");
    fill(scheduling, PageControl4);
    Img_back = named<TStretchedImage>("Img_back", navigation);
    fill(navigation, Img_back);
    lbl5 = named<QLabel>("lbl5", Img_back);
    lbl5->setText(QStringLiteral("最后备份时间"));
    lbl5->move(16, 12); // its colours come from the skin
    auto *tiles = new TNavigationTiles(Img_back);
    // A navigation tile switches to the named ribbon tab, then triggers the named command. An
    // unknown command name leaves only the tab change.
    tiles->go = [this](const QString &tab, const QString &item) {
        dxRibbon1->setCurrentTab(dxRibbon1->tabIndex(tab));
        if (QAction *action = m_commands.value(item))
            action->trigger();
    };
    Panel16->addWidget(PageControl2);

    WebBrowser1 = named<QTextBrowser>("WebBrowser1", Panel16);
    WebBrowser1->setOpenExternalLinks(true);
    Panel16->addWidget(WebBrowser1);
    workArea->addWidget(Panel16);
}

void TFrmMain::layOut()
{
    // The start-up layout shows the navigation page in front and puts the data pages on their
    // first page.
    PageControl2->setCurrentIndex(kNavigationPage);
    PageControl3->setCurrentIndex(0);
    cxTreeView2->expandAll();
    bringToFront(PageControl2);
}

void TFrmMain::bringToFront(QWidget *area)
{
    // Maps an area onto the two stacks. Any other direct page of Panel16, such as cxGrid3, a page
    // control or WebBrowser1, selects itself. A widget outside these cases changes nothing.
    if (area == Panel15 || area == Panel16) {
        workArea->setCurrentWidget(area);
    } else if (area == Panel2) {
        workArea->setCurrentWidget(Panel15);
        Panel15Lower->setCurrentWidget(Panel2);
    } else if (area == pnl5 || area == Panel6) {
        workArea->setCurrentWidget(Panel15);
        // Panel6 and pnl5 share the terminal area as their parent, so either one brings that whole
        // area forward.
        Panel15Lower->setCurrentWidget(pnl5->parentWidget());
    } else if (area->parentWidget() == Panel16) {
        workArea->setCurrentWidget(Panel16);
        Panel16->setCurrentWidget(area);
    }
}

void TFrmMain::dockTerminalPanel()
{
    // Panel12 may have been moved under another parent. setParent hides a widget, so show is
    // needed after it is added back to pnl3's layout.
    if (Panel12->parentWidget() != pnl3) {
        Panel12->setParent(pnl3);
        pnl3->layout()->addWidget(Panel12);
        Panel12->show();
    }
}

void TFrmMain::releaseCommands(const QStringList &names)
{
    // Names with no bound command are skipped.
    for (const QString &name : names)
        if (QAction *action = m_commands.value(name))
            action->setChecked(false);
}

QTabWidget *TFrmMain::pageControl(PageSlot slot) const
{
    switch (slot) {
    case PageSlot::Settings:
        return PageControl2;
    case PageSlot::Data:
        return PageControl3;
    case PageSlot::Results:
        return PageControl1;
    case PageSlot::Scheduling:
        return PageControl4;
    }
    return nullptr;
}

void TFrmMain::registerPage(PageRegistration registration)
{
    QWidget *host = page(registration.slot, registration.code);
    // QTabWidget::widget gives null for an index out of range. Such a registration throws before
    // anything is bound.
    if (!host)
        throw std::out_of_range("no such page in the frame's page control");
    bindCommands(std::move(registration.commands)); // first: an unknown name places nothing
    if (registration.page) {
        // A page that already has a box layout gets the widget appended; otherwise a zero-margin
        // vertical layout is created.
        auto *layout = qobject_cast<QBoxLayout *>(host->layout());
        if (!layout) {
            layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(registration.page);
    }
    // The loader runs each time the page is shown through showPage or the page switchers.
    if (registration.load)
        m_pageLoaders[int(registration.slot)].emplace(registration.code, std::move(registration.load));
}

void TFrmMain::showPage(PageSlot slot, int code)
{
    switch (slot) {
    case PageSlot::Settings:
        ShowSettingsPage(code);
        return;
    case PageSlot::Data:
        ShowDataPage(code);
        return;
    case PageSlot::Results:
    case PageSlot::Scheduling:
        // Results and Scheduling are range-checked here. Settings and Data codes are checked in
        // their own switchers.
        if (code < 0 || code >= pageControl(slot)->count())
            return;
        bringToFront(slot == PageSlot::Results ? PageControl1 : PageControl2);
        // For scheduling, PageControl2 first selects the page that hosts PageControl4, and only
        // then the inner tab.
        if (slot == PageSlot::Scheduling)
            PageControl2->setCurrentWidget(PageControl4->parentWidget());
        pageControl(slot)->setCurrentIndex(code);
        if (const auto loader = m_pageLoaders[int(slot)].value(code))
            loader();
        // Fields are named after the loader runs, so fields the loader adds are named too.
        NameFields(page(slot, code));
        return;
    }
}

QWidget *TFrmMain::page(PageSlot slot, int code) const
{
    return pageControl(slot)->widget(code);
}

int TFrmMain::currentPage(PageSlot slot) const
{
    return pageControl(slot)->currentIndex();
}

void TFrmMain::setPageTabVisible(PageSlot slot, int code, bool visible)
{
    pageControl(slot)->setTabVisible(code, visible);
}

void TFrmMain::ShowSettingsPage(int code)
{
    // The buttons are unchecked before the range check, so an invalid code leaves none of them
    // checked. This switcher does not bring PageControl2 forward; callers such as the System tab
    // do that. For example, code 12 selects the navigation page and checks S_Guide.
    releaseCommands(settingsPageButtons());
    if (code < 0 || code >= settingsPageButtons().size())
        return;
    PageControl2->setCurrentIndex(code);
    command(settingsPageButtons()[code])->setChecked(true);
    if (const auto loader = m_pageLoaders[int(PageSlot::Settings)].value(code))
        loader();
    NameFields(page(PageSlot::Settings, code)); // a page's loader may add fields
}

void TFrmMain::ShowDataPage(int code)
{
    releaseCommands(dataPageButtons());
    // The data area comes forward even when the code is out of range.
    bringToFront(PageControl3);
    if (code < 0 || code >= dataPageButtons().size())
        return;
    PageControl3->setCurrentIndex(code);
    command(dataPageButtons()[code])->setChecked(true);
    if (const auto loader = m_pageLoaders[int(PageSlot::Data)].value(code))
        loader();
    NameFields(page(PageSlot::Data, code)); // a page's loader may add fields
}

void TFrmMain::ShowWebPage(int kind)
{
    const QStringList &items = helpPageButtons();
    if (kind < 0 || kind >= items.size())
        return;
    // A web address set in the settings replaces the shipped page; the window keeps what it shows.
    if (const QString address = SupportPageAddress(*m_ini, HelpPageKind(kind)); !address.isEmpty()) {
        command(items[kind])->setChecked(false);
        const QUrl url(address, QUrl::StrictMode);
        // Only a valid http or https address is passed to the outside browser. Anything else, or a
        // failed open, shows the info box with the address.
        const bool web = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
        if (!web || !OpenUrlOutside(url)) {
            const QString notOpened = GetLangText("Resource", "UrlNotOpened",
                                                  "无法打开网址 %s。请确认已安装网页浏览器，并检查 Att.ini 中 [Help] 段的网址是否正确。");
            ShowInfoBox(MsgCaption1, FormatLangText(notOpened, {address}), 2);
        }
        return;
    }
    // The About command is unchecked together with the help commands, since all of them show pages
    // in the same browser.
    releaseCommands(items + QStringList{cmd::S_About});
    command(items[kind])->setChecked(true);
    const QString page = LocalHelpPage(chosenLanguage(), HelpPageKind(kind));
    // When the local help file is missing, the browser shows a message with the escaped path.
    if (QFileInfo(page).isFile())
        WebBrowser1->setSource(QUrl::fromLocalFile(page));
    else
        WebBrowser1->setHtml(QStringLiteral("<p>") + GetLangText("Resource", "HelpNotFound", "找不到帮助文件：").toHtmlEscaped()
                             + page.toHtmlEscaped() + QStringLiteral("</p>"));
    bringToFront(WebBrowser1);
}

void TFrmMain::showLastBackup()
{
    lbl5->setText(LastBackupText(BaseSet.DataBackDate));
    lbl5->adjustSize(); // the skin's backing covers the text only
}

// These accessors bundle existing widgets into the MainFrame views, so other subsystems reach only
// the parts they need.
StatisticsBar TFrmMain::statisticsBar() const
{
    return {E_Dept2, E_User2, E_From2, E_To2};
}

RecordsBar TFrmMain::recordsBar() const
{
    return {E_Dept, E_User, E_RecordFlag, E_deviceno, E_From, E_To};
}

QTableView *TFrmMain::recordsGrid() const
{
    return cxGrid3;
}

RecordExportItems TFrmMain::recordExportItems() const
{
    return {E_Format, E_Field, E_DTFormat, E_ULength, E_Space, E_SLength};
}

PersonnelSearch TFrmMain::personnelSearch() const
{
    return {E_Uid, E_Uname, E_Umachine};
}

PersonnelArea TFrmMain::personnelArea() const
{
    return {cxTreeView1, cxGrid2};
}

TerminalRecordQuery TFrmMain::terminalRecordQuery() const
{
    return {E_From3, E_To3, E_Uid3};
}

QComboBox *TFrmMain::usbDrives() const
{
    return C_U;
}

TerminalListPanel TFrmMain::terminalListPanel() const
{
    return {cxListView1, cxTreeView2, pnl5, grp6, cbb1, ListView, Panel12};
}

RealTimeArea TFrmMain::realTimeArea() const
{
    return {Panel6, Panel4, cxGrid1, Timer2, Timer3};
}

void TFrmMain::switchRealTimeOff()
{
    // S_End is triggered only when it is bound and enabled.
    if (QAction *end = m_commands.value(QStringLiteral("S_End")); end && end->isEnabled())
        end->trigger();
}

void TFrmMain::dxRibbon1TabChanged(int index)
{
    // Tab changes do nothing before a database connection. After one, the department trees are
    // refreshed on every tab change.
    if (!MainState.DBConnected)
        return;
    StartupHooks &hooks = startupHooks();
    runHook(hooks.refreshDeptTrees);
    switch (index) {
    case TabSystem:
        bringToFront(PageControl2);
        runHook(hooks.listCustomFields);
        ShowSettingsPage(kNavigationPage);
        switchRealTimeOff();
        break;
    case TabPersonnel:
        dockTerminalPanel();
        bringToFront(Panel2);
        switchRealTimeOff();
        // Paints the switched area at once, before the personnel hook runs.
        repaint();
        runHook(hooks.personnelTabShown);
        break;
    case TabTerminals:
        dockTerminalPanel();
        bringToFront(pnl5);
        runHook(hooks.terminalTabShown);
        break;
    case TabRecords:
        bringToFront(cxGrid3);
        switchRealTimeOff();
        break;
    case TabStatistics:
        bringToFront(PageControl1);
        runHook(hooks.loadStatusTable);
        switchRealTimeOff();
        break;
    case TabData:
        // The Data and Help tabs both open on the navigation page. A data or help page appears
        // only once its command is used.
        bringToFront(Panel16);
        runHook(hooks.loadStatusTable);
        runHook(hooks.dataTabShown);
        releaseCommands(dataPageButtons());
        PageControl2->setCurrentIndex(kNavigationPage);
        bringToFront(PageControl2);
        switchRealTimeOff();
        break;
    case TabHelp:
        bringToFront(Panel16);
        releaseCommands(helpPageButtons());
        PageControl2->setCurrentIndex(kNavigationPage);
        bringToFront(PageControl2);
        switchRealTimeOff();
        break;
    default:
        break;
    }
}

} // namespace core
