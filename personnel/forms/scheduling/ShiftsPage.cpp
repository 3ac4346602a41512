/*
 * Lists the stored shifts in a one-column grid, each item carrying its Schid. It edits one shift:
 * its name, a cycle count from 1 to 100, a cycle unit, the default flag and a day grid of period
 * names. Changing the count or unit rebuilds the day rows and keeps their periods. A grid click
 * loads the stored shift and keeps a snapshot in m_shown. Saving compares the editor with that
 * snapshot so that only changed fields are written, then reloads, emits shiftsChanged and shows
 * the stored shift again.
 */
#include "personnel/forms/scheduling/ShiftsPage.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageTexts.h"
#include "personnel/forms/scheduling/DayGrid.h"
#include "personnel/forms/scheduling/FrmClassTime.h"
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/Shifts.h"

#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace personnel {

namespace {

// Makes allowed() ask for C_Power2_2 as well as S_ClassSet.
constexpr int kSchedulingPage = 2;

// The cycle units in the current language, each with its code; the chosen code stays chosen
// (weeks in a list filled for the first time).
void fillUnits(QComboBox *units, const char *section)
{
    // Blocked so that clearing and refilling do not fire currentIndexChanged, which would run
    // B_zqChange against a half-filled list.
    const QSignalBlocker blocker(units);
    const QVariant chosen = units->count() > 0 ? units->currentData() : QVariant(cycleUnit::Weeks);
    const QStringList items = core::GetLangItems(section, "B_dw.Items.Text", {QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月")});
    units->clear();
    for (int code = 0; code < items.size(); ++code)
        units->addItem(items[code], code);
    // If the chosen code is not in the new list, findData gives -1, no unit is selected and unit()
    // then returns -1.
    units->setCurrentIndex(units->findData(chosen));
}

} // namespace

TShiftsPage::TShiftsPage(DatabaseSource database, QWidget *parent) : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("ShiftsPage"));
    cxGridDBTableView10 = rowGrid("cxGridDBTableView10", {QStringLiteral("班次名称")}, this);
    B_name = core::named<QLineEdit>("B_name", this);
    B_name->setMaxLength(20);
    B_zq = core::named<QSpinBox>("B_zq", this);
    B_zq->setRange(1, 100);
    B_dw = core::named<QComboBox>("B_dw", this);
    B_dw->setProperty("dataItems", true); // filled from the language by fillUnits
    fillUnits(B_dw, m_section);
    B_mrbc = core::named<QCheckBox>("B_mrbc", this);
    B_mrbc->setText(QStringLiteral("作为新员工默认班次"));
    B_List = makeDayGrid("B_List", this);
    B_Add = namedButton("B_Add", "增加时间段", this);
    B_Del = namedButton("B_Del", "删除时间段", this);
    B_Clear = namedButton("B_Clear", "清除时间段", this);
    Shift_Add = namedButton("Shift_Add", "增加", this);
    Shift_Edit = namedButton("Shift_Edit", "修改", this);
    Shift_Del = namedButton("Shift_Del", "删除", this);

