#pragma once

#include "personnel/forms/scheduling/SchedulingWidgets.h"
#include "personnel/schedule/ShiftEdit.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace personnel {

// The shifts page of the scheduling page (TabSheet28): the Schedule grid, the shift editor and
// the day grid B_List of its cycle, which reaches the database only through add and modify. It
// stands on its own (the setup wizard shows it too).
class TShiftsPage : public QWidget {
    Q_OBJECT
public:
    explicit TShiftsPage(DatabaseSource database, QWidget *parent = nullptr);
    // The shift grid from the database. The selected shift stays selected, and an editor the
    // operator has not changed since takes it again from the database; a shift that is gone
    // leaves nothing selected.
    void load();
    // The texts the page fills itself, in the current language: the unit list (its choice kept by
    // code), the day grid's header and the days' labels (their periods kept).
    void retranslate();
    // The setup wizard's form: the day grid takes periods through its pop-up menu pm1 on a block
    // of selected cells (no period dialog or buttons), a typed name keeps the grid, saving asks
    // nothing and a default shift silently takes the flag from the others, boxes captioned
    // "System", no rights asked. Texts of the language section `section`.
    void setWizardMode(const char *section);

    QTableWidget *cxGridDBTableView10;
    QLineEdit *B_name;
    QSpinBox *B_zq;
    QComboBox *B_dw;
    QCheckBox *B_mrbc;
    QTableWidget *B_List;
    QPushButton *B_Add, *B_Del, *B_Clear;
    QPushButton *Shift_Add, *Shift_Edit, *Shift_Del;
    QMenu *pm1 = nullptr; // the wizard's day-grid menu

public slots:
    void cxGridDBTableView10CellClick();
    void B_zqChange();
    void B_nameChange();
    void B_AddClick();
    void B_DelClick();
    void B_ClearClick();
    void Shift_AddClick();
    void Shift_EditClick();
    void Shift_DelClick();
    void pm1Popup(); // rebuilds the menu: a submenu of the periods, delete, clear

signals:
    // A shift was added, changed (a new name too) or deleted in the database.
    void shiftsChanged();

private:
    int selectedSchid() const;
    bool selectShift(int schid);
    int unit() const; // B_dw's code, -1 for none
    ShiftEditor editorContents(int schid) const;
    bool editorUntouched(int schid) const;
    // Saves the editor as a new shift (schid 0) or over schid, asking first when the default
    // flag would move from another shift.
    void saveShift(int schid);
    void putPeriodInSelectedCells(const QString &name);
    void clearSelectedCells();
    void setWizardHeader();
    bool allowed() const;
    QString caption() const;

    DatabaseSource m_database;
    bool m_wizard = false;
    const char *m_section = "FrmMain"; // of B_dw's items
    std::optional<ShiftEditor> m_shown; // the editor right after its shift was loaded
};

} // namespace personnel
