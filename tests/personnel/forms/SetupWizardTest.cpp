// The first-run wizard: the frame's steps with fake pages (Back, refusals, a database in use,
// leaving early, finishing), the pages of the company, database, departments, employees,
// rules, scheduling and terminals on a fresh SQLite database, the simulated terminal answering the
// search, and the database page on a database that already holds data, on SQLite and PostgreSQL.

#include "personnel/forms/wizard/SetupWizard.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/forms/FileChooser.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/SettingsNotSaved.h"
#include "personnel/forms/wizard/FrmBMset.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/FrmGuideMode.h"
#include "personnel/forms/wizard/FrmYGset.h"
#include "personnel/wizard/WizardDatabase.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "platform/spreadsheet/XlsxWriter.h"
#include "support/ChildLookup.h"
#include "support/ColourContrast.h"
#include "support/QueryRows.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"
#include "support/forms/WhenShown.h"
#include "support/simterminal/SimUdpResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace personnel;
using testsupport::child;

namespace {

// A page that counts its calls and answers as told.
class FakePage : public TFrmGuideMode {
public:
    explicit FakePage(QWidget *parent) : TFrmGuideMode(parent, "FakePage") {}
    void PrepareStep() override { ++prepared; }
    void ApplyStep() override
    {
        ++applied;
        stepResult().CanNext = canNext;
        stepResult().HasData = hasData;
        stepResult().Message = refusal;
    }
    int prepared = 0, applied = 0;
    bool canNext = true, hasData = false;
    QString refusal;
};

class WizardFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetProgramState();
        ini->writeString("System", "firstTime", QString());
        wizard = std::make_unique<TFrmGuid>([this](int step, QWidget *parent) {
            auto *page = new FakePage(parent);
            pages[step] = page;
            return page;
        });
        wizard->setAnimated(false);
        wizard->show();
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<platform::IniFile> ini = core::openAttIni();
    testsupport::ScriptedOperatorUi ui;
    std::map<int, FakePage *> pages;
    std::unique_ptr<TFrmGuid> wizard;
};

TEST_F(WizardFrameTest, BackNeverAppliesAndEveryShowingPreparesAfresh)
{
    ASSERT_EQ(wizard->currentStep(), 1);
    EXPECT_FALSE(child<QPushButton>(*wizard, "btn3")->isEnabled());
    wizard->btn3Click(); // Back on step 1
    EXPECT_EQ(wizard->currentStep(), 1);
    EXPECT_EQ(pages[1]->prepared, 1);

    wizard->btn1Click();
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 3);
    EXPECT_TRUE(child<QPushButton>(*wizard, "btn3")->isEnabled());
    wizard->btn3Click();
    EXPECT_EQ(wizard->currentStep(), 2);
    EXPECT_EQ(wizard->currentPage(), pages[2]);
    EXPECT_EQ(pages[2]->prepared, 2);
    EXPECT_EQ(pages[3]->applied, 0);
    EXPECT_FALSE(wizard->stepResult().CanNext); // cleared before the page's prepare

    // A page that refuses says why and the wizard stays.
    pages[2]->canNext = false;
    pages[2]->refusal = QStringLiteral("not yet");
    wizard->btn1Click();
    EXPECT_EQ(wizard->currentStep(), 2);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("not yet"));
    EXPECT_EQ(ui.infos().back().caption, QStringLiteral("系统提示"));
}

TEST_F(WizardFrameTest, ADatabaseInUseEndsTheWizardAsLeftWithFirstTimeWritten)
{
    wizard->btn1Click();
    pages[2]->hasData = true;
    wizard->btn1Click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(wizard->completed());
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("检测到数据库有数据,向导退出"));
    EXPECT_FALSE(ini->readString("System", "firstTime").isEmpty());
}

TEST_F(WizardFrameTest, ClosingEarlyLeavesAndNextOnTheLastStepCompletes)
{
    wizard->close();
    EXPECT_FALSE(wizard->completed());
    EXPECT_FALSE(ini->readString("System", "firstTime").isEmpty());

    ini->writeString("System", "firstTime", QString());
    TFrmGuid full([](int, QWidget *parent) { return new FakePage(parent); });
    full.setAnimated(false);
    full.show();
    for (int step = 1; step < 7; ++step)
        full.btn1Click();
    ASSERT_EQ(full.currentStep(), 7);
    full.btn1Click(); // the bar runs off the track: done
    EXPECT_FALSE(full.isVisible());
    EXPECT_TRUE(full.completed());
    EXPECT_EQ(full.result(), QDialog::Accepted);
    EXPECT_FALSE(ini->readString("System", "firstTime").isEmpty());
}

TEST_F(WizardFrameTest, TheLastStepsButtonFinishesAndEveryStepNameIsWhole)
{
    core::setCurrentLanguage(QStringLiteral("English"));
    TFrmGuid english([](int, QWidget *parent) { return new FakePage(parent); });
    english.setAnimated(false);
    english.show();
    auto *next = child<QPushButton>(english, "btn1");
    for (int step = 1; step <= 7; ++step) {
        ASSERT_EQ(english.currentStep(), step);
        EXPECT_EQ(next->text(), step == 7 ? QStringLiteral("Finish") : QStringLiteral("Next")) << step;
        for (const char *name : {"lbl3", "lbl4", "lbl5", "lbl6", "lbl7", "lbl8", "lbl9"}) {
            auto *label = child<QLabel>(english, name);
            EXPECT_GE(label->width(), label->sizeHint().width()) << "step " << step << " " << name;
        }
        if (step < 7)
            english.btn1Click();
    }
    english.btn3Click();
    EXPECT_EQ(next->text(), QStringLiteral("Next"));
}

TEST_F(WizardFrameTest, TheAnimatedBarReachesTheFirstStepOnItsTimer)
{
    TFrmGuid animated([](int, QWidget *parent) { return new FakePage(parent); });
    animated.show();
    EXPECT_TRUE(animated.moving());
    EXPECT_FALSE(child<QPushButton>(animated, "btn1")->isEnabled());
    QElapsedTimer waited;
    waited.start();
    while (animated.moving() && waited.elapsed() < 10000)
        QTest::qWait(5);
    EXPECT_EQ(animated.currentStep(), 1);
    EXPECT_TRUE(child<QPushButton>(animated, "btn1")->isEnabled());
}