    auto *form = new QFormLayout;
    form->addRow(captionFor(B_name, "班次名称："), B_name);
    form->addRow(captionFor(B_zq, "周期数："), B_zq);
    form->addRow(captionFor(B_dw, "周期单位："), B_dw);
    form->addRow(B_mrbc);
    auto *dayButtons = new QHBoxLayout;
    for (QPushButton *b : {B_Add, B_Del, B_Clear})
        dayButtons->addWidget(b);
    auto *shiftButtons = new QHBoxLayout;
    for (QPushButton *b : {Shift_Add, Shift_Edit, Shift_Del})
        shiftButtons->addWidget(b);
    auto *editor = new QVBoxLayout;
    editor->addLayout(form);
    editor->addWidget(B_List, 1);
    editor->addLayout(dayButtons);
    editor->addLayout(shiftButtons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(cxGridDBTableView10, 1);
    layout->addLayout(editor, 2);
    // Builds the first day rows for the initial count and unit before any shift is loaded.
    B_zqChange();

    showPeriodHints(B_List, m_database);
    connect(cxGridDBTableView10, &QTableWidget::cellClicked, this, &TShiftsPage::cxGridDBTableView10CellClick);
    // Both the count and the unit rebuild the day rows through B_zqChange.
    connect(B_zq, &QSpinBox::valueChanged, this, &TShiftsPage::B_zqChange);
    connect(B_dw, &QComboBox::currentIndexChanged, this, &TShiftsPage::B_zqChange);
    // textEdited fires only when the operator types, not on setText, so loading a shift into
    // B_name does not run B_nameChange.
    connect(B_name, &QLineEdit::textEdited, this, &TShiftsPage::B_nameChange);
    connect(B_Add, &QPushButton::clicked, this, &TShiftsPage::B_AddClick);
    connect(B_Del, &QPushButton::clicked, this, &TShiftsPage::B_DelClick);
    connect(B_Clear, &QPushButton::clicked, this, &TShiftsPage::B_ClearClick);
    connect(Shift_Add, &QPushButton::clicked, this, &TShiftsPage::Shift_AddClick);
    connect(Shift_Edit, &QPushButton::clicked, this, &TShiftsPage::Shift_EditClick);
    connect(Shift_Del, &QPushButton::clicked, this, &TShiftsPage::Shift_DelClick);
}

void TShiftsPage::setWizardMode(const char *section)
{
    m_wizard = true;
    m_section = section;
    for (QPushButton *b : {B_Add, B_Del, B_Clear})
        b->hide();
    // With the day buttons hidden, cells become individually selectable, so the context menu acts
    // on any set of cells.
    B_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    B_List->setSelectionBehavior(QAbstractItemView::SelectItems);
    // pm1 is a child of B_List and is destroyed with it; its items are rebuilt by pm1Popup each
    // time it is about to show.
    pm1 = new QMenu(B_List);
    pm1->setObjectName(QStringLiteral("pm1"));
    B_List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(B_List, &QWidget::customContextMenuRequested, pm1, [this](const QPoint &at) { pm1->popup(B_List->viewport()->mapToGlobal(at)); });
    connect(pm1, &QMenu::aboutToShow, this, &TShiftsPage::pm1Popup);
    fillUnits(B_dw, m_section);
    // Because codes equal indexes, the weeks code serves as an index. Unlike fillUnits, this
    // change is not blocked, so B_zqChange rebuilds the rows if the index moved.
    B_dw->setCurrentIndex(cycleUnit::Weeks);
    setWizardHeader();
}

bool TShiftsPage::allowed() const
{
    return m_wizard || schedulingRight(kSchedulingPage);
}

QString TShiftsPage::caption() const
{
    return m_wizard ? wizardCaption() : QString();
}

void TShiftsPage::setWizardHeader()
{
    const QString period = core::GetLangText("Message", "Msg229", "时间段");
    // Columns 1 to 4 get the period word followed by 1 to 4; column 0 keeps the heading
    // setDayGridHeader gave it.
    for (int column = 1; column <= 4; ++column)
        B_List->setHorizontalHeaderItem(column, new QTableWidgetItem(period + QString::number(column)));
}

void TShiftsPage::pm1Popup()
{
    // clear() below removes actions, while the submenu made at the previous showing is a child
    // object of pm1, so it is deleted here to keep submenus from piling up.
    qDeleteAll(pm1->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)); // the last submenu
    pm1->clear();
    QMenu *add = pm1->addMenu(core::GetLangText("Message", "Msg226", "添加时间段"));
    // Periods are read at each showing, so ones added since appear; each action captures its
    // period name by value.
    for (const PeriodRow &p : ReadPeriods(m_database())) {
        QAction *item = add->addAction(p.Timename);
        item->setToolTip(p.Timename);
        connect(item, &QAction::triggered, this, [this, name = p.Timename] { putPeriodInSelectedCells(name); });
    }
    connect(pm1->addAction(core::GetLangText("Message", "Msg227", "删除时间段")), &QAction::triggered, this, &TShiftsPage::clearSelectedCells);
    connect(pm1->addAction(core::GetLangText("Message", "Msg228", "清空时间段")), &QAction::triggered, this, &TShiftsPage::B_ClearClick);
}

void TShiftsPage::putPeriodInSelectedCells(const QString &name)
{
    std::vector<DayCell> cells;
    for (const QModelIndex &index : B_List->selectionModel()->selectedIndexes())
        if (index.column() >= 1)
            cells.push_back({index.row(), index.column() - 1});
    std::vector<DayPeriods> days = dayPeriods(B_List);
    PutPeriodInCells(days, cells, name);
    setDayPeriods(B_List, days);
}

void TShiftsPage::clearSelectedCells()
{
    std::vector<DayPeriods> days = dayPeriods(B_List);
    for (const QModelIndex &index : B_List->selectionModel()->selectedIndexes())
        if (index.column() >= 1 && size_t(index.row()) < days.size())
            days[size_t(index.row())][size_t(index.column() - 1)].clear();
    setDayPeriods(B_List, days);
}

