/*
 * Builds the department-transfer dialog and carries out its OK. The constructor fills a department
 * tree model, marks the operator's departments through CheckDepts, and shows the tree fully
 * expanded. S_OKClick hands the selected userids, the chosen department's id and the operator
 * scope to TransferPeople. The dialog is accepted unless the transfer was refused.
 */
#include "personnel/forms/rights/FrmSdept.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "personnel/rights/RightsChanges.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace personnel {

namespace {
// Height of the caption strip drawn by TCaptionDialog; the content widget starts below it.
constexpr int kCaptionHeight = 30;
}

TFrmSdept::TFrmSdept(QWidget *parent, QSqlDatabase db, OperatorScope scope, QStringList userids)
    : TCaptionDialog(parent, QStringLiteral("FrmSdept"), QStringLiteral("员工调动"), QSize(187, 444), true), m_db(db),
      m_scope(std::move(scope)), m_userids(std::move(userids))
{
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    Label1 = new QLabel(QStringLiteral("请选择要调动到的部门："), m_content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true); // the narrow dialog takes a longer translation on two lines
    cxTreeView1 = new QTreeView(m_content);
    cxTreeView1->setObjectName(QStringLiteral("cxTreeView1"));
    cxTreeView1->setHeaderHidden(true);
    cxTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxTreeView1->setModel(&m_tree);
    S_OK = new QPushButton(QStringLiteral("确定(&O)"), m_content);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_Exit = new QPushButton(QStringLiteral("取消(&C)"), m_content);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    layout->addWidget(Label1);
    layout->addWidget(cxTreeView1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    layout->addLayout(buttons);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSdept::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);

    // A closed database, such as the default connection used when there is no data module, leaves
    // the tree empty. No node can then be current, so OK does nothing.
    if (m_db.isOpen()) {
        // The marks come from the scope's department list, copied into the container that
        // CheckDepts takes, and are applied only after a successful build.
        if (BuildDeptTree(m_tree, m_db, LeavingNode::Never))
            CheckDepts(m_tree, {m_scope.departments.begin(), m_scope.departments.end()});
        else // no department is marked, so OK moves nobody
            core::ShowInfoBox(core::MsgCaption1,
                              core::GetLangText(QStringLiteral("Resource"), QStringLiteral("ErrorDeptlist"),
                                                QStringLiteral("读取部门列表错误！")),
                              2);
        cxTreeView1->expandAll();
    }
}

void TFrmSdept::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    // The content fills the dialog below the caption strip; for example, a 187×444 dialog gives
    // content 187 wide and 414 high.
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmSdept::S_OKClick()
{
    const QModelIndex node = cxTreeView1->currentIndex();
    // With no selection, or with a node whose state is not 2, the method returns and the dialog
    // stays open so the operator can pick again.
    if (!node.isValid() || m_tree.state(node) != 2)
        return; // only a managed department
    RightsFailure failure;
    // failure is read only in the Failed case. Refused returns without closing. Failed reports the
    // userid and error text and then, like Done, accepts, so the caller reads the grid again.
    switch (TransferPeople(m_db, m_userids, m_tree.deptId(node), m_scope, &failure)) {
    case TransferResult::Refused:
        return;
    case TransferResult::Failed:
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText("Message", "RightsSaveFailed", "保存人员 %s 失败：%s"),
                                               {failure.userid, failure.error}),
                          2);
        break;
    case TransferResult::Done:
        break;
    }
    accept();
}

} // namespace personnel