// The four required company fields and the address of step 1.
void fillCompany(TFrmGuid &wizard)
{
    child<QLineEdit>(wizard, "edt3", "FrmGSset")->setText(QStringLiteral("Acme"));
    child<QLineEdit>(wizard, "edt6", "FrmGSset")->setText(QStringLiteral("a@acme.example"));
    child<QLineEdit>(wizard, "edt1", "FrmGSset")->setText(QStringLiteral("Ann"));
    child<QLineEdit>(wizard, "edt9", "FrmGSset")->setText(QStringLiteral("Utopia"));
    child<QPlainTextEdit>(wizard, "mmo1", "FrmGSset")->setPlainText(QStringLiteral("1 Road"));
}

// The real pages of the steps on the program folder's fresh SQLite database.
class WizardPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetProgramState();
        core::setCurrentLanguage(language);
        core::LoadLanguageGlobals();                         // the boxes' captions, as the start reads them
        QFile::remove(platform::appFile("DB/Palvenora.db")); // the database the wizard makes
        wizard = std::make_unique<TFrmGuid>(SetupWizardPages(QStringLiteral("English")));
        wizard->setBeforeStep(PrepareWizardStep);
        wizard->setAnimated(false);
        wizard->show();
    }
    void TearDown() override
    {
        wizard.reset();
        CloseWizardDatabase();
    }

    QStringList rows(const QString &sql) { return testsupport::queryRows(WizardDatabase(), sql); }
    void addDept(const QString &name)
    {
        child<QPushButton>(*wizard, "btn1", "FrmBMset")->click();
        child<QLineEdit>(*wizard, "edt1", "FrmBMset")->setText(name);
        child<QPushButton>(*wizard, "btn3", "FrmBMset")->click();
    }

    void typePeriod(const QStringList &fields)
    {
        const char *names[] = {"T_Name4", "T_intime", "T_outtime", "T_in1", "T_in2", "T_out1", "T_Out2", "T_long"};
        for (int i = 0; i < fields.size(); ++i)
            child<QLineEdit>(*wizard, names[i], "FrmPBset")->setText(fields[i]);
    }
    // The day grid's pop-up menu as it opens, one of its items chosen.
    void choosePeriodMenu(const QString &item)
    {
        auto *menu = child<QMenu>(*wizard, "pm1");
        emit menu->aboutToShow();
        for (QAction *action : menu->actions()) {
            if (action->text() == item)
                return action->trigger();
            if (action->menu())
                for (QAction *period : action->menu()->actions())
                    if (period->text() == item)
                        return period->trigger();
        }
        ADD_FAILURE() << "no menu item " << item.toStdString();
    }
    void selectDayCells(const std::vector<std::pair<int, int>> &cells)
    {
        auto *days = child<QTableWidget>(*wizard, "B_List", "FrmPBset");
        days->clearSelection();
        for (const auto &[row, column] : cells)
            days->selectionModel()->select(days->model()->index(row, column), QItemSelectionModel::Select);
    }
    // The employee step imports a sheet of these rows, under a heading row that names Userid.
    void importSheet(const std::vector<QStringList> &people)
    {
        const QString sheet = folder.file("people.xlsx");
        platform::spreadsheet::XlsxWriter w(sheet);
        w.addSheet(QStringLiteral("Sheet1"));
        w.writeText(0, 1, QStringLiteral("Userid"));
        for (int r = 0; r < int(people.size()); ++r)
            for (int c = 0; c < people[r].size(); ++c)
                w.writeText(r + 1, c, people[r][c]);
        ASSERT_TRUE(w.close());
        // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
        core::setFileChooser([sheet](const core::FileChoice &) { return sheet; });
        child<QPushButton>(*wizard, "img1")->click(); // read on the step's runner
        auto *employees = wizard->findChild<personnel::TFrmYGset *>();
        ASSERT_NE(employees, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !employees->isReading(); }, 10000));
    }
    void addShift(const QString &name)
    {
        child<QLineEdit>(*wizard, "B_name", "FrmPBset")->setText(name);
        child<QCheckBox>(*wizard, "B_mrbc", "FrmPBset")->setChecked(true);
        child<QPushButton>(*wizard, "Shift_Add", "FrmPBset")->click();
    }

    void runSchedulingStep()
    {
        ASSERT_EQ(wizard->currentStep(), 6);
        auto *tabs = child<QTabWidget>(*wizard, "PageControl4");
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("班次"));

        // A check-out window that starts inside the check-in window is refused.
        typePeriod({"Day", "08:00", "17:00", "07:00", "09:00", "08:30", "19:00", "540"});
        child<QPushButton>(*wizard, "Time_Add", "FrmPBset")->click();
        EXPECT_EQ(ui.infos().back().message, QStringLiteral("设定的上下班时间范围有冲突！"));
        EXPECT_EQ(ui.infos().back().caption, QStringLiteral("系统提示"));
        EXPECT_TRUE(rows("select Timename from TimeTable").isEmpty());
        typePeriod({"Day", "08:00", "17:00", "07:00", "09:00", "16:00", "19:00", "540"});
        child<QPushButton>(*wizard, "Time_Add", "FrmPBset")->click();
        ASSERT_EQ(rows("select Timename, Intime, Outtime, Bouttime from TimeTable"), QStringList{"Day|08:00|17:00|16:00"});

        // Shifts: the period goes into the chosen cells unless the day holds it elsewhere; a new
        // default shift takes the flag from the old one without a question.
        tabs->setCurrentIndex(1);
        const auto asked = ui.infos().size();
        addShift(QStringLiteral("Old"));
        selectDayCells({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2}, {6, 3}});
        choosePeriodMenu(QStringLiteral("Day"));
        auto *days = child<QTableWidget>(*wizard, "B_List", "FrmPBset");
        EXPECT_EQ(days->item(1, 1)->text(), QStringLiteral("Day"));
        EXPECT_TRUE(days->item(1, 2)->text().isEmpty()); // Monday holds it already
        EXPECT_EQ(days->item(6, 3)->text(), QStringLiteral("Day"));
        selectDayCells({{6, 3}});
        choosePeriodMenu(QStringLiteral("删除时间段"));
        EXPECT_TRUE(days->item(6, 3)->text().isEmpty());
        addShift(QStringLiteral("Std"));
        EXPECT_EQ(ui.infos().size(), asked); // no question, no message
        EXPECT_EQ(rows("select Schname, IsDefault from Schedule order by Schid"), QStringList({"Old|0", "Std|1"}));
        EXPECT_EQ(rows("select t.BeginDay from Schtime t join Schedule s on s.Schid = t.Schid where s.Schname = 'Std' "
                       "order by t.BeginDay"),
                  QStringList({"1", "2", "3", "4", "5"}));

        // Staff: the tree holds every department under its parent; both people get the shift
        // from the first of this month for ten years.
        tabs->setCurrentIndex(2);
        auto *tree = child<QTreeView>(*wizard, "cxTreeView4");
        const QModelIndex company = tree->model()->index(0, 0);
        const QModelIndex sales = tree->model()->index(0, 0, company);
        ASSERT_EQ(tree->model()->index(0, 0, sales).data().toString(), QStringLiteral("East"));
        child<QCheckBox>(*wizard, "chk1")->click();
        auto *shift = child<QComboBox>(*wizard, "C_bc");
        shift->setCurrentIndex(shift->findText(QStringLiteral("Std")));
        child<QPushButton>(*wizard, "C_Add")->click();
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        const QString range = first.toString(Qt::ISODate) + QLatin1Char('|') + first.addYears(10).toString(Qt::ISODate);
        EXPECT_EQ(rows("select u.Userid, substr(u.BeginDate, 1, 10) || '|' || substr(u.EndDate, 1, 10), i.ClassFlag from Usershift u "
                       "join Userinfo i on i.Userid = u.Userid order by u.Userid"),
                  QStringList({"101|" + range + "|1", "102|" + range + "|1"}));
        child<QPushButton>(*wizard, "C_Add")->click(); // the same again is no second row
        EXPECT_EQ(rows("select count(*) from Usershift"), QStringList{"2"});

        // A period and a shift in use stay.
        tabs->setCurrentIndex(0);
        child<QTableWidget>(*wizard, "cxGridDBTableView9", "FrmPBset")->selectRow(0);
        child<QPushButton>(*wizard, "Time_Del", "FrmPBset")->click();
        EXPECT_EQ(ui.infos().back().caption, QStringLiteral("系统提示"));
        tabs->setCurrentIndex(1);
        auto *shifts = child<QTableWidget>(*wizard, "cxGridDBTableView10", "FrmPBset");
        shifts->selectRow(1);
        child<QPushButton>(*wizard, "Shift_Del", "FrmPBset")->click();
        EXPECT_EQ(rows("select count(*) from TimeTable"), QStringList{"1"});
        EXPECT_EQ(rows("select Schname from Schedule order by Schid"), QStringList({"Old", "Std"}));
    }

    // From step 1 on with the company filled in and nothing else chosen.
    void walkTo(int step)
    {
        fillCompany(*wizard);
        while (wizard->currentStep() < step) {
            const int before = wizard->currentStep();
            wizard->btn1Click();
            ASSERT_EQ(wizard->currentStep(), before + 1) << ui.infoMessages().join('\n').toStdString();
        }
    }

    QString language; // the wizard's; empty: the texts the forms are designed with
    testsupport::TempProgramFolder folder;
    std::unique_ptr<platform::IniFile> ini = core::openAttIni();
    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<TFrmGuid> wizard;
};

