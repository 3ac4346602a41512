/*
 * Builds the reference pages for attendance statuses, leave classes, work codes and holidays, each
 * reading and writing its rows through a database getter called at every use. The leave class,
 * work code and holiday pages share one shape: a grid beside a form. Their load() fills the grid,
 * a row click copies the stored values into the form, and the add, edit and delete buttons call
 * the ReferenceTables functions and then reload. Leave classes and work codes also carry a
 * RoundingControls group that shows and reads a RoundingRule. The status page saves each cell edit
 * at once and refreshes the terminal status list when focus leaves its grid.
 */
#include "personnel/forms/ReferencePages.h"

#include "core/database/Dialect.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/settings/AttParamsEdit.h"
#include "personnel/settings/ReferenceTables.h"
#include "platform/Clock.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/params/StatusList.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <array>

namespace personnel {

using core::GetLangText;

namespace {

// Creates a T owned by parent and named for lookups. The caption is set only on types that have
// setText, so combo boxes and grids skip it. Captions are read as UTF-8.
template <typename T>
T *named(QWidget *parent, const QString &name, const char *caption = nullptr)
{
    auto *w = new T(parent);
    w->setObjectName(name);
    if constexpr (requires { w->setText(QString()); })
        if (caption)
            w->setText(QString::fromUtf8(caption));
    return w;
}

// The label's name comes from the control's, for example "lbl_L_Name". The control must therefore
// be named before this call.
QLabel *labelFor(QWidget *parent, QWidget *control, const char *caption)
{
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QStringLiteral("lbl_") + control->objectName());
    return label;
}

// A read-only grid with several selectable rows.
QTableWidget *grid(QWidget *parent, const QString &name, const QStringList &captions)
{
    auto *g = named<QTableWidget>(parent, name);
    g->setProperty("dataItems", true); // the stored rows
    g->setColumnCount(int(captions.size()));
    g->setHorizontalHeaderLabels(captions);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    // Each column gets a name built from the grid's name, for example "cxGridDBTableView7" with
    // two captions gives "cxGridDBTableView7Column1" and "cxGridDBTableView7Column2".
    QStringList columns;
    for (int i = 0; i < captions.size(); ++i)
        columns << name + QStringLiteral("Column%1").arg(i + 1);
    core::setColumnNames(g, columns);
    return g;
}

// A key is stored in Qt::UserRole only when one is given. Without one, selectedIds reads 0 for
// that row, because toInt of an invalid variant is 0.
QTableWidgetItem *cell(const QString &text, const QVariant &key = {})
{
    auto *item = new QTableWidgetItem(text);
    if (key.isValid())
        item->setData(Qt::UserRole, key);
    return item;
}

// Returns the numbers of the fully selected rows in ascending order, or an empty list when nothing
// is selected.
QList<int> selectedRows(const QTableWidget *g)
{
    QList<int> rows;
    for (const QModelIndex &i : g->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The keys (Qt::UserRole of the first cell) of the selected rows.
QList<int> selectedIds(const QTableWidget *g)
{
    QList<int> ids;
    // Assumes every selected row has a first cell. The pages that call this fill that cell with
    // cell(text, key).
    for (int row : selectedRows(g))
        ids << g->item(row, 0)->data(Qt::UserRole).toInt();
    return ids;
}

void info(const QString &message, int icon)
{
    // Across this file, icon 1 goes with notices and input refusals, and icon 2 goes with
    // failures.
    core::ShowInfoBox(core::MsgCaption1, message, icon);
}

void refused()
{
    info(GetLangText("Resource", "Information12", "输入的数据有误，请重新输入！"), 1);
}

void saved()
{
    info(GetLangText("Resource", "Information18", "修改成功！"), 1);
}

// A failed add or edit is said, never swallowed.
void failed(const RefResult &result)
{
    info(GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + result.error, 2);
}

// Whether an add or edit was stored; when not, says why (the input refused, or the failure).
bool checkStored(const RefResult &result)
{
    // A refusal gets the generic "wrong input" notice, and any other failure gets the save error
    // with its text. Success says nothing, so callers decide whether to show saved().
    if (result.outcome == RefOutcome::Refused)
        refused();
    else if (!result.ok())
        failed(result);
    return result.ok();
}

// The unit names in the current language; the choice is kept.
void fillUnits(QComboBox *units)
{
    // Index 0 is minutes, 1 is hours and 2 is working days, matching RoundingRule::Units. The
    // first fill restores index -1, which leaves no choice shown.
    const int chosen = units->currentIndex();
    units->clear();
    units->addItems({GetLangText("Resource", "Minute", "分钟"), GetLangText("Resource", "Hour", "小时"), GetLangText("Resource", "Day", "工作日")});
    units->setCurrentIndex(chosen);
}

// The suffix keeps the names of the two pages' groups apart, for example "2" gives T_sr12, T_lj2
// and T_count2. The defaults are round to nearest, round after adding up, and a minimum unit of 1.
RoundingControls roundingControls(QWidget *parent, QFormLayout *form, const QString &suffix)
{
    RoundingControls c;
    c.down = named<QRadioButton>(parent, QStringLiteral("T_sr1") + suffix, "向下舍弃");
    c.up = named<QRadioButton>(parent, QStringLiteral("T_sr2") + suffix, "向上进位");
    c.nearest = named<QRadioButton>(parent, QStringLiteral("T_sr3") + suffix, "四舍五入");
    c.nearest->setChecked(true);
    c.addUp = named<QCheckBox>(parent, QStringLiteral("T_lj") + suffix, "累计后进行舍入");
    c.addUp->setChecked(true);
    c.times = named<QCheckBox>(parent, QStringLiteral("T_ac") + suffix, "按次数进行计算");
    c.units = named<QComboBox>(parent, QStringLiteral("T_Name") + suffix);
    c.units->setProperty("dataItems", true); // its texts come from [Resource], see fillUnits
    fillUnits(c.units);
    c.step = named<QLineEdit>(parent, QStringLiteral("T_count") + suffix);
    c.step->setMaxLength(5);
    c.step->setText(QStringLiteral("1"));
    // The validator only limits the characters to digits and dots. Whether the text is a usable
    // number is decided by ParseRateText in read().
    c.step->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), c.step));
    form->addRow(labelFor(parent, c.units, "单位名称："), c.units);
    form->addRow(labelFor(parent, c.step, "最小单位数："), c.step);
    form->addRow(c.down);
    form->addRow(c.up);
    form->addRow(c.nearest);
    form->addRow(c.addUp);
    form->addRow(c.times);
    return c;
}

