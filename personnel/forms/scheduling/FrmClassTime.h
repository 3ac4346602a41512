#pragma once

#include "core/forms/CaptionDialog.h"
#include "personnel/schedule/PeriodRules.h"

#include <optional>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace personnel {

// Places one period on chosen days of a day grid: the periods' grid, the days as a check list.
// OK accepts when a period is chosen; the caller places it (PlacePeriodOnDays) and tells of the
// days that held it already.
class TPeriodPlacementDialog : public core::TCaptionDialog {
    Q_OBJECT
public:
    TPeriodPlacementDialog(QWidget *parent, const QString &name, const QString &caption, std::vector<PeriodRow> periods,
                           QStringList dayLabels);

    std::optional<PeriodRow> chosenPeriod() const;
    std::vector<int> chosenDays() const; // rows of the day grid, in order

    QTableWidget *cxGridDBTableView1;
    QListWidget *CB_List;
    QCheckBox *C_selall;
    QPushButton *S_OK, *S_Exit;

public slots:
    void C_selallClick();
    void S_OKClick();

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
    std::vector<PeriodRow> m_periods;
    QStringList m_dayLabels;
};

// The shifts page's dialog ("增加班次时间段"): days of the cycle.
class TFrmClassTime : public TPeriodPlacementDialog {
    Q_OBJECT
public:
    TFrmClassTime(QWidget *parent, std::vector<PeriodRow> periods, QStringList dayLabels);
};

// The temporary schedule's dialog ("增加临时排班的时间段"): the view's calendar days.
class TFrmAppAdd : public TPeriodPlacementDialog {
    Q_OBJECT
public:
    TFrmAppAdd(QWidget *parent, std::vector<PeriodRow> periods, QStringList dayLabels);
};

} // namespace personnel