// The database step cannot store its choice: it says so and the wizard stays on the step.
TEST_F(WizardPagesTest, AChoiceThatCannotBeStoredIsSaidAndTheStepStays)
{
    walkTo(2);
    // A directory in the file's place: no writer can replace it, whoever runs the test.
    const QString file = core::attIniPath();
    QFile::remove(file); // when the company step wrote one
    ASSERT_TRUE(QDir().mkdir(file));
    wizard->btn1Click();
    EXPECT_EQ(wizard->currentStep(), 2);
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_TRUE(ui.infos().back().message.contains(core::SettingsNotSavedText(file)))
        << ui.infos().back().message.toStdString();
}

// The words the operator reads in one language.
struct OpenFolderTexts {
    const char *language;
    const char *cause;       // the folder, then the owner
    const char *cannotMake;  // the box's first line while the file is not there: nothing was kept
    const char *chooseAgain; // its first line for a file that is there
    const char *where;       // its second line, before the file
    const char *causeLead;   // how its third, the cause, begins
    const char *caption;     // the box's title
};

void PrintTo(const OpenFolderTexts &texts, std::ostream *os)
{
    *os << texts.language;
}

class WizardOpenFolderTest : public WizardPagesTest, public ::testing::WithParamInterface<OpenFolderTexts> {
protected:
    WizardOpenFolderTest() { language = QLatin1String(GetParam().language); }
};

