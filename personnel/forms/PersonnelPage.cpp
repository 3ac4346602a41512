/*
 * Runs the main window's personnel page: a people grid fed by a PeopleTableModel whose rows come
 * from a stored condition, and the ribbon commands that search, add, edit, remove and transfer
 * people. A department click or a search sets the condition, closing the list replaces it with one
 * that matches nothing, and each requery runs it and then marks the listed department in the tree.
 * Edits go through a modal TFrmEditUser, removals through a job on a runner made on first use, and
 * terminal work through the TerminalUserBatch callback given at install. SureChecked is set to 1
 * around batch calls whose question was already asked.
 */
#include "personnel/forms/PersonnelPage.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/BaseSet.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/FrmEditUser.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/people/PersonDepartment.h"
#include "personnel/trees/DeptTree.h"
#include "platform/IniFile.h"
#include "terminals/drivers/TerminalDrivers.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTreeView>

namespace personnel {

namespace {

} // namespace

PersonnelPage::PersonnelPage(core::MainFrame &window, TerminalUserBatch terminalBatch)
    : QObject(window.frameWidget()), m_window(window), m_terminalBatch(std::move(terminalBatch))
{
    // The grid is read-only with sorting off and no proxy, so a view row is a model row;
    // selectedUserids relies on that.
    const core::PersonnelArea area = window.personnelArea();
    QTableView *grid = area.people;
    grid->setModel(&m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(false);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(area.departments, &QTreeView::clicked, this, &PersonnelPage::cxTreeView1Click);
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PersonnelPage::selectionChanged);
    // Command states are refreshed on a model reset too, because the select-all commands depend on
    // the row count.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &PersonnelPage::selectionChanged);
    // A double-click edits only when exactly one row is selected.
    connect(grid, &QTableView::doubleClicked, this, [this] {
        if (selectedUserids().size() == 1)
            m_window.command(cmd::S_ModifyU)->trigger(); // the command checks the right
    });

    // The grid's pop-up menu.
    m_menu = new QMenu(grid);
    m_menu->setObjectName(QStringLiteral("dxPopupMenu3"));
    m_menu->addAction(window.command(cmd::S_AllU));
    m_menu->addAction(window.command(cmd::S_NoneU));
    m_menu->addSeparator();
    m_menu->addAction(window.command(cmd::S_Move));
    m_menu->addAction(window.command(cmd::S_Copypower));
    m_menu->addSeparator();
    m_menu->addAction(window.command(cmd::S_AddU));
    m_menu->addAction(window.command(cmd::S_ModifyU));
    m_menu->addAction(window.command(cmd::S_DelU));
    m_menu->addSeparator();
    m_tenFinger = window.command(cmd::S_TenFinger);
    // A check toggle whose starting state comes from the attendance ini; showTenFingers below
    // makes the columns match it.
    m_tenFinger->setCheckable(true);
    m_tenFinger->setChecked(core::CoreSettings::ViewTenFinger.read(window.attIni()));
    m_menu->addAction(m_tenFinger);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &at) { m_menu->popup(grid->viewport()->mapToGlobal(at)); });
    showTenFingers(m_tenFinger->isChecked());

    const core::PersonnelSearch search = window.personnelSearch();
    // Digits only, with empty allowed.
    search.terminalNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), search.terminalNumber));
    // Enter in any of the three fields runs the search command.
    for (QLineEdit *edit : {search.userId, search.name, search.terminalNumber})
        connect(edit, &QLineEdit::returnPressed, this, [this] { m_window.command(cmd::S_SearchU)->trigger(); });

    window.bindCommands({{cmd::S_SearchU, [this] { S_SearchUClick(); }},
                         {cmd::S_AddU, [this] { S_AddUClick(); }},
                         {cmd::S_ModifyU, [this] { S_ModifyUClick(); }},
                         {cmd::S_DelU, [this] { S_DelUClick(); }},
                         {cmd::S_Leaving, [this] { S_LeavingClick(); }},
                         {cmd::S_TenFinger, [this] { S_TenFingerClick(m_tenFinger->isChecked()); }},
                         {cmd::S_AllU, [grid] { grid->selectAll(); }},
                         {cmd::S_NoneU, [grid] { grid->clearSelection(); }}});
    // Transfer commands are bound only when a batch callback was given; each passes its own code,
    // 1 to 5, to terminalTransfer.
    if (m_terminalBatch) {
        const std::pair<QString, int> transfers[] = {
            {cmd::S_DownUser, 1}, {cmd::S_DownFP, 2}, {cmd::S_UPUser, 3}, {cmd::S_UpFP, 4}, {cmd::S_DelU2, 5}};
        for (const auto &transfer : transfers)
            window.bindCommand(transfer.first, [this, transfer] { terminalTransfer(transfer.first, transfer.second); });
    }
    // Sets the command states for the empty start.
    selectionChanged();
}