// The buttons that add, change and delete a page's rows.
struct RowButtons {
    // Returned by gridBesideForm so each page can keep its own pointers to the three buttons.
    QPushButton *add, *edit, *del;
};

// The page's layout: the grid on the left, the form on the right with the add, edit and delete
// buttons (objectNames `names`) underneath. A click on a row and the buttons go to the page's handlers.
template <typename Page>
RowButtons gridBesideForm(Page *page, QTableWidget *grid, QFormLayout *form, std::array<const char *, 3> names,
                          void (Page::*rowClicked)(), std::array<void (Page::*)(), 3> handlers)
{
    const RowButtons buttons{named<QPushButton>(page, QString::fromLatin1(names[0]), "增加"),
                             named<QPushButton>(page, QString::fromLatin1(names[1]), "修改"),
                             named<QPushButton>(page, QString::fromLatin1(names[2]), "删除")};
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {buttons.add, buttons.edit, buttons.del})
        row->addWidget(b);
    form->addRow(row);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(grid, 1);
    layout->addLayout(form, 1);
    // cellClicked passes a row and a column, which the zero-argument handlers drop. The handlers
    // find the row through currentRow() instead.
    QObject::connect(grid, &QTableWidget::cellClicked, page, rowClicked);
    QObject::connect(buttons.add, &QPushButton::clicked, page, handlers[0]);
    QObject::connect(buttons.edit, &QPushButton::clicked, page, handlers[1]);
    QObject::connect(buttons.del, &QPushButton::clicked, page, handlers[2]);
    return buttons;
}