// A database file in a folder others may write: the step says why in the chosen language, not in
// the driver's English, keeps the file named and stays; once the folder is mended the same file
// opens and is the one stored. While the file is not there the box says that it cannot be made
// there, never that a database was left as it is; for a file that is there, to choose again.
TEST_P(WizardOpenFolderTest, TheCauseIsSaidInTheChosenLanguageAndTheSameFileOpensOnceMended)
{
    const OpenFolderTexts &said = GetParam();
    walkTo(2);
    const QString open = folder.file(QStringLiteral("Open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString file = open + QStringLiteral("/Chosen.db");
    core::DbConnectionInfo info;
    info.database = file;
    // The refusal's own words, in English for the log, which the operator is not shown.
    const core::DbOpenResult refused = core::openDatabase(info, QStringLiteral("probe-open-folder"));
    ASSERT_EQ(refused.failure, core::ConnectFailure::FolderOpenToOthers);
    ASSERT_FALSE(refused.error.isEmpty());

    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    core::setFileChooser([file](const core::FileChoice &) { return file; });
    auto *browse = child<QPushButton>(*wizard, "btn2", "FrmDataSet");
    const auto before = ui.infos().size();
    browse->click();
    ASSERT_EQ(ui.infos().size(), before + 1);
    const QString box = ui.infos().back().message;
    const QStringList boxLines = box.split(QLatin1Char('\n'));
    ASSERT_GE(boxLines.size(), 3) << box.toStdString();
    EXPECT_EQ(boxLines[0], QString::fromUtf8(said.cannotMake)) << box.toStdString();
    EXPECT_EQ(boxLines[1], QString::fromUtf8(said.where) + file);
    EXPECT_EQ(ui.infos().back().caption, QString::fromUtf8(said.caption));
    EXPECT_TRUE(box.contains(QString::fromUtf8(said.cause).arg(open, core::userLabel(::geteuid()))))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("chmod go-w -- ") + open)) << box.toStdString();
    EXPECT_TRUE(box.contains(file)) << "which database: " << box.toStdString();
    EXPECT_FALSE(box.contains(refused.error)) << box.toStdString();
    EXPECT_EQ(child<QLineEdit>(*wizard, "edtDB_1")->text(), file);
    // Next does not go on with the database chosen before, which the page no longer shows: it tries
    // the file named again, and the cause is said again.
    wizard->btn1Click();
    EXPECT_EQ(wizard->currentStep(), 2);
    EXPECT_EQ(ui.infos().back().message, box);
    EXPECT_FALSE(QFileInfo::exists(file));
    // Back and on again: the file stays named and is tried again, not replaced by the program's own.
    wizard->btn3Click();
    ASSERT_EQ(wizard->currentStep(), 1);
    const auto again = ui.infos().size();
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 2);
    EXPECT_EQ(child<QLineEdit>(*wizard, "edtDB_1")->text(), file);
    ASSERT_EQ(ui.infos().size(), again + 1);
    EXPECT_TRUE(ui.infos().back().message.contains(QStringLiteral("chmod go-w -- ") + open));

    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const auto mended = ui.infos().size();
    browse->click();
    core::setFileChooser(nullptr);
    EXPECT_EQ(ui.infos().size(), mended) << ui.infos().back().message.toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 3) << ui.infoMessages().join('\n').toStdString();
    const auto stored =
        core::parseConnectionString(core::connectionStringFromStored(ini->readString("System", "DBConnection")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sqliteFilePath(), file);

    // Back to the step with the file there and its folder open again.
    wizard->btn3Click();
    ASSERT_EQ(wizard->currentStep(), 2);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    core::setFileChooser([file](const core::FileChoice &) { return file; });
    const auto existing = ui.infos().size();
    browse->click();
    core::setFileChooser(nullptr);
    ASSERT_EQ(ui.infos().size(), existing + 1);
    const QStringList lines = ui.infos().back().message.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromUtf8(said.chooseAgain));
    EXPECT_EQ(lines[1], QString::fromUtf8(said.where) + file);
    EXPECT_TRUE(lines[2].startsWith(QString::fromUtf8(said.causeLead))) << lines[2].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WizardOpenFolderTest,
    ::testing::Values(OpenFolderTexts{"English", "Other users may write in the folder %1 (mode 0777, owner %2)",
                                      "The database cannot be made here: mend the cause below.",
                                      "The database does not match; choose again",
                                      "Database: ", "Cause: ", "Information"},
                      OpenFolderTexts{"Chinese", "其他用户可以写入文件夹 %1（权限 0777，所有者 %2）",
                                      "无法在此处建立数据库：请排除下列原因。", "数据库不匹配，重新选择", "数据库：",
                                      "原因：", "系统提示"}),
    [](const ::testing::TestParamInfo<OpenFolderTexts> &info) { return std::string(info.param.language); });

// Leaving the wizard stores that the first run is over; a file that cannot take it is said once
// (else the wizard would come again at the next start unannounced).
TEST_F(WizardPagesTest, AnEndThatCannotBeStoredIsSaidOnce)
{
    walkTo(3);
    const QString file = core::attIniPath();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    const auto before = ui.infos().size();
    wizard->reject();
    QStringList said;
    for (auto i = before; i < ui.infos().size(); ++i)
        said << ui.infos()[i].message;
    EXPECT_EQ(said, QStringList{core::SettingsNotSavedText(file)});
}

// The employee step's messages in English: the folder and the counts stand apart from the words.
TEST_F(WizardPagesTest, TheEmployeeStepsMessagesReadWellInEnglish)
{
    core::setCurrentLanguage(QStringLiteral("English"));
    fillCompany(*wizard);
    wizard->btn1Click();
    wizard->btn1Click();
    addDept(QStringLiteral("Sales"));
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 4) << ui.infoMessages().join('\n').toStdString();

    const QString saved = folder.file("people-template.xlsx");
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    core::setFileChooser([&saved](const core::FileChoice &) { return saved; });
    child<QPushButton>(*wizard, "img2")->click();
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("Saved to ") + saved);

    importSheet({{"", "101", "", "Amy", "Sales"}, {"", "101", "", "Amy again", ""}});
    core::setFileChooser(nullptr);
    const QString importing = QStringLiteral("Importing the employees ") + folder.file("people.xlsx");
    EXPECT_EQ(ui.progressLines.filter(importing).size(), 1) << ui.progressLines.join('\n').toStdString();
    const QString result = child<QLabel>(*wizard, "lbl12")->text();
    EXPECT_TRUE(result.startsWith(QStringLiteral("Result: employees imported: 1; rows with errors: 1."))) << result.toStdString();
    core::setCurrentLanguage(QString());
}

