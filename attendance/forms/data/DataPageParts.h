#pragma once

#include "core/database/DbDateTime.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <initializer_list>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class QTimeEdit;
class QWidget;

namespace personnel {
class MainDeptTrees;
}

namespace attendance {

// The pieces the data pages share.
namespace datapage {

// [FrmMain] "<name>.Caption": the main window's text of a data page component.
QString caption(const char *name, const char *text);

// The data module's connection (closed when no database is connected).
QSqlDatabase database();
bool connected();

// A date picker ("yyyy-MM-dd") or a time picker ("HH:mm:ss") with its objectName.
QDateEdit *datePicker(const char *name, QWidget *parent);
QTimeEdit *timePicker(const char *name, QWidget *parent, const QTime &time);
// The date of one picker and the time of the other as a date-time value.
core::DbDateTime dateTimeOf(const QDateEdit *date, const QTimeEdit *time);

// A read-only grid with rows selected as a whole and several rows selectable, on its own model.
QTableView *grid(const char *name, QWidget *parent, QStandardItemModel *model);
// The grid's header texts: "<name>Column<n>.Caption" of the current language (defaults `texts`),
// given again by the main window whenever the language changes.
void captionGrid(QTableView *view, std::initializer_list<const char *> texts);

// A label known by its language key (`name`.Caption, default `text`), so that the main window
// translates it with the page; it names `buddy` for screen readers.
QLabel *fieldLabel(const char *name, const char *text, QWidget *buddy, QWidget *parent);
// The selected rows' values of a column (as the role's value), in selection order.
QList<QVariant> selectedValues(const QTableView *view, int column, int role = Qt::UserRole);

// A department tree combo (the main window's department tree) with its person combo: a new
// department refills the people, with the "all" entry first when `withAll`.
class DeptPersonPicker : public QObject {
public:
    DeptPersonPicker(personnel::MainDeptTrees &deptTrees, QComboBox *department, QComboBox *person, bool withAll);
    // Binds the department combo to the tree once the tree is built; keeps a valid choice.
    void attach();
    void refillPeople();
    QList<int> departmentIds() const;
    // The chosen person; none for the "all" entry or an empty list.
    std::optional<QString> personId() const;
    bool allChosen() const;
    // The person ids of the list (without the "all" entry).
    QStringList listedIds() const;

private:
    personnel::MainDeptTrees &m_deptTrees;
    QComboBox *m_department, *m_person;
    bool m_withAll;
};

} // namespace datapage
} // namespace attendance
