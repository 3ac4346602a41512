#pragma once

#include "core/forms/CaptionDialog.h"

#include <QSqlDatabase>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace personnel {

// The device-group editor (`TFrmDGroup`): add (stays open for the next name), rename, delete and
// find, by GroupMode. What a change does to the tree and the combo is the opener's (onChanged).
class TFrmDGroup : public core::TCaptionDialog {
    Q_OBJECT
public:
    enum Mode { Add = 1, Rename = 2, Delete = 3, Find = 4 };

    TFrmDGroup(QWidget *parent, QSqlDatabase db);

    int GroupMode = Add;
    QString selectedName; // the stored name of the group to rename or delete

    // After a change in the database: mode, old stored name (empty when adding), new name.
    std::function<void(int mode, const QString &oldName, const QString &newName)> onChanged;
    // Find: selects the group and says whether one matched.
    std::function<bool(const QString &name)> onFind;

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *S_OK, *S_Exit;

public slots:
    void S_OKClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSqlDatabase m_db;
    QWidget *m_content = nullptr;
};

} // namespace personnel