TEST_F(WizardPagesTest, CompanyDatabaseAndDepartmentsLandInTheNewDatabase)
{
    // Step 1 refuses without the four required fields.
    wizard->btn1Click();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("*号信息必填"));
    fillCompany(*wizard);
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 2);

    // Step 2 made and chose the program's database at once: Next goes on.
    EXPECT_TRUE(QFile::exists(platform::appFile("DB/Palvenora.db")));
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 3) << ui.infoMessages().join('\n').toStdString();
    // Stored relative to the program folder: a copy of the folder opens its own database.
    EXPECT_EQ(core::connectionStringFromStored(ini->readString("System", "DBConnection")),
              QStringLiteral("Driver=QSQLITE;Database=DB/Palvenora.db"));
    EXPECT_EQ(rows("select Company, contacts, country, email, address from BasePara"),
              QStringList{"Acme|Ann|Utopia|a@acme.example|1 Road"});
    // Back again: the database now holds the company, but it is the one applied here, so Next goes on.
    wizard->btn3Click();
    ASSERT_EQ(wizard->currentStep(), 2);
    const auto shown = ui.infos().size();
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 3);
    EXPECT_EQ(ui.infos().size(), shown);
    EXPECT_EQ(rows("select count(*) from BasePara"), QStringList{"1"});

    // Step 3: the company is the root; a repeated name is refused.
    auto *tree = child<QTreeWidget>(*wizard, "cxTreeView3");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Acme"));
    addDept(QStringLiteral("Sales"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    addDept(QStringLiteral("East"));
    tree->setCurrentItem(tree->topLevelItem(0));
    addDept(QStringLiteral("Acme"));
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("输入的部门名称与已有部门重复！"));
    child<QPushButton>(*wizard, "btn5", "FrmBMset")->click();
    addDept(QStringLiteral("Stores"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    child<QPushButton>(*wizard, "btn4", "FrmBMset")->click(); // Stores goes again
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 4);
    EXPECT_EQ(rows("select d.DeptName, d.SupDeptid = coalesce(p.Deptid, 0) from Dept d left join Dept p on p.Deptid = d.SupDeptid "
                   "order by d.Deptid"),
              QStringList({"Acme|1", "Sales|1", "East|1"}));
    EXPECT_EQ(rows("select Deptid from Dept where DeptName = 'Acme'"), QStringList{"1"});
    EXPECT_EQ(rows("select count(*) from OpDept where OPid = 1"), QStringList{"3"});

    // Step 4: the template is saved once, never over a file; a sheet's rows become new people and
    // the row of a Userid already there is named.
    const QString saved = folder.file("people-template.xlsx");
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    core::setFileChooser([&saved](const core::FileChoice &) { return saved; });
    child<QPushButton>(*wizard, "img2")->click();
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("成功保存到") + saved);
    child<QPushButton>(*wizard, "img2")->click();
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("保存失败"));

    importSheet({{"", "101", "", "Amy", "Sales"}, {"", "102", "", "Bob", "East"}, {"", "101", "", "Amy again", ""}});
    const QString result = child<QLabel>(*wizard, "lbl12")->text();
    EXPECT_TRUE(result.startsWith(QStringLiteral("导入结果:2个员工成功导入,1个员工信息有误!"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("第 4 行（101）"))) << result.toStdString();
    EXPECT_EQ(rows("select u.Userid, u.Name, d.DeptName from Userinfo u join Dept d on d.Deptid = u.Deptid order by u.Userid"),
              QStringList({"101|Amy|Sales", "102|Bob|East"}));

    // A cancelled choice lets Next go on.
    core::setFileChooser([](const core::FileChoice &) { return QString(); });
    child<QPushButton>(*wizard, "img1")->click();
    core::setFileChooser(nullptr);
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 5);

    // Step 5: a rate that is not a number refuses Next; left alone, the rules are the defaults
    // with the rates of work days, rest days and holidays 1, 2 and 3.
    auto *restDayRate = child<QLineEdit>(*wizard, "T_xxr", "FrmKQset");
    EXPECT_EQ(restDayRate->text(), QStringLiteral("2"));
    restDayRate->setText(QStringLiteral("x"));
    wizard->btn1Click();
    EXPECT_EQ(wizard->currentStep(), 5);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("输入的数据有误，请重新输入！"));
    restDayRate->setText(QStringLiteral("2"));
    wizard->btn1Click();
    EXPECT_EQ(wizard->currentStep(), 6);
    EXPECT_EQ(rows("select Company, Workdaylong, Latetime, Leavetime, RestDays, WOvertime, HOvertime, FOvertime from BasePara"),
              QStringList{"Acme|480|60|60|96|1|2|3"});
    EXPECT_EQ(rows("select count(*) from Statitems"), QStringList{"9"});

    // Step 6: periods, shifts and the staff's schedules.
    runSchedulingStep();

    // Step 7: a search on 127.0.0.1 lists the simulated terminal; taken into the adding page it
    // becomes terminal 1 of operator 1, everybody with a right on it; a fingerprint terminal
    // keeps no port or password of its own.
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 7);
    auto *groups = child<QComboBox>(*wizard, "E_Group", "FrmSBset");
    ASSERT_GT(groups->count(), 0);
    EXPECT_EQ(groups->itemText(0), QStringLiteral("设备组1")) << "a shipped group in the current language";
    EXPECT_EQ(groups->itemData(0).toString(), QStringLiteral("DeviceGroup1")) << "stored as it is";
    simterminal::SimUdpResponder responder;
    ASSERT_TRUE(responder.bind());
    simterminal::SimUdpTerminal found;
    found.machineNo = 7;
    found.ip = {127, 0, 0, 1};
    responder.addTerminal(found);
    ini->writeString(QStringLiteral("UDP"), QStringLiteral("TargetAddress"), QStringLiteral("127.0.0.1"));
    ini->writeString(QStringLiteral("UDP"), QStringLiteral("TargetPort"), QString::number(responder.port()));
    ini->writeString(QStringLiteral("UDP"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    ini->writeString(QStringLiteral("UDP"), QStringLiteral("ReplyPort"), QStringLiteral("0"));
    child<QPushButton>(*wizard, "B_Sel", "FrmSBset")->click();
    auto *list = child<QTreeWidget>(*wizard, "ListView");
    for (int i = 0; i < 100 && list->topLevelItemCount() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    child<QPushButton>(*wizard, "B_Add", "FrmSBset")->click();
    EXPECT_EQ(child<QLineEdit>(*wizard, "E_ID", "FrmSBset")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLineEdit>(*wizard, "E_SID", "FrmSBset")->text(), QStringLiteral("7"));
    EXPECT_EQ(child<QLineEdit>(*wizard, "E_IP", "FrmSBset")->text(), QStringLiteral("127.0.0.1"));
    ui.setNextAnswer(true); // everybody gets the right
    child<QPushButton>(*wizard, "btnS_OK")->click();
    EXPECT_EQ(rows("select ClientNumber, Clientid, IPaddress, coalesce(CommPort, ''), coalesce(CommPWD, '') from FingerClient"),
              QStringList{"1|7|127.0.0.1||"});
    EXPECT_EQ(rows("select OPid, ClientNumber from OpClient"), QStringList{"1|1"});
    EXPECT_EQ(rows("select Userid from UserPower where ClientNumber = 1 order by Userid"), QStringList({"101", "102"}));
    child<QPushButton>(*wizard, "btnS_OK")->click(); // the same numbers again
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("机器编号或机器序号已经存在！"));

    // Next on the last step: the bar runs out and the wizard is complete.
    wizard->btn1Click();
    EXPECT_TRUE(wizard->completed());
    EXPECT_FALSE(wizard->isVisible());
}

// A database that refuses writes under the wizard: each step that stores what it shows says that the
// save failed and stays, never a success; what the operator typed stays. The write is refused on the
// wizard's connection only for the step's own save.
TEST_F(WizardPagesTest, AStepWhoseSaveTheDatabaseRefusesSaysSoAndStays)
{
    const auto refuse = [](bool on) {
        QSqlQuery q(WizardDatabase());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA query_only=%1").arg(on ? 1 : 0)))
            << q.lastError().text().toStdString();
    };
    struct RefusedStep {
        const char *what;
        int step;
        std::function<void()> act;       // the save, with the database refusing
        std::vector<const char *> typed; // fields that keep their text
    };
    const QString failed = core::GetLangText("Resource", "SaveRecordErr", "保存失败！");
    const std::vector<RefusedStep> steps = {
        {"departments",
         3,
         [&] {
             addDept(QStringLiteral("Sales"));
             wizard->btn1Click();
         },
         {}},
        {"attendance rules", 5, [&] { wizard->btn1Click(); }, {}},
        {"time period",
         6,
         [&] {
             typePeriod({"Day", "08:00", "17:00", "07:00", "09:00", "16:00", "19:00", "540"});
             child<QPushButton>(*wizard, "Time_Add", "FrmPBset")->click();
         },
         {"T_Name4", "T_long"}},
        {"terminal",
         7,
         [&] {
             child<QLineEdit>(*wizard, "E_ID", "FrmSBset")->setText(QStringLiteral("1"));
             child<QLineEdit>(*wizard, "E_SID", "FrmSBset")->setText(QStringLiteral("7"));
             child<QLineEdit>(*wizard, "E_Name", "FrmSBset")->setText(QStringLiteral("Gate"));
             child<QLineEdit>(*wizard, "E_IP", "FrmSBset")->setText(QStringLiteral("127.0.0.1"));
             child<QPushButton>(*wizard, "btnS_OK")->click();
         },
         {"E_ID", "E_SID", "E_Name", "E_IP"}},
    };
    walkTo(3);
    for (const RefusedStep &s : steps) {
        SCOPED_TRACE(s.what);
        while (wizard->currentStep() < s.step) {
            const int before = wizard->currentStep();
            wizard->btn1Click();
            ASSERT_EQ(wizard->currentStep(), before + 1) << ui.infoMessages().join('\n').toStdString();
        }
        const size_t said = ui.infos().size();
        refuse(true);
        s.act();
        refuse(false);
        EXPECT_EQ(wizard->currentStep(), s.step);
        ASSERT_GT(ui.infos().size(), said) << "nothing said";
        EXPECT_TRUE(ui.infos().back().message.startsWith(failed)) << ui.infos().back().message.toStdString();
        EXPECT_TRUE(ui.questions().empty()) << "asked as if saved: " << ui.questions().back().message.toStdString();
        for (const char *name : s.typed)
            EXPECT_FALSE(wizard->findChild<QLineEdit *>(QLatin1String(name))
                             ->text()
                             .remove(QLatin1Char(':'))
                             .trimmed()
                             .isEmpty())
                << name << " lost what was typed";
    }
}

// The wizard in English: what a person sees on each step.
class WizardPagesInEnglishTest : public WizardPagesTest {
protected:
    WizardPagesInEnglishTest() { language = QStringLiteral("English"); }
};

QStringList tabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

TEST_F(WizardPagesInEnglishTest, EveryStepSpeaksEnglishAndShowsItsPartsWhole)
{
    // Step 2: the server's captions stay readable on the skin while SQLite is chosen.
    walkTo(2);
    auto *server = child<QWidget>(*wizard, "pnl3", "FrmDataSet");
    ASSERT_FALSE(server->isEnabled());
    const QColor back = wizard->palette().color(QPalette::Window);
    for (const char *name : {"lbl2", "lbl3", "lbl4", "lbl5", "lbl6"}) {
        auto *label = child<QLabel>(*server, name);
        EXPECT_GE(testsupport::contrast(label->palette().color(QPalette::Disabled, QPalette::WindowText), back), 4.5) << name;
    }

    // Step 5: the rules' tabs and items in English, the items' group at its full size.
    walkTo(5);
    auto *rules = child<QWidget>(*wizard, "FrmKQset");
    EXPECT_EQ(tabTexts(child<QTabWidget>(*rules, "pgc2")), QStringList({"Attendance", "Overtime"}));
    auto *items = child<QListWidget>(*rules, "T_xm");
    QStringList names;
    for (int i = 0; i < items->count(); ++i)
        names << items->item(i)->text();
    EXPECT_EQ(names, QStringList({"Normal", "Late", "Early", "Business trip", "Leave", "Absent", "Out", "Overtime", "Free overtime"}));
    auto *group = child<QGroupBox>(*rules, "GroupBox7");
    EXPECT_GE(group->height(), group->minimumSizeHint().height());
    EXPECT_GE(items->viewport()->height(), items->sizeHintForRow(0) * items->count()) << "every item in sight";
    EXPECT_GE(items->viewport()->width(), items->sizeHintForColumn(0));

    // Step 7: the tabs and the search list's headers.
    walkTo(7);
    auto *terminalsStep = child<QWidget>(*wizard, "FrmSBset");
    EXPECT_EQ(tabTexts(child<QTabWidget>(*terminalsStep, "pgc1")), QStringList({"Search", "Add a terminal"}));
    const QTreeWidgetItem *header = child<QTreeWidget>(*terminalsStep, "ListView")->headerItem();
    QStringList headers;
    for (int i = 0; i < 12; ++i)
        headers << header->text(i);
    EXPECT_EQ(headers, QStringList({"No.", "Device type", "Machine No.", "Serial No.", "IP", "Mask", "Gateway", "MAC", "Server IP",
                                    "Port", "Mode", "Firmware"}));
}

// A new database whose folder, sql/ and creation script others may all change: the first box names
// all three, the database's folder first, and Next tries the file shown again, as entering the step
// does: the same box while they fail, the database made and the wizard on once they are mended.
TEST_F(WizardPagesInEnglishTest, OneBoxNamesAllThatBlocksANewDatabaseAndNextMakesItOnceMended)
{
    const QString databaseFolder = QDir::cleanPath(platform::appFile(QStringLiteral("DB")));
    const QString sql = QDir::cleanPath(platform::appFile(QStringLiteral("sql")));
    const QString script = core::creationScriptPath(true);
    const std::vector<std::pair<QString, mode_t>> opened = {{databaseFolder, 0777}, {sql, 0777}, {script, 0666}};
    for (const auto &[path, mode] : opened) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    }
    const auto namesAllInOrder = [&](const QString &box) {
        const qsizetype database = box.indexOf(QStringLiteral("chmod go-w -- ") + databaseFolder + QLatin1Char('.'));
        const qsizetype scripts = box.indexOf(QStringLiteral("chmod go-w -- ") + sql + QLatin1Char('.'));
        const qsizetype creation = box.indexOf(QStringLiteral("mv -- %1.new %1.").arg(script));
        EXPECT_NE(database, -1) << box.toStdString();
        EXPECT_LT(database, scripts) << box.toStdString();
        EXPECT_LT(scripts, creation) << box.toStdString();
        EXPECT_TRUE(box.startsWith(QStringLiteral("The database cannot be made here"))) << box.toStdString();
    };
    const auto before = ui.infos().size();
    walkTo(2);
    ASSERT_EQ(ui.infos().size(), before + 1) << ui.infoMessages().join('\n').toStdString();
    const QString first = ui.infos().back().message;
    namesAllInOrder(first);

    wizard->btn1Click();
    EXPECT_EQ(wizard->currentStep(), 2);
    ASSERT_EQ(ui.infos().size(), before + 2) << ui.infoMessages().join('\n').toStdString();
    EXPECT_EQ(ui.infos().back().message, first);
    const QString file = platform::appFile(QStringLiteral("DB/Palvenora.db"));
    EXPECT_FALSE(QFileInfo::exists(file));

    for (const auto &[path, mode] : opened) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode & ~mode_t(022)), 0) << path.toStdString();
    }
    wizard->btn1Click();
    ASSERT_EQ(wizard->currentStep(), 3) << ui.infoMessages().join('\n').toStdString();
    EXPECT_EQ(ui.infos().size(), before + 2) << ui.infos().back().message.toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(rows(QStringLiteral("select Company from BasePara")), QStringList{QStringLiteral("Acme")});
    const auto stored =
        core::parseConnectionString(core::connectionStringFromStored(ini->readString("System", "DBConnection")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sqliteFilePath(), file);
}

