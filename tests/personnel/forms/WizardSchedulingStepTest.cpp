// The setup wizard's scheduling step through the real wizard, on SQLite and PostgreSQL, in English
// and Chinese: a shift's days that the grid shows but the database does not hold are offered for
// saving whenever the step is left, and the staff page's Add says why it did nothing or what it
// did, the list still showing everybody's schedule.

#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/SetupWizard.h"
#include "personnel/wizard/WizardDatabase.h"
#include "support/ChildLookup.h"
#include "support/QueryRows.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/forms/ProgramState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace personnel;
using testsupport::Backend;
using testsupport::child;

namespace {

// What the operator reads, in the language of the wizard.
struct Texts {
    const char *language;
    QString notSaved;    // the shift "Standard" with unsaved changes
    QString notAdded;    // a grid never added, named "Night"
    QString needsName;   // a grid never added, without a name
    QString nobody;      // Add with nobody selected
    QString shiftDone;   // "Standard" for two people (the dates follow)
    QString periodDone;  // "Day" for two people
    QString intelligent; // the Schedule column of intelligent scheduling
    QString caption;     // the boxes' title
};

const Texts kEnglish{
    "English",
    QStringLiteral("The changes to the shift \"Standard\" are not saved. Save them before leaving this step?"),
    QStringLiteral("The shift \"Night\" in the day grid is not added yet. Add it before leaving this step?"),
    QStringLiteral(
        "The shift in the day grid has no name and is not saved. Type its name and press Add or Modify, or clear the periods."),
    QStringLiteral("Please select the people to schedule first."),
    QStringLiteral("The shift \"Standard\" from %1 to %2 is assigned to the selected people (2)."),
    QStringLiteral("The period \"Day\" is added to the intelligent scheduling of the selected people (2)."),
    QStringLiteral("Automatic scheduling"),
    QStringLiteral("Information")};
const Texts kChinese{"Chinese",
                     QStringLiteral("班次“Standard”的修改尚未保存，离开本步骤前是否保存？"),
                     QStringLiteral("表格中的班次“Night”尚未增加，离开本步骤前是否增加？"),
                     QStringLiteral("表格中的班次没有名称，尚未保存。请输入班次名称后按“增加”或“修改”，或清空时间段。"),
                     QStringLiteral("请先选择要进行排班的人员！"),
                     QStringLiteral("班次“Standard”（%1至%2）已安排给所选的员工（2人）。"),
                     QStringLiteral("时间段“Day”已加入所选员工（2人）的智能排班。"),
                     QStringLiteral("智能排班"),
                     QStringLiteral("系统提示")};

using Param = std::tuple<Backend, const Texts *>;

// The wizard walked to its scheduling step on a database of the backend: a company, the
// department Sales and in it the people 101 and 102, a period "Day" (08:00-17:00).
class WizardSchedulingStepTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(backend());
        testsupport::resetProgramState();
        core::setCurrentLanguage(QLatin1String(texts().language));
        s = std::make_unique<testsupport::SchemaDatabase>(backend()); // its folder is the program folder
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        // The boxes' captions, as the start reads them from the program folder's language file.
        core::LoadLanguageGlobals();
        wizard = std::make_unique<TFrmGuid>(SetupWizardPages(QLatin1String(texts().language)));
        wizard->setBeforeStep(PrepareWizardStep);
        wizard->setAnimated(false);
        wizard->show();
        child<QLineEdit>(*wizard, "edt3", "FrmGSset")->setText(QStringLiteral("Acme"));
        child<QLineEdit>(*wizard, "edt6", "FrmGSset")->setText(QStringLiteral("a@acme.example"));
        child<QLineEdit>(*wizard, "edt1", "FrmGSset")->setText(QStringLiteral("Ann"));
        child<QLineEdit>(*wizard, "edt9", "FrmGSset")->setText(QStringLiteral("Utopia"));
        next(2);
        if (backend() == Backend::Postgres) {
            const core::DbConnectionInfo server = s->info();
            child<QRadioButton>(*wizard, "rb2")->click();
            child<QLineEdit>(*wizard, "edtDB_2")->setText(server.host);
            child<QLineEdit>(*wizard, "edtDB_5")->setText(QString::number(server.port));
            child<QLineEdit>(*wizard, "edtDB_3")->setText(server.user);
            child<QLineEdit>(*wizard, "edtDB_4")->setText(server.password);
            child<QRadioButton>(*wizard, "rb3")->click();
            auto *names = child<QComboBox>(*wizard, "cbb1");
            const int listed = names->findText(server.database);
            ASSERT_GE(listed, 0);
            names->setCurrentIndex(listed);
            emit names->activated(listed);
        }
        next(3);
        child<QPushButton>(*wizard, "btn1", "FrmBMset")->click();
        child<QLineEdit>(*wizard, "edt1", "FrmBMset")->setText(QStringLiteral("Sales"));
        child<QPushButton>(*wizard, "btn3", "FrmBMset")->click();
        next(4);
        ASSERT_TRUE(
            QSqlQuery(WizardDatabase())
                .exec(
                    "insert into Userinfo (Userid, UserCode, Name, Deptid) select '101', '101', 'Amy', Deptid from Dept "
                    "where DeptName = 'Sales' union all select '102', '102', 'Bob', Deptid from Dept where DeptName = 'Sales'"));
        next(5);
        next(6);
        const char *names[] = {"T_Name4", "T_intime", "T_outtime", "T_in1", "T_in2", "T_out1", "T_Out2", "T_long"};
        const char *fields[] = {"Day", "08:00", "17:00", "07:00", "09:00", "16:00", "19:00", "540"};
        for (size_t i = 0; i < std::size(names); ++i)
            child<QLineEdit>(*wizard, names[i], "FrmPBset")->setText(QLatin1String(fields[i]));
        child<QPushButton>(*wizard, "Time_Add", "FrmPBset")->click();
        ASSERT_EQ(rows("select Timename from TimeTable"), QStringList{"Day"});
        tabs()->setCurrentIndex(1);
    }
    void TearDown() override
    {
        wizard.reset();
        CloseWizardDatabase();
        core::setCurrentLanguage(QString());
        core::LoadLanguageGlobals();
    }

    static Backend backend() { return std::get<0>(GetParam()); }
    static const Texts &texts() { return *std::get<1>(GetParam()); }

    void next(int expectedStep)
    {
        wizard->btn1Click();
        ASSERT_EQ(wizard->currentStep(), expectedStep) << ui.infoMessages().join('\n').toStdString();
    }
    QTabWidget *tabs() { return child<QTabWidget>(*wizard, "PageControl4"); }
    QStringList rows(const QString &sql) { return testsupport::queryRows(WizardDatabase(), sql); }
    QStringList storedDays(const QString &shift)
    {
        return rows("select t.BeginDay from Schtime t join Schedule s on s.Schid = t.Schid where s.Schname = '" + shift
                    + "' order by t.BeginDay");
    }

    // The name typed and Add pressed, as an operator does before filling the days.
    void addShift(const QString &name)
    {
        child<QLineEdit>(*wizard, "B_name", "FrmPBset")->setText(name);
        child<QPushButton>(*wizard, "Shift_Add", "FrmPBset")->click();
    }
    // "Day" put on Monday to Friday through the day grid's pop-up menu.
    void putDayOnWeekdays()
    {
        auto *days = child<QTableWidget>(*wizard, "B_List", "FrmPBset");
        days->clearSelection();
        for (int row = 1; row <= 5; ++row)
            days->selectionModel()->select(days->model()->index(row, 1), QItemSelectionModel::Select);
        auto *menu = child<QMenu>(*wizard, "pm1");
        emit menu->aboutToShow();
        for (QAction *action : menu->actions())
            if (action->menu())
                for (QAction *period : action->menu()->actions())
                    if (period->text() == QStringLiteral("Day"))
                        return period->trigger();
        ADD_FAILURE() << "no period Day in the menu";
    }
    QString lastQuestion() const { return ui.questions().empty() ? QString() : ui.questions().back().message; }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<TFrmGuid> wizard;
};