void TShiftsPage::load()
{
    // Both values are taken before the rows are cleared, since clearing drops the selection and
    // the comparison needs the selected Schid.
    const int current = selectedSchid();
    const bool untouched = editorUntouched(current);
    cxGridDBTableView10->setRowCount(0);
    for (const ShiftRow &s : ReadShifts(m_database())) {
        const int row = cxGridDBTableView10->rowCount();
        cxGridDBTableView10->insertRow(row);
        auto *item = new QTableWidgetItem(s.Schname);
        item->setData(Qt::UserRole, s.Schid);
        cxGridDBTableView10->setItem(row, 0, item);
    }
    retranslate();
    // A shift that has gone drops the snapshot, so a later save treats the editor as unloaded. An
    // unedited editor is reloaded from the database, while one with changes keeps them.
    if (current && !selectShift(current))
        m_shown.reset(); // the editor no longer shows a stored shift
    else if (current && untouched)
        cxGridDBTableView10CellClick(); // as stored now
    // New headers can leave the day rows shown and the scroll bar apart (the thumb at the foot
    // over the first days): the grid starts again at its first day.
    B_List->scrollToTop();
}

void TShiftsPage::retranslate()
{
    fillUnits(B_dw, m_section);
    setDayGridHeader(B_List);
    if (m_wizard)
        setWizardHeader();
    // Day labels come from the current unit and count; fillUnits kept the chosen code, so the unit
    // survives the refill.
    setDayLabels(B_List, CycleDayLabels(unit(), B_zq->value()));
}

int TShiftsPage::selectedSchid() const
{
    const int row = currentGridRow(cxGridDBTableView10);
    return row < 0 ? 0 : cxGridDBTableView10->item(row, 0)->data(Qt::UserRole).toInt();
}

bool TShiftsPage::selectShift(int schid)
{
    for (int r = 0; r < cxGridDBTableView10->rowCount(); ++r)
        if (cxGridDBTableView10->item(r, 0)->data(Qt::UserRole).toInt() == schid) {
            cxGridDBTableView10->selectRow(r);
            return true;
        }
    return false;
}

int TShiftsPage::unit() const
{
    // -1 when no unit is selected, else the code stored with the item.
    return B_dw->currentIndex() < 0 ? -1 : B_dw->currentData().toInt();
}

ShiftEditor TShiftsPage::editorContents(int schid) const
{
    // The name is trimmed, so added spaces alone do not count as a change against m_shown.
    return {{schid, B_name->text().trimmed(), B_zq->value(), unit(), B_mrbc->isChecked()}, dayPeriods(B_List)};
}

bool TShiftsPage::editorUntouched(int schid) const
{
    // False for Schid 0, with no snapshot, or with a snapshot of another shift; otherwise true
    // only when every field and every day equals the snapshot.
    return schid && m_shown && m_shown->shift.Schid == schid && editorContents(schid) == *m_shown;
}

void TShiftsPage::B_zqChange()
{
    // The periods stay on the days that remain.
    const std::vector<DayPeriods> days = dayPeriods(B_List);
    // Rows are rebuilt from the current unit and count before the saved periods are written back.
    setDayRows(B_List, CycleDayLabels(unit(), B_zq->value()));
    setDayPeriods(B_List, days);
}

void TShiftsPage::cxGridDBTableView10CellClick()
{
    const int schid = selectedSchid();
    if (!schid)
        return;
    for (const ShiftRow &s : ReadShifts(m_database())) {
        if (s.Schid != schid)
            continue;
        {
            // Signals are blocked while the fields are set, so B_zqChange cannot rebuild rows from
            // a half-set unit and count and copy the previous shift's periods into them.
            const QSignalBlocker blockUnits(B_dw), blockCycles(B_zq);
            B_name->setText(s.Schname);
            B_dw->setCurrentIndex(B_dw->findData(s.Units));
            B_zq->setValue(s.Cycles);
            B_mrbc->setChecked(s.IsDefault);
        }
        setDayRows(B_List, CycleDayLabels(s.Units, s.Cycles));
        // The rows are then built once from the stored values and filled with CycleRowCount rows
        // of stored days.
        setDayPeriods(B_List, ReadShiftDays(m_database(), s.Schid, CycleRowCount(s.Units, s.Cycles)));
        // The snapshot is taken after everything is shown, so editorUntouched compares against
        // exactly this state.
        m_shown = editorContents(schid);
        return;
    }
}

void TShiftsPage::B_nameChange()
{
    if (m_wizard)
        return; // the wizard keeps the grid for the name typed
    // A selected shift keeps its days: a rename is no new shift, and Add under a new name
    // starts from the grid shown.
    if (selectedSchid())
        return;
    // Only a non-empty name that matches no stored shift clears the grid.
    if (!B_name->text().trimmed().isEmpty() && !FindShiftByName(m_database(), B_name->text()))
        clearDayPeriods(B_List); // a new shift starts from an empty cycle
}