TEST_F(WizardPagesInEnglishTest, TheTemplateIsSavedThroughASaveDialog)
{
    walkTo(4);
    bool asked = false;
    testsupport::whenShown<QFileDialog>([&asked](QFileDialog *dialog) {
        asked = true;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->windowTitle(), child<QPushButton>(*dialog->parentWidget(), "img2")->text());
        dialog->reject();
    });
    child<QPushButton>(*wizard, "img2")->click();
    EXPECT_TRUE(asked);
}

TEST_F(WizardPagesInEnglishTest, TheAddressFieldTakesAnAddressOnlyAndSaysWhereThePortIsSet)
{
    walkTo(7);
    auto *address = child<QLineEdit>(*wizard, "E_IP", "FrmSBset");
    child<QLineEdit>(*wizard, "E_ID", "FrmSBset")->setText(QStringLiteral("1"));
    child<QLineEdit>(*wizard, "E_SID", "FrmSBset")->setText(QStringLiteral("1"));
    child<QLineEdit>(*wizard, "E_Name", "FrmSBset")->setText(QStringLiteral("Gate"));
    address->clear();
    QTest::keyClicks(address, QStringLiteral("127.0.0.1:47011"));
    EXPECT_FALSE(address->text().contains(QLatin1Char(':'))) << address->text().toStdString();

    for (const QString &typed : {QStringLiteral("127.0.0.1:47011"), QStringLiteral("gate.example"), QString()}) {
        address->setText(typed); // pasted or set: the check on Add refuses it
        child<QPushButton>(*wizard, "btnS_OK")->click();
        ASSERT_FALSE(ui.infos().empty());
        EXPECT_TRUE(ui.infos().back().message.contains(QStringLiteral("Modify terminal"))) << ui.infos().back().message.toStdString();
        EXPECT_TRUE(ui.infos().back().message.contains(QStringLiteral("5010")));
        EXPECT_EQ(rows("select count(*) from FingerClient"), QStringList{"0"}) << typed.toStdString();
    }
    address->setText(QStringLiteral("127.0.0.1"));
    ui.setNextAnswer(false);
    child<QPushButton>(*wizard, "btnS_OK")->click();
    EXPECT_EQ(rows("select IPaddress from FingerClient"), QStringList{"127.0.0.1"});
}

