/*
 * Runs the department page: a tree model built from the database, shown in a view, with an editor
 * beside it. Selecting a node shows its name; add or edit opens the editor by enabling the
 * new-name field and the save and cancel buttons while disabling add, edit and delete. Save calls
 * AddDepartment or RenameDepartment, patches the model in place, logs the change and marks the
 * window's department trees for rebuilding; cancel closes the editor and recomputes the action
 * buttons. Delete asks first, then deletes and removes the row.
 */
#include "personnel/forms/DepartmentsPage.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/startup/AppState.h"
#include "personnel/trees/DeptEditing.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace personnel {

using core::GetLangText;

namespace {

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Fields start disabled; openEditor enables the new-name field only while editing.
QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(false);
    return e;
}

// A caption above a field that names it (its buddy), so that the name follows the language.
QLabel *captionFor(QWidget *field, const char *caption)
{
    // The label is placed in the field's parent and named "lbl_" plus the field's name, with the
    // field as its buddy.
    auto *label = new QLabel(QString::fromUtf8(caption), field->parentWidget());
    label->setObjectName(QStringLiteral("lbl_") + field->objectName());
    label->setBuddy(field);
    return label;
}

void showFailure(const DeptEditResult &result)
{
    // Done and EmptyName show no message; each other outcome shows its own text, and a database
    // error adds the driver's message.
    switch (result.outcome) {
    case DeptEditOutcome::Done:
    case DeptEditOutcome::EmptyName:
        return;
    case DeptEditOutcome::Duplicate:
        core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "SameDept", "输入的部门名称与已有部门重复！"), 1);
        return;
    case DeptEditOutcome::Protected:
        core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "StaffDeptKept", "该部门接收被删除部门的员工，不能删除！"), 2);
        return;
    case DeptEditOutcome::DatabaseError:
        core::ShowInfoBox(core::MsgCaption1,
                          GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + result.error, 2);
        return;
    }
}

} // namespace

TDepartmentsPage::TDepartmentsPage(std::function<QSqlDatabase()> database, QWidget *parent)
    : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("DepartmentsPage"));
    cxTreeView3 = new QTreeView(this);
    cxTreeView3->setObjectName(QStringLiteral("cxTreeView3"));
    cxTreeView3->setHeaderHidden(true);
    cxTreeView3->setModel(&m_tree);
    E_SelDept = edit(this, "E_SelDept");
    E_SelDept->setReadOnly(true);
    E_NewDept = edit(this, "E_NewDept");
    E_NewDept->setMaxLength(kDeptNameLength);
    U_Add = button(this, "U_Add", "增加");
    U_Edit = button(this, "U_Edit", "修改");
    U_Del = button(this, "U_Del", "删除");
    btn20 = button(this, "btn20", "保存");
    btn21 = button(this, "btn21", "取消");
    btn20->setEnabled(false);
    btn21->setEnabled(false);
    auto *note = new QLabel(QStringLiteral("2、删除部门时，被删除部门下的所有员工将自动被调入到总公司下。"), this);
    note->setObjectName(QStringLiteral("lblDeptNote"));
    note->setWordWrap(true);

    auto *editor = new QVBoxLayout;
    editor->addWidget(captionFor(E_SelDept, "当前部门的名称"));
    editor->addWidget(E_SelDept);
    editor->addWidget(captionFor(E_NewDept, "输入新的部门的名称"));
    editor->addWidget(E_NewDept);
    auto *actions = new QHBoxLayout;
    for (QPushButton *b : {U_Add, U_Edit, U_Del})
        actions->addWidget(b);
    editor->addLayout(actions);
    auto *saving = new QHBoxLayout;
    saving->addWidget(btn20);
    saving->addWidget(btn21);
    editor->addLayout(saving);
    editor->addWidget(note);
    editor->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(cxTreeView3, 1);
    layout->addLayout(editor, 1);

    connect(cxTreeView3->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDepartmentsPage::cxTreeView3Change);
    connect(cxTreeView3, &QTreeView::clicked, this, &TDepartmentsPage::cxTreeView3Change);
    connect(U_Add, &QPushButton::clicked, this, &TDepartmentsPage::U_AddClick);
    connect(U_Edit, &QPushButton::clicked, this, &TDepartmentsPage::U_EditClick);
    connect(U_Del, &QPushButton::clicked, this, &TDepartmentsPage::U_DelClick);
    connect(btn20, &QPushButton::clicked, this, &TDepartmentsPage::btn20Click);
    connect(btn21, &QPushButton::clicked, this, &TDepartmentsPage::btn21Click);
}

