/*
 * Shows staff chosen through a department tree or a search, lists each person's kind of
 * scheduling, and previews the focused person's periods in the day grid B_List2 from SDate to
 * EDate. T_Set enters an editing state that locks the tree, list and dates. While editing, add,
 * delete and clear change only the grid, T_Save writes the grid for each selected person, and
 * T_Cancel leaves without writing. m_staff holds the list's rows in the same order, and
 * m_condition keeps the last successful query so that requery(m_condition) can redraw after
 * changes. In wizard mode the date and temporary-schedule controls are hidden, and an embedded
 * TStaffAssignGroups writes assignments at once and asks for a requery through its changed signal.
 */
#include "personnel/forms/scheduling/StaffSchedulesPage.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "personnel/forms/scheduling/DayGrid.h"
#include "personnel/forms/scheduling/FrmClassTime.h"
#include "personnel/forms/scheduling/FrmSelClass.h"
#include "personnel/forms/scheduling/StaffAssignGroups.h"
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/ScheduleKindText.h"
#include "personnel/schedule/SchedulePreview.h"
#include "platform/Clock.h"

#include <QLabel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace personnel {

namespace {

// Passed to schedulingRight before each write and before the plan dialog opens.
constexpr int kSchedulingPage = 3;

QDateEdit *dayEdit(const char *name, QWidget *parent)
{
    auto *edit = core::named<QDateEdit>(name, parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    // Both range ends start on today, so the day grid begins with a single row.
    edit->setDate(platform::Clock::now().date());
    return edit;
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Matches the position of scheduleText in the texts built by requery: id, name, department,
// schedule, code.
constexpr int kScheduleColumn = 3; // of the people list

// The day grid's row labels from `from` to `to`, in the current language.
QStringList dayLabelsBetween(const QDate &from, const QDate &to)
{
    QStringList labels;
    // Both ends are included: a range from the 1st to the 3rd gives three labels. A reversed range
    // gives an empty list.
    for (QDate day = from; day <= to; day = day.addDays(1))
        labels << ScheduleDayLabel(day);
    return labels;
}

} // namespace

// The list's schedule column: the kind of scheduling or the shift of today.
QString TStaffSchedulesPage::scheduleText(const StaffRow &person) const
{
    if (m_wizard) // the wizard's database is not the data module's
        return ScheduleKindText(m_database(), person.ClassFlag, person.Userid, platform::Clock::now().date());
    // Without a data module the column stays empty.
    return core::DM ? core::DM->UserClass(person.ClassFlag, person.Userid) : QString();
}

TStaffSchedulesPage::TStaffSchedulesPage(DatabaseSource database, QWidget *parent) : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("StaffSchedulesPage"));
    cxTreeView4 = core::named<QTreeView>("cxTreeView4", this);
    cxTreeView4->setHeaderHidden(true);
    cxTreeView4->setModel(&m_tree);
    Panel10 = core::named<QWidget>("Panel10", this);
    U_Sel = core::named<QLineEdit>("U_Sel", Panel10);
    U_Sel->setMaxLength(20);
    U_Sel2 = core::named<QLineEdit>("U_Sel2", Panel10);
    U_Sel2->setMaxLength(20);
    T_Sel = namedButton("T_Sel", "查询", Panel10);
    // One field a row, so that each is as wide as the list below it.
    auto *search = new QFormLayout(Panel10);
    search->setContentsMargins(0, 0, 0, 0);
    search->addRow(captionFor(U_Sel, "人员编号："), U_Sel);
    search->addRow(captionFor(U_Sel2, "姓名："), U_Sel2);
    search->addRow(T_Sel);
    cxGridDBTableView11 = rowGrid("cxGridDBTableView11", {QStringLiteral("考勤号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                                                          QStringLiteral("班次"), QStringLiteral("人员编号")},
                                  this, true);
    T_All = namedButton("T_All", "全部选择", this);
    T_None = namedButton("T_None", "取消选择", this);
    T_shift = namedButton("T_shift", "排班计划", this);
    SDate = dayEdit("SDate", this);
    EDate = dayEdit("EDate", this);
    B_List2 = makeDayGrid("B_List2", this);
    T_Set = namedButton("T_Set", "临时排班(&L)", this);
    T_Cancel = namedButton("T_Cancel", "取消(&Q)", this);
    T_Save = namedButton("T_Save", "保存(&S)", this);
    T_add = namedButton("T_add", "增加(&I)", this);
    T_del = namedButton("T_del", "删除(&D)", this);
    T_Clear = namedButton("T_Clear", "清除(&C)", this);
    T_Delete = namedButton("T_Delete", "撤消临时班(&G)", this);

    auto *listButtons = new QHBoxLayout;
    for (QPushButton *b : {T_All, T_None, T_shift})
        listButtons->addWidget(b);
    auto *people = new QVBoxLayout;
    people->addWidget(Panel10);
    people->addWidget(cxGridDBTableView11, 1);
    people->addLayout(listButtons);
    auto *range = new QHBoxLayout;
    range->addWidget(captionFor(SDate, "开始日期："));
    range->addWidget(SDate);
    range->addWidget(captionFor(EDate, "结束日期："));
    range->addWidget(EDate);
    // Two rows: the temporary schedule's start, save and end above its editing buttons.
    auto *viewButtons = new QGridLayout;
    // The null entry leaves the last cell of the second row empty.
    QPushButton *const order[2][4] = {{T_Set, T_Save, T_Cancel, T_Delete}, {T_add, T_del, T_Clear, nullptr}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            if (order[row][column])
                viewButtons->addWidget(order[row][column], row, column);
    auto *view = new QVBoxLayout;
    view->addLayout(range);
    view->addWidget(B_List2, 1);
    view->addLayout(viewButtons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(cxTreeView4, 1);
    layout->addLayout(people, 2);
    layout->addLayout(view, 2);
    // Sets the buttons' starting enabled state and then builds the one-day grid. m_staff is still
    // empty at this point, so no preview is attempted.
    setEditing(false);
    SDateChange();

    showPeriodHints(B_List2, m_database);
    connect(cxTreeView4, &QTreeView::clicked, this, &TStaffSchedulesPage::cxTreeView4Click);
    connect(T_Sel, &QPushButton::clicked, this, &TStaffSchedulesPage::T_SelClick);
    connect(T_All, &QPushButton::clicked, this, &TStaffSchedulesPage::T_AllClick);
    connect(T_None, &QPushButton::clicked, this, &TStaffSchedulesPage::T_NoneClick);
    connect(T_shift, &QPushButton::clicked, this, &TStaffSchedulesPage::T_shiftClick);
    connect(cxGridDBTableView11, &QTableWidget::cellClicked, this, &TStaffSchedulesPage::cxGridDBTableView11CellClick);
    connect(cxGridDBTableView11, &QTableWidget::cellDoubleClicked, this, &TStaffSchedulesPage::cxGridDBTableView11DblClick);
    connect(SDate, &QDateEdit::dateChanged, this, &TStaffSchedulesPage::SDateChange);
    connect(EDate, &QDateEdit::dateChanged, this, &TStaffSchedulesPage::SDateChange);
    connect(T_Set, &QPushButton::clicked, this, &TStaffSchedulesPage::T_SetClick);
    connect(T_Cancel, &QPushButton::clicked, this, &TStaffSchedulesPage::T_CancelClick);
    connect(T_Save, &QPushButton::clicked, this, &TStaffSchedulesPage::T_SaveClick);
    connect(T_add, &QPushButton::clicked, this, &TStaffSchedulesPage::T_addClick);
    connect(T_del, &QPushButton::clicked, this, &TStaffSchedulesPage::T_delClick);
    connect(T_Clear, &QPushButton::clicked, this, &TStaffSchedulesPage::T_ClearClick);
    connect(T_Delete, &QPushButton::clicked, this, &TStaffSchedulesPage::T_DeleteClick);
}

void TStaffSchedulesPage::setWizardMode()
{
    m_wizard = true;
    // The wizard uses none of the temporary-schedule or plan controls. The date captions are found
    // as direct child labels whose buddy is one of the date edits.
    for (QWidget *w : std::initializer_list<QWidget *>{T_All, T_None, T_shift, SDate, EDate, B_List2, T_Set, T_Cancel, T_Save, T_add,
                                                      T_del, T_Clear, T_Delete})
        w->hide();
    for (QLabel *label : findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == SDate || label->buddy() == EDate)
            label->hide();
    chk1 = core::named<QCheckBox>("chk1", this);
    chk1->setText(QStringLiteral("全选"));
    chk2 = core::named<QCheckBox>("chk2", this);
    chk2->setText(QStringLiteral("智能排班"));
    assignGroups = new TStaffAssignGroups(m_database, [this] { return selectedUserids(); }, this);
    auto *side = new QVBoxLayout;
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(chk1);
    boxes->addWidget(chk2);
    side->addLayout(boxes);
    side->addWidget(assignGroups, 1);
    // Relies on the top layout being the QHBoxLayout made in the constructor. The assignment
    // column is added beside the others with the same stretch as they have.
    static_cast<QHBoxLayout *>(layout())->addLayout(side, 2);
    connect(chk1, &QCheckBox::clicked, this, &TStaffSchedulesPage::chk1Click);
    connect(chk2, &QCheckBox::clicked, this, &TStaffSchedulesPage::chk2Click);
    // requery clears the list's selection, so the selection from before is saved and restored
    // here. Rows beyond the new row count are skipped, and the grid's own signals are blocked
    // while the current cell and selected rows are set back.
    connect(assignGroups, &TStaffAssignGroups::changed, this, [this] {
        const QList<QModelIndex> chosen = cxGridDBTableView11->selectionModel()->selectedRows();
        const int current = cxGridDBTableView11->currentRow();
        requery(m_condition);
        // The people stay selected for the next assignment.
        const QSignalBlocker blocker(cxGridDBTableView11);
        if (current >= 0 && current < cxGridDBTableView11->rowCount())
            cxGridDBTableView11->setCurrentCell(current, 0, QItemSelectionModel::NoUpdate);
        for (const QModelIndex &row : chosen)
            if (row.row() < cxGridDBTableView11->rowCount())
                cxGridDBTableView11->selectionModel()->select(cxGridDBTableView11->model()->index(row.row(), 0),
                                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
}

void TStaffSchedulesPage::chk1Click()
{
    // Checking the box selects every listed person, and unchecking it clears the selection.
    if (chk1->isChecked())
        cxGridDBTableView11->selectAll();
    else
        cxGridDBTableView11->clearSelection();
}

void TStaffSchedulesPage::chk2Click()
{
    assignGroups->showIntelligent(chk2->isChecked());
}

void TStaffSchedulesPage::load()
{
    if (m_wizard) {
        // The wizard's tree has no leaving-staff node, and its list shows all staff with no filter
        // on the operator's departments.
        BuildDeptTree(m_tree, m_database(), LeavingNode::Never);
        showWholeTree();
        requery(AllStaffSearchCondition(QString(), QString()));
        return;
    }
    BuildDeptTree(m_tree, m_database(), LeavingNode::WithRight);
    // Outside the wizard the tree is checked against the logged-in operator's departments, and the
    // list is limited to them.
    CheckOperatorDepts(core::LoginUser.OPName, m_tree, m_database());
    showWholeTree();
    // While a temporary schedule is being edited the list is not requeried, so the people being
    // edited stay selected.
    if (!m_editing)
        requery(StaffSearchCondition(OperatorDeptIds(core::LoginUser.DeptList, false), QString(), QString()));
}

void TStaffSchedulesPage::closeForNewOperator()
{
    if (m_wizard)
        return;
    // Editing ends without saving, and the grid is emptied before the list is loaded for the new
    // operator.
    setEditing(false);
    clearDayPeriods(B_List2); // the periods the operator before was placing
    load();
}

void TStaffSchedulesPage::showWholeTree()
{
    cxTreeView4->expandAll();
    // The tree is as wide as its longest department name at its depth.
    const QAbstractItemView *view = cxTreeView4; // the tree's own override is not public
    // The width adds both frame edges and the vertical scroll bar, so the scroll bar does not
    // cover the longest name.
    cxTreeView4->setMinimumWidth(view->sizeHintForColumn(0) + 2 * cxTreeView4->frameWidth()
                                 + cxTreeView4->verticalScrollBar()->sizeHint().width());
}

void TStaffSchedulesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setDayGridHeader(B_List2); // the page is made before the language is known
    ShowPersonSchedule(); // choosing the page again shows the focused person's plan
}

void TStaffSchedulesPage::retranslate()
{
    setDayGridHeader(B_List2);
    const int last = m_tree.rowCount() - 1;
    // The last top-level node is renamed only when its id marks it as the leaving-staff node.
    if (last >= 0 && m_tree.deptId(m_tree.index(last, 0)) == DeptTreeModel::LeavingStaffId)
        m_tree.item(last)->setText(core::GetLangText("Resource", "LeaveStaff", "离职人员"));
    // A shift's name is no text of the language: only the kinds of scheduling are asked again.
    for (size_t r = 0; r < m_staff.size(); ++r)
        if (QTableWidgetItem *schedule = cxGridDBTableView11->item(int(r), kScheduleColumn);
            schedule && m_staff[r].ClassFlag != classFlag::Shifts)
            schedule->setText(scheduleText(m_staff[r]));
    cxGridDBTableView11->resizeColumnsToContents(); // the new captions and schedule names whole
    // The day labels are replaced only when their count matches the grid's rows, which is not the
    // case after a reversed range left older rows in place.
    if (const QStringList days = dayLabelsBetween(SDate->date(), EDate->date()); days.size() == B_List2->rowCount())
        setDayLabels(B_List2, days); // the rows show this range unless it is reversed
}

void TStaffSchedulesPage::refreshShiftNames()
{
    for (size_t r = 0; r < m_staff.size(); ++r)
        if (QTableWidgetItem *schedule = cxGridDBTableView11->item(int(r), kScheduleColumn);
            schedule && m_staff[r].ClassFlag == classFlag::Shifts)
            schedule->setText(scheduleText(m_staff[r]));
    cxGridDBTableView11->resizeColumnsToContents(); // a longer name whole
}

void TStaffSchedulesPage::requery(const SqlCondition &condition)
{
    const auto rows = ReadStaff(m_database(), condition);
    // m_condition and m_staff change only after a successful read, so a later requery(m_condition)
    // repeats the last query that worked.
    if (!rows)
        return; // a failing query leaves the list as it was
    m_condition = condition;
    m_staff = *rows;
    // The selection is cleared before the rows are rewritten, so selectedUserids never looks up a
    // row that no longer matches m_staff.
    cxGridDBTableView11->clearSelection();
    cxGridDBTableView11->setRowCount(int(m_staff.size()));
    for (size_t r = 0; r < m_staff.size(); ++r) {
        const StaffRow &p = m_staff[r];
        const QStringList texts = {p.Userid, p.Name, p.DeptName, scheduleText(p), p.UserCode};
        for (int c = 0; c < texts.size(); ++c)
            cxGridDBTableView11->setItem(int(r), c, new QTableWidgetItem(texts[c]));
    }
    cxGridDBTableView11->resizeColumnsToContents(); // captions and names whole; the list scrolls sideways
    // The preview follows the new list, or is skipped when the list is empty.
    ShowPersonSchedule();
}

QStringList TStaffSchedulesPage::selectedUserids() const
{
    QStringList ids;
    // Indexes m_staff by grid row, which depends on requery keeping the two in the same order.
    for (const QModelIndex &row : cxGridDBTableView11->selectionModel()->selectedRows())
        ids << m_staff[size_t(row.row())].Userid;
    return ids;
}

const StaffRow *TStaffSchedulesPage::focusedPerson() const
{
    const int row = cxGridDBTableView11->currentRow();
    return row >= 0 && size_t(row) < m_staff.size() ? &m_staff[size_t(row)] : nullptr;
}

void TStaffSchedulesPage::cxTreeView4Click(const QModelIndex &node)
{
    if (!node.isValid() || m_editing)
        return;
    // The wizard takes only the node's own department from column 0. Outside the wizard,
    // StaffDeptsForNode decides which departments the node covers for this operator.
    if (m_wizard)
        return requery(DeptStaffCondition(m_tree.deptId(node.sibling(node.row(), 0))));
    const QList<int> depts = StaffDeptsForNode(m_tree, node, core::LoginUser.DeptList);
    requery(StaffSearchCondition(depts, QString(), QString()));
}

void TStaffSchedulesPage::T_SelClick()
{
    if (m_wizard) {
        // A wizard search with both fields blank keeps the current list.
        if (!U_Sel->text().trimmed().isEmpty() || !U_Sel2->text().trimmed().isEmpty())
            requery(AllStaffSearchCondition(U_Sel->text(), U_Sel2->text()));
        return;
    }
    requery(StaffSearchCondition(OperatorDeptIds(core::LoginUser.DeptList, false), U_Sel->text(), U_Sel2->text()));
}

void TStaffSchedulesPage::T_AllClick()
{
    // The data module's flag is set only while selectAll runs and is reset right after.
    if (core::DM)
        core::DM->SkipUserClassCalc = true;
    cxGridDBTableView11->selectAll();
    if (core::DM)
        core::DM->SkipUserClassCalc = false;
}

void TStaffSchedulesPage::T_NoneClick()
{
    cxGridDBTableView11->clearSelection();
}

void TStaffSchedulesPage::T_shiftClick()
{
    // The plan dialog needs the scheduling right, at least one selected person and a focused row
    // whose data it starts from.
    if (!schedulingRight(kSchedulingPage))
        return;
    const QStringList selected = selectedUserids();
    const StaffRow *focused = focusedPerson();
    if (selected.isEmpty() || !focused) {
        showInfo(core::GetLangText("Resource", "SelectShift", "请先选择要进行排班的人员！"));
        return;
    }
    TFrmSelClass dialog(window(), m_database, *focused, selected);
    dialog.exec();
    const int current = cxGridDBTableView11->currentRow();
    // The list is reread after the dialog because it may have changed kinds of scheduling. The
    // focused row is put back without selecting it, and the selection is cleared for the next
    // plan.
    requery(m_condition);
    if (current >= 0 && current < cxGridDBTableView11->rowCount())
        cxGridDBTableView11->setCurrentCell(current, 0, QItemSelectionModel::NoUpdate);
    cxGridDBTableView11->clearSelection();
}

void TStaffSchedulesPage::cxGridDBTableView11CellClick()
{
    ShowPersonSchedule();
}

void TStaffSchedulesPage::cxGridDBTableView11DblClick()
{
    // Clicking the button runs the same right and selection checks as a click on T_shift.
    if (!selectedUserids().isEmpty())
        T_shift->click();
}

void TStaffSchedulesPage::SDateChange()
{
    const qint64 n = SDate->date().daysTo(EDate->date());
    // For a reversed range the grid keeps its old rows and no preview is drawn.
    if (n < 0)
        return;
    setDayRows(B_List2, dayLabelsBetween(SDate->date(), EDate->date()));
    ShowPersonSchedule();
}

void TStaffSchedulesPage::ShowPersonSchedule()
{
    if (m_wizard) {
        const StaffRow *person = focusedPerson();
        assignGroups->ShowPersonAssignments(person ? person->Userid : QString());
        return;
    }
    // No preview while editing, since the grid holds the schedule being edited, and none with
    // several people selected, an empty list or a reversed range.
    if (m_editing || selectedUserids().size() > 1 || m_staff.empty() || SDate->date() > EDate->date())
        return;
    clearDayPeriods(B_List2);
    const StaffRow *person = focusedPerson();
    // Only people scheduled by shifts, with an id and a registered preview function, get a
    // preview. Everyone else is left with an empty grid.
    if (!person || person->ClassFlag != classFlag::Shifts || person->Userid.isEmpty() || !schedulePreview())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<PreviewPeriod> periods;
    QString failure;
    // An exception's text is kept so the message is shown only after the cursor is restored. The
    // periods stay empty, so the grid stays empty on failure.
    try {
        periods = schedulePreview()(m_database(), {person->Userid, person->UserCode, person->Isrest, SDate->date(), EDate->date()});
    } catch (const std::exception &e) {
        failure = QString::fromStdString(e.what());
    }
    std::vector<DayPeriods> days(size_t(B_List2->rowCount()));
    for (const PreviewPeriod &p : periods) {
        // k counts days from SDate: with SDate on the 1st, a period dated the 3rd gives k = 2 and
        // lands in the third row. Days outside the grid are dropped.
        const qint64 k = SDate->date().daysTo(QDate::fromString(p.day, QStringLiteral("yyyy-MM-dd")));
        if (k >= 0 && size_t(k) < days.size())
            AddDayPeriod(days[size_t(k)], p.timeName);
    }
    setDayPeriods(B_List2, days);
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        showInfo(core::FormatLangText(core::GetLangText("Resource", "ScheduleViewErr", "无法显示排班计划：%s"), {failure}), 2);
}

// Editing enables only the save, cancel and grid-edit buttons. It locks the dates, tree, list and
// search, so the range and the selected people cannot change under the edit.
void TStaffSchedulesPage::setEditing(bool editing)
{
    m_editing = editing;
    T_Set->setEnabled(!editing);
    T_Delete->setEnabled(!editing);
    for (QWidget *w : std::initializer_list<QWidget *>{T_Save, T_Cancel, T_add, T_del, T_Clear})
        w->setEnabled(editing);
    for (QWidget *w : std::initializer_list<QWidget *>{SDate, EDate, cxTreeView4, cxGridDBTableView11, Panel10})
        w->setEnabled(!editing);
}

void TStaffSchedulesPage::T_SetClick()
{
    if (!schedulingRight(kSchedulingPage))
        return;
    if (selectedUserids().isEmpty()) {
        showInfo(core::GetLangText("Resource", "NoSelected", "尚未选择员工，请首先选择要进行临时排班的员工！"));
        return;
    }
    if (SDate->date() > EDate->date())
        return showInputError();
    const QString question = core::FormatLangText(
        core::GetLangText("Resource", "TempSchedule", "确定对选择的员工从 %s 到 %s  \r\n期间进行临时排班吗？"),
        {dayText(SDate->date()), dayText(EDate->date())});
    // Editing begins only when AskSure returns 1.
    if (core::AskSure(core::MsgCaption2, question) == 1)
        setEditing(true);
}

void TStaffSchedulesPage::T_CancelClick()
{
    setEditing(false);
    ShowPersonSchedule();
}

void TStaffSchedulesPage::T_SaveClick()
{
    if (!schedulingRight(kSchedulingPage))
        return;
    // The people are checked as stored now: nobody outside the operator's departments is written.
    const QStringList selected = selectedUserids();
    // The department ids are taken with the result of the operator's power check, and each
    // selected person is checked against the database rather than against the list.
    const QList<int> depts = OperatorDeptIds(core::LoginUser.DeptList, core::LoginUser.hasPower(4, 8));
    if (const QStringList outside = PeopleOutsideDepts(m_database(), selected, depts); !outside.isEmpty()) {
        showInfo(core::FormatLangText(
                     core::GetLangText("Resource", "TempScheduleOutside", "未保存：以下人员不在您管理的部门中：%s"),
                     {outside.join(QStringLiteral(", "))}),
                 2);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One set of day periods from the grid is saved for every selected person, starting at SDate.
    const std::vector<DayPeriods> days = dayPeriods(B_List2);
    ScheduleResult failure;
    for (const QString &userid : selected) {
        const ScheduleResult r = SaveTempShifts(m_database(), userid, SDate->date(), days);
        if (!r.ok() && failure.ok())
            failure = r;
    }
    QApplication::restoreOverrideCursor();
    showScheduleFailure(failure);
    if (!failure.ok())
        return; // the schedule being edited stays for another Save
    setEditing(false);
    ShowPersonSchedule();
}

void TStaffSchedulesPage::T_addClick()
{
    // The dialog offers every stored period and the grid's day labels. Periods already on a chosen
    // day are not placed again and are listed in the message instead.
    TFrmAppAdd dialog(window(), ReadPeriods(m_database()), dayLabels(B_List2));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto period = dialog.chosenPeriod();
    std::vector<DayPeriods> days = dayPeriods(B_List2);
    const QStringList already = PlacePeriodOnDays(days, dayLabels(B_List2), dialog.chosenDays(), period->Timename);
    setDayPeriods(B_List2, days);
    if (!already.isEmpty())
        showInfo(DuplicatePlacementMessage(already, ShownPeriod(*period)));
}

void TStaffSchedulesPage::T_delClick()
{
    // Removes one period from the grid only; nothing is written until Save.
    clearCurrentPeriod(B_List2);
}

void TStaffSchedulesPage::T_ClearClick()
{
    clearDayPeriods(B_List2);
}

void TStaffSchedulesPage::T_DeleteClick()
{
    if (!schedulingRight(kSchedulingPage))
        return;
    const QStringList selected = selectedUserids();
    if (selected.isEmpty())
        return;
    const QString question = core::FormatLangText(
        core::GetLangText("Resource", "DeleteTempSchedule", "确定要取消选择的员工从 %s 到 %s  \r\n期间的临时排班吗？"),
        {dayText(SDate->date()), dayText(EDate->date())});
    // Temporary shifts are deleted only after AskSure returns 1, for each selected person over the
    // whole SDate to EDate range.
    if (core::AskSure(core::MsgCaption2, question) != 1)
        return;
    ScheduleResult failure;
    for (const QString &userid : selected)
        if (const ScheduleResult r = DeleteTempShifts(m_database(), userid, SDate->date(), EDate->date()); !r.ok() && failure.ok())
            failure = r;
    showScheduleFailure(failure);
    // The preview is redrawn even after a failure, since some people may already have lost their
    // temporary shifts.
    ShowPersonSchedule();
}

} // namespace personnel