// The database page on a database whose BasePara already has a row: SQLite's is the program
// folder's own "DB/Palvenora.db", PostgreSQL's a listed database of the server.
class WizardDatabaseInUseTest : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        testsupport::resetProgramState();
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam()); // its folder is the program folder
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        ASSERT_TRUE(QSqlQuery(s->db()).exec("insert into BasePara (Company, Workdaylong) values ('Old', 500)"));
        ini = core::openAttIni();
        wizard = std::make_unique<TFrmGuid>(SetupWizardPages(QStringLiteral("English")));
        wizard->setBeforeStep(PrepareWizardStep);
        wizard->setAnimated(false);
        wizard->show();
        fillCompany(*wizard);
        wizard->btn1Click();
        ASSERT_EQ(wizard->currentStep(), 2);
    }
    void TearDown() override
    {
        wizard.reset();
        CloseWizardDatabase();
    }

    QString lastInfo() const { return ui.infos().empty() ? QString() : ui.infos().back().message; }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<platform::IniFile> ini;
    std::unique_ptr<TFrmGuid> wizard;
};

TEST_P(WizardDatabaseInUseTest, NextEndsTheWizardWithMsg220AndTheDatabaseStaysAsItWas)
{
    if (GetParam() == testsupport::Backend::Postgres) {
        const core::DbConnectionInfo server = s->info();
        child<QRadioButton>(*wizard, "rb2")->click();
        child<QLineEdit>(*wizard, "edtDB_2")->setText(server.host);
        child<QLineEdit>(*wizard, "edtDB_5")->setText(QString::number(server.port));
        child<QLineEdit>(*wizard, "edtDB_3")->setText(server.user);
        child<QLineEdit>(*wizard, "edtDB_4")->setText(server.password);
        // A new database under a listed name (in other letters) or an unsafe one is refused.
        child<QRadioButton>(*wizard, "rb4")->click();
        auto *names = child<QComboBox>(*wizard, "cbb1");
        auto *create = child<QPushButton>(*wizard, "btn3", "FrmDataSet");
        names->setEditText(server.database.toUpper());
        create->click();
        EXPECT_EQ(lastInfo(), QStringLiteral("已有数据库，重新选择"));
        names->setEditText(QStringLiteral("a-b"));
        create->click();
        EXPECT_EQ(lastInfo(), QStringLiteral("输入的数据有误，请重新输入！"));
        // The listed database with data is chosen.
        child<QRadioButton>(*wizard, "rb3")->click();
        const int listed = names->findText(server.database);
        ASSERT_GE(listed, 0);
        names->setCurrentIndex(listed);
        emit names->activated(listed);
    }
    wizard->btn1Click();
    EXPECT_FALSE(wizard->completed());
    EXPECT_FALSE(wizard->isVisible());
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_EQ(ui.infos().back().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("检测到数据库有数据,向导退出"));
    EXPECT_FALSE(ini->readString("System", "firstTime").isEmpty());
    QSqlQuery q(s->db());
    ASSERT_TRUE(q.exec("select Company, Workdaylong from BasePara"));
    QStringList left;
    while (q.next())
        left << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    EXPECT_EQ(left, QStringList{"Old|500"});
}