void TDepartmentsPage::load()
{
    QSqlDatabase db = m_database();
    BuildDeptTree(m_tree, db, LeavingNode::Never);
    CheckOperatorDepts(core::LoginUser.OPName, m_tree, db);
    cxTreeView3->expandAll();
    // Closing the editor first puts the buttons in their browsing state before a node is selected.
    btn21Click();
    cxTreeView3->setCurrentIndex(m_tree.index(0, 0));
    // Called directly because currentChanged fires only when the current index changes, and the
    // name must show even when row 0 was already current.
    cxTreeView3Change();
}

QModelIndex TDepartmentsPage::selected() const
{
    return cxTreeView3->currentIndex();
}

void TDepartmentsPage::setButtons()
{
    const QModelIndex node = selected();
    DeptButtons b;
    // With no valid node the buttons take DeptButtons' defaults; otherwise the flags are: state 2,
    // first top-level row, any top-level row, and has children.
    if (node.isValid())
        b = DeptButtonsFor(m_tree.state(node) == 2, !node.parent().isValid() && node.row() == 0, !node.parent().isValid(),
                           m_tree.rowCount(node) > 0);
    U_Add->setEnabled(b.add);
    U_Edit->setEnabled(b.edit);
    U_Del->setEnabled(b.del);
}

void TDepartmentsPage::cxTreeView3Change()
{
    const QModelIndex node = selected();
    if (!node.isValid())
        return;
    E_SelDept->setText(node.data().toString());
    E_NewDept->clear();
    // Buttons are recomputed only while the editor is closed, so moving through the tree during an
    // edit doesn't re-enable the actions; the new name is still cleared.
    if (!btn20->isEnabled())
        setButtons();
}

void TDepartmentsPage::openEditor(bool adding)
{
    if (!selected().isValid())
        return;
    DeptAddMode = adding;
    // Adding starts from an empty name; renaming starts from the node's current name.
    E_NewDept->setText(adding ? QString() : selected().data().toString());
    E_NewDept->setEnabled(true);
    E_NewDept->setFocus();
    U_Add->setEnabled(false);
    U_Edit->setEnabled(false);
    U_Del->setEnabled(false);
    btn20->setEnabled(true);
    btn21->setEnabled(true);
}

void TDepartmentsPage::U_AddClick()
{
    openEditor(true);
}

void TDepartmentsPage::U_EditClick()
{
    openEditor(false);
}

void TDepartmentsPage::btn20Click()
{
    const QModelIndex node = selected();
    const QString name = E_NewDept->text().trimmed();
    // An empty or blank name returns silently with the editor still open.
    if (name.isEmpty() || !node.isValid())
        return;
    QSqlDatabase db = m_database();
    const int id = m_tree.deptId(node);
    const DeptEditResult result = DeptAddMode ? AddDepartment(db, name, id, core::LoginUser.OPid) : RenameDepartment(db, id, name);
    if (!result.ok()) {
        showFailure(result); // the editor stays open for another name
        return;
    }
    core::MainState.DeptTreesDirty = true;
    if (DeptAddMode) {
        core::AddOpLog(GetLangText("Resource", "WriteOPLog14", "增加部门") + name);
        // The new department becomes a child of the selected node with the id returned by the add
        // and state 2, so the tree updates without a rebuild.
        const QModelIndex added = m_tree.addNode(node, name, result.deptId, 2);
        cxTreeView3->expand(node);
        Q_UNUSED(added);
    } else {
        m_tree.setData(node, name, Qt::DisplayRole);
        E_SelDept->setText(name);
        core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "Information18", "修改成功！"), 1);
    }
    // Closing the editor after success disables save and cancel and recomputes the action buttons.
    btn21Click();
}

void TDepartmentsPage::btn21Click()
{
    E_SelDept->setEnabled(false);
    E_NewDept->setEnabled(false);
    E_NewDept->clear();
    btn20->setEnabled(false);
    btn21->setEnabled(false);
    setButtons();
}

void TDepartmentsPage::U_DelClick()
{
    const QModelIndex node = selected();
    // The enabled check stops a delete that setButtons disallowed for this node.
    if (!node.isValid() || !U_Del->isEnabled())
        return;
    if (core::AskSure(core::MsgCaption2, GetLangText("Resource", "DeleteDept", "确定要删除当前选择的部门吗？")) != 1)
        return;
    // The name is read before the row is removed, since the index is no longer valid afterwards.
    const QString name = node.data().toString();
    const DeptEditResult result = DeleteDepartment(m_database(), m_tree.deptId(node));
    if (!result.ok()) {
        showFailure(result);
        return;
    }
    core::MainState.DeptTreesDirty = true;
    core::AddOpLog(GetLangText("Resource", "WriteOPLog5", "删除部门") + name);
    m_tree.removeRow(node.row(), node.parent());
    // The view has moved to another node after the removal, so its name and the buttons are
    // refreshed.
    cxTreeView3Change();
    setButtons();
}

} // namespace personnel