void TShiftsPage::B_AddClick()
{
    // The dialog gets every stored period and the current day labels.
    TFrmClassTime dialog(window(), ReadPeriods(m_database()), dayLabels(B_List));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto period = dialog.chosenPeriod();
    std::vector<DayPeriods> days = dayPeriods(B_List);
    // PlacePeriodOnDays returns the labels of the chosen days that already held the period; they
    // are reported after the grid is updated.
    const QStringList already = PlacePeriodOnDays(days, dayLabels(B_List), dialog.chosenDays(), period->Timename);
    setDayPeriods(B_List, days);
    if (!already.isEmpty())
        showInfo(DuplicatePlacementMessage(already, ShownPeriod(*period)));
}

void TShiftsPage::B_DelClick()
{
    // Clears only the grid's current cell, while B_Clear empties every day.
    clearCurrentPeriod(B_List);
}

void TShiftsPage::B_ClearClick()
{
    clearDayPeriods(B_List);
}

void TShiftsPage::saveShift(int schid)
{
    const ShiftEditor edited = editorContents(schid);
    // By default the whole editor, days included, is written.
    ShiftChange change{edited.shift, edited.days};
    // A shift loaded into the editor: only what the operator changed is written.
    if (schid && m_shown && m_shown->shift.Schid == schid)
        for (const ShiftRow &stored : ReadShifts(m_database()))
            if (stored.Schid == schid)
                change = KeepUntouchedShiftFields(stored, *m_shown, edited);
    const ShiftRow &shift = change.shift;
    // Outside the wizard, marking this shift as default asks before replacing another default
    // shift; any answer other than 1 cancels the save.
    if (shift.IsDefault && !m_wizard)
        if (const auto other = OtherDefaultShift(m_database(), schid)) {
            const QString question =
                core::FormatLangText(core::GetLangText("Resource", "Information16", "已经存在默认班次“%s”，是否替换为当前班次？"), {*other});
            if (core::AskSure(core::MsgCaption2, question) != 1)
                return;
        }
    // Asked only for an existing shift outside the wizard, and only when days are to be written
    // (change.days is set) and none of them holds a period.
    if (schid && !m_wizard && change.days && !HasAnyPeriod(*change.days)) {
        const QString question = core::FormatLangText(
            core::GetLangText("Resource", "ShiftWithoutPeriods", "班次“%s”将在每一天都没有时间段，确定要这样保存吗？"),
            {shift.Schname});
        if (core::AskSure(core::MsgCaption2, question) != 1)
            return;
    }
    const ScheduleResult r = SaveShift(m_database(), shift, change.days, true);
    if (!r.ok())
        return showScheduleFailure(r, caption());
    load();
    // The grid is reloaded first; shiftsChanged then lets the staff page refresh the shift names
    // it shows.
    emit shiftsChanged();
    // r.id is the saved shift. Reloading it into the editor renews m_shown, so a second save
    // compares against what is now stored.
    if (selectShift(r.id))
        cxGridDBTableView10CellClick(); // the editor shows what is stored
    // Only an edit of an existing shift outside the wizard gets the success box.
    if (schid && !m_wizard)
        showInfo(core::GetLangText("Resource", "Information18", "修改成功！"));
}

void TShiftsPage::Shift_AddClick()
{
    // A blank name is refused silently; Schid 0 makes saveShift store a new shift.
    if (!allowed() || B_name->text().trimmed().isEmpty())
        return;
    saveShift(0);
}

void TShiftsPage::Shift_EditClick()
{
    if (!allowed())
        return;
    const int schid = selectedSchid();
    // Editing needs a selected shift and a non-blank name.
    if (!schid || B_name->text().trimmed().isEmpty())
        return;
    saveShift(schid);
}

void TShiftsPage::Shift_DelClick()
{
    if (!allowed())
        return;
    const int schid = selectedSchid();
    if (!schid)
        return;
    const ScheduleResult r = DeleteShift(m_database(), schid);
    // InUse has its own message because showScheduleFailure is silent for it.
    if (r.outcome == ScheduleOutcome::InUse)
        return showInfo(core::GetLangText("Resource", "ShiftUsed", "该班次已被使用，需要先删除相关的排班记录！"), 1, caption());
    if (!r.ok())
        return showScheduleFailure(r, caption());
    // load() no longer finds the deleted Schid and so drops m_shown, and shiftsChanged lets the
    // staff page refresh its names.
    load();
    emit shiftsChanged();
}

} // namespace personnel