// Adds a row of cells at the grid's end.
void appendRow(QTableWidget *grid, std::initializer_list<QTableWidgetItem *> cells)
{
    // Cells fill the new last row from column 0 in the given order, and the grid takes ownership
    // of them.
    const int row = grid->rowCount();
    grid->insertRow(row);
    int column = 0;
    for (QTableWidgetItem *c : cells)
        grid->setItem(row, column++, c);
}

} // namespace

// SRControl 0 checks round down and 1 checks round up. Any other value checks round to nearest,
// which is the reverse of the mapping in read().
void RoundingControls::show(const RoundingRule &rule) const
{
    units->setCurrentIndex(rule.Units);
    step->setText(RateText(rule.MinUnit));
    (rule.SRControl == 0 ? down : rule.SRControl == 1 ? up : nearest)->setChecked(true);
    addUp->setChecked(rule.ISaddup);
    times->setChecked(rule.IsTimes);
}

// An unparsable minimum unit shows the refusal, moves focus to the field and returns nullopt.
// Every caller then stops without saving. A combo box with no choice is stored as unit 0.
std::optional<RoundingRule> RoundingControls::read() const
{
    const auto minUnit = ParseRateText(step->text());
    if (!minUnit) {
        refused();
        step->setFocus();
        return std::nullopt;
    }
    return RoundingRule{std::max(0, units->currentIndex()), *minUnit, down->isChecked() ? 0 : up->isChecked() ? 1 : 2,
                        addUp->isChecked(), times->isChecked()};
}

// --- statuses

TStatusPage::TStatusPage(std::function<QSqlDatabase()> database, std::function<void()> sendStatusNames, QWidget *parent)
    : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("StatusPage"));
    // The grid is built by hand rather than with grid(): its text columns stay editable and a
    // fourth blank column pads the width.
    cxGrid8 = named<QTableWidget>(this, QStringLiteral("cxGrid8"));
    cxGrid8->setProperty("dataItems", true); // the stored statuses, whose texts the operator edits
    cxGrid8->setColumnCount(4);
    cxGrid8->setHorizontalHeaderLabels({QStringLiteral("状态值"), QStringLiteral("导出时表示字符"), QStringLiteral("状态描述说明"), QString()});
    core::setColumnNames(cxGrid8, {QStringLiteral("cxGridDBTableView5Column1"), QStringLiteral("cxGridDBTableView5Column2"),
                                   QStringLiteral("cxGridDBTableView5Column3"), QString()});
    cxGrid8->verticalHeader()->hide();
    // The columns hold their headers and values whole, in any language.
    for (int column = 0; column < 3; ++column)
        cxGrid8->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    cxGrid8->horizontalHeader()->setStretchLastSection(true); // the blank filler takes the rest
    // The filter watches for focus leaving the grid, which triggers cxGrid8Exit.
    cxGrid8->installEventFilter(this);
    Button8 = named<QPushButton>(this, QStringLiteral("Button8"), "更新考勤状态到终端设备");
    // The terminals learn status names once their batch operation exists.
    Button8->setEnabled(terminals::TerminalDrivers::HasOperation(terminals::batch::UpdateStatusNames) && sendStatusNames);
    connect(Button8, &QPushButton::clicked, this, [send = std::move(sendStatusNames)] {
        if (send)
            send();
    });
    // An empty panel with a margin-free vertical layout. Nothing is placed in it here.
    pnl2 = named<QWidget>(this, QStringLiteral("pnl2"));
    (new QVBoxLayout(pnl2))->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid8, 1);
    layout->addWidget(Button8, 0, Qt::AlignLeft);
    layout->addWidget(pnl2, 1);

    // Each edit of the export character or the description is saved at once, keyed by the status
    // id in column 0. m_loading skips the changes load() makes itself. After a failed save the
    // grid keeps the edited text.
    connect(cxGrid8, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loading || item->column() == 0 || item->column() > 2)
            return;
        const int row = item->row();
        const RefResult r = SaveStatus(m_database(), cxGrid8->item(row, 0)->text().toInt(), cxGrid8->item(row, 1)->text(),
                                       cxGrid8->item(row, 2)->text());
        if (!r.ok())
            failed(r);
    });
}

