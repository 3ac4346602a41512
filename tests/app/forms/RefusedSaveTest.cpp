// A save the database refuses never looks like one that worked: with the database refusing every
// write underneath the program (SQLite's query_only on every connection, PostgreSQL's read-only
// transactions on every session), each writing command of the window says that the save failed,
// in the chosen language; no success message shows, before or after; what the operator typed stays.
// The commands that store what a terminal sends run against the simulated terminal on 127.0.0.1;
// those that store what a USB disk holds, against a folder of the test's that is left as it was.

#include "WiredProgram.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmMain.h"
#include "core/forms/MainFrame.h"
#include "core/forms/Ribbon.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/InitialPassword.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/FrmDGroup.h"
#include "personnel/forms/FrmEditUser.h"
#include "personnel/forms/rights/FrmCopyPower.h"
#include "personnel/forms/rights/FrmSdept.h"
#include "personnel/forms/rights/FrmSetPower.h"
#include "personnel/forms/scheduling/FrmSelClass.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "support/GateTerminal.h"
#include "support/UsbDiskFixture.h"
#include "support/forms/WhenShown.h"
#include "support/simterminal/SimTcpServer.h"
#include "support/simterminal/SimTerminal.h"
#include "terminals/forms/FrmNew.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/protocol/Record.h"
#include "terminals/protocol/TemplateLayout.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

namespace {

using testsupport::Backend;

// What the operator filled in, to be found again after the failure.
class Typed {
public:
    // Sets the named line edit under root and records root, name and text, so the check after the
    // failure can look the same edit up again; when no such edit exists the assertion ends this
    // call and nothing is recorded.
    void type(QWidget *root, const char *name, const QString &text)
    {
        auto *edit = root->findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
        m_typed.push_back({root, QLatin1String(name), text});
    }
    // Every field typed into under root still shows its text.
    void expectKept(QWidget *root)
    {
        // Only fields recorded under this exact root are checked, so a field typed into a dialog
        // has to be checked from inside the dialog's callback while the dialog still exists; the
        // check on the window at the end of a case passes those fields by.
        for (const auto &t : m_typed)
            if (t.root == root) {
                const auto *edit = root->findChild<QLineEdit *>(t.name);
                // An edit that can no longer be found fails the same way as one whose text
                // changed.
                EXPECT_TRUE(edit && edit->text() == t.text) << qPrintable(t.name) << " lost what was typed";
                // checked is mutable so that this const loop can mark the field; allChecked later
                // tells whether each recorded field met a check.
                t.checked = true;
            }
    }
    bool allChecked() const
    {
        // True when each recorded field went through expectKept at least once; with nothing typed
        // the range is empty and the result is true, so cases that type nothing pass this check.
        return std::all_of(m_typed.begin(), m_typed.end(), [](const auto &t) { return t.checked; });
    }

private:
    // One typed field: the widget it was looked up under, the edit's object name and the text that
    // was set.
    struct Field {
        QWidget *root;
        QString name;
        QString text;
        mutable bool checked = false;
    };
    std::vector<Field> m_typed;
};

// Looks up a named child of type T; when it is missing this records a non-fatal failure and
// returns null, so the case goes on and its later checks report what it could not do.
template <class T> T *child(QWidget &root, const char *name)
{
    auto *w = root.findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// After the command runs, pending events are processed so that what it posted, such as a page
// shown or a queued reply, has happened before the next step reads the window.
void trigger(core::TFrmMain &window, const char *command)
{
    window.command(QLatin1String(command))->trigger();
    QApplication::processEvents();
}

void click(QWidget &root, const char *button)
{
    // A missing button has already been reported by child and is not pressed.
    if (auto *b = child<QPushButton>(root, button))
        b->click();
    QApplication::processEvents();
}

// Selects the row of a view whose first column reads text.
void selectRow(QAbstractItemView *view, const QString &text)
{
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel *model = view->model();
    // Column 0 of each row is compared with text from the top down, and the first row that matches
    // is taken.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == text) {
            // The current index, a selection that clears any earlier one and spans the whole row,
            // and a clicked signal are all set, because a selection made from code does not emit
            // clicked and the pages can react to either.
            view->setCurrentIndex(model->index(r, 0));
            view->selectionModel()->select(model->index(r, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            emit view->clicked(model->index(r, 0));
            return;
        }
    // FAIL returns from this void helper, so nothing is selected when no row matches.
    FAIL() << "no row " << qPrintable(text);
}

// Picks the combo's item that starts with prefix.
void pick(QComboBox *combo, const QString &prefix)
{
    ASSERT_NE(combo, nullptr);
    // The first item whose text starts with prefix wins, so a trailing space keeps prefixes apart:
    // "1 " matches an item "1 P1" but not one beginning "10".
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(prefix)) {
            combo->setCurrentIndex(i);
            return;
        }
    FAIL() << "no item " << qPrintable(prefix) << " in " << qPrintable(combo->objectName());
}

// The company in a department combo (a tree): its people and those of the departments below.
void chooseCompany(QComboBox *combo)
{
    ASSERT_NE(combo, nullptr);
    // Both the visible row and the deptNode property point at the model's first top-level row; a
    // persistent index stays valid when rows are added around it.
    combo->setCurrentIndex(0);
    combo->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(combo->model()->index(0, 0))));
}

void selectListItem(QListWidget *list, const QString &text)
{
    ASSERT_NE(list, nullptr);
    // Only an exact text match counts; of several equal items the first one is taken.
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << qPrintable(text);
    list->setCurrentItem(found.front());
    // setCurrentItem does not emit itemClicked, so the signal is emitted here and the page reacts
    // as it would to a click.
    emit list->itemClicked(found.front());
}

// The one terminal of the list, checked alone.
void checkOnlyTerminal(core::TFrmMain &w)
{
    // The terminal view shows a proxy model; check states are held by the source model, so the
    // proxy is unwrapped first.
    auto *shown = qobject_cast<QAbstractProxyModel *>(w.terminalListPanel().terminals->model());
    ASSERT_NE(shown, nullptr);
    auto *list = qobject_cast<terminals::MachineListModel *>(shown->sourceModel());
    ASSERT_NE(list, nullptr);
    // Exactly one row is required, the terminal fillData inserts, so row 0 is that terminal and it
    // ends up checked alone.
    ASSERT_EQ(list->rowCount(), 1);
    list->setChecked(0, true);
}

// Person `userid` alone chosen on the personnel grid.
void choosePerson(core::TFrmMain &w, const QString &userid)
{
    // Tab 1 is the personnel page; a name search for "P" lists the people fillData made (P1 to P3)
    // before the row whose first column reads userid is selected.
    w.ribbon().setCurrentTab(1);
    w.personnelSearch().name->setText(QStringLiteral("P"));
    trigger(w, "S_SearchU");
    selectRow(w.personnelArea().people, userid);
}