const QStringList kWeekdays{"1", "2", "3", "4", "5"};

// An operator's steps: "Standard" added with an empty week, then Day on Monday to Friday, Next and
// Finish. The operator is asked, says OK, and the five days are stored; coming back and leaving
// again asks nothing, the editor now showing what is stored.
TEST_P(WizardSchedulingStepTest, DaysPutOnAnAddedShiftAreOfferedAtNextAndStored)
{
    addShift(QStringLiteral("Standard"));
    ASSERT_EQ(rows("select Schname from Schedule"), QStringList{"Standard"});
    putDayOnWeekdays();
    ui.setNextAnswer(true);
    next(7);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(lastQuestion(), texts().notSaved);
    EXPECT_EQ(ui.questions().back().caption, texts().caption);
    EXPECT_EQ(storedDays(QStringLiteral("Standard")), kWeekdays);

    wizard->btn3Click();
    ASSERT_EQ(wizard->currentStep(), 6);
    next(7);
    EXPECT_EQ(ui.questions().size(), 1u) << "nothing left unsaved";
    wizard->btn1Click(); // Finish
    EXPECT_TRUE(wizard->completed());
    EXPECT_EQ(storedDays(QStringLiteral("Standard")), kWeekdays);
}

// Every way of leaving the step asks: Cancel keeps the wizard on the step with nothing written,
// OK stores the days and leaves.
TEST_P(WizardSchedulingStepTest, EveryWayOfLeavingAsksAndCancelStaysWithNothingWritten)
{
    struct Way {
        const char *name;
        std::function<void(TFrmGuid &)> leave;
        int stepAfter; // 0: the wizard closed
    };
    const Way ways[] = {{"Next", [](TFrmGuid &w) { w.btn1Click(); }, 7},
                        {"Back", [](TFrmGuid &w) { w.btn3Click(); }, 5},
                        {"closing", [](TFrmGuid &w) { w.reject(); }, 0}};
    addShift(QStringLiteral("Standard"));
    putDayOnWeekdays();
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        const auto asked = ui.questions().size();
        ui.setNextAnswer(false);
        way.leave(*wizard);
        EXPECT_EQ(ui.questions().size(), asked + 1);
        EXPECT_EQ(lastQuestion(), texts().notSaved);
        EXPECT_EQ(wizard->currentStep(), 6);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_TRUE(storedDays(QStringLiteral("Standard")).isEmpty());
    }
    const Way &close = ways[2];
    ui.setNextAnswer(true);
    close.leave(*wizard);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->completed());
    EXPECT_EQ(storedDays(QStringLiteral("Standard")), kWeekdays);
}