PersonnelPage::~PersonnelPage() = default;

QSqlDatabase PersonnelPage::db() const
{
    // With no data module this is an invalid connection.
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

QStringList PersonnelPage::selectedUserids() const
{
    QStringList ids;
    const QTableView *grid = m_window.personnelArea().people;
    // Selected rows are used directly as model rows.
    for (const QModelIndex &row : grid->selectionModel()->selectedRows())
        ids << m_model.person(row.row()).Userid;
    return ids;
}

void PersonnelPage::requery()
{
    // The wait cursor is restored before any message box, and the tree is marked even after a
    // failed query.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_model.requery(db(), m_condition);
    QApplication::restoreOverrideCursor();
    showListInTree();
    if (!ok)
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText(QStringLiteral("Message"), QStringLiteral("PeopleListFailed"),
                                                                 QStringLiteral("读取人员列表失败：%s")),
                                               {m_model.lastError()}),
                          2);
}

void PersonnelPage::tabShown()
{
    // Until a list is opened, 1=0 makes the query return no rows.
    if (!m_listOpen)
        m_condition = {QStringLiteral("1=0"), {}};
    requery();
}

void PersonnelPage::closeList()
{
    // Everything a click or search set is reset, then the list is requeried with the match-nothing
    // condition.
    m_listOpen = false;
    m_listNode.reset();
    m_checkedDepts.clear();
    m_condition = {QStringLiteral("1=0"), {}};
    requery();
}

void PersonnelPage::showListInTree()
{
    QTreeView *view = m_window.personnelArea().departments;
    auto *tree = qobject_cast<DeptTreeModel *>(view->model());
    // Only a department click sets m_listNode, so after a search or a close the tree selection is
    // cleared. The node is found again by department id, so the mark survives a rebuild of the
    // tree.
    if (tree && m_listOpen && m_listNode) {
        for (const QModelIndex &node : tree->allNodes())
            if (tree->deptId(node) == *m_listNode) {
                view->setCurrentIndex(node);
                return;
            }
    }
    view->selectionModel()->clear();
}

void PersonnelPage::cxTreeView1Click(const QModelIndex &node)
{
    auto *tree = qobject_cast<DeptTreeModel *>(m_window.personnelArea().departments->model());
    if (!tree || !node.isValid())
        return;
    // The departments under the node, as far as the operator's department list allows, make the
    // condition.
    m_checkedDepts = DeptsOfNode(*tree, node, core::LoginUser.DeptList);
    m_condition = {DeptCondition(m_checkedDepts), {}};
    m_listOpen = true;
    m_listNode = tree->deptId(node);
    requery();
}

void PersonnelPage::S_SearchUClick()
{
    const core::PersonnelSearch edits = m_window.personnelSearch();
    PeopleSearch search;
    // The trimmed text is written back into the edits, so they show what was searched.
    for (QLineEdit *edit : {edits.userId, edits.name, edits.terminalNumber})
        edit->setText(edit->text().trimmed());
    search.userCode = edits.userId->text();
    search.name = edits.name->text();
    search.terminalNumber = edits.terminalNumber->text();
    // The second argument is the same power check, mask 4 bit 8, that shows the leaving-staff
    // node.
    m_checkedDepts = OperatorDeptIds(core::LoginUser.DeptList, core::LoginUser.hasPower(4, 8));
    m_condition = PeopleSearchCondition(m_checkedDepts, search);
    m_listOpen = true;
    // No node is marked, so showListInTree clears the tree selection.
    m_listNode.reset();
    requery();
}

