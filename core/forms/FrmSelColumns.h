#pragma once

#include "core/forms/CaptionDialog.h"

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace core {

// The column chooser of a grid: every column's caption, checked when the column is shown. Saving
// shows and hides the columns as checked and runs the save hook (the grid layouts are stored
// there); closing otherwise changes nothing.
class TFrmSelColumns : public TCaptionDialog {
    Q_OBJECT
public:
    explicit TFrmSelColumns(QTableView *grid, std::function<void()> saveLayouts = {}, QWidget *parent = nullptr);

    QLabel *Label1;
    QListWidget *CB_List;
    QCheckBox *C_selall;
    QPushButton *S_OK, *S_Exit;

public slots:
    void C_selallClick();
    void S_OKClick();
    void S_ExitClick();

protected:
    void FormShow() override;

private:
    QTableView *m_grid;
    std::function<void()> m_saveLayouts;
};

} // namespace core
