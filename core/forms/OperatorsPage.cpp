/*
 * Builds and drives the operator administration page: a list of operator groups with a grid of
 * rights check boxes, the selected group's operators, and department and terminal checklists for
 * the selected operator. The constructor only creates widgets and wires clicks. load must run
 * before the group and operator handlers act, because they return early until it has created the
 * OperatorAdmin and filled the lists from the database. Clicking a group sets CurOpGroupId and
 * shows that group's rights and members. Clicking an operator ticks that operator's departments
 * and terminals. The add, delete and apply buttons go through OperatorAdmin and update the lists
 * only when it reports success.
 */
#include "core/forms/OperatorsPage.h"

#include "core/operators/LoginUser.h"
#include "core/operators/OperatorAdmin.h"
#include "core/operators/OwnOperatorChanges.h"
#include "core/operators/RightsTable.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeView>

namespace core {

namespace {

// The object name is taken as Latin-1 and the caption is decoded as UTF-8, so the Chinese captions
// passed in keep their characters.
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Lays the given widgets side by side in a new layout with no parent; the caller adds it to a
// parent layout, which then owns it.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QHBoxLayout;
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return layout;
}

// A captioned frame around one of the page's lists and its buttons.
QGroupBox *captioned(QWidget *parent, const char *name, const char *caption, QLayout *content)
{
    // setLayout hands the content layout and its widgets over to the box.
    auto *box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setLayout(content);
    return box;
}

// Item data role under which each group list item keeps its OPGroupID, so the id travels with the
// item instead of being looked up by its text.
constexpr int kGroupIdRole = Qt::UserRole + 1;

} // namespace

// Creates the widgets column by column (groups, rights, operators, departments, terminals), lays
// them out as four framed columns with stretch 1, 2, 1 and 2, and connects every button to its
// slot through one table.
TOperatorsPage::TOperatorsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OperatorsPage"));
    L_Group = new QListWidget(this);
    L_Group->setObjectName(QStringLiteral("L_Group"));
    L_Group->setProperty("dataItems", true);
    E_Group = new QLineEdit(this);
    E_Group->setObjectName(QStringLiteral("E_Group"));
    // Typed group names are limited to OperatorNameWidth characters; Button30Click cuts the name
    // shown in the list to the same width.
    E_Group->setMaxLength(OperatorNameWidth);
    Button30 = button(this, "Button30", "增加");
    Button31 = button(this, "Button31", "删除");

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // ScrollBox1 must exist first, since buildPowerBoxes installs the box grid as its widget.
    buildPowerBoxes();
    Button32 = button(this, "Button32", "全选");
    Button33 = button(this, "Button33", "反选");
    Button34 = button(this, "Button34", "应用");

    L_User = new QListWidget(this);
    L_User->setObjectName(QStringLiteral("L_User"));
    L_User->setProperty("dataItems", true);
    E_User3 = new QLineEdit(this);
    E_User3->setObjectName(QStringLiteral("E_User3"));
    E_User3->setMaxLength(OperatorNameWidth);
    Button35 = button(this, "Button35", "增加");
    Button36 = button(this, "Button36", "删除");
    // load appends the initial password to this caption in parentheses.
    Button40 = button(this, "Button40", "修改为初始密码");

    cxTreeView5 = new QTreeView(this);
    cxTreeView5->setObjectName(QStringLiteral("cxTreeView5"));
    cxTreeView5->setHeaderHidden(true);
    Button37 = button(this, "Button37", "全选");
    Button38 = button(this, "Button38", "反选");
    cxListView2 = new QTreeView(this);
    cxListView2->setObjectName(QStringLiteral("cxListView2"));
    cxListView2->setRootIsDecorated(false);
    cxListView2->setHeaderHidden(true); // a list of captions, as the main terminal list
    Button94 = button(this, "Button94", "全选");
    Button95 = button(this, "Button95", "反选");
    Button39 = button(this, "Button39", "应用");

    auto *groups = new QVBoxLayout;
    groups->addWidget(L_Group, 1);
    groups->addWidget(E_Group);
    groups->addLayout(row({Button30, Button31}));
    auto *rights = new QVBoxLayout;
    rights->addWidget(ScrollBox1, 1);
    rights->addLayout(row({Button32, Button33, Button34}));
    auto *users = new QVBoxLayout;
    users->addWidget(L_User, 1);
    users->addWidget(E_User3);
    users->addLayout(row({Button35, Button36}));
    users->addWidget(Button40);
    auto *depts = new QVBoxLayout;
    depts->addWidget(cxTreeView5, 1);
    depts->addLayout(row({Button37, Button38}));
    auto *clients = new QVBoxLayout;
    clients->addWidget(cxListView2, 1);
    clients->addLayout(row({Button94, Button95}));
    auto *scope = new QVBoxLayout;
    scope->addWidget(captioned(this, "grpOpDepts", "管理部门", depts), 1);
    scope->addWidget(captioned(this, "grpOpClients", "管理终端", clients), 1);
    scope->addWidget(Button39);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(captioned(this, "grpOpGroups", "操作员组", groups), 1);
    layout->addWidget(captioned(this, "grpOpRights", "组权限", rights), 2);
    layout->addWidget(captioned(this, "grpOperators", "操作员", users), 1);
    layout->addLayout(scope, 2);

    connect(L_Group, &QListWidget::itemClicked, this, &TOperatorsPage::L_GroupClick);
    connect(L_User, &QListWidget::itemClicked, this, &TOperatorsPage::L_UserClick);
    // Pairs each button with its pointer-to-member slot so that one loop makes all thirteen
    // connections.
    const std::pair<QPushButton *, void (TOperatorsPage::*)()> handlers[] = {
        {Button30, &TOperatorsPage::Button30Click}, {Button31, &TOperatorsPage::Button31Click}, {Button32, &TOperatorsPage::Button32Click},
        {Button33, &TOperatorsPage::Button33Click}, {Button34, &TOperatorsPage::Button34Click}, {Button35, &TOperatorsPage::Button35Click},
        {Button36, &TOperatorsPage::Button36Click}, {Button37, &TOperatorsPage::Button37Click}, {Button38, &TOperatorsPage::Button38Click},
        {Button39, &TOperatorsPage::Button39Click}, {Button40, &TOperatorsPage::Button40Click}, {Button94, &TOperatorsPage::Button94Click},
        {Button95, &TOperatorsPage::Button95Click}};
    for (const auto &[b, slot] : handlers)
        connect(b, &QPushButton::clicked, this, slot);
}

