/*
 * A dialog that lists, adds and deletes the messages stored on a terminal. All terminal and
 * database work goes through the std::function hooks its owner sets. The constructor builds an
 * entry form, a read-only table backed by MemMessage, a progress bar and four buttons, then runs
 * FormShow and sets both dates to today. Reading clears the table, fetches the index, sorts it by
 * id, then reads each text and person. Deleting uses the ids shown in the ColId column. An unset
 * add, list or delete hook counts as a failed call.
 */
#include "terminals/forms/FrmMessage.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace terminals {

namespace {

// The content widget starts this many pixels down, leaving the top strip to the caption dialog;
// resizeEvent keeps that offset.
constexpr int kCaptionHeight = 30;
// Compared with E_Flag's current index, so the item list from the language file must keep the
// private entry first and the public one second.
constexpr int kPublic = 1; // E_Flag: 0 private, 1 public

constexpr auto label = core::captioned<QLabel>;
constexpr auto button = core::captioned<QPushButton>;

// Dates show as year-month-day with a popup calendar; both date fields use this.
QDateEdit *dateEdit(const char *name, QWidget *parent)
{
    auto *e = core::named<QDateEdit>(name, parent);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

} // namespace

TFrmMessage::TFrmMessage(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmMessage"), QStringLiteral("消息管理"), QSize(720, 480), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *form = new QFormLayout;
    E_Flag = core::named<QComboBox>("E_Flag", m_content);
    E_Flag->setProperty("dataItems", true); // filled from the language file in FormShow
    E_Userid = core::digitsEdit("E_Userid", m_content, 12);
    S_Date = dateEdit("S_Date", m_content);
    E_Date = dateEdit("E_Date", m_content);
    E_Text = core::named<QLineEdit>("E_Text", m_content);
    E_Text->setMaxLength(48);
    form->addRow(label("Label1", "消息类型：", m_content), E_Flag);
    form->addRow(label("Label2", "考勤号：", m_content), E_Userid);
    form->addRow(label("Label3", "开始日期：", m_content), S_Date);
    form->addRow(label("Label4", "结束日期：", m_content), E_Date);
    form->addRow(label("Label5", "消息内容：", m_content), E_Text);
    outer->addLayout(form);

    // The model has one column per Column enum value, and S_ReadClick appends each row's items in
    // that same order.
    MemMessage = new QStandardItemModel(0, ColumnCount, this);
    MemMessage->setObjectName(QStringLiteral("MemMessage"));
    MemMessage->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("类型"), QStringLiteral("编号"),
                                           QStringLiteral("姓名"), QStringLiteral("开始日期"), QStringLiteral("结束日期"),
                                           QStringLiteral("消息内容")});
    cxGrid1DBTableView1 = core::named<QTableView>("cxGrid1DBTableView1", m_content);
    cxGrid1DBTableView1->setModel(MemMessage);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->verticalHeader()->hide();
    QStringList columnNames;
    // This gives cxGrid1DBTableView1Column1 through cxGrid1DBTableView1Column7, one name per model
    // column, because ColumnCount is 7.
    for (int c = 1; c <= ColumnCount; ++c)
        columnNames << QStringLiteral("cxGrid1DBTableView1Column%1").arg(c);
    core::setColumnNames(cxGrid1DBTableView1, columnNames); // the headers take the language's captions
    outer->addWidget(cxGrid1DBTableView1, 1);
    PB = core::named<QProgressBar>("PB", m_content);
    PB->setValue(0);
    outer->addWidget(PB);
    auto *buttons = new QHBoxLayout;
    S_Add = button("S_Add", "增加消息", m_content);
    S_Read = button("S_Read", "读取消息", m_content);
    S_Delsel = button("S_Delsel", "删除选择的消息", m_content);
    S_Delall = button("S_Delall", "删除全部消息", m_content);
    for (QPushButton *b : {S_Add, S_Read, S_Delsel, S_Delall})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(E_Flag, &QComboBox::currentIndexChanged, this, &TFrmMessage::E_FlagChange);
    connect(S_Add, &QPushButton::clicked, this, &TFrmMessage::S_AddClick);
    connect(S_Read, &QPushButton::clicked, this, &TFrmMessage::S_ReadClick);
    connect(S_Delsel, &QPushButton::clicked, this, &TFrmMessage::S_DelselClick);
    connect(S_Delall, &QPushButton::clicked, this, &TFrmMessage::S_DelallClick);
    // FormShow fills E_Flag with its signals blocked, so E_FlagChange does not run here and the
    // user field stays enabled for the default private type.
    FormShow();
    S_Date->setDate(platform::Clock::now().date());
    E_Date->setDate(platform::Clock::now().date());
}

void TFrmMessage::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmMessage::FormShow()
{
    // When the combo is empty, for example on the first fill, currentIndex is -1 and 0 is used
    // instead. A later refill keeps the type that was chosen.
    const int kept = std::max(E_Flag->currentIndex(), 0);
    const QStringList items = core::GetLangItems(QStringLiteral("FrmMessage"), QStringLiteral("E_Flag.Items.Text"),
                                                 {QStringLiteral("私人消息"), QStringLiteral("公共消息")});
    // Without the blocker, clear() and setCurrentIndex would run E_FlagChange midway, and a kept
    // public index would rewrite the user field.
    QSignalBlocker block(E_Flag);
    E_Flag->clear();
    E_Flag->addItems(items);
    E_Flag->setCurrentIndex(kept);
}

