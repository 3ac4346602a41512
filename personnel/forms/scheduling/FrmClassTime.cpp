/*
 * A modal dialog that lets the user pick one period from a read-only grid and tick days in a check
 * list built from day labels. It writes nothing: it only reports the choice through chosenPeriod
 * and chosenDays. TFrmClassTime and TFrmAppAdd are the same dialog with their own object name and
 * caption. FormShow rebuilds both lists from the vectors given to the constructor, which keeps the
 * grid's rows in step with m_periods.
 */
#include "personnel/forms/scheduling/FrmClassTime.h"

#include "core/forms/NamedWidgets.h"
#include "personnel/forms/scheduling/SchedulingWidgets.h"
#include "personnel/schedule/Periods.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace personnel {

namespace {
constexpr int kCaptionHeight = 30;
}

TPeriodPlacementDialog::TPeriodPlacementDialog(QWidget *parent, const QString &name, const QString &caption,
                                               std::vector<PeriodRow> periods, QStringList dayLabels)
    : TCaptionDialog(parent, name, caption, QSize(560, 420), true), m_periods(std::move(periods)),
      m_dayLabels(std::move(dayLabels))
{
    m_content = new QWidget(this);
    cxGridDBTableView1 = rowGrid("cxGridDBTableView1", {QStringLiteral("时间段名称"), QStringLiteral("上班时间"), QStringLiteral("下班时间")},
                                 m_content);
    CB_List = core::named<QListWidget>("CB_List", m_content);
    C_selall = core::named<QCheckBox>("C_selall", m_content);
    C_selall->setText(QStringLiteral("全选"));
    S_OK = namedButton("S_OK", "保存(&O)", m_content);
    S_Exit = namedButton("S_Exit", "关闭(&C)", m_content);
    auto *lists = new QHBoxLayout;
    lists->addWidget(cxGridDBTableView1, 3);
    auto *days = new QVBoxLayout;
    days->addWidget(CB_List, 1);
    days->addWidget(C_selall);
    lists->addLayout(days, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto *layout = new QVBoxLayout(m_content);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    connect(C_selall, &QCheckBox::clicked, this, &TPeriodPlacementDialog::C_selallClick);
    connect(S_OK, &QPushButton::clicked, this, &TPeriodPlacementDialog::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TPeriodPlacementDialog::FormShow()
{
    // Rebuilt from scratch on each call, so ticks from an earlier showing are cleared.
    cxGridDBTableView1->setRowCount(0);
    for (const PeriodRow &p : m_periods) {
        const int row = cxGridDBTableView1->rowCount();
        cxGridDBTableView1->insertRow(row);
        cxGridDBTableView1->setItem(row, 0, new QTableWidgetItem(p.Timename));
        cxGridDBTableView1->setItem(row, 1, new QTableWidgetItem(p.Intime));
        cxGridDBTableView1->setItem(row, 2, new QTableWidgetItem(p.Outtime));
    }
    // Selecting the first row makes a period chosen by default; with no periods, OK can only
    // reject.
    if (!m_periods.empty())
        cxGridDBTableView1->selectRow(0);
    CB_List->clear();
    for (const QString &label : m_dayLabels) {
        auto *item = new QListWidgetItem(label, CB_List);
        // Checkable items, unticked at first, kept in the order of m_dayLabels; chosenDays relies
        // on that order.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TPeriodPlacementDialog::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TPeriodPlacementDialog::C_selallClick()
{
    // Only the check box's state is copied to the items; ticking items one by one does not change
    // the check box.
    const Qt::CheckState state = C_selall->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < CB_List->count(); ++i)
        CB_List->item(i)->setCheckState(state);
}

std::optional<PeriodRow> TPeriodPlacementDialog::chosenPeriod() const
{
    const int row = currentGridRow(cxGridDBTableView1);
    // Grid row r maps to m_periods[r] because FormShow inserted the periods in order. No current
    // row, or a row past the vector, gives no period.
    if (row < 0 || size_t(row) >= m_periods.size())
        return std::nullopt;
    return m_periods[size_t(row)];
}

std::vector<int> TPeriodPlacementDialog::chosenDays() const
{
    std::vector<int> days;
    for (int i = 0; i < CB_List->count(); ++i)
        if (CB_List->item(i)->checkState() == Qt::Checked)
            days.push_back(i);
    return days;
}

void TPeriodPlacementDialog::S_OKClick()
{
    // Without a period the dialog is rejected rather than left open, so the caller sees the same
    // result as Close. Ticking no day still accepts.
    if (chosenPeriod())
        accept();
    else
        reject();
}

TFrmClassTime::TFrmClassTime(QWidget *parent, std::vector<PeriodRow> periods, QStringList dayLabels)
    : TPeriodPlacementDialog(parent, QStringLiteral("FrmClassTime"), QStringLiteral("增加班次时间段"), std::move(periods),
                             std::move(dayLabels))
{
}

TFrmAppAdd::TFrmAppAdd(QWidget *parent, std::vector<PeriodRow> periods, QStringList dayLabels)
    : TPeriodPlacementDialog(parent, QStringLiteral("FrmAppAdd"), QStringLiteral("增加临时排班的时间段"), std::move(periods),
                             std::move(dayLabels))
{
}

} // namespace personnel
