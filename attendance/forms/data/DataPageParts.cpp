/*
 * Shared helpers for the data pages: access to the data module's connection, captions looked up
 * under FrmMain as "<name>.Caption", date and time pickers, read-only grids, and reading a grid's
 * selected rows. DeptPersonPicker ties a department tree combo to a person combo. Choosing a
 * department node calls refillPeople, which lists the people of departmentIds(); personId,
 * allChosen and listedIds then read that list, with the "all" entry at index 0 only when withAll.
 */
#include "attendance/forms/data/DataPageParts.h"

#include "attendance/engine/StatRunRequest.h"
#include "attendance/forms/StatisticsCommand.h"
#include "core/database/DataModule.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/people/PersonPicker.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <algorithm>

namespace attendance::datapage {

QSqlDatabase database()
{
    // Without a data module this is a default QSqlDatabase, which is invalid, so queries on it
    // fail.
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

bool connected()
{
    // Callers check this before querying, so that a closed or missing connection simply skips the
    // work.
    return core::DM && core::DM->ADOConnection1().isOpen();
}

QString caption(const char *name, const char *text)
{
    // Example: caption("Button9", text) looks up FrmMain "Button9.Caption", with the UTF-8 text as
    // the fallback.
    return core::GetLangText(QStringLiteral("FrmMain"), QString::fromLatin1(name) + QStringLiteral(".Caption"),
                             QString::fromUtf8(text));
}

QDateEdit *datePicker(const char *name, QWidget *parent)
{
    auto *edit = core::named<QDateEdit>(name, parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    // Starts on the clock's today; showTimeDates may set it again when the window is shown.
    edit->setDate(platform::Clock::now().date());
    return edit;
}

QTimeEdit *timePicker(const char *name, QWidget *parent, const QTime &time)
{
    auto *edit = core::named<QTimeEdit>(name, parent);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit->setTime(time);
    return edit;
}

core::DbDateTime dateTimeOf(const QDateEdit *date, const QTimeEdit *time)
{
    // The date of one picker and the time of the other, combined as local date-time and converted
    // to the database type.
    return core::DbDateTime::fromDateTime(QDateTime(date->date(), time->time()));
}

QTableView *grid(const char *name, QWidget *parent, QStandardItemModel *model)
{
    auto *view = core::named<QTableView>(name, parent);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

void captionGrid(QTableView *view, std::initializer_list<const char *> texts)
{
    // The view's model must be a QStandardItemModel, as grid() sets up.
    auto *model = qobject_cast<QStandardItemModel *>(view->model());
    // The column count only ever grows: a model with more columns than `texts` keeps the extra
    // columns without captions.
    model->setColumnCount(std::max(model->columnCount(), int(texts.size())));
    QStringList names;
    int c = 0;
    for (const char *text : texts) {
        // Names are 1-based on the grid's objectName. For example, cxGridDBTableView15 with two
        // texts gives cxGridDBTableView15Column1 and cxGridDBTableView15Column2.
        names << QStringLiteral("%1Column%2").arg(view->objectName()).arg(c + 1);
        model->setHeaderData(c, Qt::Horizontal,
                             core::GetLangText(QStringLiteral("FrmMain"), names.back() + QStringLiteral(".Caption"),
                                               QString::fromUtf8(text)));
        ++c;
    }
    core::setColumnNames(view, names);
}

QLabel *fieldLabel(const char *name, const char *text, QWidget *buddy, QWidget *parent)
{
    auto *label = core::named<QLabel>(name, parent);
    label->setText(caption(name, text));
    label->setBuddy(buddy);
    return label;
}

QList<QVariant> selectedValues(const QTableView *view, int column, int role)
{
    QList<QVariant> values;
    // A view without a selection model yields an empty list.
    if (!view->selectionModel())
        return values;
    QModelIndexList rows = view->selectionModel()->selectedRows(column);
    // selectedRows returns rows in no fixed order, so they are sorted by row. Values come out in
    // grid order, not in the order they were clicked.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        values << index.data(role);
    return values;
}

DeptPersonPicker::DeptPersonPicker(personnel::MainDeptTrees &deptTrees, QComboBox *department, QComboBox *person,
                                   bool withAll)
    : QObject(department), m_deptTrees(deptTrees), m_department(department), m_person(person), m_withAll(withAll)
{
    personnel::onDeptNodeChosen(m_department, this, [this] { refillPeople(); });
    if (m_withAll) // the "all" entry follows the language; the people keep their names
        connect(core::LanguageNotifier::instance(), &core::LanguageNotifier::languageChanged, this, [this] {
            // Only item 0 is renamed, because it is the "all" entry when withAll.
            if (m_person->count() > 0)
                m_person->setItemText(0, core::SelAll);
        });
}

void DeptPersonPicker::attach()
{
    // Rebinding happens only when the combo is not on the records tree or has no valid node, so a
    // later load keeps the operator's current department.
    if (m_department->model() != &m_deptTrees.records() || !personnel::comboDeptNode(m_department).isValid())
        personnel::useDeptTreeInCombo(m_department, &m_deptTrees.records());
}

QList<int> DeptPersonPicker::departmentIds() const
{
    DeptSelection selection;
    // A combo still on another model gives an empty selection, which is then limited by the
    // operator's department list.
    if (m_department->model() == &m_deptTrees.records())
        selection = comboDeptSelection(m_deptTrees.records(), m_department);
    return attendance::departmentIds(selection, core::LoginUser.DeptList);
}

void DeptPersonPicker::refillPeople()
{
    // When disconnected the list becomes empty and the index -1.
    QStringList items = connected() ? personnel::PersonPickerItems(database(), departmentIds()) : QStringList();
    // PersonPickerItems' first item is the entry that withAll pickers keep as "all"; without
    // withAll it is dropped.
    if (!m_withAll && !items.isEmpty())
        items.removeFirst();
    m_person->clear();
    m_person->addItems(items);
    m_person->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

std::optional<QString> DeptPersonPicker::personId() const
{
    // No person for an empty list or the "all" entry; otherwise the id is parsed from the item
    // text.
    if (m_person->currentIndex() < 0 || allChosen())
        return std::nullopt;
    return personnel::personIdOfItem(m_person->currentText());
}

bool DeptPersonPicker::allChosen() const
{
    return m_withAll && m_person->currentIndex() == 0;
}

QStringList DeptPersonPicker::listedIds() const
{
    QStringList ids;
    // Index 0 is skipped when it holds the "all" entry.
    for (int i = m_withAll ? 1 : 0; i < m_person->count(); ++i)
        ids << personnel::personIdOfItem(m_person->itemText(i));
    return ids;
}

} // namespace attendance::datapage