void PersonnelPage::S_AddUClick()
{
    auto *tree = qobject_cast<DeptTreeModel *>(m_window.personnelArea().departments->model());
    const QModelIndex current = m_window.personnelArea().departments->currentIndex();
    // Department 1 unless the tree has a current node, or else a first top-level node. Example:
    // nothing current in a tree whose first node is department 5 gives 5.
    int deptId = 1;
    if (tree && current.isValid())
        deptId = tree->deptId(current);
    else if (tree && tree->rowCount() > 0)
        deptId = tree->deptId(tree->index(0, 0));
    TFrmEditUser form(m_window.frameWidget(), db(), 0, QString(), deptId);
    form.statusNote = [this](const QString &note) { m_window.showStatusNote(note); };
    QStringList saved;
    // Saved may come more than once; each id is kept once, in save order.
    connect(&form, &TFrmEditUser::saved, this, [&saved](const QString &userid) {
        if (!saved.contains(userid))
            saved << userid;
    });
    form.exec();
    requery();
    // With no list open the new people would not appear in the grid, so a message tells which
    // department each was saved to.
    if (!m_listOpen)
        tellWhereSaved(saved);
}

void PersonnelPage::tellWhereSaved(const QStringList &userids)
{
    QStringList lines;
    const QString text =
        core::GetLangText(QStringLiteral("Message"), QStringLiteral("PersonSavedInDept"),
                          QStringLiteral("人员 %s 已保存到部门“%s”：在左边的部门树中单击该部门即可在列表中看到。"));
    // People whose record cannot be read back are left out of the message.
    for (const QString &userid : userids)
        if (const auto person = PersonAndDepartment(db(), userid)) {
            // By id and name: the id alone does not tell the operator which person he saved.
            const QString named = userid + QLatin1Char(' ') + person->name;
            lines << core::FormatLangText(text, {named, DeptDisplayName(person->deptName, person->deptIsRoot)});
        }
    if (!lines.isEmpty())
        core::ShowInfoBox(core::MsgCaption1, lines.join(QLatin1Char('\n')), 1);
}

void PersonnelPage::S_ModifyUClick()
{
    const QStringList ids = selectedUserids();
    if (ids.size() != 1)
        return;
    TFrmEditUser form(m_window.frameWidget(), db(), 1, ids.first(), 1);
    form.statusNote = [this](const QString &note) { m_window.showStatusNote(note); };
    form.onTemplatesChanged = [this](const QString &userid) { offerTemplateUpload(userid); };
    form.exec();
    // After the form closes the list is requeried and the edited person selected again if still
    // listed; rowOf gives -1 otherwise.
    requery();
    const int row = m_model.rowOf(ids.first());
    if (row >= 0)
        m_window.personnelArea().people->selectRow(row);
}

void PersonnelPage::S_DelUClick()
{
    removeSelected(Removal::Delete);
}

void PersonnelPage::terminalTransfer(const QString &command, int code)
{
    // Without the command's right nothing happens.
    if (!core::HasRight(command))
        return;
    // The backup (code 1) reads every user of the terminals; the others work on the selection, and
    // the terminal side says when terminals or people are missing.
    const QStringList ids = code == 1 ? QStringList() : selectedUserids();
    // An empty rights list is passed.
    m_terminalBatch(code, ids, {});
}

void PersonnelPage::offerTemplateUpload(const QString &userid)
{
    // Offered only with a batch callback and the upload right.
    if (!m_terminalBatch || !core::HasRight(cmd::S_UpFP))
        return;
    // The question is the upload command's own caption.
    if (core::AskSure(core::MsgCaption1, m_window.command(cmd::S_UpFP)->text()) != 1)
        return;
    // SureChecked stays 1 only for the length of the batch call and is 2 afterwards.
    core::SureChecked = 1; // asked already
    m_terminalBatch(4, {userid}, {});
    core::SureChecked = 2;
}

void PersonnelPage::S_LeavingClick()
{
    removeSelected(Removal::Leave);
}

