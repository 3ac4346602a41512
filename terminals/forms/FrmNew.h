#pragma once

#include "core/forms/CaptionDialog.h"
#include "core/forms/MainFrame.h"
#include "terminals/forms/TerminalEdits.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/registry/TerminalRegistry.h"

#include <QSqlDatabase>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace terminals {

// The dialog that modifies one registered terminal (`TFrmNew`). Its terminal number cannot be
// changed; onSave writes the fields and says whether the dialog may close.
class TFrmNew : public core::TCaptionDialog {
    Q_OBJECT
public:
    // groups: the add panel's device-group combo, whose items (stored name in Qt::UserRole) it copies.
    TFrmNew(QWidget *parent, const QComboBox *groups, const core::TerminalListPanel &panel);

    void load(const MachineListItem &item, QSqlDatabase db);
    TerminalFields fields() const;

    std::function<bool(const TerminalFields &)> onSave;

    QLineEdit *E_ID, *E_SID, *E_Name, *E_IP, *edt1, *edt2, *F_IP, *F_Port, *F_pwd;
    QComboBox *E_ZT, *E_BS, *E_Type, *E_Group, *E_Com2, *cbb1;
    QGroupBox *GroupBox2, *GroupBox4, *grp6;
    QLabel *lbl24;
    LinkChoiceWidgets links;
    QPushButton *S_OK, *S_Exit;

public slots:
    void S_OKClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void FormShow() override;

private:
    void E_TypeChange(int index);
    // Grows the dialog to what its translated captions and fields ask for.
    void fitToContent();
    QWidget *m_content = nullptr;
};

} // namespace terminals