// A job on a worker (its own connection) ends and hands its end over.
void waitForJobs(core::TFrmMain &w)
{
    QDeadlineTimer deadline(30000);
    // The do-while processes events at least once even when no job is running; the loop ends once
    // no operation runs and both grid and ribbon are enabled again, or after 30 seconds, without
    // failing on its own.
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while ((core::OpRunning || !w.personnelArea().people->isEnabled() || !w.ribbon().isEnabled()) && !deadline.hasExpired());
    // Ten more short passes let the end of the job, handed back from its worker, reach the window
    // before the case reads what was said.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A language text named by its section and key; its words are read at run time in whichever
// language is current.
struct Text {
    const char *section;
    const char *key;
};

// The words of a text that say what it says: a "%s" text up to its first placeholder.
QString lead(const Text &t)
{
    // Reads the text with an empty default and keeps what comes before the first '%', trimmed:
    // "Done: %d of %d" gives "Done:", and a text without a placeholder is kept whole.
    return core::GetLangText(QLatin1String(t.section), QLatin1String(t.key), QString())
        .section(QStringLiteral("%"), 0, 0)
        .trimmed();
}

// Where a text was said: its words with anything in place of each placeholder.
QRegularExpression pattern(const Text &t)
{
    const QString text = core::GetLangText(QLatin1String(t.section), QLatin1String(t.key), QString()).trimmed();
    QStringList words;
    // The text is split at each %s or %d, and each piece is trimmed and escaped so its punctuation
    // matches literally.
    for (const QString &piece : text.split(QRegularExpression(QStringLiteral("%[sd]"))))
        words << QRegularExpression::escape(piece.trimmed());
    // The pieces are joined with ".*": "Saved %d of %d" gives the pieces "Saved", "of" and "", so
    // the pattern is Saved.*of.*; DotMatchesEverything lets a placeholder's value span several
    // lines.
    return QRegularExpression(words.join(QStringLiteral(".*")), QRegularExpression::DotMatchesEverythingOption);
}

// Texts that say a write worked (boxes and questions that start so).
const Text kSuccessTexts[] = {
    {"Resource", "Information18"},
    {"Resource", "Information15"},
    {"Resource", "Information5"},
    {"Resource", "SaveUserPower"},
    {"Resource", "EditPwdOK"},
    {"Resource", "AddOK"},
    {"Resource", "Information8"},
    {"Message", "Msg157"},
    {"Message", "Msg232"},
    {"Message", "Msg100"},
    {"Message", "Msg114"},
    {"Resource", "WizardShiftAssigned"},
    {"Resource", "WizardPeriodAssigned"},
    {"Resource", "ClearRecProcess5"},
    {"Message", "Msg58"},
    {"Resource", "SaveResultProcess4"},
    {"Resource", "StatAttProcess3"},
    {"Resource", "ImportRecordProcess2"},
    {"Message", "Msg16"},
    {"Message", "Msg22"},
    {"Message", "Msg25"},
    {"Resource", "CommProcess2"},
    {"Message", "Msg201"},
};

// One scripted action: name labels the trace, act drives the window with the program's scripted
// operator and records what it types, and failed names the text that has to appear.
struct WriteCase {
    const char *name;
    std::function<void(core::TFrmMain &, apptest::WiredProgram &, Typed &)> act;
    Text failed; // the text the failure is said with
};

// A row chosen in a page's grid (cxGridDBTableView<grid>), a field typed over, a button: the
// edits and deletes of the settings pages' rows; the failure said with a [Resource] text.
struct GridEdit {
    // page is the command that opens the settings page, and grid is the number appended to the
    // grid's object name.
    const char *name, *page;
    int grid;
    // row is matched against the grid's first column; field and text are null for the deletes,
    // which type nothing before the button.
    const char *row, *field, *text, *button, *failed;
};

// The add rows also start from an existing row and type a new name over its field before pressing
// the add button.
const GridEdit kGridEdits[] = {
    {"change period", "S_ClassSet", 9, "T1", "T_Name4", "Day", "Time_Edit", "SaveRecordErr"},
    {"add period", "S_ClassSet", 9, "T1", "T_Name4", "Night", "Time_Add", "SaveRecordErr"},
    {"delete period", "S_ClassSet", 9, "T2", nullptr, nullptr, "Time_Del", "SaveRecordErr"},
    {"change shift", "S_ClassSet", 10, "S1", "B_name", "Early", "Shift_Edit", "SaveRecordErr"},
    {"add shift", "S_ClassSet", 10, "S1", "B_name", "Late", "Shift_Add", "SaveRecordErr"},
    {"delete shift", "S_ClassSet", 10, "S2", nullptr, nullptr, "Shift_Del", "SaveRecordErr"},
    {"change leave class", "S_LeaveClass", 6, "Annual", "L_Name", "Yearly", "L_Edit", "SaveLeaveClassErr"},
    {"delete leave class", "S_LeaveClass", 6, "Annual", nullptr, nullptr, "L_Del", "SaveRecordErr"},
    {"change work code", "S_WorkCode", 7, "5", "W_Name", "Office", "W_edit", "SaveRecordErr"},
    {"delete work code", "S_WorkCode", 7, "5", nullptr, nullptr, "W_del", "SaveRecordErr"},
    {"change holiday", "S_Holiday", 8, "Founding", "H_Name", "Founders", "H_Edit", "SaveRecordErr"},
    {"delete holiday", "S_Holiday", 8, "Founding", nullptr, nullptr, "H_Del", "SaveRecordErr"},
};

WriteCase gridEditCase(const GridEdit &e)
{
    return {e.name,
            [e](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
                trigger(w, e.page);
                // The object name is built from the number: grid 9 gives "cxGridDBTableView9".
                const QByteArray grid = "cxGridDBTableView" + QByteArray::number(e.grid);
                selectRow(child<QTableView>(w, grid.constData()), QLatin1String(e.row));
                if (e.field)
                    typed.type(&w, e.field, QLatin1String(e.text));
                click(w, e.button);
            },
            {"Resource", e.failed}};
}

const std::vector<WriteCase> &writeCases()
{
    // Built once, on the first call, and kept for the whole process; the cases run in this order,
    // one after another, on one program and one database.
    static const std::vector<WriteCase> cases = {
        {"change password",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_ModifyPWD");
             // The old password typed here is the initial operator password derived from the
             // program's ini, so the change is not turned down for a wrong old password.
             typed.type(&w, "OldPass", core::InitialOperatorPassword(w.attIni()));
             typed.type(&w, "NewPass", QStringLiteral("n3w-pass"));
             // New password and its repetition are equal, so the form does not stop at a mismatch.
             typed.type(&w, "RePass", QStringLiteral("n3w-pass"));
             click(w, "Button6");
         },
         {"Resource", "SaveRecordErr"}},
        {"add terminal",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &typed) {
             // Tab 2 is the terminal tab, where the terminal commands live.
             w.ribbon().setCurrentTab(2);
             trigger(w, "S_AddC");
             typed.type(&w, "E_ID", QStringLiteral("7"));
             typed.type(&w, "E_SID", QStringLiteral("7"));
             typed.type(&w, "E_Name", QStringLiteral("Gate7"));
             child<QRadioButton>(w, "rb7")->setChecked(true);
             typed.type(&w, "E_IP", QStringLiteral("10.0.0.7"));
             program.ui().cancelUnscripted(); // a question here would be answered No and recorded
             click(w, "btn17");
         },
         {"Message", "TerminalSaveFailed"}},
        {"add operator group",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_ManagerUser");
             typed.type(&w, "E_Group", QStringLiteral("clerks"));
             click(w, "Button30");
         },
         {"Resource", "SaveRecordErr"}},
        {"save a group's rights",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_ManagerUser");
             auto *groups = child<QListWidget>(w, "L_Group");
             // The first group becomes current and its itemClicked is emitted, so the page takes
             // it as the chosen group before Button34 is pressed.
             groups->setCurrentRow(0);
             emit groups->itemClicked(groups->currentItem());
             click(w, "Button34");
         },
         {"Resource", "SaveRecordErr"}},
        {"add operator",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_ManagerUser");
             auto *groups = child<QListWidget>(w, "L_Group");
             // The new operator is added with the first group current, chosen the same way as a
             // click would.
             groups->setCurrentRow(0);
             emit groups->itemClicked(groups->currentItem());
             typed.type(&w, "E_User3", QStringLiteral("bob"));
             click(w, "Button35");
         },
         {"Resource", "SaveRecordErr"}},
        {"add department",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_Dept");
             auto *tree = child<QTreeView>(w, "cxTreeView3");
             // The tree's top node is current when Add is pressed.
             tree->setCurrentIndex(tree->model()->index(0, 0));
             click(w, "U_Add");
             typed.type(&w, "E_NewDept", QStringLiteral("Sales"));
             click(w, "btn20");
         },
         {"Resource", "SaveRecordErr"}},
        {"rename department",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_Dept");
             auto *tree = child<QTreeView>(w, "cxTreeView3");
             tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0))); // D2
             click(w, "U_Edit");
             typed.type(&w, "E_NewDept", QStringLiteral("Sales 2"));
             click(w, "btn20");
         },
         {"Resource", "SaveRecordErr"}},
        {"delete department",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_Dept");
             click(w, "btn21"); // the editor of the row before closed
             auto *tree = child<QTreeView>(w, "cxTreeView3");
             tree->setCurrentIndex(tree->model()->index(1, 0, tree->model()->index(0, 0))); // D3
             program.ui().setNextAnswer(true);
             click(w, "U_Del");
         },
         {"Resource", "SaveRecordErr"}},
        {"attendance rules",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_AttPara");
             click(w, "Button3");
         },
         {"Resource", "SaveRecordErr"}},
        {"add leave",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_Leave");
             // The company node covers every department, so the person combo can offer people of
             // both D2 and D3.
             chooseCompany(child<QComboBox>(w, "U_Dept"));
             pick(child<QComboBox>(w, "U_Code"), QStringLiteral("2 ")); // person 1 has leave then
             child<QComboBox>(w, "U_type")->setCurrentIndex(1);         // the business trip
             typed.type(&w, "U_why", QStringLiteral("dentist"));
             click(w, "F_Add");
         },
         {"Resource", "LeaveSaveError"}},
        {"change leave",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_Leave");
             // Person 1's leave of today, which fillData inserts, is searched and its row, whose
             // first column reads D2, is selected.
             pick(child<QComboBox>(w, "U_Code"), QStringLiteral("1 "));
             click(w, "F_Search");
             selectRow(child<QTableView>(w, "cxGridDBTableView14"), QStringLiteral("D2"));
             typed.type(&w, "U_why", QStringLiteral("doctor"));
             click(w, "F_Edit");
         },
         {"Resource", "LeaveSaveError"}},
        {"delete leave",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_Leave");
             pick(child<QComboBox>(w, "U_Code"), QStringLiteral("1 "));
             click(w, "F_Search");
             selectRow(child<QTableView>(w, "cxGridDBTableView14"), QStringLiteral("D2"));
             program.ui().setNextAnswer(true);
             click(w, "F_Del");
         },
         {"Resource", "LeaveSaveError"}},
        {"attendance status name",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_Status");
             auto *statuses = child<QTableWidget>(w, "cxGrid8");
             // The assertion returns from the lambda early if the status grid has no rows.
             ASSERT_GT(statuses->rowCount(), 0);
             // The text is edited in the table cell itself; no Typed field records it, so the
             // expectation right after it stands in for the kept text.
             statuses->item(0, 2)->setText(QStringLiteral("Arrive"));
             EXPECT_EQ(statuses->item(0, 2)->text(), QStringLiteral("Arrive")) << "what was typed stays";
         },
         {"Resource", "SaveRecordErr"}},
        {"add leave class",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_LeaveClass");
             typed.type(&w, "L_Name", QStringLiteral("Sick"));
             click(w, "L_Add");
         },
         {"Resource", "SaveLeaveClassErr"}},
        {"add work code",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_WorkCode");
             typed.type(&w, "W_ID", QStringLiteral("9"));
             typed.type(&w, "W_Name", QStringLiteral("Field"));
             click(w, "W_Add");
         },
         {"Resource", "SaveRecordErr"}},
        {"add holiday",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_Holiday");
             typed.type(&w, "H_Name", QStringLiteral("Founders"));
             click(w, "H_Add");
         },
         {"Resource", "SaveRecordErr"}},
        {"door time zone",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_AccessSet");
             click(w, "S_Save");
         },
         {"Resource", "SaveRecordErr"}},
        {"door access group",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_AccessSet");
             click(w, "S_Save2");
         },
         {"Resource", "SaveRecordErr"}},
        {"forgotten punch",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_ForgetAtt");
             chooseCompany(child<QComboBox>(w, "U_Dept2"));
             pick(child<QComboBox>(w, "U_Code2"), QStringLiteral("1 "));
             click(w, "Button7");
         },
         {"Resource", "AddPunchError"}},
        {"collective late punch",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             w.ribbon().setCurrentTab(5);
             trigger(w, "S_GroupAtt");
             auto *people = child<QTableView>(w, "cxGridDBTableView15");
             ASSERT_GT(people->model()->rowCount(), 0);
             // Every listed person is selected, and the confirmation question that follows is
             // answered Yes.
             people->selectAll();
             program.ui().setNextAnswer(true);
             click(w, "Button9");
         },
         {"Resource", "GroupAttFailed"}},
        {"reset an operator's password",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_ManagerUser");
             // Group spare and its operator bob2 are made by fillData, so these cases do not touch
             // the logged-in operator.
             selectListItem(child<QListWidget>(w, "L_Group"), QStringLiteral("spare"));
             selectListItem(child<QListWidget>(w, "L_User"), QStringLiteral("bob2"));
             program.ui().setNextAnswer(true);
             click(w, "Button40");
         },
         {"Resource", "SaveRecordErr"}},
        {"operator's departments",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_ManagerUser");
             selectListItem(child<QListWidget>(w, "L_Group"), QStringLiteral("spare"));
             selectListItem(child<QListWidget>(w, "L_User"), QStringLiteral("bob2"));
             click(w, "Button37"); // every department
             click(w, "Button39");
         },
         {"Resource", "SaveRecordErr"}},
        {"delete operator",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_ManagerUser");
             selectListItem(child<QListWidget>(w, "L_Group"), QStringLiteral("spare"));
             selectListItem(child<QListWidget>(w, "L_User"), QStringLiteral("bob2"));
             program.ui().setNextAnswer(true);
             click(w, "Button36");
         },
         {"Resource", "SaveRecordErr"}},
        {"delete operator group",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_ManagerUser");
             // Group empty is made by fillData with no operators in it.
             selectListItem(child<QListWidget>(w, "L_Group"), QStringLiteral("empty"));
             program.ui().setNextAnswer(true);
             click(w, "Button31");
         },
         {"Resource", "SaveRecordErr"}},
        {"delete person",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             choosePerson(w, QStringLiteral("3"));
             program.ui().setNextAnswer(true, false); // not from the terminals
             trigger(w, "S_DelU");
         },
         {"Resource", "RemovePeopleFailed"}},
        {"change terminal",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             w.ribbon().setCurrentTab(2);
             checkOnlyTerminal(w);
             // whenShown is armed before the command because the form opens while the command
             // runs; the callback types, presses OK, checks the text inside the form while it
             // exists, then rejects it so the command can return.
             auto done = testsupport::whenShown<terminals::TFrmNew>([&typed](terminals::TFrmNew *form) {
                 typed.type(form, "E_Name", QStringLiteral("Door 9"));
                 click(*form, "S_OK");
                 typed.expectKept(form);
                 form->reject();
             });
             trigger(w, "S_ModifyC");
             // *done is expected true, which requires the callback to have run during the command.
             EXPECT_TRUE(*done);
         },
         {"Message", "TerminalSaveFailed"}},
        {"delete terminal",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             w.ribbon().setCurrentTab(2);
             checkOnlyTerminal(w);
             program.ui().setNextAnswer(true);
             trigger(w, "S_DelC");
         },
         {"Message", "TerminalSaveFailed"}},
        {"shift of the chosen people",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_ClassSet");
             auto *staff = child<QTableWidget>(w, "cxGridDBTableView11");
             ASSERT_GT(staff->rowCount(), 0);
             // The first cell of the staff grid is made current before T_All is pressed.
             staff->setCurrentCell(0, 0);
             click(w, "T_All");
             auto done = testsupport::whenShown<personnel::TFrmSelClass>([](personnel::TFrmSelClass *form) {
                 // Shift S1 is picked in the dialog before C_Add is pressed.
                 pick(child<QComboBox>(*form, "C_bc"), QStringLiteral("S1"));
                 click(*form, "C_Add");
                 form->reject();
             });
             click(w, "T_shift");
             EXPECT_TRUE(*done);
         },
         {"Resource", "SaveRecordErr"}},
        {"temporary schedule",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_ClassSet");
             auto *staff = child<QTableWidget>(w, "cxGridDBTableView11");
             ASSERT_GT(staff->rowCount(), 0);
             staff->setCurrentCell(0, 0);
             click(w, "T_All");
             program.ui().setNextAnswer(true);
             click(w, "T_Set");
             click(w, "T_Save");
             EXPECT_TRUE(child<QPushButton>(w, "T_Save")->isEnabled()) << "the schedule being edited was left";
             click(w, "T_Cancel");
         },
         {"Resource", "SaveRecordErr"}},
        {"delete invalid punches",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             w.ribbon().setCurrentTab(3);
             w.command(QStringLiteral("S_ClearInvalid"))->setEnabled(true); // as after a query that listed some
             program.ui().setNextAnswer(true);
             trigger(w, "S_ClearInvalid");
         },
         {"Message", "Msg26"}},
        {"clear old data",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_DeleteDB");
             // The date edit is set sixty days before today, then Clean is pressed and its
             // question answered Yes.
             child<QDateEdit>(w, "EDate4")->setDate(QDate::currentDate().addDays(-60));
             program.ui().setNextAnswer(true);
             click(w, "S_Clean");
         },
         {"Resource", "ClearDataError"}},
        {"person leaves",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             choosePerson(w, QStringLiteral("3"));
             program.ui().setNextAnswer(true, false);
             trigger(w, "S_Leaving");
         },
         {"Resource", "RemovePeopleFailed"}},
        {"change person",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             choosePerson(w, QStringLiteral("3"));
             auto done = testsupport::whenShown<personnel::TFrmEditUser>([&typed](personnel::TFrmEditUser *form) {
                 typed.type(form, "L_xm", QStringLiteral("Pat"));
                 click(*form, "S_OK");
                 typed.expectKept(form);
                 form->reject();
             });
             trigger(w, "S_ModifyU");
             EXPECT_TRUE(*done);
         },
         {"Message", "PersonSaveFailed"}},
        {"person's terminal rights",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             choosePerson(w, QStringLiteral("3"));
             auto done = testsupport::whenShown<personnel::TFrmSetPower>([](personnel::TFrmSetPower *form) {
                 auto *terminalsTree = child<QTreeWidget>(*form, "cxTreeView1");
                 ASSERT_GT(terminalsTree->topLevelItemCount(), 0);
                 ASSERT_GT(terminalsTree->topLevelItem(0)->childCount(), 0);
                 // The first item under the first top-level node of the terminals tree is checked
                 // before OK.
                 terminalsTree->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
                 click(*form, "S_OK");
                 form->reject();
             });
             trigger(w, "S_SetPower");
             EXPECT_TRUE(*done);
         },
         {"Message", "RightsSaveFailed"}},
        {"person to another department",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             choosePerson(w, QStringLiteral("3"));
             auto done = testsupport::whenShown<personnel::TFrmSdept>([](personnel::TFrmSdept *form) {
                 auto *tree = child<QTreeView>(*form, "cxTreeView1");
                 const QModelIndex company = tree->model()->index(0, 0);
                 tree->setCurrentIndex(tree->model()->index(0, 0, company)); // D2
                 click(*form, "S_OK");
                 // OK may already have closed the form, so it is rejected only while still
                 // visible.
                 if (form->isVisible())
                     form->reject();
             });
             trigger(w, "S_Move");
             EXPECT_TRUE(*done);
         },
         {"Message", "RightsSaveFailed"}},
        {"add custom field",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             trigger(w, "S_SystemPara");
             typed.type(&w, "E_NewField", QStringLiteral("Badge"));
             click(w, "S_AddField");
         },
         {"Resource", "SaveRecordErr"}},
        {"save statistics results",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             w.ribbon().setCurrentTab(4); // the results of the run before the database refused
             program.ui().setNextAnswer(true);
             trigger(w, "S_SaveResult");
         },
         {"Resource", "SaveResultFailed"}},
        {"treat punches on the analysis page",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             w.ribbon().setCurrentTab(4); // the results of the run before the database refused
             auto *records = child<QTableView>(w, "cxGridDBTableView1");
             ASSERT_GT(records->model()->rowCount(), 0);
             records->selectAll();
             program.ui().setNextAnswer(true);
             click(w, "Button14"); // planned: delete
             program.ui().setNextAnswer(true);
             click(w, "Button16");
         },
         {"Resource", "TreatPunchFailed"}},
        {"attendance statistics",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             w.ribbon().setCurrentTab(4);
             program.ui().setNextAnswer(true);
             trigger(w, "S_Check");
         },
         {"Resource", "StatAttDbError"}},
        {"add device group",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             w.ribbon().setCurrentTab(2);
             auto done = testsupport::whenShown<personnel::TFrmDGroup>([&typed](personnel::TFrmDGroup *form) {
                 typed.type(form, "Edit1", QStringLiteral("Lobby"));
                 click(*form, "S_OK");
                 typed.expectKept(form);
                 form->reject();
             });
             // The add-group action is looked up by object name among the window's children.
             w.findChild<QAction *>(QStringLiteral("S_Addgroup"))->trigger();
             EXPECT_TRUE(*done);
         },
         {"FrmDGroup", "Info2"}},
        {"copy rights",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &typed) {
             choosePerson(w, QStringLiteral("3"));
             auto done =
                 testsupport::whenShown<personnel::TFrmCopyPower>([&typed, &program](personnel::TFrmCopyPower *form) {
                     typed.type(form, "E_UID", QStringLiteral("1"));
                     program.ui().setNextAnswer(true);
                     click(*form, "S_OK");
                     typed.expectKept(form);
                     form->reject();
                 });
             trigger(w, "S_Copypower");
             EXPECT_TRUE(*done);
         },
         {"Message", "RightsSaveFailed"}},
        {"people into a door access group",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &) {
             trigger(w, "S_AccessSet");
             click(w, "Button27"); // everybody listed outside the group
         },
         {"Resource", "SaveRecordErr"}},
        {"import punches from a file",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             w.ribbon().setCurrentTab(3);
             // The punch file is written into the program's folder.
             const QString path = program.folder().file(QStringLiteral("punches.txt"));
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // One tab-separated line ending in CRLF: userid 1, yesterday at 08:00:00, then 1 and
             // 0, written as Latin-1.
             file.write(QStringLiteral("1\t%1 08:00:00\t1\t0\r\n").arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate)).toLatin1());
             file.close();
             // The file chooser is replaced by a lambda that returns the path, so no dialog opens;
             // it is reset only after the job has ended, so the job cannot meet the default
             // chooser.
             core::setFileChooser([path](const core::FileChoice &) { return path; });
             trigger(w, "S_ImportRecord");
             waitForJobs(w);
             core::setFileChooser(nullptr);
         },
         {"Resource", "ImportRecordError"}},
        {"add person",
         [](core::TFrmMain &w, apptest::WiredProgram &, Typed &typed) {
             w.ribbon().setCurrentTab(1);
             auto done = testsupport::whenShown<personnel::TFrmEditUser>([&typed](personnel::TFrmEditUser *form) {
                 typed.type(form, "L_bh", QStringLiteral("77"));
                 typed.type(form, "L_xm", QStringLiteral("Ann"));
                 click(*form, "S_OK");
                 typed.expectKept(form);
                 form->reject();
             });
             trigger(w, "S_AddU");
             EXPECT_TRUE(*done);
         },
         {"Message", "PersonSaveFailed"}},
        {"import people from a workbook",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             const QString path = program.folder().file(QStringLiteral("people.xlsx"));
             {
                 platform::spreadsheet::XlsxWriter book(path);
                 book.addSheet(QStringLiteral("Sheet1"));
                 const QStringList heading{QStringLiteral("Code"), QStringLiteral("Id"), QStringLiteral("Card"), QStringLiteral("Name")};
                 const QStringList person{QStringLiteral("78"), QStringLiteral("78"), QString(), QStringLiteral("Ann")};
                 // Row 0 gets the headings and row 1 the one person, column by column.
                 for (int c = 0; c < heading.size(); ++c) {
                     book.writeText(0, c, heading[c]);
                     book.writeText(1, c, person[c]);
                 }
                 QString error;
                 ASSERT_TRUE(book.close(&error)) << error.toStdString();
             }
             core::setFileChooser([path](const core::FileChoice &) { return path; });
             program.ui().setNextAnswer(true); // the departments are complete
             trigger(w, "S_ImportUser");
             waitForJobs(w);
             core::setFileChooser(nullptr);
             // The progress step text has to be ImportUserProcess2 filled with 1 and 0: the
             // workbook's single row counted, with zero in the second place.
             EXPECT_EQ(program.ui().progressStepText,
                       core::FormatLangText(core::GetLangText("Resource", "ImportUserProcess2", QString()), {1, 0}));
         },
         {"Resource", "ImportUserRowError"}},
        {"undo a record change",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             trigger(w, "S_ModifyLog");
             // Person 1's logged change is listed and its row, whose first column reads D2, is
             // selected before Button12 is pressed.
             pick(child<QComboBox>(w, "U_Code6"), QStringLiteral("1 "));
             click(w, "Button11");
             selectRow(child<QTableView>(w, "cxGridDBTableView17"), QStringLiteral("D2"));
             program.ui().setNextAnswer(true);
             click(w, "Button12");
         },
         {"Resource", "RestoreRecordFailed"}},
    };
    return cases;
}

