// The access page through the real main window offscreen: a zone and a group edited, a person
// moved into the group, and the whole sent to a simulated terminal over TCP with batch code 10.
// Taking people out of the always-closed group asks first.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/ChildLookup.h"
#include "support/GateTerminal.h"
#include "support/QtPrinters.h"
#include "support/forms/ChooseLanguage.h"
#include "support/forms/MainWindowTest.h"
#include "support/simterminal/SimHost.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/forms/access/AccessPage.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace terminals;
using testsupport::child;

// Fixture that starts the main window with a simulated gate terminal listening over TCP. It seeds
// three people, each with a UserPower row on client 1, and opens the access page through its
// ribbon command, so the page sits inside the real window. The tests then drive the page's widgets
// directly.
class AccessPageWindow : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Written before startUp so the page comes up with the Chinese group names that the tests
        // compare against.
        core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("Chinese"));
        // The server must be up first, because its port goes into the terminal row registered
        // below.
        server = testsupport::startGateTerminal(host, sim);
        ASSERT_NE(server, nullptr);

        // Built on the window before startUp; TearDown releases it before the base class tears the
        // window down.
        side = std::make_unique<TerminalSide>(*window);
        ASSERT_NO_FATAL_FAILURE(startUp());
        // The operator sees departments 0 and 1 only, so person 23, placed in department 2 below,
        // stays out of the page's people lists.
        core::LoginUser.DeptList = QStringLiteral("0,1");

        ASSERT_TRUE(testsupport::registerGateTerminal(core::DM->ADOConnection1(), server->port(), core::LoginUser.OPid));
        exec(QStringLiteral("insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Elsewhere', 0)"));
        // Seeds person 21 in department 1 and group 1, person 22 in department 1 and group 0, and
        // person 23 in department 2 and group 1.
        for (const auto &[id, dept, group] : {std::tuple{"21", 1, 1}, std::tuple{"22", 1, 0}, std::tuple{"23", 2, 1}}) {
            exec(QStringLiteral("insert into Userinfo (Userid, Name, Deptid, Groupid) values (?, ?, ?, ?)"),
                 {QString::fromLatin1(id), QStringLiteral("Person ") + QString::fromLatin1(id), dept, group});
            exec(QStringLiteral("insert into UserPower (Userid, ClientNumber, PowerFlag) values (?, 1, 0)"), {QString::fromLatin1(id)});
        }
        window->show();
        // Exactly one terminal, the simulated one, must be listed before the page opens.
        ASSERT_EQ(side->machineList().rowCount(), 1);

        window->command(QStringLiteral("S_AccessSet"))->trigger();
        // The page is found by object name, since it was opened through the window's command
        // rather than built here.
        page = child<TAccessPage>(*window, "AccessPage");
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        side.reset();
        MainWindowTest::TearDown();
    }

    // Runs one statement with positional bindings. A failure is recorded as fatal with the
    // driver's error text and returns from this helper.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(core::DM->ADOConnection1());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Returns -1 when the query fails or the person is missing, so a missing row never reads as
    // group 0.
    int groupOf(const char *userid)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        q.prepare(QStringLiteral("select Groupid from Userinfo where Userid = ?"));
        q.addBindValue(QString::fromLatin1(userid));
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    // setCurrentIndex does not emit clicked, so the signal is emitted by hand to reach the page's
    // click handler.
    static void click(QListView *list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->setCurrentIndex(index);
        emit list->clicked(index);
    }
    // The operator's choice in the ribbon's language list.
    void chooseLanguage(const QString &language) { testsupport::chooseLanguage(*window, language); }
    // First-column text of a row, for example "5-Day" once zone 5's memo is saved.
    static QString itemText(QListView *list, int row) { return list->model()->index(row, 0).data().toString(); }
    // Selects the people with these ids in a people view.
    static void select(QTreeView *view, const QStringList &ids)
    {
        view->clearSelection();
        const QAbstractItemModel *model = view->model();
        // Matches on the UserRole id; group nodes whose id is not listed stay unselected.
        const auto visit = [&](const QModelIndex &index) {
            if (ids.contains(index.data(Qt::UserRole).toString()))
                view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        // Two levels are visited: top-level nodes and their direct children. Deeper rows are never
        // reached.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex top = model->index(row, 0);
            visit(top);
            for (int c = 0; c < model->rowCount(top); ++c)
                visit(model->index(c, 0, top));
        }
    }
    // Collects ids in view order. Top-level nodes without an id, such as group headers, are
    // skipped, but every child's id is taken as it stands.
    static QStringList people(QTreeView *view)
    {
        QStringList ids;
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex top = model->index(row, 0);
            if (const QString id = top.data(Qt::UserRole).toString(); !id.isEmpty())
                ids << id;
            for (int c = 0; c < model->rowCount(top); ++c)
                ids << model->index(c, 0, top).data(Qt::UserRole).toString();
        }
        return ids;
    }

    simterminal::SimHost host;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *server = nullptr;
    std::unique_ptr<TerminalSide> side;
    TAccessPage *page = nullptr;
};

