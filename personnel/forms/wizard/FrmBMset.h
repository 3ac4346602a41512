#pragma once

#include "personnel/forms/wizard/FrmGuideMode.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace personnel {

struct WizardDept;

// Step 3: the department tree, edited by names in memory under the company; Next makes the Dept
// table this tree.
class TFrmBMset : public TFrmGuideMode {
    Q_OBJECT
public:
    explicit TFrmBMset(QWidget *parent);

    void PrepareStep() override;
    void ApplyStep() override;

    void btnU_AddClick();
    void btnU_EditClick();
    void btnU_DelClick();
    void btn3Click(); // save the pending add or change
    void btn5Click(); // cancel it

private:
    enum class Pending { Add, Modify };
    void setEditing(bool editing);
    bool nameTaken(const QString &name) const;
    static void collect(const QTreeWidgetItem *item, WizardDept &into);

    Pending m_pending = Pending::Add;
    QTreeWidget *cxTreeView3;
    QLineEdit *E_SelDept, *edt1;
    QPushButton *btn1, *btn2, *btn4, *btn3, *btn5;
};

} // namespace personnel
