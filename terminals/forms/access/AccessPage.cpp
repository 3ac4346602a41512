/*
 * Settings page for door access, with tabs for door time zones, for access groups that each hold
 * up to kZonesPerGroup zones, and for moving people between the shown group and the others.
 * CurItemIndex and CurAccessGroup remember the zone and the group in the editors. Clicking another
 * list entry saves the editor for the old one before showing the new one, and the update button
 * saves both before calling updateTerminals. The zone list view and every group combo are filled
 * from the same texts, so saving a zone name updates both. InstallAccessPage registers the page as
 * a settings page whose show step moves the terminal list panel into pnl1 and loads everything,
 * and refreshes the list texts on each language change.
 */
#include "terminals/forms/access/AccessPage.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/HeaderFit.h"
#include "core/forms/MainFrame.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "terminals/access/AccessMembers.h"
#include "terminals/access/AccessStore.h"
#include "terminals/forms/TerminalCommandNames.h"
#include "terminals/registry/TerminalRegistry.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QPointer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <map>

namespace terminals {

using core::GetLangText;
using core::named;

namespace {

// The page's slot among the settings pages; used both to register it and to show it for
// S_AccessSet.
constexpr int kSettingsPage = 8;

constexpr auto button = core::captioned<QPushButton>;
constexpr auto label = core::captioned<QLabel>;

// People views select whole rows, several at a time, and never edit.
QTreeView *peopleView(const char *name, QWidget *parent, QStandardItemModel *model)
{
    auto *view = named<QTreeView>(name, parent);
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    core::keepColumnsFitToContents(view); // group captions and names come with the data and the language
    return view;
}

// Set on each top-level node of the others' tree so retranslateLists can rebuild captions without
// a query.
constexpr int kGroupRole = Qt::UserRole + 1; // the group of a node of the others' tree

// The two fixed groups get a "0-" or "1-" prefix and their translated name; every other group
// shows only its number.
QString groupText(int group)
{
    switch (group) {
    case access::kClosedGroup:
        return QStringLiteral("0-") + GetLangText("Resource", "Group0", "常闭组");
    case access::kOpenGroup:
        return QStringLiteral("1-") + GetLangText("Resource", "Group1", "常开组");
    default:
        return QString::number(group);
    }
}

// Column 0 carries the userid both as text and in Qt::UserRole, which chosenPeople reads.
// withGroup adds the group column that only the others' tree has.
QList<QStandardItem *> personRow(const AccessPerson &p, bool withGroup)
{
    auto *id = new QStandardItem(p.userid);
    id->setData(p.userid, Qt::UserRole);
    QList<QStandardItem *> row{id, new QStandardItem(p.name)};
    if (withGroup)
        row << new QStandardItem(QString::number(p.groupid));
    row << new QStandardItem(p.deptName);
    return row;
}

} // namespace

TAccessPage::TAccessPage(std::function<QSqlDatabase()> database, std::function<void()> updateTerminals, QWidget *parent)
    : QWidget(parent), m_database(std::move(database)), m_updateTerminals(std::move(updateTerminals))
{
    setObjectName(QStringLiteral("AccessPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // pnl1 starts empty; the show step of InstallAccessPage places the terminal list panel in it.
    pnl1 = named<QWidget>("pnl1", this);
    (new QVBoxLayout(pnl1))->setContentsMargins(0, 0, 0, 0);
    pnl1->setMinimumHeight(150);
    layout->addWidget(pnl1, 1);
    pgc1 = named<QTabWidget>("pgc1", this);
    layout->addWidget(pgc1, 2);
    auto *buttons = new QHBoxLayout;
    S_UpdateAccess = button("S_UpdateAccess", "更新门禁设置到终端设备", this);
    buttons->addStretch(1);
    buttons->addWidget(S_UpdateAccess);
    layout->addLayout(buttons);

    // Door time zones.
    ts1 = named<QWidget>("ts1", pgc1);
    pgc1->addTab(ts1, QStringLiteral("门禁时段信息"));
    auto *zoneLayout = new QHBoxLayout(ts1);
    T_xm2 = named<QListView>("T_xm2", ts1);
    m_zoneItems = new QStringListModel(this);
    T_xm2->setModel(m_zoneItems);
    T_xm2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T_xm2->setMaximumWidth(180);
    zoneLayout->addWidget(T_xm2);
    auto *zoneEditor = new QGridLayout;
    zoneEditor->addWidget(label("lblZoneName", "时段名称", ts1), 0, 0);
    T_Memo = named<QLineEdit>("T_Memo", ts1);
    T_Memo->setMaxLength(20);
    zoneEditor->addWidget(T_Memo, 0, 1, 1, 2);
    zoneEditor->addWidget(label("lblFrom", "开始时间", ts1), 1, 1);
    zoneEditor->addWidget(label("lblTo", "结束时间", ts1), 1, 2);
    // times[day * 2 + end] is filled from these names, so Wednesday's end is index 2*2+1 = 5,
    // "T_WedTo". Stored zone times use the same order.
    static const char *const timeNames[] = {"T_MonFrom", "T_MonTo", "T_TueFrom", "T_TueTo", "T_WedFrom",
                                            "T_WedTo",   "T_ThuFrom", "T_ThuTo", "T_FriFrom", "T_FriTo",
                                            "T_SatFrom", "T_SatTo", "T_SunFrom", "T_SunTo"};
    static const char *const dayNames[] = {"lblMon", "lblTue", "lblWed", "lblThu", "lblFri", "lblSat", "lblSun"};
    static const char *const dayTexts[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int day = 0; day < 7; ++day) {
        zoneEditor->addWidget(label(dayNames[day], dayTexts[day], ts1), day + 2, 0);
        for (int end = 0; end < 2; ++end) {
            QLineEdit *edit = named<QLineEdit>(timeNames[day * 2 + end], ts1);
            // Accepts two digits, a colon and two digits, with _ shown for blanks.
            edit->setInputMask(QStringLiteral("00:00;_"));
            edit->setText(QStringLiteral("00:00"));
            times[size_t(day) * 2 + size_t(end)] = edit;
            zoneEditor->addWidget(edit, day + 2, end + 1);
        }
    }
    S_Save = button("S_Save", "应用", ts1);
    zoneEditor->addWidget(S_Save, 9, 2);
    zoneEditor->setRowStretch(10, 1);
    zoneLayout->addLayout(zoneEditor, 1);

    // Access groups.
    ts2 = named<QWidget>("ts2", pgc1);
    pgc1->addTab(ts2, QStringLiteral("门禁组信息"));
    auto *groupLayout = new QHBoxLayout(ts2);
    T_xm3 = named<QListView>("T_xm3", ts2);
    m_groupItems = new QStringListModel(this);
    T_xm3->setModel(m_groupItems);
    T_xm3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T_xm3->setMaximumWidth(180);
    groupLayout->addWidget(T_xm3);
    auto *groupColumn = new QVBoxLayout;
    GroupBox25 = named<QGroupBox>("GroupBox25", ts2);
    GroupBox25->setTitle(QStringLiteral("门禁组"));
    auto *groupEditor = new QGridLayout(GroupBox25);
    groupEditor->addWidget(label("lblGroupName", "组名称", GroupBox25), 0, 0);
    T_Memo2 = named<QLineEdit>("T_Memo2", GroupBox25);
    T_Memo2->setMaxLength(20);
    groupEditor->addWidget(T_Memo2, 0, 1);
    // Each combo gets a blank item 0 ahead of the zone texts, so a combo index equals the zone
    // number and 0 means no zone.
    static const char *const comboNames[] = {"C_Time1", "C_Time2", "C_Time3", "C_Time4"};
    static const char *const comboLabels[] = {"lblTime1", "lblTime2", "lblTime3", "lblTime4"};
    static const char *const comboTexts[] = {"时段一", "时段二", "时段三", "时段四"};
    for (int i = 0; i < access::kZonesPerGroup; ++i) {
        groupEditor->addWidget(label(comboLabels[i], comboTexts[i], GroupBox25), i + 1, 0);
        C_Time[size_t(i)] = named<QComboBox>(comboNames[i], GroupBox25);
        C_Time[size_t(i)]->setProperty("dataItems", true);
        groupEditor->addWidget(C_Time[size_t(i)], i + 1, 1);
    }
    groupColumn->addWidget(GroupBox25);
    S_Save2 = button("S_Save2", "应用", ts2);
    groupColumn->addWidget(S_Save2, 0, Qt::AlignRight);
    groupColumn->addStretch(1);
    groupLayout->addLayout(groupColumn, 1);

    // Members of the group shown.
    ts3 = named<QWidget>("ts3", pgc1);
    pgc1->addTab(ts3, QStringLiteral("组成员信息"));
    auto *memberLayout = new QHBoxLayout(ts3);
    cxGrid16 = peopleView("cxGrid16", ts3, &m_others);
    memberLayout->addWidget(cxGrid16, 1);
    auto *moveButtons = new QVBoxLayout;
    Button25 = button("Button25", "-->", ts3);
    Button26 = button("Button26", "<--", ts3);
    Button27 = button("Button27", "-->>", ts3);
    Button28 = button("Button28", "<<--", ts3);
    moveButtons->addStretch(1);
    for (QPushButton *b : {Button25, Button26, Button27, Button28})
        moveButtons->addWidget(b);
    moveButtons->addStretch(1);
    memberLayout->addLayout(moveButtons);
    cxGrid15 = peopleView("cxGrid15", ts3, &m_members);
    cxGrid15->setRootIsDecorated(false);
    memberLayout->addWidget(cxGrid15, 1);
    // The others' tree has a group column; the members' list does not.
    m_others.setHorizontalHeaderLabels({QStringLiteral("考勤号"), QStringLiteral("姓名"), QStringLiteral("组号"), QStringLiteral("部门")});
    m_members.setHorizontalHeaderLabels({QStringLiteral("考勤号"), QStringLiteral("姓名"), QStringLiteral("部门")});
    core::setColumnNames(cxGrid16, {QStringLiteral("cxGridDBTableView13Userid"), QStringLiteral("cxGridDBTableView13Name"),
                                    QStringLiteral("cxGridDBTableView13Groupid"), QStringLiteral("cxGridDBTableView13DeptName")});
    core::setColumnNames(cxGrid15, {QStringLiteral("cxGridDBTableView12Userid"), QStringLiteral("cxGridDBTableView12Name"),
                                    QStringLiteral("cxGridDBTableView12DeptName")});

    connect(T_xm2, &QListView::clicked, this, &TAccessPage::T_xm2Click);
    connect(S_Save, &QPushButton::clicked, this, &TAccessPage::S_SaveClick);
    connect(T_xm3, &QListView::clicked, this, &TAccessPage::T_xm3Click);
    connect(S_Save2, &QPushButton::clicked, this, &TAccessPage::S_Save2Click);
    connect(Button25, &QPushButton::clicked, this, &TAccessPage::Button25Click);
    connect(Button26, &QPushButton::clicked, this, &TAccessPage::Button26Click);
    connect(Button27, &QPushButton::clicked, this, &TAccessPage::Button27Click);
    connect(Button28, &QPushButton::clicked, this, &TAccessPage::Button28Click);
    connect(S_UpdateAccess, &QPushButton::clicked, this, &TAccessPage::S_UpdateAccessClick);
}

void TAccessPage::load()
{
    listAccessTimes();
    T_xm2->setCurrentIndex(m_zoneItems->index(0));
    // CurItemIndex is a zone number counted from 1, while list rows count from 0.
    CurItemIndex = 1;
    showAccessTime(CurItemIndex);
    listAccessGroups();
    // A group list row number is used as the group id here and in T_xm3Click and S_Save2Click, so
    // row kFirstGroup is the first editable group.
    T_xm3->setCurrentIndex(m_groupItems->index(access::kFirstGroup));
    CurAccessGroup = access::kFirstGroup;
    showAccessGroup(CurAccessGroup);
    requeryPeople();
    m_loaded = true;
}

void TAccessPage::retranslateLists()
{
    // Does nothing before the first load. The rows and combo choices are read first because
    // setStringList and clear() reset them, and they are put back after the lists are rebuilt.
    if (!m_loaded)
        return;
    const int zoneRow = T_xm2->currentIndex().row();
    const int groupRow = T_xm3->currentIndex().row();
    std::array<int, access::kZonesPerGroup> chosen{};
    for (size_t i = 0; i < C_Time.size(); ++i)
        chosen[i] = C_Time[i]->currentIndex();
    listAccessTimes();
    listAccessGroups();
    T_xm2->setCurrentIndex(m_zoneItems->index(zoneRow));
    T_xm3->setCurrentIndex(m_groupItems->index(groupRow));
    for (size_t i = 0; i < C_Time.size(); ++i)
        C_Time[i]->setCurrentIndex(chosen[i]);
    // Top-level nodes of the others' tree get their captions again from the group id kept in
    // kGroupRole.
    for (int row = 0; row < m_others.rowCount(); ++row) {
        QStandardItem *node = m_others.item(row);
        node->setText(groupText(node->data(kGroupRole).toInt()));
    }
}

std::vector<int> TAccessPage::deptIds() const
{
    return DepartmentIds(core::LoginUser.DeptList);
}

void TAccessPage::showDatabaseError(const QString &error) const
{
    core::ShowInfoBox(core::MsgCaption1, error, 2);
}

void TAccessPage::showSaveError(const QString &error) const
{
    showDatabaseError(GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + error);
}

void TAccessPage::listAccessTimes()
{
    std::array<std::optional<QString>, access::kZoneCount + 1> names;
    // Zone ids outside 1..kZoneCount are ignored. Every zone number still gets a list entry, with
    // nullopt for a zone that is not stored.
    for (const AccessZone &zone : ReadAccessZones(m_database()))
        if (zone.id >= 1 && zone.id <= access::kZoneCount)
            names[size_t(zone.id)] = zone.name;
    QStringList texts;
    for (int n = 1; n <= access::kZoneCount; ++n)
        texts << AccessEntryText(n, names[size_t(n)]);
    m_zoneItems->setStringList(texts);
    for (QComboBox *combo : C_Time) {
        combo->clear();
        combo->addItem(QString());
        combo->addItems(texts);
    }
}

// A zone that is not stored shows a blank name and 00:00 in every time field.
void TAccessPage::showAccessTime(int zone)
{
    const std::optional<AccessZone> stored = ReadAccessZone(m_database(), zone);
    T_Memo->setText(stored ? stored->name : QString());
    for (size_t i = 0; i < times.size(); ++i)
        times[i]->setText(stored ? stored->times[i] : QStringLiteral("00:00"));
}

bool TAccessPage::saveAccessTime(int zone)
{
    // An out-of-range zone saves nothing and returns false, which stops S_UpdateAccessClick.
    if (zone < 1 || zone > access::kZoneCount)
        return false;
    AccessZone row;
    row.id = zone;
    row.name = T_Memo->text();
    for (size_t i = 0; i < times.size(); ++i)
        row.times[i] = times[i]->text();
    QString error;
    // On failure the error is shown and the list texts keep the old name.
    if (!SaveAccessZone(m_database(), row, &error)) {
        showSaveError(error);
        return false;
    }
    // The group editor sees a renamed zone at once.
    const QString text = AccessEntryText(zone, row.name.left(20));
    // List row zone - 1 and combo item zone, because the combos have the blank item 0.
    m_zoneItems->setData(m_zoneItems->index(zone - 1), text);
    for (QComboBox *combo : C_Time)
        combo->setItemText(zone, text);
    return true;
}

void TAccessPage::listAccessGroups()
{
    std::array<std::optional<QString>, access::kLastGroup + 1> names;
    for (const AccessGroupRow &group : ReadAccessGroups(m_database()))
        if (group.id >= access::kFirstGroup && group.id <= access::kLastGroup)
            names[size_t(group.id)] = group.name;
    QStringList texts{groupText(access::kClosedGroup), groupText(access::kOpenGroup)};
    for (int n = access::kFirstGroup; n <= access::kLastGroup; ++n)
        texts << AccessEntryText(n, names[size_t(n)]);
    m_groupItems->setStringList(texts);
}

void TAccessPage::showAccessGroup(int group)
{
    // Groups below kFirstGroup are the fixed ones: their editor is disabled and shows a blank name
    // and no zones. A stored zone outside 0..kZoneCount shows as blank.
    const bool fixed = group < access::kFirstGroup;
    GroupBox25->setEnabled(!fixed);
    const std::optional<AccessGroupRow> stored = fixed ? std::nullopt : ReadAccessGroup(m_database(), group);
    T_Memo2->setText(stored ? stored->name : QString());
    for (size_t i = 0; i < C_Time.size(); ++i) {
        const int zone = stored ? stored->zones[i] : 0;
        C_Time[i]->setCurrentIndex(zone >= 0 && zone <= access::kZoneCount ? zone : 0);
    }
}

bool TAccessPage::saveAccessGroup(int group)
{
    // Fixed and out-of-range groups return true without saving, so S_UpdateAccessClick goes on for
    // them.
    if (group < access::kFirstGroup || group > access::kLastGroup)
        return true;
    AccessGroupRow row;
    row.id = group;
    row.name = T_Memo2->text();
    for (size_t i = 0; i < C_Time.size(); ++i)
        row.zones[i] = std::max(0, C_Time[i]->currentIndex());
    QString error;
    if (!SaveAccessGroup(m_database(), row, &error)) {
        showSaveError(error);
        return false;
    }
    m_groupItems->setData(m_groupItems->index(group), AccessEntryText(group, row.name.left(20)));
    return true;
}

// Both lists are read for CurAccessGroup within the operator's departments into one shared error
// string. The views are refilled either way, and the error is shown last.
void TAccessPage::requeryPeople()
{
    const int group = CurAccessGroup;
    QString error;
    const std::vector<AccessPerson> members = ListAccessPeople(m_database(), deptIds(), group, true, &error);
    const std::vector<AccessPerson> others = ListAccessPeople(m_database(), deptIds(), group, false, &error);
    m_members.removeRows(0, m_members.rowCount());
    for (const AccessPerson &p : members)
        m_members.appendRow(personRow(p, false));
    // The others grouped by their group in group order, every group open.
    m_others.removeRows(0, m_others.rowCount());
    // std::map orders the group nodes by ascending group id.
    std::map<int, std::vector<const AccessPerson *>> groups;
    for (const AccessPerson &p : others)
        groups[p.groupid].push_back(&p);
    for (const auto &[groupId, people] : groups) {
        auto *node = new QStandardItem(groupText(groupId));
        node->setData(groupId, kGroupRole);
        for (const AccessPerson *p : people)
            node->appendRow(personRow(*p, true));
        m_others.appendRow(node);
    }
    cxGrid16->expandAll();
    if (!error.isEmpty())
        showDatabaseError(error);
}

void TAccessPage::T_xm2Click()
{
    // The old zone is saved before switching; a failed save is shown, and the switch still
    // happens.
    saveAccessTime(CurItemIndex);
    CurItemIndex = T_xm2->currentIndex().row() + 1;
    showAccessTime(CurItemIndex);
}

void TAccessPage::S_SaveClick()
{
    // Saves the zone of the current row, which after a list click is CurItemIndex.
    if (saveAccessTime(T_xm2->currentIndex().row() + 1))
        core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "Information15", "设置成功！"), 1);
}

void TAccessPage::T_xm3Click()
{
    // The old group is saved first; after the switch both people lists are read again for the new
    // group.
    saveAccessGroup(CurAccessGroup);
    CurAccessGroup = T_xm3->currentIndex().row();
    showAccessGroup(CurAccessGroup);
    requeryPeople();
}

void TAccessPage::S_Save2Click()
{
    if (saveAccessGroup(T_xm3->currentIndex().row()))
        core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "Information15", "设置成功！"), 1);
}

