#pragma once

#include "personnel/params/AttParams.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace personnel {

struct TRULE;

// The attendance-parameter page (settings page 1, TabSheet7): the BasePara rules on ts4 and ts5
// and the rounding rules of the nine statistic items.
class TAttParamsPage : public QWidget {
    Q_OBJECT
public:
    explicit TAttParamsPage(std::function<QSqlDatabase()> database, QWidget *parent = nullptr);

    // ShowAttendanceParams: every control from BasePar, the rule editor on item 0.
    void ShowAttendanceParams();

    // The setup wizard's form of the page: no overtime levels and no apply buttons; the rates are
    // those of work days, rest days and holidays, 1, 2 and 3. The rules show their defaults.
    void setWizardMode();
    // The rules of the controls over `base`, nullopt when a rate is not a number (`bad` is then
    // that edit). The overtime levels are the page's own unless in wizard mode.
    std::optional<TBasePar> ControlParams(const TBasePar &base, QLineEdit **bad) const;
    // Stores the rule editor into item index; false (with the message shown) when refused.
    bool saveShownRule(int index);
    // The rule editor shows the rule of CurItemIndex.
    void showCurrentRule();
    // The items' names in the current language.
    void showItemNames();

    QTabWidget *pgc2;
    QWidget *ts4, *ts5;
    QSpinBox *T_daylong, *T_latetime, *T_leavetime, *T_MinLong, *T_MaxLong, *T_AddtimeIn, *T_Addtime;
    QCheckBox *C_Noin, *C_Noout, *C_AutoaddIn, *C_Autoadd, *C_DeductIn, *C_Deduct;
    QRadioButton *B_day1, *B_day2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6, *CheckBox7;
    QLineEdit *edt3, *edt4, *edt5, *edt6, *edt7, *edt8, *edt9, *edt10, *edt11;
    QLineEdit *T_gzr, *T_xxr, *T_jjr;
    QGroupBox *GroupBox7;
    QListWidget *T_xm;
    QComboBox *T_name;
    QLineEdit *T_count, *T_zf;
    QRadioButton *T_sr1, *T_sr2, *T_sr3;
    QCheckBox *T_lj, *T_ac;
    QPushButton *Button3, *btn29, *Button4;
    int CurItemIndex = 0;
    bool wizardMode = false;

public slots:
    void Button3Click();
    void Button4Click();
    void T_xmClick();

private:
    void showRule(const TRULE &rule);

    std::function<QSqlDatabase()> m_database;
};

} // namespace personnel