TOperatorsPage::~TOperatorsPage() = default;

// Creates one check box per entry of rightsCheckBoxes(). Entries with bit 0 are group heads: they
// are bold, span both grid columns, and clicking one sets every box that shares its mask. All
// other entries sit in column 1, indented under their head by the 16-pixel column 0.
void TOperatorsPage::buildPowerBoxes()
{
    auto *boxes = new QWidget;
    auto *grid = new QGridLayout(boxes);
    int line = 0;
    for (const RightsCheckBox &b : rightsCheckBoxes()) {
        auto *box = new QCheckBox(QString::fromUtf8(b.caption), boxes);
        box->setObjectName(QLatin1String(b.name));
        // Keys are object names; checkedBoxes and showBoxes move rights around as sets of these
        // names.
        powerBoxes.insert(box->objectName(), box);
        const int mask = b.mask;
        if (b.bit == 0) {
            QFont f = box->font();
            f.setBold(true);
            box->setFont(f);
            grid->addWidget(box, line++, 0, 1, 2);
            // Only head boxes get this connection, so clicking a member box never changes its
            // head.
            connect(box, &QCheckBox::clicked, this, [this, mask](bool checked) { groupBoxClicked(mask, checked); });
        } else {
            grid->addWidget(box, line++, 1);
        }
    }
    grid->setColumnMinimumWidth(0, 16);
    // The scroll area takes ownership of the boxes widget, which has no parent; resizable mode
    // lets the grid follow the area's width.
    ScrollBox1->setWidget(boxes);
    ScrollBox1->setWidgetResizable(true);
}

// Copies a head box's new state to every member box (bit above 0) with the same mask. Example:
// clicking on a head with mask 4 checks each entry whose mask is 4 and whose bit is 1, 2 and so
// on. Returns at once while InvertingPowers is set.
void TOperatorsPage::groupBoxClicked(int mask, bool checked)
{
    if (InvertingPowers)
        return;
    for (const RightsCheckBox &b : rightsCheckBoxes())
        if (b.mask == mask && b.bit > 0)
            powerBoxes.value(QLatin1String(b.name))->setChecked(checked);
}

// Collects the object names of all ticked boxes; the hash gives no order, so only membership
// matters.
QSet<QString> TOperatorsPage::checkedBoxes() const
{
    QSet<QString> names;
    for (auto it = powerBoxes.cbegin(); it != powerBoxes.cend(); ++it)
        if (it.value()->isChecked())
            names.insert(it.key());
    return names;
}

// Ticks exactly the boxes named in checked and clears all others; names with no box are ignored.
void TOperatorsPage::showBoxes(const QSet<QString> &checked)
{
    for (auto it = powerBoxes.cbegin(); it != powerBoxes.cend(); ++it)
        it.value()->setChecked(checked.contains(it.key()));
}