// The table's rows, then the grid edits.
std::vector<WriteCase> allWriteCases()
{
    // A copy of the static table with the grid edits appended; since all cases share one database,
    // each relies on the rows fillData made still being there.
    std::vector<WriteCase> rows = writeCases();
    for (const GridEdit &e : kGridEdits)
        rows.push_back(gridEditCase(e));
    return rows;
}

// A command of the terminal list on its one terminal, confirmed.
void terminalCommand(core::TFrmMain &w, apptest::WiredProgram &program, const char *command)
{
    // The terminal tab is shown, the single terminal checked, and the next question answered Yes
    // before the command runs.
    w.ribbon().setCurrentTab(2);
    checkOnlyTerminal(w);
    program.ui().setNextAnswer(true);
    trigger(w, command);
}

// The commands that store what a terminal sends: punches and people.
const std::vector<WriteCase> &terminalCases()
{
    // Built once, on the first call; each of these reads from the simulated terminal that
    // useTerminal points terminal 1 at.
    static const std::vector<WriteCase> cases = {
        {"download new punches",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             terminalCommand(w, program, "S_ReadNewRec");
         },
         {"Message", "RecordStoreFailed"}},
        {"download all punches",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) { terminalCommand(w, program, "S_ReadRec"); },
         {"Message", "RecordStoreFailed"}},
        {"back up people with templates",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) { terminalCommand(w, program, "S_Backup"); },
         {"Message", "Msg17"}},
        {"back up people",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             // The terminal is checked on the list model first, then the personnel tab is shown,
             // where S_DownUser runs.
             checkOnlyTerminal(w);
             w.ribbon().setCurrentTab(1);
             program.ui().setNextAnswer(true);
             trigger(w, "S_DownUser");
         },
         {"Message", "Msg17"}},
        {"download a person's templates",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             checkOnlyTerminal(w);
             // Person 1 is chosen because the simulator holds a template for user 1.
             choosePerson(w, QStringLiteral("1"));
             program.ui().setNextAnswer(true);
             trigger(w, "S_DownFP");
         },
         {"Message", "Msg20"}},
    };
    return cases;
}