TEST_F(AccessPageWindow, ZoneGroupMemberAndTransferToTheTerminal)
{
    // The page opens on zone 1 and group 2, with the terminal list docked above it.
    EXPECT_TRUE(page->isVisibleTo(window.get()));
    EXPECT_EQ(window->terminalListPanel().panel->parentWidget(), page->pnl1);
    // 32 zones, numbered from 1 in their texts, so row 4 is zone 5.
    EXPECT_EQ(page->T_xm2->model()->rowCount(), 32);
    EXPECT_EQ(page->T_xm3->currentIndex().row(), 2);
    EXPECT_EQ(itemText(page->T_xm3, 1), QStringLiteral("1-常开组"));

    // Zone 5: Monday 08:30-17:45; saved when the next zone is shown.
    click(page->T_xm2, 4);
    page->T_Memo->setText(QStringLiteral("Day"));
    page->times[0]->setText(QStringLiteral("08:30"));
    page->times[1]->setText(QStringLiteral("17:45"));
    click(page->T_xm2, 0);
    EXPECT_EQ(itemText(page->T_xm2, 4), QStringLiteral("5-Day"));
    EXPECT_EQ(page->C_Time[0]->itemText(5), QStringLiteral("5-Day"));

    // Group 3 takes zone 5.
    click(page->T_xm3, 3);
    EXPECT_TRUE(page->GroupBox25->isEnabled());
    page->T_Memo2->setText(QStringLiteral("Office"));
    // Group 3 is never saved explicitly here; the snapshot below shows it was saved when the
    // update was sent.
    page->C_Time[0]->setCurrentIndex(5);

    // Person 21 joins group 3; person 23 of another department is never listed.
    EXPECT_EQ(people(page->cxGrid16), (QStringList{QStringLiteral("22"), QStringLiteral("21")}));
    select(page->cxGrid16, {QStringLiteral("21")});
    // The move goes straight to the database, with no separate save step.
    page->Button25->click();
    EXPECT_EQ(groupOf("21"), 3);
    EXPECT_EQ(people(page->cxGrid15), QStringList{QStringLiteral("21")});

    // The spy is attached before sending, so an early finish is not missed.
    QSignalSpy finished(&side->jobs(), &TerminalJobRunner::finished);
    // Sending asks a question first; it is answered yes.
    ui.setNextAnswer(true);
    page->S_UpdateAccess->click();
    // wait() returns false if the signal arrived before waiting began, so a non-empty spy also
    // passes.
    ASSERT_TRUE(finished.wait(15000) || !finished.isEmpty());

    const simterminal::SimState s = sim->snapshot();
    ASSERT_EQ(s.accessZones.count(5), 1u);
    // Only the first four bytes of zone 5's stored record are compared.
    EXPECT_EQ(s.accessZones.at(5).left(4), QByteArray::fromHex("081e112d"));
    ASSERT_EQ(s.accessGroups.count(3), 1u); // the group shown was saved before sending
    EXPECT_EQ(s.accessGroups.at(3), QByteArray::fromHex("05000000"));
    EXPECT_EQ(s.users.count(21), 1u);
    // The completion line must appear exactly once; on failure every progress line is printed,
    // joined by '|'.
    EXPECT_EQ(ui.progressLines.filter(QStringLiteral("更新门禁设置完成")).size(), 1) << ui.progressLines.join('|').toStdString();
}