// Creates a new OperatorAdmin for db on every call, replacing the previous one. It then refills
// the checklists and the group list and shows the first group with its first operator. The
// checklists are created only once and are refilled on later loads; if a factory returns null,
// that view stays without a model.
void TOperatorsPage::load(QSqlDatabase db, const QString &initialPassword)
{
    m_initialPassword = initialPassword;
    m_admin = std::make_unique<OperatorAdmin>(db, initialPassword);
    InvertingPowers = false;
    // Keeps the caption up to its first '(' and appends the password in parentheses, so a reload
    // replaces the old value instead of stacking. Example: a caption ending in "(x)" loaded with
    // "y" ends in "(y)".
    Button40->setText(Button40->text().section(QLatin1Char('('), 0, 0) + QLatin1Char('(') + initialPassword + QLatin1Char(')'));
    if (!m_departments)
        m_departments = makeDepartmentChecklist();
    if (m_departments) {
        m_departments->fillAll(db);
        cxTreeView5->setModel(m_departments->model());
        cxTreeView5->expandAll();
    }
    if (!m_terminals)
        m_terminals = makeTerminalChecklist();
    if (m_terminals) {
        m_terminals->fillAll(db);
        cxListView2->setModel(m_terminals->model());
        // Only the first column: the terminal's caption with its check mark.
        for (int column = 1; column < m_terminals->model()->columnCount(); ++column)
            cxListView2->setColumnHidden(column, true);
    }
    // Both lists are cleared so that a reload does not append duplicates.
    L_Group->clear();
    L_User->clear();
    for (const OperatorGroupRow &g : m_admin->store().groups()) {
        auto *item = new QListWidgetItem(g.OPGroupName, L_Group);
        item->setData(kGroupIdRole, g.OPGroupID);
    }
    // With no groups, the operator list stays empty and no checks are changed.
    if (L_Group->count() == 0)
        return;
    L_Group->setCurrentRow(0);
    ShowOpGroupMembers(L_Group->item(0)->data(kGroupIdRole).toInt());
    if (L_User->count() > 0) {
        L_User->setCurrentRow(0);
        // On load the first operator's terminals are marked too, unlike after a later group click.
        markOperator(L_User->item(0)->text(), true);
    }
}

// Makes groupId current, shows its rights and lists its members. A group with no stored masks
// shows the boxes for a default RightsMasks{}. Callers must have created m_admin.
void TOperatorsPage::ShowOpGroupMembers(int groupId)
{
    L_User->clear();
    CurOpGroupId = groupId;
    showBoxes(ShowRightsMasks(m_admin->store().groupMasks(groupId).value_or(RightsMasks{})));
    L_User->addItems(m_admin->store().groupMembers(groupId));
}

// Departments are looked up by the upper-cased name, terminals by the name as given. Each terminal
// row is ticked exactly when its client number is in the operator's set.
void TOperatorsPage::markOperator(const QString &name, bool terminalsToo)
{
    if (m_departments)
        m_departments->checkOnly(m_admin->store().operatorDepts(name.toUpper()));
    if (!terminalsToo || !m_terminals)
        return;
    const std::set<int> clients = m_admin->store().operatorClients(name);
    for (int r = 0; r < m_terminals->rowCount(); ++r)
        m_terminals->setChecked(r, clients.count(m_terminals->clientNumber(r)) > 0);
}

// Empty when no operator is selected; callers treat an empty name as no selection.
QString TOperatorsPage::selectedUser() const
{
    const QListWidgetItem *item = L_User->currentItem();
    return item ? item->text() : QString();
}

QList<int> TOperatorsPage::checkedDepts() const
{
    // Empty when no department checklist exists.
    return m_departments ? m_departments->checkedIds() : QList<int>();
}

// Shows the clicked group and selects its first operator, marking only that operator's
// departments; the terminal checks keep their previous state.
void TOperatorsPage::L_GroupClick()
{
    const QListWidgetItem *item = L_Group->currentItem();
    if (!item || !m_admin)
        return;
    ShowOpGroupMembers(item->data(kGroupIdRole).toInt());
    if (L_User->count() > 0) {
        L_User->setCurrentRow(0);
        markOperator(L_User->item(0)->text(), false);
    }
}

void TOperatorsPage::L_UserClick()
{
    // A click refreshes both departments and terminals for the chosen operator.
    if (!selectedUser().isEmpty() && m_admin)
        markOperator(selectedUser(), true);
}

// Adds a group named in E_Group with the rights currently ticked, selects it, and clears the
// operator list because a new group has no members. Nothing changes when the name is empty or
// addGroup returns no id.
void TOperatorsPage::Button30Click()
{
    const QString name = E_Group->text();
    if (name.isEmpty() || !m_admin)
        return;
    const auto id = m_admin->addGroup(name, checkedBoxes());
    if (!id)
        return;
    CurOpGroupId = *id;
    auto *item = new QListWidgetItem(name.left(OperatorNameWidth), L_Group);
    item->setData(kGroupIdRole, *id);
    L_Group->setCurrentItem(item);
    L_User->clear();
}