// A USB-disk command of the terminal tab, confirmed and run to its end.
void usbCommand(core::TFrmMain &w, apptest::WiredProgram &program, const char *command)
{
    // Unlike terminalCommand, nothing is checked in the list; the job is waited for here so its
    // tally lines are in the progress lines before expectNothingStored reads them.
    w.ribbon().setCurrentTab(2);
    program.ui().setNextAnswer(true);
    trigger(w, command);
    waitForJobs(w);
}

// Each file's tally ("%d read, %d stored") counts what it read and stores none of it.
void expectNothingStored(apptest::WiredProgram &program, const char *tally, std::initializer_list<int> totals)
{
    // For each total the tally is filled with that total and 0 and looked up in the progress
    // lines: with {2, 1}, one line has to be filled with 2 and 0 and another with 1 and 0.
    const QString pattern = core::GetLangText(QStringLiteral("Message"), QLatin1String(tally), QString());
    const QString lines = program.ui().progressLines.join(QLatin1Char('\n'));
    for (int total : totals)
        EXPECT_TRUE(lines.contains(core::FormatLangText(pattern, {total, 0}))) << tally << " " << total << " in:\n"
                                                                               << qPrintable(lines);
}

// The commands that store what a USB disk holds: punches and people.
const std::vector<WriteCase> &usbDiskCases()
{
    // Built once, on the first call; both cases read the files the USB test writes to the disk
    // before the refusal starts.
    static const std::vector<WriteCase> cases = {
        {"records from a USB disk",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             usbCommand(w, program, "U_Record");
             expectNothingStored(program, "Msg208", {2, 1}); // the terminal's file, then records.csv
         },
         {"Message", "RecordStoreFailed"}},
        {"people from a USB disk",
         [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
             usbCommand(w, program, "U_Restore");
             expectNothingStored(program, "Msg210", {2});
             expectNothingStored(program, "Msg212", {1});
         },
         {"Message", "UsbPeopleStoreFailed"}},
    };
    return cases;
}