// With all set, every top-level row and its children are visited. Group nodes carry no userid in
// Qt::UserRole, so the empty check skips them, and repeated ids are dropped. Otherwise the
// selected rows are used.
QStringList TAccessPage::chosenPeople(QTreeView *view, bool all) const
{
    QStringList ids;
    const auto collect = [&ids](const QModelIndex &index) {
        const QString id = index.siblingAtColumn(0).data(Qt::UserRole).toString();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    };
    const QAbstractItemModel *model = view->model();
    if (all) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex top = model->index(row, 0);
            collect(top);
            for (int child = 0; child < model->rowCount(top); ++child)
                collect(model->index(child, 0, top));
        }
        return ids;
    }
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        collect(index);
    if (ids.isEmpty() && view->currentIndex().isValid())
        collect(view->currentIndex()); // without a selection, the current row
    return ids;
}

// Taking people out of the always-closed group opens the door for them at any time: only after
// the operator agreed, told which group they go to.
bool TAccessPage::confirmRemoval() const
{
    // Only the always-closed group asks; removal from any other group goes ahead.
    if (CurAccessGroup != access::kClosedGroup)
        return true;
    const QString question = core::FormatLangText(
        GetLangText("Message", "AccessToOpenGroup", "移出的人员将进入“%s”，门在任何时间都为他们打开。确定要继续吗？"),
        {groupText(access::kOpenGroup)});
    return core::AskSure(core::MsgCaption2, question) == 1;
}