void TStatusPage::load()
{
    terminals::LoadStatusTable(m_database()); // the sixteen rows exist and the list is current
    // Set around the refill so the itemChanged handler saves nothing while rows are inserted.
    m_loading = true;
    cxGrid8->setRowCount(0);
    QSqlQuery q(m_database());
    if (q.exec(QStringLiteral("SELECT Statusid, StatusChar, StatusText FROM Status ORDER BY Statusid")))
        while (q.next()) {
            const int row = cxGrid8->rowCount();
            cxGrid8->insertRow(row);
            auto *id = cell(q.value(0).toString());
            // The status id is read-only because it is the save key. The filler cell cannot be
            // selected or edited.
            id->setFlags(id->flags() & ~Qt::ItemIsEditable);
            cxGrid8->setItem(row, 0, id);
            cxGrid8->setItem(row, 1, cell(q.value(1).toString()));
            cxGrid8->setItem(row, 2, cell(q.value(2).toString()));
            auto *filler = cell(QString());
            filler->setFlags(Qt::NoItemFlags);
            cxGrid8->setItem(row, 3, filler);
        }
    m_loading = false;
}

// Runs after the operator leaves the grid, so the status list is reloaded with the texts saved
// cell by cell.
void TStatusPage::cxGrid8Exit()
{
    terminals::LoadStatusTable(m_database());
}

bool TStatusPage::eventFilter(QObject *watched, QEvent *event)
{
    // Focus moving into the grid's own editor is not leaving it.
    if (watched == cxGrid8 && event->type() == QEvent::FocusOut && !cxGrid8->isAncestorOf(QApplication::focusWidget()))
        cxGrid8Exit();
    // Returns the base result, so the focus event still reaches the grid.
    return QWidget::eventFilter(watched, event);
}

// --- leave classes

TLeaveClassPage::TLeaveClassPage(std::function<QSqlDatabase()> database, QWidget *parent) : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("LeaveClassPage"));
    cxGridDBTableView6 = grid(this, QStringLiteral("cxGridDBTableView6"), {QStringLiteral("假类名称")});
    auto *form = new QFormLayout;
    L_Name = named<QLineEdit>(this, QStringLiteral("L_Name"));
    L_Name->setMaxLength(20);
    L_Color = named<QPushButton>(this, QStringLiteral("L_Color"), "...");
    T_zf2 = named<QLineEdit>(this, QStringLiteral("T_zf2"));
    T_zf2->setMaxLength(2);
    T_qj2 = named<QCheckBox>(this, QStringLiteral("T_qj2"), "计为请假");
    form->addRow(labelFor(this, L_Name, "假类名称："), L_Name);
    form->addRow(labelFor(this, L_Color, "表示颜色："), L_Color);
    form->addRow(labelFor(this, T_zf2, "在报表中的表示字符："), T_zf2);
    form->addRow(T_qj2);
    // Suffix "2" names this page's rounding controls; the work code page uses "3".
    rounding = roundingControls(this, form, QStringLiteral("2"));
    const RowButtons buttons = gridBesideForm(
        this, cxGridDBTableView6, form, {"L_Add", "L_Edit", "L_Del"}, &TLeaveClassPage::cxGridDBTableView6CellClick,
        {&TLeaveClassPage::L_AddClick, &TLeaveClassPage::L_EditClick, &TLeaveClassPage::L_DelClick});
    L_Add = buttons.add;
    L_Edit = buttons.edit;
    L_Del = buttons.del;
    // A new leave class starts out yellow until a colour is chosen or a row is clicked.
    setColor(Qt::yellow);

    connect(L_Color, &QPushButton::clicked, this, [this] {
        // The dialog opens on the current colour. Cancelling yields an invalid colour, which keeps
        // the old one.
        const QColor chosen = QColorDialog::getColor(m_color, this);
        if (chosen.isValid())
            setColor(chosen);
    });
}