// The program's connections refuse every write, and so does each one opened after this.
class RefusedWrites {
public:
    // SQLite: queryOnly becomes an auto extension, which SQLite runs on every connection opened
    // afterwards, and setOn covers the program's connection, already open; PostgreSQL: the
    // database default covers new sessions and setOn covers the current one.
    RefusedWrites(Backend backend, const testsupport::SchemaDatabase *server) : m_backend(backend), m_server(server)
    {
        if (backend == Backend::Sqlite) {
            // sqlite3_auto_extension takes a plain void(void) function pointer, so the entry point
            // is cast; cancelling needs the same pointer.
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&queryOnly));
            setOn(true);
        } else {
            alterDatabase(true);
            setOn(true);
        }
    }
    ~RefusedWrites()
    {
        // The program's connection is turned back first; it is still open because this object is
        // declared after the program and so is destroyed before it.
        setOn(false);
        if (m_backend == Backend::Sqlite)
            sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&queryOnly));
        else
            alterDatabase(false);
    }

private:
    // Has the signature of an extension entry point; it turns query_only on for the new connection
    // and returns sqlite3_exec's result code.
    static int queryOnly(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        return sqlite3_exec(db, "PRAGMA query_only=ON", nullptr, nullptr, nullptr);
    }
    void setOn(bool on)
    {
        // Only the program's main connection is switched here, and EXPECT reports a failed switch
        // without ending the destructor early.
        QSqlQuery q(core::DM->ADOConnection1());
        const QString sql = m_backend == Backend::Sqlite
            ? QStringLiteral("PRAGMA query_only=%1").arg(on ? 1 : 0)
            : QStringLiteral("SET default_transaction_read_only = %1").arg(on ? "on" : "off");
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    void alterDatabase(bool on)
    {
        // The test database's name, put in double quotes so PostgreSQL keeps its case.
        const QString name = m_server->info().database;
        {
            // A connection of its own to the server, opened from the server's info, since ALTER
            // DATABASE names the database it changes.
            QSqlDatabase admin = testsupport::addPgConnection(QStringLiteral("refused-writes"),
                                                              testsupport::PgTestDatabase::serverInfo());
            ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
            QSqlQuery q(admin);
            // SET gives every later session of that database read-only transactions by default;
            // RESET removes the setting again.
            const QString sql = on
                ? QStringLiteral("ALTER DATABASE \"%1\" SET default_transaction_read_only = on").arg(name)
                : QStringLiteral("ALTER DATABASE \"%1\" RESET default_transaction_read_only").arg(name);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            // The inner block ends admin and q before removeDatabase, which Qt expects to be
            // called while no handle to the connection is alive.
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("refused-writes"));
    }

    Backend m_backend;
    // Null when no schema database was given; it is read only on the PostgreSQL path.
    const testsupport::SchemaDatabase *m_server;
};

