#pragma once

#include "core/forms/CaptionDialog.h"
#include "personnel/forms/rights/RightsTerminalBatch.h"
#include "personnel/rights/OperatorScope.h"

#include <QSqlDatabase>
#include <QStringList>
#include <set>

class QPushButton;
class QTreeWidget;

namespace personnel {

// The terminal rights of the selected people (TFrmSetPower): device groups over the operator's
// terminals, ticked where the person holds a right. OK deletes the people from the terminals
// they lose, replaces their rights on the operator's terminals, then uploads them to the ticked
// terminals.
class TFrmSetPower : public core::TCaptionDialog {
    Q_OBJECT
public:
    static constexpr int ClientNumberRole = Qt::UserRole + 1; // terminal nodes only
    static constexpr int HeldRole = Qt::UserRole + 2;         // the right was held at opening

    TFrmSetPower(QWidget *parent, QSqlDatabase db, OperatorScope scope, QStringList userids, RightsTerminalBatch batch);

    // The tree for one person (his rights ticked), or for several (nothing ticked): empty userid.
    void LoadRightsTree(const QString &userid);
    std::set<int> tickedTerminals() const;

    QTreeWidget *cxTreeView1;
    QPushButton *S_OK, *S_Exit;

public slots:
    void S_OKClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSqlDatabase m_db;
    OperatorScope m_scope;
    QStringList m_userids;
    RightsTerminalBatch m_batch;
    QWidget *m_content;
};

} // namespace personnel