void TLeaveClassPage::setColor(const QColor &color)
{
    m_color = color;
    // m_color is what add and edit store, converted by ViewColorFromColor. The button's background
    // only shows it.
    L_Color->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void TLeaveClassPage::load()
{
    // Refilling re-translates the unit names, and the form's unit is then reset to minutes.
    fillUnits(rounding.units);
    rounding.units->setCurrentIndex(0);
    cxGridDBTableView6->setRowCount(0);
    for (const LeaveClassRow &r : ReadLeaveClasses(m_database())) {
        auto *name = cell(r.Classname, r.Classid);
        name->setBackground(ColorFromViewColor(r.ViewColor)); // the class's colour, black text
        name->setForeground(Qt::black);
        appendRow(cxGridDBTableView6, {name});
    }
}

// Does nothing without a current row that is also selected. It rereads all leave classes and fills
// the form from the one whose Classid matches the row's key; if none matches, the form stays as it
// was.
void TLeaveClassPage::cxGridDBTableView6CellClick()
{
    const int row = cxGridDBTableView6->currentRow();
    if (row < 0 || selectedRows(cxGridDBTableView6).isEmpty())
        return;
    const int id = cxGridDBTableView6->item(row, 0)->data(Qt::UserRole).toInt();
    for (const LeaveClassRow &r : ReadLeaveClasses(m_database()))
        if (r.Classid == id) {
            L_Name->setText(r.Classname);
            setColor(ColorFromViewColor(r.ViewColor));
            rounding.show(r.rule);
            T_zf2->setText(r.Showas);
            T_qj2->setChecked(r.IsLeave);
        }
}

// A new class is passed with id 0. Any failure shows the message asking to check the name,
// whatever the cause, and the grid is reloaded only on success.
void TLeaveClassPage::L_AddClick()
{
    const auto rule = rounding.read();
    if (!rule)
        return;
    const RefResult r = AddLeaveClass(m_database(), {0, L_Name->text(), ViewColorFromColor(m_color), *rule, T_zf2->text(), T_qj2->isChecked()},
                                      GetLangText("Resource", "Beaway", "公出"));
    if (!r.ok()) {
        info(GetLangText("Resource", "SaveLeaveClassErr", "保存失败，请检查假类名称！"), 2);
        return;
    }
    load();
}

// Edits the current row's class, which must be part of a selection. On success the grid is
// reloaded and the save is confirmed.
void TLeaveClassPage::L_EditClick()
{
    const int row = cxGridDBTableView6->currentRow();
    if (row < 0 || selectedRows(cxGridDBTableView6).isEmpty())
        return;
    const auto rule = rounding.read();
    if (!rule)
        return;
    const int id = cxGridDBTableView6->item(row, 0)->data(Qt::UserRole).toInt();
    const RefResult r = UpdateLeaveClass(m_database(), {id, L_Name->text(), ViewColorFromColor(m_color), *rule, T_zf2->text(), T_qj2->isChecked()},
                                         GetLangText("Resource", "Beaway", "公出"));
    if (!r.ok()) {
        info(GetLangText("Resource", "SaveLeaveClassErr", "保存失败，请检查假类名称！"), 2);
        return;
    }
    load();
    saved();
}

void TLeaveClassPage::L_DelClick()
{
    const QList<int> ids = selectedIds(cxGridDBTableView6);
    if (ids.isEmpty())
        return;
    // A class still in use gets its own message. The grid is reloaded whatever the outcome.
    const RefResult r = DeleteLeaveClasses(m_database(), ids);
    if (r.outcome == RefOutcome::InUse)
        info(GetLangText("Message", "Msg250", "假类已使用，无法删除"), 2);
    else if (!r.ok())
        failed(r);
    load();
}

// --- work codes

TWorkCodePage::TWorkCodePage(std::function<QSqlDatabase()> database, QWidget *parent) : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("WorkCodePage"));
    cxGridDBTableView7 = grid(this, QStringLiteral("cxGridDBTableView7"), {QStringLiteral("编号"), QStringLiteral("工种名称")});
    auto *form = new QFormLayout;
    W_ID = named<QLineEdit>(this, QStringLiteral("W_ID"));
    W_ID->setMaxLength(7);
    // The work id allows at most seven digits. It is also the grid's row key, read back from the
    // first column's text because no UserRole key is set.
    W_ID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), W_ID));
    W_Name = named<QLineEdit>(this, QStringLiteral("W_Name"));
    W_Name->setMaxLength(20);
    form->addRow(labelFor(this, W_ID, "工种编号："), W_ID);
    form->addRow(labelFor(this, W_Name, "工种名称："), W_Name);
    rounding = roundingControls(this, form, QStringLiteral("3"));
    const RowButtons buttons = gridBesideForm(
        this, cxGridDBTableView7, form, {"W_Add", "W_edit", "W_del"}, &TWorkCodePage::cxGridDBTableView7CellClick,
        {&TWorkCodePage::W_AddClick, &TWorkCodePage::W_editClick, &TWorkCodePage::W_delClick});
    W_Add = buttons.add;
    W_edit = buttons.edit;
    W_del = buttons.del;
}

