#pragma once

#include "terminals/commands/MessageTable.h"
#include "core/forms/CaptionDialog.h"
#include "terminals/protocol/MessageCodec.h"

#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace terminals {

// The messages stored in a terminal (`TFrmMessage`): read them with their texts and people, add a
// public (person "0") or private message, delete the selected ones (the first failure stops and
// every row stays listed) or all of them.
class TFrmMessage : public core::TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmMessage(QWidget *parent = nullptr);

    // Terminal work on the open link.
    std::function<bool(std::vector<TMemMessageRow> &rows)> listMessages;
    std::function<bool(int id, QString &text)> readText;
    std::function<bool(const OutgoingMessage &message)> addMessage;
    std::function<bool(int id)> deleteMessage; // kAllMessages deletes every one
    // The database.
    std::function<bool(const QString &userId)> personExists;
    std::function<std::pair<QString, QString>(const QString &userId)> person; // name, department

    enum Column { ColId, ColFlag, ColUser, ColName, ColStart, ColEnd, ColText, ColumnCount };

    QComboBox *E_Flag;
    QLineEdit *E_Userid, *E_Text;
    QDateEdit *S_Date, *E_Date;
    QTableView *cxGrid1DBTableView1;
    QStandardItemModel *MemMessage;
    QProgressBar *PB;
    QPushButton *S_Add, *S_Read, *S_Delsel, *S_Delall;

public slots:
    void E_FlagChange();
    void S_AddClick();
    void S_ReadClick();
    void S_DelselClick();
    void S_DelallClick();

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace terminals