// Deletes the selected group by id and name. Only on success is the item removed and the first
// remaining group shown. After the last group is removed, CurOpGroupId and the operator list keep
// their previous contents.
void TOperatorsPage::Button31Click()
{
    QListWidgetItem *item = L_Group->currentItem();
    if (!item || !m_admin)
        return;
    if (!m_admin->deleteGroup(item->data(kGroupIdRole).toInt(), item->text()))
        return;
    // Deleting a QListWidgetItem also removes it from its list.
    delete item;
    if (L_Group->count() > 0) {
        L_Group->setCurrentRow(0);
        ShowOpGroupMembers(L_Group->item(0)->data(kGroupIdRole).toInt());
    }
}

// setChecked does not emit clicked, so heads do not pass their state to members here; every box is
// set directly anyway.
void TOperatorsPage::Button32Click()
{
    for (QCheckBox *box : std::as_const(powerBoxes))
        box->setChecked(true);
}

// Flips every box, heads and members alike, with InvertingPowers set so that groupBoxClicked does
// nothing meanwhile.
void TOperatorsPage::Button33Click()
{
    InvertingPowers = true;
    for (QCheckBox *box : std::as_const(powerBoxes))
        box->setChecked(!box->isChecked());
    InvertingPowers = false;
}

// Saves the ticked boxes as the rights of CurOpGroupId, then shows the set OperatorAdmin returns,
// which may differ from what was ticked. When saved->own is set, the change is announced through
// OwnOperatorChanges.
void TOperatorsPage::Button34Click()
{
    const QListWidgetItem *group = L_Group->currentItem();
    if (!group || !m_admin)
        return;
    const auto saved = m_admin->saveGroupRights(CurOpGroupId, group->text(), checkedBoxes());
    if (!saved)
        return;
    InvertingPowers = true;
    showBoxes(saved->checkedBoxes);
    InvertingPowers = false;
    if (saved->own)
        emit OwnOperatorChanges::instance()->rightsChanged();
}

// Adds an operator named in E_User3 to CurOpGroupId with the ticked departments; this needs at
// least one group. On success the name, cut to OperatorNameWidth, is appended and selected without
// refreshing the checklists.
void TOperatorsPage::Button35Click()
{
    const QString name = E_User3->text();
    if (name.isEmpty() || L_Group->count() == 0 || !m_admin)
        return;
    if (!m_admin->addOperator(name, CurOpGroupId, checkedDepts()))
        return;
    L_User->addItem(name.left(OperatorNameWidth));
    L_User->setCurrentRow(L_User->count() - 1);
}

// Only when OperatorAdmin reports success is the item removed and the first remaining operator
// marked, and then for departments only.
void TOperatorsPage::Button36Click()
{
    const QString name = selectedUser();
    if (name.isEmpty() || !m_admin || !m_admin->deleteOperator(name))
        return;
    delete L_User->currentItem();
    if (L_User->count() > 0) {
        L_User->setCurrentRow(0);
        markOperator(L_User->item(0)->text(), false);
    }
}

void TOperatorsPage::Button37Click()
{
    if (m_departments)
        m_departments->checkAll();
}

void TOperatorsPage::Button38Click()
{
    if (m_departments)
        m_departments->invertChecks();
}

// Saves the ticked departments and terminals for the selected operator. An empty name with ticked
// departments stops here, while an empty name with no ticked departments still goes to
// applyDeptsAndClients. A name matching the logged-on operator's, ignoring case, announces the
// department change.
void TOperatorsPage::Button39Click()
{
    const QList<int> depts = checkedDepts();
    const QString name = selectedUser();
    if (!m_admin || (name.isEmpty() && !depts.isEmpty()))
        return;
    QList<int> clients;
    if (m_terminals)
        for (int r = 0; r < m_terminals->rowCount(); ++r)
            if (m_terminals->isChecked(r))
                clients << m_terminals->clientNumber(r);
    if (!m_admin->applyDeptsAndClients(name, depts, clients))
        return;
    if (name.compare(LoginUser.OPName, Qt::CaseInsensitive) == 0)
        emit OwnOperatorChanges::instance()->deptsChanged();
}

void TOperatorsPage::Button40Click()
{
    // An empty name, when no operator is selected, is passed on unchanged.
    if (m_admin)
        m_admin->resetPassword(selectedUser());
}

// Ticks every terminal row; Button95Click below flips each row instead.
void TOperatorsPage::Button94Click()
{
    if (m_terminals)
        for (int r = 0; r < m_terminals->rowCount(); ++r)
            m_terminals->setChecked(r, true);
}

void TOperatorsPage::Button95Click()
{
    if (m_terminals)
        for (int r = 0; r < m_terminals->rowCount(); ++r)
            m_terminals->setChecked(r, !m_terminals->isChecked(r));
}

} // namespace core