void TWorkCodePage::load()
{
    fillUnits(rounding.units);
    rounding.units->setCurrentIndex(0);
    cxGridDBTableView7->setRowCount(0);
    QSqlQuery q(m_database());
    if (q.exec(QStringLiteral("SELECT workid, workname FROM WorkCode ORDER BY workid")))
        while (q.next())
            appendRow(cxGridDBTableView7, {cell(q.value(0).toString()), cell(q.value(1).toString())});
}

// Reads the full row by the workid text in the grid, since the grid shows only the id and the
// name. A vanished row leaves the form unchanged.
void TWorkCodePage::cxGridDBTableView7CellClick()
{
    const int row = cxGridDBTableView7->currentRow();
    if (row < 0)
        return;
    QSqlQuery q(m_database());
    q.prepare(QStringLiteral("SELECT workid, workname, Units, MinUnit, SRControl, ISaddup, IsTimes FROM WorkCode WHERE workid = :id"));
    q.bindValue(QStringLiteral(":id"), cxGridDBTableView7->item(row, 0)->text());
    if (!q.exec() || !q.next())
        return;
    W_ID->setText(q.value(0).toString());
    W_Name->setText(q.value(1).toString());
    rounding.show({q.value(2).toInt(), q.value(3).toDouble(), q.value(4).toInt(), core::boolFromDb(q.value(5)), core::boolFromDb(q.value(6))});
}

// An empty id or a blank name returns silently. The grid is reloaded after any attempt, stored or
// not.
void TWorkCodePage::W_AddClick()
{
    if (W_ID->text().isEmpty() || W_Name->text().trimmed().isEmpty())
        return;
    const auto rule = rounding.read();
    if (!rule)
        return;
    checkStored(AddWorkCode(m_database(), {W_ID->text(), W_Name->text(), *rule}));
    load();
}

// Needs exactly one selected row. Its old workid is passed apart from the form's values, so the id
// itself can be changed.
void TWorkCodePage::W_editClick()
{
    const QList<int> rows = selectedRows(cxGridDBTableView7);
    if (rows.size() != 1 || W_ID->text().isEmpty() || W_Name->text().trimmed().isEmpty())
        return;
    const auto rule = rounding.read();
    if (!rule)
        return;
    if (!checkStored(UpdateWorkCode(m_database(), cxGridDBTableView7->item(rows[0], 0)->text(),
                                    {W_ID->text(), W_Name->text(), *rule})))
        return;
    load();
    saved();
}

void TWorkCodePage::W_delClick()
{
    // The selected workids are collected as text, matching how the table keys its rows.
    QStringList ids;
    for (int row : selectedRows(cxGridDBTableView7))
        ids << cxGridDBTableView7->item(row, 0)->text();
    if (ids.isEmpty())
        return;
    if (const RefResult r = DeleteWorkCodes(m_database(), ids); !r.ok())
        failed(r);
    load();
}