// An empty list does nothing. Both views are disabled while the move runs and are refilled before
// any error is shown.
void TAccessPage::move(const QStringList &userids, int group)
{
    if (userids.isEmpty())
        return;
    QString error;
    cxGrid15->setEnabled(false);
    cxGrid16->setEnabled(false);
    const bool ok = MoveToAccessGroup(m_database(), userids, group, deptIds(), &error);
    cxGrid15->setEnabled(true);
    cxGrid16->setEnabled(true);
    requeryPeople();
    if (!ok)
        showSaveError(error);
}

void TAccessPage::Button25Click()
{
    // The selected others go into the shown group.
    move(chosenPeople(cxGrid16, false), CurAccessGroup);
}

void TAccessPage::Button26Click()
{
    // Selected members leave for GroupAfterRemoval of the shown group, and only after
    // confirmRemoval agrees.
    const QStringList ids = chosenPeople(cxGrid15, false);
    if (!ids.isEmpty() && confirmRemoval())
        move(ids, GroupAfterRemoval(CurAccessGroup));
}

void TAccessPage::Button27Click()
{
    // Everyone in the others' tree goes into the shown group.
    move(chosenPeople(cxGrid16, true), CurAccessGroup);
}

void TAccessPage::Button28Click()
{
    // Every member leaves, under the same confirmation as a single removal.
    const QStringList ids = chosenPeople(cxGrid15, true);
    if (!ids.isEmpty() && confirmRemoval())
        move(ids, GroupAfterRemoval(CurAccessGroup));
}

