/*
 * A dialog that edits bell times. It shows a list whose visible column holds the time and whose
 * hidden column holds a weekday mask as decimal text, plus an editor with a time field and seven
 * day boxes. LoadRingTimes fills the list from an INI file and remembers the file and the first
 * free slot. Add runs AddBell on a copy of the rows, and Delete removes the selected rows after a
 * question. OK writes the editor into the selected current row, passes the rows and slot to
 * onSend, saves the file and closes.
 */
#include "terminals/forms/FrmSetRing.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "core/settings/SettingsNotSaved.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace terminals {

namespace {

constexpr int kCaptionHeight = 30;

// A local helper that takes the object name as a QString.
template <typename T>
T *named(const QString &name, QWidget *parent)
{
    auto *w = new T(parent);
    w->setObjectName(name);
    return w;
}

} // namespace

TFrmSetRing::TFrmSetRing(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmSetRing"), QStringLiteral("设置打铃时间"), QSize(460, 420), true)
{
    m_content = new QWidget(this);
    auto *outer = new QHBoxLayout(m_content);
    ListView1 = named<QTreeWidget>(QStringLiteral("ListView1"), m_content);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("打铃时间"), QStringLiteral("星期")});
    // Column 1 holds the weekday mask that editorMask and WeekdayChecksOf convert.
    ListView1->setColumnHidden(1, true);
    core::setColumnNames(ListView1, {QStringLiteral("ListView1.Columns[0]"), QString()});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    outer->addWidget(ListView1, 1);

    auto *right = new QVBoxLayout;
    auto *details = named<QGroupBox>(QStringLiteral("GroupBox1"), m_content);
    details->setTitle(QStringLiteral("详细信息"));
    auto *d = new QGridLayout(details);
    auto *timeLabel = named<QLabel>(QStringLiteral("Label1"), details);
    timeLabel->setText(QStringLiteral("打铃时间："));
    T_Ringtime = named<QLineEdit>(QStringLiteral("T_Ringtime"), details);
    // The first hour digit is optional and the others are required; blanks show as '_'.
    T_Ringtime->setInputMask(QStringLiteral("90:00;_"));
    T_Ringtime->setText(QStringLiteral("00:00"));
    d->addWidget(timeLabel, 0, 0);
    d->addWidget(T_Ringtime, 0, 1);
    const char *days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i) {
        CB[size_t(i)] = named<QCheckBox>(QStringLiteral("CB%1").arg(i + 1), details);
        CB[size_t(i)]->setText(QString::fromUtf8(days[i]));
        // Only indexes 0 to 4 start checked, which with this day order are Monday to Friday.
        CB[size_t(i)]->setChecked(i < 5);
        d->addWidget(CB[size_t(i)], 1 + i, 0, 1, 2);
    }
    right->addWidget(details);
    S_Add = named<QPushButton>(QStringLiteral("S_Add"), m_content);
    S_Add->setText(QStringLiteral("增加(&A)"));
    S_Del = named<QPushButton>(QStringLiteral("S_Del"), m_content);
    S_Del->setText(QStringLiteral("删除(&D)"));
    S_OK = named<QPushButton>(QStringLiteral("S_OK"), m_content);
    S_OK->setText(QStringLiteral("确定(&O)"));
    S_Exit = named<QPushButton>(QStringLiteral("S_Exit"), m_content);
    S_Exit->setText(QStringLiteral("取消(&C)"));
    for (QPushButton *b : {S_Add, S_Del, S_OK, S_Exit})
        right->addWidget(b);
    right->addStretch();
    outer->addLayout(right);

    connect(S_Add, &QPushButton::clicked, this, &TFrmSetRing::S_AddClick);
    connect(S_Del, &QPushButton::clicked, this, &TFrmSetRing::S_DelClick);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSetRing::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QTreeWidget::itemClicked, this, &TFrmSetRing::ListView1Click);
}