// Days never added as a shift: offered as the named shift; without a name the operator is told
// what to do and stays.
TEST_P(WizardSchedulingStepTest, AGridNeverAddedIsOfferedAsANewShiftOrNamedAsUnsaved)
{
    putDayOnWeekdays();
    const auto asked = ui.questions().size();
    wizard->btn1Click();
    EXPECT_EQ(wizard->currentStep(), 6);
    EXPECT_EQ(ui.questions().size(), asked);
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_EQ(ui.infos().back().message, texts().needsName);
    EXPECT_EQ(ui.infos().back().caption, texts().caption);

    child<QLineEdit>(*wizard, "B_name", "FrmPBset")->setText(QStringLiteral("Night"));
    ui.setNextAnswer(true);
    next(7);
    EXPECT_EQ(lastQuestion(), texts().notAdded);
    EXPECT_EQ(storedDays(QStringLiteral("Night")), kWeekdays);
}

// The staff page's Add in both groups: nobody selected is said and nothing stored; the selected
// people get the shift or the period, the box says so and the Schedule column shows it.
TEST_P(WizardSchedulingStepTest, StaffAddSaysWhyOrWhatAndTheListKeepsShowingTheSchedule)
{
    addShift(QStringLiteral("Standard"));
    tabs()->setCurrentIndex(2);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    const QString shiftDone =
        texts().shiftDone.arg(first.toString(Qt::ISODate), first.addYears(10).toString(Qt::ISODate));
    struct Group {
        const char *name;
        bool intelligent;
        const char *combo, *item, *add;
        QString done, column;
        const char *stored;
    };
    const Group groups[] = {
        {"shift", false, "C_bc", "Standard", "C_Add", shiftDone, QStringLiteral("Standard"),
         "select i.Userid, i.ClassFlag from Usershift u join Userinfo i on i.Userid = u.Userid order by i.Userid"},
        {"period", true, "B_sd", "Day", "btnB_Add", texts().periodDone, texts().intelligent,
         "select i.Userid, i.ClassFlag from UserAutoClass a join Userinfo i on i.Userid = a.Userid order by i.Userid"},
    };
    auto *people = child<QTableWidget>(*wizard, "cxGridDBTableView11");
    auto *all = child<QCheckBox>(*wizard, "chk1");
    for (const Group &g : groups) {
        SCOPED_TRACE(g.name);
        if (child<QCheckBox>(*wizard, "chk2")->isChecked() != g.intelligent)
            child<QCheckBox>(*wizard, "chk2")->click();
        auto *combo = child<QComboBox>(*wizard, g.combo);
        combo->setCurrentIndex(combo->findText(QLatin1String(g.item)));
        ASSERT_GE(combo->currentIndex(), 0);
        if (all->isChecked())
            all->click();
        people->clearSelection();
        const auto said = ui.infos().size();
        child<QPushButton>(*wizard, g.add)->click();
        ASSERT_EQ(ui.infos().size(), said + 1);
        EXPECT_EQ(ui.infos().back().message, texts().nobody);
        EXPECT_EQ(ui.infos().back().caption, texts().caption);
        EXPECT_TRUE(rows(QLatin1String(g.stored)).isEmpty());

        all->click();
        child<QPushButton>(*wizard, g.add)->click();
        ASSERT_EQ(ui.infos().size(), said + 2);
        EXPECT_EQ(ui.infos().back().message, g.done);
        const QString flag = g.intelligent ? QStringLiteral("2") : QStringLiteral("1");
        EXPECT_EQ(rows(QLatin1String(g.stored)), QStringList({"101|" + flag, "102|" + flag}));
        ASSERT_EQ(people->rowCount(), 2);
        for (int r = 0; r < people->rowCount(); ++r)
            EXPECT_EQ(people->item(r, 3)->text(), g.column) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Wizard, WizardSchedulingStepTest,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::Values(&kEnglish, &kChinese)),
                         [](const ::testing::TestParamInfo<Param> &info) {
                             return testsupport::backendName(std::get<0>(info.param))
                                 + std::get<1>(info.param)->language;
                         });

} // namespace
