#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace personnel {

struct ScheduleResult;

// Small helpers the scheduling pages share.
using DatabaseSource = std::function<QSqlDatabase()>;

QPushButton *namedButton(const char *name, const char *caption, QWidget *parent);
QLabel *captionFor(QWidget *control, const char *caption);
// A read-only grid of whole rows, its columns named for translation.
QTableWidget *rowGrid(const char *name, const QStringList &captions, QWidget *parent, bool multiSelect = false);
int currentGridRow(const QTableWidget *grid);

// The boxes carry the program's caption unless one is given (the setup wizard's "System").
void showInfo(const QString &message, int icon = 1, const QString &caption = QString());
// [Resource] Information12: the input is wrong.
void showInputError(const QString &caption = QString());
// The message a failed change of periods, shifts or schedules deserves.
void showScheduleFailure(const ScheduleResult &result, const QString &caption = QString());
// The setup wizard's caption of its boxes.
QString wizardCaption();

// The right to a page of the scheduling page (1 periods, 2 shifts, 3 staff schedules); a refusal
// is told ([Resource] Information14).
bool schedulingRight(int page);

} // namespace personnel
