/*
 * Shared parts of the two status-switching dialogs: named time edits and buttons, the
 * right-aligned Get/Set/Exit row, and conversion between a SwitchWindow and a pair of time edits.
 * It also shows the info boxes that report a read or a write, choosing between success and failure
 * texts by language message id.
 */
#include "terminals/forms/StatusSwitchWidgets.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTimeEdit>

namespace terminals {

namespace {

} // namespace

QTimeEdit *switchTimeEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    // The format shows only hours and minutes, and windowOf reads back only those two parts.
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

QPushButton *switchButton(const char *name, const char *text, QWidget *parent)
{
    auto *b = core::named<QPushButton>(name, parent);
    b->setText(QString::fromUtf8(text));
    return b;
}

SwitchButtons addSwitchButtons(QBoxLayout *layout, QWidget *parent)
{
    const SwitchButtons b{switchButton("S_Get", "获取", parent), switchButton("S_Set", "设置", parent),
                          switchButton("S_Exit", "退出", parent)};
    auto *row = new QHBoxLayout;
    // The leading stretch pushes the three buttons to the right edge of the row.
    row->addStretch();
    for (QPushButton *button : {b.get, b.set, b.exit})
        row->addWidget(button);
    layout->addLayout(row);
    return b;
}

void setWindow(QTimeEdit *start, QTimeEdit *end, const SwitchWindow &w)
{
    // Stored values are reduced modulo 24 and 60 before display. For example, hour 24 and minute
    // 75 show as 00:15.
    start->setTime(QTime(w.startHour % 24, w.startMinute % 60));
    end->setTime(QTime(w.endHour % 24, w.endMinute % 60));
}

SwitchWindow windowOf(const QTimeEdit *start, const QTimeEdit *end)
{
    // The braces fill SwitchWindow in declaration order: start hour, start minute, end hour, end
    // minute.
    return {start->time().hour(), start->time().minute(), end->time().hour(), end->time().minute()};
}

void tellSwitchRead(bool ok)
{
    core::ShowInfoBox(core::MsgCaption1,
                      ok ? core::messageText("Msg175", "获取考勤状态切换设置成功") : core::messageText("Msg174", "获取考勤状态切换设置失败"), 1);
}

void tellSwitchWritten(bool ok)
{
    core::ShowInfoBox(core::MsgCaption1,
                      ok ? core::messageText("Msg173", "设置考勤状态切换成功") : core::messageText("Msg172", "设置考勤状态切换失败"), 1);
}

} // namespace terminals
