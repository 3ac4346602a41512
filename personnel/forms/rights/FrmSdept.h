#pragma once

#include "core/forms/CaptionDialog.h"
#include "personnel/rights/OperatorScope.h"
#include "personnel/trees/DeptTree.h"

#include <QSqlDatabase>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeView;

namespace personnel {

// The department transfer (TFrmSdept): the selected people move to the chosen department, which
// must be one the operator manages (checked); other choices do nothing. No terminal is touched.
class TFrmSdept : public core::TCaptionDialog {
    Q_OBJECT
public:
    TFrmSdept(QWidget *parent, QSqlDatabase db, OperatorScope scope, QStringList userids);

    QLabel *Label1;
    QTreeView *cxTreeView1;
    QPushButton *S_OK, *S_Exit;

public slots:
    void S_OKClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSqlDatabase m_db;
    OperatorScope m_scope;
    QStringList m_userids;
    DeptTreeModel m_tree;
    QWidget *m_content;
};

} // namespace personnel