void PersonnelPage::removeSelected(Removal kind)
{
    const QStringList ids = selectedUserids();
    // Nothing selected or another operation running: no question is asked.
    if (ids.isEmpty() || core::OpRunning)
        return;
    // The terminal-side delete is offered only when the program has it and the operator may use it.
    const bool terminalDelete = m_terminalBatch && terminals::TerminalDrivers::HasOperation(TerminalDeleteCode) &&
                                core::HasRight(cmd::S_DelU2);
    const QString question = kind == Removal::Delete
        ? core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg81"), QStringLiteral("确定要删除选中的员工吗？"))
        : core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg80"), QStringLiteral("确定要对选择的人员做离职处理吗？"));
    // AskSure gets terminalDelete as its third argument, and a SureChecked of 1 after the answer
    // is what turns on the terminal part below.
    if (core::AskSure(core::MsgCaption2, question, terminalDelete) != 1)
        return;
    TerminalUserBatch fromTerminals;
    // fromTerminals stays empty unless the terminal delete was offered and SureChecked is 1 after
    // the question.
    if (terminalDelete && core::SureChecked == 1)
        fromTerminals = [this](int code, const QStringList &done, const std::vector<TerminalRight> &rights) {
            core::SureChecked = 1; // the terminal side asks nothing more
            m_terminalBatch(code, done, rights);
        };
    QTableView *grid = m_window.personnelArea().people;
    // Runs from the job's callback, or at once when posting fails: SureChecked back to 2, the list
    // requeried, the grid enabled again.
    const auto ended = [this, grid] {
        core::SureChecked = 2;
        requery();
        grid->setEnabled(true);
    };
    auto job = std::make_unique<PeopleRemovalJob>(ids, kind, std::move(fromTerminals),
                                                  [ended](const RemovalOutcome &) { ended(); });
    const QString caption = RemovalTexts::current(kind).title;
    // The grid stays disabled until ended runs.
    grid->setEnabled(false);
    // With no data module no connection info is passed.
    if (!removalJobs().post(caption, std::move(job),
                            core::DM ? std::optional(core::DM->connectionInfo()) : std::nullopt))
        ended();
}

core::JobProgressWindow &PersonnelPage::removalJobs()
{
    // The runner and its progress window are made on the first removal and kept for the life of
    // the page.
    if (!m_removalRunner) {
        m_removalRunner = std::make_unique<core::JobRunner>(QStringLiteral("people-removal"));
        m_removalProgress = std::make_unique<core::JobProgressWindow>(*m_removalRunner);
    }
    return *m_removalProgress;
}

void PersonnelPage::S_TenFingerClick(bool down)
{
    showTenFingers(down);
    // Kept in the in-memory settings and written to the ini; a failed write only tells the
    // operator.
    core::BaseSet.ViewTenFinger = down;
    if (!core::CoreSettings::ViewTenFinger.write(m_window.attIni(), down))
        core::SaySettingsNotSaved(m_window.attIni().path());
}

void PersonnelPage::showTenFingerSetting()
{
    // The setting as read: showing it again stores nothing.
    m_tenFinger->setChecked(core::BaseSet.ViewTenFinger);
    // Setting the check does not trigger the command, so the columns are updated directly.
    showTenFingers(m_tenFinger->isChecked());
}

void PersonnelPage::showTenFingers(bool show)
{
    QTableView *grid = m_window.personnelArea().people;
    // Columns are matched by name, so every column the model counts as a ten-finger column is
    // hidden or shown.
    for (int c = 0; c < m_model.columnCount(); ++c)
        if (PeopleTableModel::isTenFingerColumn(PeopleTableModel::columnName(c)))
            grid->setColumnHidden(c, !show);
}

void PersonnelPage::selectionChanged()
{
    // Example: with two rows selected, delete, move, leaving and both power commands are on, but
    // modify is off.
    const qsizetype selected = selectedUserids().size();
    for (const QString &name : {cmd::S_DelU, cmd::S_Move, cmd::S_Leaving, cmd::S_Copypower, cmd::S_SetPower})
        m_window.command(name)->setEnabled(selected > 0);
    m_window.command(cmd::S_ModifyU)->setEnabled(selected == 1);
    // Nothing to select on an empty grid.
    for (const QString &name : {cmd::S_AllU, cmd::S_NoneU})
        m_window.command(name)->setEnabled(m_model.rowCount() > 0);
}

PersonnelPage *InstallPersonnelPage(core::MainFrame &window, TerminalUserBatch terminalBatch)
{
    // Parented to the window's frame widget; the hooks hold plain pointers to it.
    auto *page = new PersonnelPage(window, std::move(terminalBatch));
    core::StartupHooks &hooks = core::startupHooks();
    hooks.personnelTabShown = [page] { page->tabShown(); };
    // closeOperatorLists holds several callbacks, so this one is appended rather than assigned.
    hooks.closeOperatorLists.push_back([page] { page->closeList(); });
    // Each showing of the window: the button and the columns take the setting.
    hooks.showTenFinger = [page] { page->showTenFingerSetting(); };
    return page;
}

} // namespace personnel