// --- holidays

THolidayPage::THolidayPage(std::function<QSqlDatabase()> database, QWidget *parent) : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("HolidayPage"));
    cxGridDBTableView8 = grid(this, QStringLiteral("cxGridDBTableView8"), {QStringLiteral("名称"), QStringLiteral("开始日期"), QStringLiteral("天数")});
    auto *form = new QFormLayout;
    H_Name = named<QLineEdit>(this, QStringLiteral("H_Name"));
    H_Name->setMaxLength(20);
    H_Date = named<QDateEdit>(this, QStringLiteral("H_Date"));
    H_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    H_Date->setCalendarPopup(true);
    // A new holiday starts today and lasts between 1 and 100 days.
    H_Date->setDate(platform::Clock::now().date());
    H_Day = named<QSpinBox>(this, QStringLiteral("H_Day"));
    H_Day->setRange(1, 100);
    form->addRow(labelFor(this, H_Name, "名称："), H_Name);
    form->addRow(labelFor(this, H_Date, "开始日期："), H_Date);
    form->addRow(labelFor(this, H_Day, "天数："), H_Day);
    const RowButtons buttons = gridBesideForm(
        this, cxGridDBTableView8, form, {"H_Add", "H_Edit", "H_Del"}, &THolidayPage::cxGridDBTableView8CellClick,
        {&THolidayPage::H_AddClick, &THolidayPage::H_EditClick, &THolidayPage::H_DelClick});
    H_Add = buttons.add;
    H_Edit = buttons.edit;
    H_Del = buttons.del;
}

void THolidayPage::load()
{
    cxGridDBTableView8->setRowCount(0);
    // The name cell carries Holidayid as the key that edit and delete use.
    for (const HolidayRow &h : ReadHolidays(m_database()))
        appendRow(cxGridDBTableView8, {cell(h.Name, h.Holidayid), cell(h.BDate.toString(QStringLiteral("yyyy-MM-dd"))),
                                       cell(QString::number(h.Days))});
}

// Fills the form from the grid's own texts, not from the database. A date that fails to parse
// leaves H_Date unchanged.
void THolidayPage::cxGridDBTableView8CellClick()
{
    const int row = cxGridDBTableView8->currentRow();
    if (row < 0)
        return;
    H_Name->setText(cxGridDBTableView8->item(row, 0)->text());
    const QDate day = QDate::fromString(cxGridDBTableView8->item(row, 1)->text(), QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        H_Date->setDate(day);
    H_Day->setValue(cxGridDBTableView8->item(row, 2)->text().toInt());
}

void THolidayPage::H_AddClick()
{
    if (H_Name->text().trimmed().isEmpty())
        return;
    // A new holiday is passed with id 0. The grid is reloaded even after a failure.
    checkStored(AddHoliday(m_database(), {0, H_Name->text(), H_Date->date(), H_Day->value()}));
    load();
}

void THolidayPage::H_EditClick()
{
    const QList<int> rows = selectedRows(cxGridDBTableView8);
    if (rows.size() != 1 || H_Name->text().trimmed().isEmpty())
        return;
    // Needs exactly one selected row and a non-blank name. The holiday's id comes from the key on
    // the name cell.
    const int id = cxGridDBTableView8->item(rows[0], 0)->data(Qt::UserRole).toInt();
    if (!checkStored(UpdateHoliday(m_database(), {id, H_Name->text(), H_Date->date(), H_Day->value()})))
        return;
    load();
    saved();
}

void THolidayPage::H_DelClick()
{
    // Deletes all selected holidays by key, then reloads the grid whatever the outcome.
    const QList<int> ids = selectedIds(cxGridDBTableView8);
    if (ids.isEmpty())
        return;
    if (const RefResult r = DeleteHolidays(m_database(), ids); !r.ok())
        failed(r);
    load();
}

} // namespace personnel
