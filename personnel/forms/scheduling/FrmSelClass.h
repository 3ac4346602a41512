#pragma once

#include "core/forms/CaptionDialog.h"
#include "personnel/forms/scheduling/SchedulingWidgets.h"
#include "personnel/schedule/StaffSchedules.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace core {
class JobProgressWindow;
class JobRunner;
} // namespace core

namespace personnel {

// The assignment dialog ("人员班次设定"): the focused person's shift assignments and candidate
// periods, stored as they are added or deleted; Save sets the kind of scheduling of every selected
// person and copies the focused person's rows to the others, with progress and Stop.
class TFrmSelClass : public core::TCaptionDialog {
    Q_OBJECT
public:
    TFrmSelClass(QWidget *parent, DatabaseSource database, StaffRow focused, QStringList selectedUserids);
    ~TFrmSelClass() override;

    // How long a completed save stays on screen before the dialog closes.
    static constexpr int kCloseDelayMs = 1000;
    static constexpr int kPauseCheckMs = 50;

    QDateEdit *Sdate, *Edate;
    QComboBox *C_bc, *B_sd;
    QPushButton *C_Add, *C_Del, *B_Add, *B_Del;
    QTableWidget *cxGrid1DBTableView1, *cxGrid2DBTableView1;
    QRadioButton *RB0, *RB1, *RB2;
    QPushButton *S_OK, *S_Exit;

public slots:
    void C_AddClick();
    void C_DelClick();
    void B_AddClick();
    void B_DelClick();
    void S_OKClick();
    // Refused while the save runs: the dialog closes when it has ended.
    void reject() override;

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showRows();
    void closeAfterPause();
    void saveEnded(bool completed);

    QWidget *m_content;
    DatabaseSource m_database;
    StaffRow m_focused;
    QStringList m_selected;
    std::vector<UserShiftRow> m_shifts;
    std::vector<AutoClassRow> m_candidates;
    // The save runs here, made at the first save.
    std::unique_ptr<core::JobRunner> m_saveRunner;
    std::unique_ptr<core::JobProgressWindow> m_saveProgress;
    bool m_saving = false;
};

} // namespace personnel
