#pragma once

#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QStringListModel;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace core {
class MainFrame;
}

namespace terminals {

// The access page (settings page 8, TabSheet14): door time zones (ts1), access groups (ts2) and
// the people of the operator's departments in each group (ts3); S_UpdateAccess sends it all to
// the checked terminals of the list docked in pnl1. The entry shown is saved before another one
// is shown.
class TAccessPage : public QWidget {
    Q_OBJECT
public:
    TAccessPage(std::function<QSqlDatabase()> database, std::function<void()> updateTerminals, QWidget *parent = nullptr);

    // Opening the page: zone 1 and group 2 shown, nothing saved.
    void load();
    // After a change of language: the lists' texts again ("0-" and "1-" are the language's),
    // what is shown and edited kept.
    void retranslateLists();

    QWidget *pnl1;
    QTabWidget *pgc1;
    QWidget *ts1, *ts2, *ts3;
    QListView *T_xm2; // zones 1-32; a list of data, not of texts to translate
    QLineEdit *T_Memo;
    std::array<QLineEdit *, 14> times{}; // T_MonFrom, T_MonTo ... T_SunTo
    QPushButton *S_Save;
    QListView *T_xm3; // groups 0-16
    QGroupBox *GroupBox25;
    QLineEdit *T_Memo2;
    std::array<QComboBox *, 4> C_Time{};
    QPushButton *S_Save2;
    QTreeView *cxGrid16; // the others, grouped by their group
    QTreeView *cxGrid15; // the members
    QPushButton *Button25, *Button26, *Button27, *Button28;
    QPushButton *S_UpdateAccess;

public slots:
    void T_xm2Click();
    void S_SaveClick();
    void T_xm3Click();
    void S_Save2Click();
    void Button25Click(); // the selected others into the group
    void Button26Click(); // the selected members out of it
    void Button27Click(); // every other person into the group
    void Button28Click(); // every member out of it
    void S_UpdateAccessClick();

private:
    void listAccessTimes();
    void showAccessTime(int zone);
    bool saveAccessTime(int zone);
    void listAccessGroups();
    void showAccessGroup(int group);
    bool saveAccessGroup(int group);
    void requeryPeople();
    QStringList chosenPeople(QTreeView *view, bool all) const;
    void move(const QStringList &userids, int group);
    bool confirmRemoval() const;
    std::vector<int> deptIds() const;
    void showDatabaseError(const QString &error) const;
    // A write the database refused: [Resource] SaveRecordErr and its text.
    void showSaveError(const QString &error) const;

    std::function<QSqlDatabase()> m_database;
    std::function<void()> m_updateTerminals;
    QStandardItemModel m_others;
    QStandardItemModel m_members;
    QStringListModel *m_zoneItems;
    QStringListModel *m_groupItems;
    int CurItemIndex = 1;   // the zone shown
    int CurAccessGroup = 2; // the group shown
    bool m_loaded = false;
};

// Places the page on the settings slot (page 8, S_AccessSet); its loader docks the terminal list
// into pnl1. updateTerminals runs batch code 10 over the checked terminals.
TAccessPage *InstallAccessPage(core::MainFrame &window, std::function<void()> updateTerminals);

} // namespace terminals
