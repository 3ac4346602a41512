#pragma once

#include <QColor>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace personnel {

struct RoundingRule;

// The rounding controls shared by the leave-class and work-code editors (suffix 2 and 3).
struct RoundingControls {
    QRadioButton *down = nullptr, *up = nullptr, *nearest = nullptr;
    QCheckBox *addUp = nullptr, *times = nullptr;
    QComboBox *units = nullptr;
    QLineEdit *step = nullptr;
    void show(const RoundingRule &rule) const;
    // nullopt when the step is not a number (the message is shown).
    std::optional<RoundingRule> read() const;
};

// Settings page 3 (TabSheet9): the sixteen statuses edited in the grid. Leaving the grid reloads
// the program's status names; Button8 sends them to the checked terminals.
class TStatusPage : public QWidget {
    Q_OBJECT
public:
    TStatusPage(std::function<QSqlDatabase()> database, std::function<void()> sendStatusNames, QWidget *parent = nullptr);
    void load();
    // cxGrid8Exit: the names as edited become the program's.
    void cxGrid8Exit();

    QTableWidget *cxGrid8;
    QPushButton *Button8;
    QWidget *pnl2; // holds the terminal list while the page is shown: its checked terminals get the names

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QSqlDatabase()> m_database;
    bool m_loading = false;
};

// Settings page 4 (TabSheet10): leave classes.
class TLeaveClassPage : public QWidget {
    Q_OBJECT
public:
    explicit TLeaveClassPage(std::function<QSqlDatabase()> database, QWidget *parent = nullptr);
    void load();
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QTableWidget *cxGridDBTableView6;
    QLineEdit *L_Name, *T_zf2;
    QPushButton *L_Color;
    QCheckBox *T_qj2;
    RoundingControls rounding;
    QPushButton *L_Add, *L_Edit, *L_Del;

public slots:
    void cxGridDBTableView6CellClick();
    void L_AddClick();
    void L_EditClick();
    void L_DelClick();

private:
    std::function<QSqlDatabase()> m_database;
    QColor m_color;
};

// Settings page 5 (TabSheet11): work codes.
class TWorkCodePage : public QWidget {
    Q_OBJECT
public:
    explicit TWorkCodePage(std::function<QSqlDatabase()> database, QWidget *parent = nullptr);
    void load();

    QTableWidget *cxGridDBTableView7;
    QLineEdit *W_ID, *W_Name;
    RoundingControls rounding;
    QPushButton *W_Add, *W_edit, *W_del;

public slots:
    void cxGridDBTableView7CellClick();
    void W_AddClick();
    void W_editClick();
    void W_delClick();

private:
    std::function<QSqlDatabase()> m_database;
};

// Settings page 6 (TabSheet12): holidays.
class THolidayPage : public QWidget {
    Q_OBJECT
public:
    explicit THolidayPage(std::function<QSqlDatabase()> database, QWidget *parent = nullptr);
    void load();

    QTableWidget *cxGridDBTableView8;
    QLineEdit *H_Name;
    QDateEdit *H_Date;
    QSpinBox *H_Day;
    QPushButton *H_Add, *H_Edit, *H_Del;

public slots:
    void cxGridDBTableView8CellClick();
    void H_AddClick();
    void H_EditClick();
    void H_DelClick();

private:
    std::function<QSqlDatabase()> m_database;
};

} // namespace personnel
