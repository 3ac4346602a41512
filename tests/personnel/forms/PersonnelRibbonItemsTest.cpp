// The personnel tab's ribbon carries the ten-finger button and the selection items beside the
// grid's pop-up menu; each showing of the window sets the ten-finger button from the settings and
// the system-parameter page orders the export's rows as the export writes them.

#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/operators/LoginUser.h"
#include "core/settings/BaseSet.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/SettingsPages.h"
#include "personnel/forms/SystemParamsPage.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Each test starts from the real main window with the department trees, the personnel page and the
// settings pages installed, three people in department 1, and the window already shown.
class PersonnelRibbonItemsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The pages are installed before startUp(), so the window starts up with their commands
        // and ribbon items already in place.
        InstallDeptTrees(*window);
        page = InstallPersonnelPage(*window, {});
        pages = InstallSettingsPages(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        // The operator's department list takes in department 1, so the search below finds exactly
        // the three rows inserted here.
        core::LoginUser.DeptList = QStringLiteral("0,1");
        for (const char *id : {"1", "2", "3"})
            exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('%1', 'P%1', 1)")
                     .arg(QLatin1String(id)));
        // The window is shown only after the rows exist; hide() and show() in the tests then give
        // a fresh showing with new settings.
        window->show();
    }

    // The ribbon's button for a command, on the personnel tab.
    QToolButton *ribbonButton(const QString &command) const
    {
        // The match is on the QAction pointer itself: a ribbon button counts only when its default
        // action is the very action the window registers under that command name.
        for (QToolButton *button : window->ribbon().findChildren<QToolButton *>())
            if (button->defaultAction() == window->command(command))
                return button;
        // A null result means no ribbon button carries the action; each caller asserts against
        // null before it clicks.
        return nullptr;
    }

    PersonnelPage *page = nullptr;
    // Kept so a test can reach the system-parameter page through pages.systemParams.
    SettingsPages pages;
};

TEST_F(PersonnelRibbonItemsTest, TheRibbonSelectsAndShowsTenFingersAsThePopUpDoes)
{
    QTableView *grid = window->personnelArea().people;
    // The search fills the grid first; selecting all or none is only checked against real rows.
    window->command(cmd::S_SearchU)->trigger();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // The pop-up menu is looked up by object name among the grid's children.
    QMenu *popUp = grid->findChild<QMenu *>(QStringLiteral("dxPopupMenu3"));
    ASSERT_NE(popUp, nullptr);
    for (const QString &name : {cmd::S_TenFinger, cmd::S_AllU, cmd::S_NoneU}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(ribbonButton(name), nullptr);
        // The same action object sits in the pop-up's list and behind the ribbon button, so a
        // change to one is a change to both.
        EXPECT_TRUE(popUp->actions().contains(window->command(name))) << "one item in both places";
        EXPECT_TRUE(window->command(name)->isEnabled());
    }

    window->command(cmd::S_AllU)->trigger();
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 3);
    window->command(cmd::S_NoneU)->trigger();
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 0);

    // The grid column is looked up by name, so the check does not depend on where that column
    // sits.
    const int third = PeopleTableModel::columnOf("cxGrid2DBTableView1Column19");
    QAction *tenFingers = window->command(cmd::S_TenFinger);
    // The action must start checked, so that the click below turns the view off and the column is
    // then hidden.
    ASSERT_TRUE(tenFingers->isChecked());
    ribbonButton(cmd::S_TenFinger)->click();
    EXPECT_FALSE(tenFingers->isChecked());
    EXPECT_TRUE(grid->isColumnHidden(third));
    // The default passed is true, so a key that was never written would fail this check; only a
    // stored false passes.
    EXPECT_FALSE(window->attIni().readBool("FormSetting", "ViewTenFinger", true));
}

TEST_F(PersonnelRibbonItemsTest, EachShowingTakesTheTenFingerSetting)
{
    QTableView *grid = window->personnelArea().people;
    const int third = PeopleTableModel::columnOf("cxGrid2DBTableView1Column19");
    // The value false comes first, so each pass flips the state left by the one before it and a
    // showing that ignored the setting would be caught.
    for (const bool view : {false, true}) {
        SCOPED_TRACE(view);
        // Hiding first makes the show() after the new value a fresh showing that reads
        // core::BaseSet again.
        window->hide();
        core::BaseSet.ViewTenFinger = view;
        window->show();
        EXPECT_EQ(window->command(cmd::S_TenFinger)->isChecked(), view);
        EXPECT_EQ(grid->isColumnHidden(third), !view);
    }
}

TEST_F(PersonnelRibbonItemsTest, TheExportRowsFollowTheExportOrder)
{
    TSystemParamsPage &params = *pages.systemParams;
    // qobject_cast gives null when the group box's layout is not a QFormLayout, and the assertion
    // below stops the test in that case.
    auto *rows = qobject_cast<QFormLayout *>(params.GroupBox4->layout());
    ASSERT_NE(rows, nullptr);
    // Returns -1 when the widget is not in the form layout, because getWidgetPosition leaves the
    // row untouched.
    const auto rowOf = [rows](QWidget *widget) {
        int row = -1;
        QFormLayout::ItemRole role{};
        rows->getWidgetPosition(widget, &row, &role);
        return row;
    };
    // The status check box's starting row is the first of the two rows that swap. For example, if
    // it starts at row 4, order 1 puts the terminal check box at 4 and status at 5, and any other
    // order puts status back at 4.
    const int statusFirst = rowOf(params.CB_Status);
    // The sequence 1, 0, 1, 2 moves the rows away, back, away again, and then to 2, which is not 1
    // and so must give the same layout as 0.
    for (const int order : {1, 0, 1, 2}) {
        SCOPED_TRACE(order);
        window->hide();
        core::BaseSet.ExportOrder = order;
        window->show();
        const bool terminalFirst = order == 1;
        EXPECT_EQ(rowOf(terminalFirst ? params.CB_Clientid : params.CB_Status), statusFirst);
        EXPECT_EQ(rowOf(terminalFirst ? params.CB_Status : params.CB_Clientid), statusFirst + 1);
        // Each length field must move with its check box, so it always shares that check box's
        // row.
        EXPECT_EQ(rowOf(params.C_LenClientid), rowOf(params.CB_Clientid)) << "each length stays on its row";
        EXPECT_EQ(rowOf(params.C_LenStatus), rowOf(params.CB_Status));
    }
}

} // namespace
