#pragma once

#include "personnel/people/PeopleRemoval.h"
#include "personnel/people/PeopleTableModel.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace core {
class JobProgressWindow;
class JobRunner;
class MainFrame;
}

namespace personnel {

// The personnel tab: the department tree cxTreeView1 chooses the departments, the grid cxGrid2
// lists their people, the search bar finds people among the operator's departments, and the
// ribbon's personnel commands add, modify, delete and mark people as leaving.
class PersonnelPage : public QObject {
    Q_OBJECT
public:
    PersonnelPage(core::MainFrame &window, TerminalUserBatch terminalBatch);
    ~PersonnelPage() override;

    PeopleTableModel &model() { return m_model; }
    // The people's departments of the last tree click or search (CheckedDepts).
    const QList<int> &checkedDepts() const { return m_checkedDepts; }
    QStringList selectedUserids() const;

    void cxTreeView1Click(const QModelIndex &node);
    void S_SearchUClick();
    void S_AddUClick();
    void S_ModifyUClick();
    void S_DelUClick();
    // A people transfer with the terminals (batch code 1-5), when the operator holds its right.
    void terminalTransfer(const QString &command, int code);
    // After an edit that changed the templates: asks, then uploads them to the checked terminals.
    void offerTemplateUpload(const QString &userid);
    void S_LeavingClick();
    void S_TenFingerClick(bool down);
    // The ten-finger button and columns as the settings have them (each window show).
    void showTenFingerSetting();
    // Reads the people of the last condition again (after an import).
    void requeryPeople() { requery(); }
    // Back on the personnel tab: a list that was asked for (a tree click or a search) is read
    // again; otherwise the tree shows no selection and the grid is empty.
    void tabShown();
    // After a lock or re-login: the list read for the operator before is closed, as on the first
    // visit (no selection, an empty grid) until a department or a search is chosen again.
    void closeList();
    // Enables the commands that act on the selected people as far as the selection allows; run
    // again by whoever binds more of them, since binding enables a command.
    void selectionChanged();

private:
    void requery();
    // The tree names what the grid lists: the node clicked for it, none for a search or no list.
    void showListInTree();
    // After an add while no list is open: where each saved person went, so that he is not lost.
    void tellWhereSaved(const QStringList &userids);
    void removeSelected(Removal kind);
    core::JobProgressWindow &removalJobs();
    void showTenFingers(bool show);
    QSqlDatabase db() const;

    core::MainFrame &m_window;
    TerminalUserBatch m_terminalBatch;
    PeopleTableModel m_model;
    SqlCondition m_condition{QStringLiteral("1=0"), {}}; // nobody until a department or search is chosen
    bool m_listOpen = false;
    std::optional<int> m_listNode; // the department whose node was clicked for the list
    QList<int> m_checkedDepts;
    QMenu *m_menu;
    QAction *m_tenFinger;
    // Deleting people and marking them as leaving run here, made at the first use.
    std::unique_ptr<core::JobRunner> m_removalRunner;
    std::unique_ptr<core::JobProgressWindow> m_removalProgress;
};

// The personnel tab in the main window: its grid, tree clicks, search and commands.
// terminalBatch may be empty until the terminal side can transfer people.
PersonnelPage *InstallPersonnelPage(core::MainFrame &window, TerminalUserBatch terminalBatch = {});

} // namespace personnel