// The backend to run on and the language the program starts in.
struct Param {
    Backend backend;
    const char *language;
};

class RefusedSave : public ::testing::TestWithParam<Param> {
protected:
    // Each test gets its own schema database for its backend, or null when none is given.
    RefusedSave() : server(testsupport::schemaDatabaseIfGiven(GetParam().backend)) {}
    // The program in the language, on this test's database.
    apptest::WiredProgram::Options options() const
    {
        apptest::WiredProgram::Options options;
        options.language = QLatin1String(GetParam().language);
        // The hook runs while the program assembles, before it connects, writing DBConnection so
        // the program opens this test's database; with no server the ini's setting stays as it is.
        options.assembling = [this] {
            if (server)
                core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                                                core::storedFromConnectionString(server->connectionString()));
        };
        return options;
    }
    std::unique_ptr<testsupport::SchemaDatabase> server;
};

void exec(const QString &sql)
{
    QSqlQuery q(core::DM->ADOConnection1());
    // ASSERT inside this void helper ends only this call; callers wrap fillData in
    // ASSERT_NO_FATAL_FAILURE so the test stops there.
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Two departments, people in them, a period, a shift, a leave period: what the commands change.
void fillData()
{
    // Departments 2 and 3 under department 1; P1 and P2 in D2 and P3 in D3; periods T1 and T2;
    // shifts S1 and S2, where S1 uses T1 on days 1 to 5; all three people on S1 until 2099; one
    // leave class, work code and holiday.
    for (
        const char *sql : {
            "INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'D2', 1), (3, 'D3', 1)",
            "INSERT INTO Userinfo (Userid, UserCode, Name, Cardnum, Deptid) VALUES ('1', '1', 'P1', '', 2), ('2', '2', 'P2', '', 2), "
            "('3', '3', 'P3', '', 3)",
            "INSERT INTO TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, Latetime, Leavetime, "
            "WorkDays, Longtime, Mustin, Mustout) VALUES (1, 'T1', '09:00', '18:00', '07:00', '12:00', '17:00', '23:00', 5, 5, 1, "
            "480, 1, 1)",
            "INSERT INTO TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, Latetime, Leavetime, "
            "WorkDays, Longtime, Mustin, Mustout) VALUES (2, 'T2', '13:00', '22:00', '11:00', '16:00', '21:00', '23:59', 5, 5, 1, "
            "480, 1, 1)",
            "INSERT INTO Schedule (Schid, Schname, Cycles, Units) VALUES (1, 'S1', 1, 1), (2, 'S2', 1, 1)",
            "INSERT INTO Schtime (Schid, BeginDay, Timeid) VALUES (1, 1, 1), (1, 2, 1), (1, 3, 1), (1, 4, 1), (1, 5, 1)",
            "INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('1', 1, '2024-01-01', '2099-12-31'), "
            "('2', 1, '2024-01-01', '2099-12-31'), ('3', 1, '2024-01-01', '2099-12-31')",
            "INSERT INTO LeaveClass (Classname) VALUES ('Annual')",
            "INSERT INTO WorkCode (workid, workname) VALUES ('5', 'Desk')",
            "INSERT INTO Holiday (Name, BDate, Days) VALUES ('Founding', '2020-05-04 00:00:00', 1)",
        })
        exec(QLatin1String(sql));
    // The terminal goes to the lowest device group id in the table, so no id is written into the
    // statement.
    exec(QStringLiteral(
        "INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort, DeviceType, FloorID) "
        "SELECT 1, '1', 'G1', 1, '127.0.0.1', '1', 0, MIN(devicegroupid) FROM DeviceGroup"));
    // The logged-in operator is given terminal 1, and person 1 a rights row on it.
    exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (%1, 1)").arg(core::LoginUser.OPid));
    exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('1', 1, 0)"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Person 1's leave today from 08:00 to 12:00, which the leave cases search for and the
    // add-leave case avoids by picking person 2.
    exec(QStringLiteral("INSERT INTO UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) VALUES "
                        "('1', '%1 08:00:00', '%1 12:00:00', 0, 'x')")
             .arg(today));
    // Yesterday's punch, for the analysis page, and its logged change of status, for the undo.
    const QString punch = QDate::currentDate().addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 08:30:00");
    exec(QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Checktype, Sensorid) VALUES ('1', '%1', 0, 1)")
             .arg(punch));
    exec(QStringLiteral("INSERT INTO CheckLog (Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname) VALUES "
                        "('1', '%1', 1, 1, 2, 'x', 'ADMIN')")
             .arg(punch));
    // The operator rows go through OperatorStore on the program's connection, not through raw SQL.
    core::OperatorStore store(core::DM->ADOConnection1());
    // The logged-in operator is given departments 1 to 3, which covers everything inserted above.
    ASSERT_TRUE(store.setOperatorDepts(core::LoginUser.OPid, {1, 2, 3}));
    // Both groups get empty rights masks; spare receives operator bob2 and empty receives no
    // operator.
    const auto spare = store.addGroup(QStringLiteral("spare"), core::RightsMasks{});
    ASSERT_TRUE(spare && store.addGroup(QStringLiteral("empty"), core::RightsMasks{}));
    ASSERT_TRUE(store.addOperator(QStringLiteral("bob2"), *spare, QStringLiteral("x")));
    // DeptList is reread, the trees marked dirty and both hooks run, so the window shows rows
    // inserted straight into the tables.
    core::LoginUser.DeptList = store.deptList(core::LoginUser.OPid);
    core::MainState.DeptTreesDirty = true;
    core::runHook(core::startupHooks().refreshDeptTrees);
    core::runHook(core::startupHooks().fillMachineList);
}

