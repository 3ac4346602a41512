/*
 * Shows and applies the operator's view of terminal rights for a set of people. LoadRightsTree
 * turns the device groups from personnel::LoadRightsTree into tristate group nodes over checkable
 * terminal leaves. tickedTerminals reads the ticked leaves back as client numbers. S_OKClick works
 * out the rights to be lost, writes the new rights and accepts. It then drives the terminal batch:
 * a deletion on the lost terminals, followed by an upload to the ticked ones.
 */
#include "personnel/forms/rights/FrmSetPower.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/people/PeopleRemoval.h"
#include "personnel/rights/RightsChanges.h"
#include "personnel/rights/RightsTree.h"
#include "personnel/trees/DeviceGroups.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace personnel {

namespace {

constexpr int kCaptionHeight = 30;
// Batch code of the second step, which runs after the TerminalDeleteCode step has ended.
constexpr int kUploadWithTemplates = 4;

} // namespace

TFrmSetPower::TFrmSetPower(QWidget *parent, QSqlDatabase db, OperatorScope scope, QStringList userids, RightsTerminalBatch batch)
    : TCaptionDialog(parent, QStringLiteral("FrmSetPower"), QStringLiteral("设置权限"), QSize(399, 576), true), m_db(db),
      m_scope(std::move(scope)), m_userids(std::move(userids)), m_batch(std::move(batch))
{
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    cxTreeView1 = new QTreeWidget(m_content);
    cxTreeView1->setObjectName(QStringLiteral("cxTreeView1"));
    cxTreeView1->setHeaderHidden(true);
    cxTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), m_content);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), m_content);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    layout->addWidget(cxTreeView1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    layout->addLayout(buttons);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSetPower::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSetPower::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmSetPower::LoadRightsTree(const QString &userid)
{
    // Clearing first lets the same dialog be loaded again without the old groups staying in the
    // tree.
    cxTreeView1->clear();
    for (const RightsGroup &group : personnel::LoadRightsTree(m_db, m_scope, userid)) {
        auto *node = new QTreeWidgetItem(cxTreeView1, {DeviceGroupDisplayName(group.name)});
        // A group ticks and unticks all its terminals.
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
        for (const RightsTerminal &t : group.terminals) {
            auto *leaf = new QTreeWidgetItem(node, {t.text});
            leaf->setFlags(leaf->flags() | Qt::ItemIsUserCheckable);
            // tickedTerminals reads the client number back from here. HeldRole records whether the
            // right existed when the tree was built, because the check state can change
            // afterwards.
            leaf->setData(0, ClientNumberRole, t.clientNumber);
            leaf->setData(0, HeldRole, t.held);
            // Leaves are set after their parent was set Unchecked, so the auto-tristate parent
            // follows its children. All held gives Checked, and some held gives PartiallyChecked.
            leaf->setCheckState(0, t.held ? Qt::Checked : Qt::Unchecked);
        }
    }
    cxTreeView1->expandAll();
}

std::set<int> TFrmSetPower::tickedTerminals() const
{
    std::set<int> ticked;
    // Only leaves count, and group states are ignored. A group with terminal 3 ticked and terminal
    // 7 unticked yields {3}; an empty tree yields an empty set.
    for (int g = 0; g < cxTreeView1->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = cxTreeView1->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Checked)
                ticked.insert(group->child(i)->data(0, ClientNumberRole).toInt());
    }
    return ticked;
}

void TFrmSetPower::S_OKClick()
{
    const std::set<int> ticked = tickedTerminals();
    // Who loses which terminal, read before the rights change: the deletion on the terminals.
    terminals::PeopleSelection lost{m_userids, RightsToLose(m_db, m_userids, m_scope, ticked)};
    std::set<int> lostTerminals;
    // Each terminal in any lost pair is collected once for all of its people; the pairs (A,3),
    // (B,3) and (A,5) give {3,5}.
    for (const auto &[userid, terminal] : *lost.rights)
        lostTerminals.insert(terminal);

    // On failure the message names the userid and the error, the dialog stays open, and no
    // terminal is touched.
    if (const std::optional<RightsFailure> failure = ReplaceRights(m_db, m_userids, m_scope, ticked)) {
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText("Message", "RightsSaveFailed", "保存人员 %s 失败：%s"),
                                               {failure->userid, failure->error}),
                          2);
        return;
    }
    // The dialog is accepted only after the rights are stored. A view built with no batch, like
    // the copy dialog's read-only one, stops here.
    accept();
    if (!m_batch)
        return;
    // The terminals follow: the deletion first, then the upload with templates.
    m_batch(TerminalDeleteCode, lostTerminals, lost,
            [batch = m_batch, upload = terminals::PeopleSelection{m_userids, std::nullopt}, ticked] {
                batch(kUploadWithTemplates, ticked, upload, [] {});
            });
}

} // namespace personnel