void TAccessPage::S_UpdateAccessClick()
{
    // What the editors show goes with it, as it would with the next click in a list.
    if (!saveAccessTime(CurItemIndex) || !saveAccessGroup(CurAccessGroup))
        return;
    // The callback may be empty, and then the saves are the only effect.
    if (m_updateTerminals)
        m_updateTerminals();
}

TAccessPage *InstallAccessPage(core::MainFrame &window, std::function<void()> updateTerminals)
{
    // Without a data module the page gets an invalid QSqlDatabase.
    auto *page = new TAccessPage([] { return core::DM ? core::DM->ADOConnection1() : QSqlDatabase(); },
                                 std::move(updateTerminals));
    const core::TerminalListPanel terminals = window.terminalListPanel();
    window.registerPage({core::PageSlot::Settings, kSettingsPage, page,
                         [page, panel = terminals.panel] {
                             // The panel is moved into pnl1 whenever another parent holds it, so
                             // the terminals checked there are the ones updated.
                             if (panel && panel->parentWidget() != page->pnl1) {
                                 page->pnl1->layout()->addWidget(panel); // the checked terminals are the targets
                                 panel->show();
                             }
                             page->load();
                         },
                         {{cmd::S_AccessSet, [&window] { window.showPage(core::PageSlot::Settings, kSettingsPage); }}}});
    // QPointer lets the language step do nothing once the page is deleted.
    window.addLanguageStep([page = QPointer<TAccessPage>(page)] {
        if (page)
            page->retranslateLists();
    });
    return page;
}

} // namespace terminals