// A statistics run over the last week, whose results the save is then asked to store.
void runStatistics(apptest::WiredProgram &program)
{
    core::TFrmMain &w = program.window();
    // Tab 4 is the statistics tab; the range runs from seven days before today to today and
    // includes yesterday's punch.
    w.ribbon().setCurrentTab(4);
    const QDate today = QDate::currentDate();
    w.statisticsBar().from->setDate(today.addDays(-7));
    w.statisticsBar().to->setDate(today);
    program.ui().setNextAnswer(true);
    trigger(w, "S_Check");
    waitForJobs(w);
    // The run must have ended; the cases on tab 4 use its results after the writes are refused.
    ASSERT_FALSE(core::OpRunning);
}

// Runs each case against the refusing database: its failure said, no success said, what was
// typed kept.
void expectEachSaysTheSaveFailed(apptest::WiredProgram &program, const std::vector<WriteCase> &cases)
{
    core::TFrmMain &window = program.window();
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedOperatorUi &ui = program.ui();
        // The counts taken before the action let only what is said during this case be read.
        const size_t infosBefore = ui.infos().size(), questionsBefore = ui.questions().size();
        ui.progressLines.clear(); // a progress window's lines of this row only
        ui.progressStepText.clear();
        Typed typed;
        // typed collects what the action types, checked against the window once the case is done.
        c.act(window, program, typed);
        // The case's job ends before anything it said is read.
        waitForJobs(window);
        // Any answer still waiting in the scripted operator is cleared, so it cannot leak into the
        // next case.
        ui.cancelUnscripted(false);
        // Fields typed into the window are checked here; those typed into dialogs were checked
        // inside their callbacks, and allChecked then covers both.
        typed.expectKept(&window);
        EXPECT_TRUE(typed.allChecked());

        QStringList said;
        // Boxes and questions since the counts, then the progress step text, then the progress
        // lines.
        for (size_t i = infosBefore; i < ui.infos().size(); ++i)
            said << ui.infos()[i].message;
        for (size_t i = questionsBefore; i < ui.questions().size(); ++i)
            said << ui.questions()[i].message;
        said << ui.progressStepText;
        // A job's lines in its window, without their time and a terminal's caption ("1[Gate]").
        for (const QString &line : std::as_const(ui.progressLines))
            said << QString(line).remove(QRegularExpression(QStringLiteral("^\\[[0-9:]+\\] *([0-9]+\\[[^\\]]*\\])?")));
        const QRegularExpression failed = pattern(c.failed);
        // A pattern of two characters or fewer would match nearly any message, so the case would
        // prove nothing; this stops it at a missing or empty text.
        ASSERT_GT(failed.pattern().size(), 2) << c.failed.key;
        // One said text holding the failure's words in order is enough.
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const QString &m) { return m.contains(failed); }))
            << "no \"" << qPrintable(failed.pattern()) << "\" among: " << qPrintable(said.join(QStringLiteral(" | ")));
        // A success text opens with its words and holds the rest of them: a tally that only shares
        // the opening ("考勤记录总数：%d ；读取成功：%d" beside "考勤记录总数：%d ；导入成功：%d") is another.
        for (const Text &success : kSuccessTexts)
            for (const QString &m : said)
                EXPECT_FALSE(m.startsWith(lead(success)) && m.contains(pattern(success)))
                    << "a success message: " << qPrintable(m);
    }
}

// Data and a statistics run are made while writes still work; the refusal begins only after them
// and ends, by declaration order, before the program closes.
TEST_P(RefusedSave, EveryWritingCommandSaysTheSaveFailedAndKeepsWhatWasTyped)
{
    PALVENORA_REQUIRE_BACKEND(GetParam().backend);
    apptest::WiredProgram program(options());
    ASSERT_TRUE(program.start());
    ASSERT_NO_FATAL_FAILURE(fillData());
    ASSERT_NO_FATAL_FAILURE(runStatistics(program));
    RefusedWrites refused(GetParam().backend, server.get());

    ASSERT_NO_FATAL_FAILURE(expectEachSaysTheSaveFailed(program, allWriteCases()));
}