INSTANTIATE_TEST_SUITE_P(Databases, WizardDatabaseInUseTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

// A database chosen on the database step (a listed server database; a SQLite file other than the
// program's own) stays the one used on every pass through the step, as the page still shows it.
class WizardDatabaseChoiceTest : public WizardDatabaseInUseTest {};

TEST_P(WizardDatabaseChoiceTest, BackAndNextTwiceKeepTheChosenDatabaseForTheDepartments)
{
    const bool server = GetParam() == testsupport::Backend::Postgres;
    core::DbConnectionInfo chosen = s->info();
    if (server) {
        ASSERT_TRUE(QSqlQuery(s->db()).exec("delete from BasePara")); // a database without data
        child<QRadioButton>(*wizard, "rb2")->click();
        child<QLineEdit>(*wizard, "edtDB_2")->setText(chosen.host);
        child<QLineEdit>(*wizard, "edtDB_5")->setText(QString::number(chosen.port));
        child<QLineEdit>(*wizard, "edtDB_3")->setText(chosen.user);
        child<QLineEdit>(*wizard, "edtDB_4")->setText(chosen.password);
        child<QRadioButton>(*wizard, "rb3")->click();
        auto *names = child<QComboBox>(*wizard, "cbb1");
        const int listed = names->findText(chosen.database);
        ASSERT_GE(listed, 0);
        names->setCurrentIndex(listed);
        emit names->activated(listed);
    } else {
        // Another file than the program's own (which the step tested first), made when chosen.
        chosen.database = platform::appFile(QStringLiteral("DB/Chosen.db"));
        const QString file = chosen.database;
        // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
        core::setFileChooser([file](const core::FileChoice &) { return file; });
        child<QPushButton>(*wizard, "btn2", "FrmDataSet")->click();
        core::setFileChooser(nullptr);
    }
    auto *rb2 = child<QRadioButton>(*wizard, "rb2");
    const auto where = [](const core::DbConnectionInfo &info) {
        return info.isSqlite() ? info.sqliteFilePath() : info.database;
    };
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        if (pass > 0) {
            wizard->btn3Click(); // Back to the database step
            ASSERT_EQ(wizard->currentStep(), 2);
            EXPECT_EQ(rb2->isChecked(), server);
        }
        wizard->btn1Click();
        ASSERT_EQ(wizard->currentStep(), 3) << ui.infoMessages().join('\n').toStdString();
        const auto stored =
            core::parseConnectionString(core::connectionStringFromStored(ini->readString("System", "DBConnection")));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->kind, chosen.kind);
        EXPECT_EQ(where(*stored), where(chosen));
    }
    child<QPushButton>(*wizard, "btn1", "FrmBMset")->click();
    child<QLineEdit>(*wizard, "edt1", "FrmBMset")->setText(QStringLiteral("Sales"));
    child<QPushButton>(*wizard, "btn3", "FrmBMset")->click();
    wizard->btn1Click(); // the departments are written
    ASSERT_EQ(wizard->currentStep(), 4) << ui.infoMessages().join('\n').toStdString();

    const auto column = [](QSqlDatabase db, const char *sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QLatin1String(sql))) << sql;
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    };
    QSqlDatabase target = s->db();
    if (!server) {
        ASSERT_TRUE(core::openDatabase(chosen, QStringLiteral("chosen-file"), core::MissingSqliteFile::Refuse).ok);
        target = QSqlDatabase::database(QStringLiteral("chosen-file"));
        EXPECT_FALSE(column(s->db(), "select DeptName from Dept").contains(QStringLiteral("Sales")))
            << "not in the program's own file";
    }
    EXPECT_EQ(column(target, "select DeptName from Dept order by Deptid"), QStringList({"Acme", "Sales"}));
    EXPECT_EQ(column(target, "select Company from BasePara"), QStringList{"Acme"});
    target = QSqlDatabase();
    if (!server)
        core::closeDatabase(QStringLiteral("chosen-file"));
}

INSTANTIATE_TEST_SUITE_P(Databases, WizardDatabaseChoiceTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