TEST_F(AccessPageWindow, AChangeOfLanguageRelistsTheGroupTextsAndKeepsWhatIsEdited)
{
    click(page->T_xm3, 3);
    page->C_Time[1]->setCurrentIndex(2); // chosen, not saved yet
    // Texts of the people tree's top-level nodes, that is, its group headers.
    const auto nodeTexts = [this] {
        QStringList texts;
        const QAbstractItemModel *model = page->cxGrid16->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    };
    ASSERT_TRUE(nodeTexts().contains(QStringLiteral("0-常闭组")));

    chooseLanguage(QStringLiteral("English"));
    EXPECT_EQ(itemText(page->T_xm3, 0), QStringLiteral("0-Normally closed group"));
    EXPECT_EQ(itemText(page->T_xm3, 1), QStringLiteral("1-Normally open group"));
    EXPECT_TRUE(nodeTexts().contains(QStringLiteral("0-Normally closed group")));
    EXPECT_TRUE(nodeTexts().contains(QStringLiteral("1-Normally open group")));
    // Relisting keeps the shown group and the unsaved combo choice. A count of 33 means the combo
    // was refilled rather than appended to.
    EXPECT_EQ(page->T_xm3->currentIndex().row(), 3);
    EXPECT_EQ(page->C_Time[1]->currentIndex(), 2);
    EXPECT_EQ(page->C_Time[1]->count(), 33) << "the empty choice and zones 1-32, once";

    chooseLanguage(QStringLiteral("Chinese"));
    EXPECT_EQ(itemText(page->T_xm3, 0), QStringLiteral("0-常闭组"));
}

TEST_F(AccessPageWindow, TakingPeopleOutOfTheClosedGroupAsksFirst)
{
    click(page->T_xm3, 0);
    // Group 0, the always-closed group, cannot be edited.
    EXPECT_FALSE(page->GroupBox25->isEnabled());
    ASSERT_EQ(people(page->cxGrid15), QStringList{QStringLiteral("22")});

    select(page->cxGrid15, {QStringLiteral("22")});
    // Declining must leave person 22 in group 0. The question names group 1 by its listed text.
    ui.setNextAnswer(false);
    page->Button26->click();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_TRUE(ui.questions()[0].message.contains(QStringLiteral("1-常开组")));
    EXPECT_EQ(groupOf("22"), 0);

    ui.setNextAnswer(true);
    // Answered yes this time, and person 22 ends up in group 1.
    page->Button28->click();
    EXPECT_EQ(groupOf("22"), 1);

    // Out of any other group into the closed one, without a question.
    click(page->T_xm3, 1);
    // Group 1 now holds 21 and 22 from the visible departments. Emptying it into group 0 asks
    // nothing, so the question count stays at 2.
    page->Button28->click();
    EXPECT_EQ(ui.questions().size(), 2u);
    EXPECT_EQ(groupOf("21"), 0);
    EXPECT_EQ(groupOf("22"), 0);
    EXPECT_EQ(groupOf("23"), 1); // another department's person stays
}

TEST_F(AccessPageWindow, AddingWithoutASelectionMovesTheCurrentRowOnly)
{
    click(page->T_xm3, 5);
    QTreeView *others = page->cxGrid16;
    others->clearSelection();
    const QModelIndex openGroup = others->model()->index(1, 0); // group 1: person 21
    // NoUpdate sets the current row but keeps the selection empty, so the add falls back to the
    // current row alone.
    others->selectionModel()->setCurrentIndex(others->model()->index(0, 0, openGroup), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(others->selectionModel()->selectedRows().isEmpty());
    page->Button25->click();
    EXPECT_EQ(groupOf("21"), 5);
    EXPECT_EQ(groupOf("22"), 0);
    EXPECT_TRUE(ui.questions().empty());

    // Clicking the always-open group and then another one writes no row for it.
    click(page->T_xm3, 1);
    click(page->T_xm3, 3);
    QSqlQuery q(core::DM->ADOConnection1());
    // Leaving group 1 must not have written an AccessGroup row for it.
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from AccessGroup where AccessGroupid = 1")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

} // namespace