// Yesterday's punches of people 1 to 3 on the simulated terminal.
void addPunches(simterminal::SimTerminal &sim)
{
    // Three punches, one per person: i = 2 gives user 3 at 07:02 yesterday.
    std::vector<terminals::AttendanceRecord> punches(3);
    for (size_t i = 0; i < punches.size(); ++i) {
        punches[i].userId = 1 + i;
        punches[i].seconds = terminals::RecordSeconds(QDateTime(QDate::currentDate().addDays(-1), QTime(7, int(i))));
        punches[i].verifyMode = 1;
    }
    sim.addRecords(punches);
}

// The program's terminal 1 is the simulated one, machine number 7.
void useTerminal(quint16 port)
{
    // Terminal 1 gets machine number 7 and the simulator's port, and the terminal list is filled
    // again so the window uses them.
    exec(QStringLiteral("UPDATE FingerClient SET Clientid = '7', CommPort = '%1' WHERE ClientNumber = 1").arg(port));
    core::runHook(core::startupHooks().fillMachineList);
}

// A terminal's punches and people that the database refuses are said as not stored; no download
// or backup is said to have worked.
TEST_P(RefusedSave, WhatATerminalSendsIsSaidNotStored)
{
    PALVENORA_REQUIRE_BACKEND(GetParam().backend);
    simterminal::SimHost host; // outlives the program's links
    // The simulator is set up before the program starts: three new punches, user 30 only on the
    // terminal, and user 1 with one template of kFingerTemplateBytes bytes.
    auto sim = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *terminal = testsupport::startGateTerminal(host, sim);
    ASSERT_NE(terminal, nullptr);
    addPunches(*sim);
    sim->withState([](simterminal::SimState &st) {
        st.users[30].id = 30;
        st.users[30].name = QByteArray("Terminal only");
        st.users[1].id = 1;
        st.templates[{1, 1}] = QByteArray(terminals::kFingerTemplateBytes, 't');
    });

    apptest::WiredProgram program(options());
    ASSERT_TRUE(program.start());
    ASSERT_NO_FATAL_FAILURE(fillData());
    // The terminal is pointed at the simulator while writes still work; the refusal starts right
    // after.
    ASSERT_NO_FATAL_FAILURE(useTerminal(terminal->port()));
    RefusedWrites refused(GetParam().backend, server.get());

    ASSERT_NO_FATAL_FAILURE(expectEachSaysTheSaveFailed(program, terminalCases()));
    EXPECT_EQ(sim->snapshot().newRecordCount(), 3) << "the punches not stored stay new on the terminal";
}

// The punches of a date range, asked of a model that answers the query ("K8 PRO": the other rows'
// "K8" is refused it before anything is read), are said as not stored.
TEST_P(RefusedSave, QueriedPunchesAreSaidNotStored)
{
    PALVENORA_REQUIRE_BACKEND(GetParam().backend);
    simterminal::SimHost host; // outlives the program's links
    auto sim = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *terminal = testsupport::startGateTerminal(host, sim);
    ASSERT_NE(terminal, nullptr);
    // The model is set before the program starts and before any punches are added.
    sim->withState([](simterminal::SimState &st) { st.model = QStringLiteral("K8 PRO"); });
    addPunches(*sim);

    apptest::WiredProgram program(options());
    ASSERT_TRUE(program.start());
    ASSERT_NO_FATAL_FAILURE(fillData());
    ASSERT_NO_FATAL_FAILURE(useTerminal(terminal->port()));
    RefusedWrites refused(GetParam().backend, server.get());

    const WriteCase query = {"download the punches of a date range",
                             [](core::TFrmMain &w, apptest::WiredProgram &program, Typed &) {
                                 // The range runs from yesterday to today, which holds the three
                                 // punches addPunches adds.
                                 const core::TerminalRecordQuery range = w.terminalRecordQuery();
                                 range.from->setDate(QDate::currentDate().addDays(-1));
                                 range.to->setDate(QDate::currentDate());
                                 terminalCommand(w, program, "S_ReadRecord");
                             },
                             {"Message", "RecordStoreFailed"}};
    // The single case runs through the same checks as the case tables.
    ASSERT_NO_FATAL_FAILURE(expectEachSaysTheSaveFailed(program, {query}));
}

// Punches and people on a USB disk that the database refuses are said as not stored; the disk
// keeps every file as it was.
TEST_P(RefusedSave, WhatAUsbDiskHoldsIsSaidNotStored)
{
    PALVENORA_REQUIRE_BACKEND(GetParam().backend);
    using Disk = testsupport::UsbDiskFixture;
    apptest::WiredProgram::Options withDisk = options();
    // The program starts with the test's USB disk attached, and the disk's files are written
    // before the refusal starts.
    withDisk.usbDiskAttached = true;
    apptest::WiredProgram program(withDisk);
    ASSERT_TRUE(program.start());
    ASSERT_NO_FATAL_FAILURE(fillData());
    const Disk &disk = program.usbDisk();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // The terminal's record file holds two punches, person 1 at 07:00 and person 2 at 07:01
    // yesterday; records.csv holds a header line and one row.
    disk.write(QStringLiteral("7/BAK.KQ"),
               Disk::recordsFile({{1, QDateTime(yesterday, QTime(7, 0))}, {2, QDateTime(yesterday, QTime(7, 1))}}));
    disk.write(QStringLiteral("records.csv"),
               "h1,h2\n1,1,3,P3,1," + yesterday.toString(Qt::ISODate).toLatin1() + ",07:02:00\n");
    // The people file lists person 1 under a new name and person 40, who exists only on the disk;
    // the template file holds one template for person 40.
    disk.write(QStringLiteral("BAK.YG5"),
               Disk::userFile(Disk::UserLayout::Yg5,
                              {{1, {}, {}, QStringLiteral("P1 new")}, {40, {}, {}, QStringLiteral("Disk only")}}));
    disk.write(QStringLiteral("BAK.ZW"),
               Disk::templateFile(Disk::TemplateLayout::Finger338,
                                  {{40, 0, Disk::templateBytes(Disk::TemplateLayout::Finger338, 't')}}));
    // Each file's bytes are kept, with an unreadable file kept as empty, to compare with the disk
    // after the cases.
    std::map<QString, QByteArray> before;
    for (const QString &file : disk.allFiles())
        before[file] = disk.read(file).value_or(QByteArray());
    RefusedWrites refused(GetParam().backend, server.get());

    ASSERT_NO_FATAL_FAILURE(expectEachSaysTheSaveFailed(program, usbDiskCases()));
    std::map<QString, QByteArray> after;
    for (const QString &file : disk.allFiles())
        after[file] = disk.read(file).value_or(QByteArray());
    // Every file has to be unchanged, and no file may have been added or removed.
    EXPECT_TRUE(after == before) << "the disk's files changed";
}

// Each backend runs in both languages, four runs in all.
INSTANTIATE_TEST_SUITE_P(Program, RefusedSave,
                         ::testing::Values(Param{Backend::Sqlite, "English"}, Param{Backend::Postgres, "English"},
                                           Param{Backend::Sqlite, "Chinese"}, Param{Backend::Postgres, "Chinese"}),
                         [](const auto &info) {
                             // The run's name is the backend's name followed by the language, such
                             // as backendName(Sqlite) then "English".
                             return testsupport::backendName(info.param.backend) + info.param.language;
                         });

} // namespace