void TFrmMessage::E_FlagChange()
{
    // A public choice puts "0" in the field and disables it. Going back to private enables the
    // field again but leaves the "0" there.
    const bool isPublic = E_Flag->currentIndex() == kPublic;
    if (isPublic)
        E_Userid->setText(QStringLiteral("0"));
    E_Userid->setEnabled(!isPublic);
}

void TFrmMessage::S_AddClick()
{
    // Both empty-field checks show this same text and move focus to the field that is missing.
    const QString incomplete = core::messageText("Msg142", "消息资料输入不完整！");
    if (E_Userid->text().isEmpty()) {
        core::ShowInfoBox(core::MsgCaption1, incomplete, 1);
        E_Userid->setFocus();
        return;
    }
    if (E_Text->text().isEmpty()) {
        core::ShowInfoBox(core::MsgCaption1, incomplete, 1);
        E_Text->setFocus();
        return;
    }
    // Public messages always go to everybody, whatever the field holds.
    const QString userId = E_Flag->currentIndex() == kPublic ? QStringLiteral("0") : E_Userid->text();
    // The id "0" skips the lookup. Any other id needs personExists to return true, so while that
    // hook is unset every private message except one to "0" is refused.
    if (userId != QLatin1String("0") && !(personExists && personExists(userId))) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg115", "输入的人员编号不存在，请检查！"), 1);
        E_Userid->setFocus();
        return;
    }
    OutgoingMessage m;
    m.userId = userId.toULongLong();
    m.start = S_Date->date();
    m.end = E_Date->date();
    m.text = E_Text->text();
    // The button is disabled only for the synchronous addMessage call, and the outcome is shown
    // either way.
    S_Add->setEnabled(false);
    const bool ok = addMessage && addMessage(m);
    S_Add->setEnabled(true);
    core::ShowInfoBox(core::MsgCaption1, ok ? core::messageText("Msg141", "增加消息成功！") : core::messageText("Msg140", "增加消息失败！"), 1);
}

void TFrmMessage::S_ReadClick()
{
    S_Read->setEnabled(false);
    // The table is emptied before the read, so a failed index read leaves it empty.
    MemMessage->removeRows(0, MemMessage->rowCount());
    std::vector<TMemMessageRow> rows;
    if (!listMessages || !listMessages(rows)) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg103", "读取消息索引失败"), 2);
        S_Read->setEnabled(true);
        return;
    }
    // Rows are listed by ascending message id whatever order the terminal returned.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.Message_id < b.Message_id; });
    // The maximum is at least 1, so an empty list gives a range of 0 to 1 instead of 0 to 0, which
    // QProgressBar would draw as a busy indicator.
    PB->setRange(0, std::max<int>(int(rows.size()), 1));
    PB->setValue(0);
    int done = 0;
    for (TMemMessageRow &r : rows) {
        QString text;
        // The person is looked up only when the text was read. A row whose text read fails is
        // still listed with the values the index gave.
        if (readText && readText(r.Message_id, text)) {
            r.Message_Text = text;
            if (person) {
                const auto [name, department] = person(r.Ucode);
                r.Uname = name;
                r.Udept = department;
            }
        }
        QList<QStandardItem *> items;
        items << new QStandardItem(QString::number(r.Message_id)) << new QStandardItem(r.Message_Flag)
              << new QStandardItem(r.Ucode) << new QStandardItem(r.Uname) << new QStandardItem(r.Message_SDate)
              << new QStandardItem(r.Message_EDate) << new QStandardItem(r.Message_Text);
        MemMessage->appendRow(items);
        PB->setValue(++done);
    }
    S_Read->setEnabled(true);
}

void TFrmMessage::S_DelselClick()
{
    // selectedRows returns one index for each fully selected row.
    QList<QModelIndex> selected = cxGrid1DBTableView1->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Any answer other than 1 cancels the deletion.
    if (core::AskSure(core::MsgCaption2, core::messageText("Msg145", " 确定要删除选中的消息吗？")) != 1)
        return;
    PB->setRange(0, int(selected.size()));
    PB->setValue(0);
    S_Delsel->setEnabled(false);
    int done = 0;
    for (const QModelIndex &index : selected) {
        // The id comes from the text of the row's ColId cell. For example, a row showing "7"
        // deletes message 7.
        const int id = MemMessage->item(index.row(), ColId)->text().toInt();
        if (!deleteMessage || !deleteMessage(id)) {
            core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg146", "删除消息失败！"), 2);
            S_Delsel->setEnabled(true);
            return; // every row stays listed
        }
        PB->setValue(++done);
    }
    // Rows are removed from the highest index down. For selected rows 2 and 5, removing row 2
    // first would shift the old row 5 to index 4.
    std::vector<int> rows;
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        MemMessage->removeRow(row);
    S_Delsel->setEnabled(true);
    core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg147", "删除消息完成！"), 1);
}

void TFrmMessage::S_DelallClick()
{
    if (core::AskSure(core::MsgCaption2, core::messageText("Msg148", " 确定要删除所有的消息吗？")) != 1)
        return;
    S_Delall->setEnabled(false);
    // A single call with kAllMessages removes every message.
    const bool ok = deleteMessage && deleteMessage(kAllMessages);
    // The table is emptied whether or not the delete succeeded. The result text then reports which
    // it was.
    MemMessage->removeRows(0, MemMessage->rowCount());
    S_Delall->setEnabled(true);
    core::ShowInfoBox(core::MsgCaption1, ok ? core::messageText("Msg147", "删除消息完成！") : core::messageText("Msg146", "删除消息失败！"), 1);
}

} // namespace terminals
