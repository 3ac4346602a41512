/*
 * A wizard step that edits the department tree in memory, with one top-level item for the company.
 * PrepareStep resets the tree to only that company item, named from the wizard database. Add and
 * rename use two phases: btn1 or btn2 records the pending kind in m_pending and opens edt1 with
 * save (btn3) and cancel (btn5), and btn3 then checks the name against the whole tree before
 * applying it. Delete removes a department and its subtree at once. ApplyStep turns the tree into
 * a WizardDept hierarchy and writes it; a failed write keeps the wizard on this step.
 */
#include "personnel/forms/wizard/FrmBMset.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/wizard/WizardDatabase.h"
#include "personnel/wizard/WizardDepartments.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace personnel {

namespace {

using core::named;

// Shorthands for core::captioned, called below with an object name, the caption text and the
// parent.
constexpr auto button = core::captioned<QPushButton>;
constexpr auto caption = core::captioned<QLabel>;

} // namespace

TFrmBMset::TFrmBMset(QWidget *parent) : TFrmGuideMode(parent, "FrmBMset")
{
    setWindowTitle(QStringLiteral("_部门"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(caption("lbl1", "部门列表：", this));
    cxTreeView3 = named<QTreeWidget>("cxTreeView3", this);
    cxTreeView3->setHeaderHidden(true);
    left->addWidget(cxTreeView3, 1);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    E_SelDept = named<QLineEdit>("E_SelDept", this);
    // E_SelDept only mirrors the current tree item; the currentItemChanged handler below keeps it
    // in sync.
    E_SelDept->setReadOnly(true);
    E_SelDept->setEnabled(false);
    edt1 = named<QLineEdit>("edt1", this);
    edt1->setMaxLength(50);
    edt1->setEnabled(false);
    form->addRow(caption("lbl2", "当前部门的名称", this), E_SelDept);
    form->addRow(caption("lbl3", "输入新的部门的名称", this), edt1);
    right->addLayout(form);
    btn1 = button("btn1", "新增", this);
    btn2 = button("btn2", "修改", this);
    btn4 = button("btn4", "删除", this);
    btn3 = button("btn3", "保存", this);
    btn5 = button("btn5", "取消", this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn1, btn2, btn4, btn3, btn5})
        buttons->addWidget(b);
    right->addLayout(buttons);
    right->addWidget(caption("lbl4", "选择一个部门，可在其下新增部门或修改其名称。", this));
    right->addWidget(caption("lbl5", "公司名称在第一步中填写，这里不能修改。", this));
    right->addStretch();
    layout->addLayout(right, 1);
    // The page starts in browse state. This call must come after edt1 and all five buttons exist,
    // because setEditing touches each of them.
    setEditing(false);

    // The item is null after clear() in PrepareStep or when the tree is emptied, so the field is
    // blanked instead of dereferencing it.
    connect(cxTreeView3, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { E_SelDept->setText(item ? item->text(0) : QString()); });
    connect(btn1, &QPushButton::clicked, this, &TFrmBMset::btnU_AddClick);
    connect(btn2, &QPushButton::clicked, this, &TFrmBMset::btnU_EditClick);
    connect(btn4, &QPushButton::clicked, this, &TFrmBMset::btnU_DelClick);
    connect(btn3, &QPushButton::clicked, this, &TFrmBMset::btn3Click);
    connect(btn5, &QPushButton::clicked, this, &TFrmBMset::btn5Click);
}

void TFrmBMset::PrepareStep()
{
    // A tree that holds only the company is already acceptable, so Next is allowed from the start.
    stepResult().CanNext = true;
    cxTreeView3->clear();
    // Clearing first means each PrepareStep throws away edits from an earlier visit and rebuilds a
    // single root from the stored company name.
    auto *root = new QTreeWidgetItem(cxTreeView3, {WizardDeptRoot(WizardDatabase()).name});
    cxTreeView3->setCurrentItem(root);
}

void TFrmBMset::setEditing(bool editing)
{
    // There are two exclusive states: while editing, only edt1, save and cancel are live, so a
    // second add or rename cannot start before the first ends.
    edt1->setEnabled(editing);
    btn1->setEnabled(!editing);
    btn2->setEnabled(!editing);
    btn4->setEnabled(!editing);
    btn3->setEnabled(editing);
    btn5->setEnabled(editing);
}

void TFrmBMset::btnU_AddClick()
{
    edt1->clear();
    setEditing(true);
    // For Add, the typed name becomes a new child of whatever item is current when save is
    // pressed, not when Add was clicked.
    m_pending = Pending::Add;
}

void TFrmBMset::btnU_EditClick()
{
    m_pending = Pending::Modify;
    setEditing(true);
    // For Modify, edt1 is prefilled with the current name so the operator edits it rather than
    // retyping it.
    edt1->setText(E_SelDept->text());
}

void TFrmBMset::btnU_DelClick()
{
    QTreeWidgetItem *item = cxTreeView3->currentItem();
    // Only items with a parent are deleted, so the company root can never be removed. Deleting a
    // QTreeWidgetItem also deletes all its children.
    if (item && item->parent())
        delete item; // with its sub-departments; the company stays
}

void TFrmBMset::btn5Click()
{
    edt1->clear();
    setEditing(false);
}

bool TFrmBMset::nameTaken(const QString &name) const
{
    // With no top-level item, no name can clash.
    if (cxTreeView3->topLevelItemCount() == 0)
        return false;
    WizardDept root;
    // The duplicate check runs against a fresh snapshot of the whole tree as it stands, including
    // items added but not yet written.
    collect(cxTreeView3->topLevelItem(0), root);
    return WizardDeptNameTaken(root, name);
}

void TFrmBMset::btn3Click()
{
    QTreeWidgetItem *item = cxTreeView3->currentItem();
    const QString name = edt1->text();
    // An empty name, no current item, or a rename of the company root is ignored silently, and the
    // page stays in editing state.
    if (name.isEmpty() || !item || (m_pending == Pending::Modify && !item->parent()))
        return;
    if (nameTaken(name)) {
        core::ShowInfoBox(core::infoCaption(), core::GetLangText("Message", "Msg225", "输入的部门名称与已有部门重复！"),
                          1);
        return;
    }
    if (m_pending == Pending::Add) {
        // The whole tree is expanded and then the parent, so the new child is visible at once.
        cxTreeView3->expandAll();
        new QTreeWidgetItem(item, {name});
        item->setExpanded(true);
    } else {
        item->setText(0, name);
        E_SelDept->setText(name);
    }
    // Cancel is reused to leave editing state after a successful save; it also clears edt1.
    btn5Click();
}

void TFrmBMset::collect(const QTreeWidgetItem *item, WizardDept &into)
{
    into.name = item->text(0);
    // Children are sized first and then filled in order by recursion, so sibling order is kept and
    // the recursion depth equals the tree depth.
    into.children.resize(size_t(item->childCount()));
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), into.children[size_t(i)]);
}

void TFrmBMset::ApplyStep()
{
    WizardDept root;
    // If the tree is empty, a default-constructed WizardDept is written.
    if (cxTreeView3->topLevelItemCount() > 0)
        collect(cxTreeView3->topLevelItem(0), root);
    const WizardDeptWrite written = WriteWizardDepartments(WizardDatabase(), root);
    // On failure, Next is blocked and the message is the localized save-failed text, a newline,
    // then the writer's error.
    if (!written.ok) {
        stepResult().CanNext = false;
        stepResult().Message = core::GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + written.error;
        return;
    }
    stepResult().CanNext = true;
}

} // namespace personnel
