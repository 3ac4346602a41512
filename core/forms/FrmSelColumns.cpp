/*
 * Lets the operator choose which columns of a table view are shown, through one checkable list
 * entry per model column, where list row i always stands for column i. FormShow builds the list
 * from the grid's current hidden flags, or only renames the entries when their count still matches
 * the columns. The select-all box sets every entry at once. Save copies the checks onto the grid
 * and then runs the save hook, while Close rejects and leaves the grid untouched.
 */
#include "core/forms/FrmSelColumns.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace core {

TFrmSelColumns::TFrmSelColumns(QTableView *grid, std::function<void()> saveLayouts, QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmSelColumns"), QStringLiteral("选择数据列"), QSize(571, 392), true),
      m_grid(grid),
      m_saveLayouts(std::move(saveLayouts))
{
    Label1 = new QLabel(QStringLiteral("选择要显示的数据列："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 40, 400, 20);
    CB_List = new QListWidget(this);
    CB_List->setObjectName(QStringLiteral("CB_List"));
    CB_List->setGeometry(16, 64, 539, 270);
    C_selall = new QCheckBox(QStringLiteral("全选"), this);
    C_selall->setObjectName(QStringLiteral("C_selall"));
    C_selall->setGeometry(16, 350, 120, 22);
    S_OK = new QPushButton(QStringLiteral("保存(&O)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_OK->setGeometry(355, 346, 95, 28);
    S_Exit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    S_Exit->setGeometry(460, 346, 95, 28);
    connect(C_selall, &QCheckBox::clicked, this, &TFrmSelColumns::C_selallClick);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSelColumns::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmSelColumns::S_ExitClick);
}

void TFrmSelColumns::FormShow()
{
    // Also after a change of language: the captions change, the checks made so far stay.
    QAbstractItemModel *model = m_grid ? m_grid->model() : nullptr;
    const int columns = model ? model->columnCount() : 0;
    // A matching count means the entries came from an earlier show, so only their captions are
    // refreshed; on the first show the list is empty, and each column gets a new entry.
    const bool keepChecks = CB_List->count() == columns;
    for (int i = 0; i < columns; ++i) {
        const QString caption = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (keepChecks) {
            CB_List->item(i)->setText(caption);
            continue;
        }
        auto *item = new QListWidgetItem(caption, CB_List);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check starts from the grid itself, so a column that is hidden now starts unchecked.
        item->setCheckState(m_grid->isColumnHidden(i) ? Qt::Unchecked : Qt::Checked);
    }
}

void TFrmSelColumns::C_selallClick()
{
    // The box's state after the click decides: ticking it checks every entry and unticking clears
    // every entry.
    for (int i = 0; i < CB_List->count(); ++i)
        CB_List->item(i)->setCheckState(C_selall->isChecked() ? Qt::Checked : Qt::Unchecked);
}

void TFrmSelColumns::S_OKClick()
{
    // Any state other than Checked hides the column.
    if (m_grid)
        for (int i = 0; i < CB_List->count(); ++i)
            m_grid->setColumnHidden(i, CB_List->item(i)->checkState() != Qt::Checked);
    // The hook runs after the columns are hidden or shown, so the layouts it stores already have
    // the new choice; an empty hook is skipped.
    if (m_saveLayouts)
        m_saveLayouts();
    accept();
}

void TFrmSelColumns::S_ExitClick()
{
    // The grid stays as it was, but the entries keep their checks, and the next FormShow keeps
    // those checks while the column count is unchanged.
    reject();
}

} // namespace core