void TFrmSetRing::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmSetRing::addRow(const BellRow &row)
{
    // Passing ListView1 to the constructor appends the item and gives ownership to the tree.
    auto *item = new QTreeWidgetItem(ListView1, {row.time, QString::number(row.weekdays)});
    Q_UNUSED(item);
}

void TFrmSetRing::LoadRingTimes(const QString &file)
{
    m_file = file;
    ListView1->clear();
    // Qualified so that the free function is called rather than this member of the same name.
    const RingTimeList list = terminals::LoadRingTimes(platform::IniFile(file));
    for (const BellRow &row : list.rows)
        addRow(row);
    m_firstFreeSlot = list.firstFreeSlot;
    // setCurrentItem also selects the first row, which ListView1Click requires before it copies
    // the row into the editor.
    if (ListView1->topLevelItemCount() > 0) {
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        ListView1Click();
    }
}

std::vector<BellRow> TFrmSetRing::rows() const
{
    std::vector<BellRow> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // A mask text that is not a number reads as 0.
        rows.push_back({item->text(0), item->text(1).toInt()});
    }
    return rows;
}

int TFrmSetRing::editorMask() const
{
    WeekdayChecks checks{};
    for (size_t i = 0; i < 7; ++i)
        checks[i] = CB[i]->isChecked();
    return WeekdayMask(checks);
}

void TFrmSetRing::ListView1Click()
{
    const QTreeWidgetItem *item = ListView1->currentItem();
    // Ignores a current item the operator has just deselected, so the editor keeps its contents.
    if (!item || !item->isSelected())
        return;
    T_Ringtime->setText(item->text(0));
    const WeekdayChecks checks = WeekdayChecksOf(item->text(1).toInt());
    for (size_t i = 0; i < 7; ++i)
        CB[i]->setChecked(checks[i]);
}

void TFrmSetRing::S_AddClick()
{
    // AddBell validates against a copy of the rows; on success only its last entry is shown as a
    // new row, and the copy is discarded.
    std::vector<BellRow> list = rows();
    switch (AddBell(list, T_Ringtime->text(), editorMask())) {
    case AddBellResult::InvalidTime:
        core::ShowInfoBox(core::MsgCaption1,
                          core::messageText("Msg257", "%s is not a valid time.").replace(QLatin1String("%s"), T_Ringtime->text()), 1);
        return;
    case AddBellResult::Full:
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg90", "最多只能设置30个打铃时间！"), 1);
        return;
    case AddBellResult::Duplicate:
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg91", "该打铃时间设置重复！"), 1);
        return;
    case AddBellResult::Added:
        addRow(list.back());
        return;
    }
}

void TFrmSetRing::S_DelClick()
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    if (core::AskSure(core::MsgCaption2, core::messageText("Msg98", " 确定要删除选择的打铃时间吗?")) != 1)
        return;
    // Walks backwards so that removing one item does not shift the indexes still to be checked.
    for (int i = ListView1->topLevelItemCount() - 1; i >= 0; --i)
        if (ListView1->topLevelItem(i)->isSelected())
            delete ListView1->takeTopLevelItem(i);
}

void TFrmSetRing::S_OKClick()
{
    // The editor values are applied to the selected current row only. The time is replaced only
    // when NormalBellTime accepts it, while the mask is always written.
    QTreeWidgetItem *item = ListView1->currentItem();
    if (item && item->isSelected()) {
        const QString time = NormalBellTime(T_Ringtime->text());
        if (!time.isEmpty())
            item->setText(0, time);
        item->setText(1, QString::number(editorMask()));
    }
    S_OK->setEnabled(false);
    if (onSend)
        onSend(rows(), m_firstFreeSlot);
    S_OK->setEnabled(true);
    // The file is saved only when LoadRingTimes set one. A save failure is reported, but the
    // dialog still accepts.
    if (!m_file.isEmpty()) {
        platform::IniFile file(m_file);
        if (!SaveRingTimes(file, rows()))
            core::SaySettingsNotSaved(m_file);
    }
    accept();
}

} // namespace terminals
