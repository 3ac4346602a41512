/*
 * Builds named widgets and shows messages for the scheduling pages. Labels, grids and grid columns
 * get object names derived from a control's or grid's name. Message boxes fall back to the program
 * caption, and a rights check combines two right names.
 */
#include "personnel/forms/scheduling/SchedulingWidgets.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/TranslateForm.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "personnel/schedule/ScheduleResult.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace personnel {

QPushButton *namedButton(const char *name, const char *caption, QWidget *parent)
{
    auto *button = core::named<QPushButton>(name, parent);
    button->setText(QString::fromUtf8(caption));
    return button;
}

QLabel *captionFor(QWidget *control, const char *caption)
{
    // The label takes the control's parent, so the control must already have one; the buddy lets
    // the label's mnemonic move focus to it. For example, T_Name4's label is named lbl_T_Name4.
    auto *label = new QLabel(QString::fromUtf8(caption), control->parentWidget());
    label->setObjectName(QStringLiteral("lbl_") + control->objectName());
    label->setBuddy(control);
    return label;
}

QTableWidget *rowGrid(const char *name, const QStringList &captions, QWidget *parent, bool multiSelect)
{
    auto *grid = core::named<QTableWidget>(name, parent);
    grid->setColumnCount(int(captions.size()));
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    QStringList columns;
    for (int i = 0; i < captions.size(); ++i)
        columns << QLatin1String(name) + QStringLiteral("Column%1").arg(i + 1);
    core::setColumnNames(grid, columns);
    return grid;
}

int currentGridRow(const QTableWidget *grid)
{
    const auto rows = grid->selectionModel()->selectedRows();
    // Returns -1 unless exactly one row is selected, so two rows chosen in a multi-select grid
    // count as no current row.
    return rows.size() == 1 ? rows.first().row() : -1;
}

void showInfo(const QString &message, int icon, const QString &caption)
{
    // An empty caption falls back to MsgCaption1.
    core::ShowInfoBox(caption.isEmpty() ? core::MsgCaption1 : caption, message, icon);
}

void showInputError(const QString &caption)
{
    showInfo(core::GetLangText("Resource", "Information12", "输入的数据有误，请重新输入！"), 2, caption);
}

QString wizardCaption()
{
    return core::infoCaption();
}

void showScheduleFailure(const ScheduleResult &result, const QString &caption)
{
    switch (result.outcome) {
    case ScheduleOutcome::Done:
        return;
    case ScheduleOutcome::DuplicateName:
        // Only the first name is shown; an empty list puts an empty string into the message.
        showInfo(core::FormatLangText(core::GetLangText("Resource", "SameScheduleName", "名称“%s”已经存在，请换一个名称！"),
                                      {result.names.value(0)}),
                 1, caption);
        return;
    case ScheduleOutcome::InUse:
        return; // each page says what uses the row
    case ScheduleOutcome::UnknownPeriods:
        // Each unknown period name goes on its own line under the heading.
        showInfo(core::GetLangText("Resource", "UnknownTimeTable", "以下时间段不存在，没有保存：") + QStringLiteral("\r\n")
                 + result.names.join(QStringLiteral("\r\n")),
                 1, caption);
        return;
    case ScheduleOutcome::DatabaseError:
        showInfo(core::GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + result.error, 2, caption);
        return;
    }
}

bool schedulingRight(int page)
{
    // Both rights are needed, e.g. page 2 asks for S_ClassSet and C_Power2_2.
    return core::CheckRight(QStringLiteral("S_ClassSet")) && core::CheckRight(QStringLiteral("C_Power2_%1").arg(page));
}

} // namespace personnel
