// The screen audit's checks catch what they are for: each planted fault in a small shown dialog
// is found, named by form, widget and text, and a sound dialog gives no finding.

#include "support/forms/ScreenChecks.h"
#include "support/forms/ComboValues.h"
#include "support/forms/ScreenWalker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace testsupport::screen;

// A dialog laid out by a layout, with a labelled field and a short header, sound in English.
struct SoundDialog {
    QDialog dialog;
    // These widgets start without a parent and pass to the dialog when the layout adds them, so
    // the dialog frees them.
    QLabel *label = new QLabel(QStringLiteral("Name"));
    QLineEdit *edit = new QLineEdit;
    QComboBox *combo = new QComboBox;
    QTableView *view = new QTableView;
    // One row by two columns, matching the two header labels set in the constructor.
    QStandardItemModel model{1, 2};

    SoundDialog()
    {
        dialog.setObjectName(QStringLiteral("FrmPlanted"));
        dialog.setWindowTitle(QStringLiteral("Planted"));
        label->setObjectName(QStringLiteral("lblName"));
        edit->setObjectName(QStringLiteral("edtName"));
        combo->setObjectName(QStringLiteral("cbbKind"));
        combo->addItems({QStringLiteral("User"), QStringLiteral("Administrator")});
        // The combo has no buddy label, so this name is what spares it a 'd' finding; clearing it
        // is one planted fault.
        combo->setAccessibleName(QStringLiteral("Kind"));
        // The buddy link gives the edit its label; setting the buddy to null leaves edtName
        // unnamed for the 'd' check.
        label->setBuddy(edit);
        model.setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Name")});
        view->setObjectName(QStringLiteral("grdPeople"));
        view->setModel(&model);
        auto *layout = new QVBoxLayout(&dialog);
        for (QWidget *w : std::initializer_list<QWidget *>{label, edit, combo, view})
            layout->addWidget(w);
    }
    // Each call shows the dialog and reads it with fresh rules: IP is the only allowed Latin word
    // and Name is the only language text. Column names are what the caller passes, none by
    // default.
    std::vector<Finding> audit(Language language = Language::English, QSet<QString> columns = {})
    {
        dialog.show();
        // Processing events after the show lets the layout give widgets their real sizes before
        // they are read.
        QApplication::processEvents();
        AuditRules rules;
        rules.language = language;
        rules.allowedLatinWords = {QStringLiteral("IP")};
        rules.columnNames = columns;
        rules.languageTexts = {QStringLiteral("Name")};
        return checkScreen(readWindow(&dialog, QStringLiteral("FrmPlanted")), rules);
    }
};

TEST(ScreenChecks, ASoundDialogHasNoFinding)
{
    SoundDialog d;
    // With English and no column names the unchanged dialog must give an empty list.
    EXPECT_EQ(d.audit(), std::vector<Finding>{});
}

struct PlantedFault {
    const char *name;
    std::function<void(SoundDialog &)> plant;
    // Each case leaves the form empty, and the test fills it in before comparing.
    Finding expected; // form is FrmPlanted
    Language language = Language::English;
};

void PrintTo(const PlantedFault &fault, std::ostream *out)
{
    *out << fault.name;
}

class PlantedFaults : public ::testing::TestWithParam<PlantedFault> {};

TEST_P(PlantedFaults, AreFoundNamingFormWidgetAndText)
{
    SoundDialog d;
    GetParam().plant(d);
    Finding expected = GetParam().expected;
    expected.form = QStringLiteral("FrmPlanted");
    // Columns are given in lower case, as schemaColumns delivers them.
    const std::vector<Finding> findings =
        d.audit(GetParam().language, {QStringLiteral("userid"), QStringLiteral("name")});
    // Only the presence of the expected finding is checked through Finding's equality, so other
    // findings in the same dialog do not fail a case.
    EXPECT_NE(std::find(findings.begin(), findings.end(), expected), findings.end())
        << findingLine(expected).toStdString() << " not among " << ::testing::PrintToString(findings);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenChecks, PlantedFaults,
    ::testing::Values(
        PlantedFault{"ChineseLabelInEnglish", [](SoundDialog &d) { d.label->setText(QStringLiteral("姓名")); },
                     {{}, QStringLiteral("lblName"), QStringLiteral("姓名"), 'a'}},
        PlantedFault{"EnglishWordInChinese", [](SoundDialog &d) { d.label->setText(QStringLiteral("Close")); },
                     {{}, QStringLiteral("lblName"), QStringLiteral("Close"), 'a'}, Language::Chinese},
        PlantedFault{"CrLfComboItem",
                     [](SoundDialog &d) {
                         d.combo->clear();
                         // The CR LF stays inside one item, and the expected text shows it escaped
                         // as \r\n.
                         d.combo->addItem(QStringLiteral("User\r\nAdministrator"));
                     },
                     {{}, QStringLiteral("cbbKind"), QStringLiteral("User\\r\\nAdministrator"), 'b'}},
        PlantedFault{"LabelNarrowerThanItsText",
                     [](SoundDialog &d) {
                         d.label->setText(QStringLiteral("Department of the person"));
                         // A fixed width of 30 pixels is far narrower than the caption needs,
                         // giving a 'c' finding.
                         d.label->setFixedWidth(30);
                     },
                     {{}, QStringLiteral("lblName"), QStringLiteral("Department of the person"), 'c'}},
        PlantedFault{"CheckBoxNarrowerThanItsText",
                     [](SoundDialog &d) {
                         auto *box = new QCheckBox(QStringLiteral("Fingerprint and card"), &d.dialog);
                         box->setObjectName(QStringLiteral("chkBoth"));
                         // The box is placed by geometry outside the layout, keeping its 40-pixel
                         // width.
                         box->setGeometry(0, 0, 40, 20);
                     },
                     {{}, QStringLiteral("chkBoth"), QStringLiteral("Fingerprint and card"), 'c'}},
        PlantedFault{"SquashedView",
                     [](SoundDialog &d) { d.view->setFixedHeight(4); },
                     {{}, QStringLiteral("grdPeople"), QStringLiteral("squashed"), 'c'}},
        PlantedFault{"WindowLargerThanTheScreen", [](SoundDialog &d) { d.dialog.setMinimumSize(1400, 500); },
                     {{}, QStringLiteral("FrmPlanted"), QStringLiteral("larger than 1366x768"), 'c'}},
        PlantedFault{"FieldWithoutAccessibleName", [](SoundDialog &d) { d.combo->setAccessibleName(QString()); },
                     {{}, QStringLiteral("cbbKind"), QString(), 'd'}},
        PlantedFault{"FieldWhoseLabelIsNoBuddy", [](SoundDialog &d) { d.label->setBuddy(nullptr); },
                     {{}, QStringLiteral("edtName"), QString(), 'd'}},
        PlantedFault{"ColumnNameAsHeader",
                     [](SoundDialog &d) { d.model.setHorizontalHeaderLabels({QStringLiteral("Userid"), QStringLiteral("Name")}); },
                     {{}, QStringLiteral("grdPeople/QHeaderView"), QStringLiteral("Userid"), 'e'}},
        PlantedFault{"EnglishWordsBesideDataInChinese",
                     [](SoundDialog &d) {
                         d.label->setText(QStringLiteral("Logged in[ADMIN]"));
                         // Marking ADMIN as data exempts only that part; the Latin words around it
                         // still fail in Chinese.
                         d.label->setProperty("dataTexts", QStringList{QStringLiteral("ADMIN")});
                     },
                     {{}, QStringLiteral("lblName"), QStringLiteral("Logged in[ADMIN]"), 'a'}, Language::Chinese},
        PlantedFault{"HeaderWiderThanItsColumn",
                     [](SoundDialog &d) {
                         d.model.setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Export character")});
                         // The header's text needs more than the 60 pixels its column gets, giving
                         // an 'f' finding on the header.
                         d.view->setColumnWidth(1, 60);
                     },
                     {{}, QStringLiteral("grdPeople/QHeaderView"), QStringLiteral("Export character"), 'f'}},
        PlantedFault{"ValueWiderThanItsColumn",
                     [](SoundDialog &d) {
                         d.model.setItem(0, 1, new QStandardItem(QStringLiteral("2024-03-04 08:51:00")));
                         // The value cannot fit in 70 pixels; the expected text names the column
                         // by its header in brackets after the value.
                         d.view->setColumnWidth(1, 70);
                     },
                     {{}, QStringLiteral("grdPeople"), QStringLiteral("2024-03-04 08:51:00 [Name]"), 'f'}},
        PlantedFault{"LineEditNarrowerThanItsValue",
                     [](SoundDialog &d) {
                         d.edit->setText(QStringLiteral("127.0.0.1"));
                         // An address in a 40-pixel edit cannot show whole, giving a 'g' finding.
                         d.edit->setFixedWidth(40);
                     },
                     {{}, QStringLiteral("edtName"), QStringLiteral("127.0.0.1"), 'g'}},
        PlantedFault{"ComboNarrowerThanItsValue",
                     [](SoundDialog &d) {
                         d.combo->setCurrentIndex(1);
                         // The second item is current, and 60 pixels cannot hold it.
                         d.combo->setFixedWidth(60);
                     },
                     {{}, QStringLiteral("cbbKind"), QStringLiteral("Administrator"), 'g'}},
        PlantedFault{"EditLowerThanItsLine", [](SoundDialog &d) { d.edit->setFixedHeight(9); },
                     {{}, QStringLiteral("edtName"), QStringLiteral("lower than its font's line"), 'h'}},
        PlantedFault{"ComboLowerThanItsLine", [](SoundDialog &d) { d.combo->setFixedHeight(9); },
                     {{}, QStringLiteral("cbbKind"), QStringLiteral("lower than its font's line"), 'h'}},
        PlantedFault{"SpinBoxLowerThanItsLine",
                     [](SoundDialog &d) {
                         // Built like the checkbox case, placed by geometry with its own
                         // accessible name.
                         auto *spin = new QSpinBox(&d.dialog);
                         spin->setObjectName(QStringLiteral("spnDays"));
                         spin->setAccessibleName(QStringLiteral("Days"));
                         // A height of 9 is below the font's line height, the same fault the edit
                         // and combo cases plant with setFixedHeight.
                         spin->setGeometry(0, 0, 60, 9);
                     },
                     {{}, QStringLiteral("spnDays"), QStringLiteral("lower than its font's line"), 'h'}},
        PlantedFault{"ColumnNameAmongDataHeaders",
                     [](SoundDialog &d) {
                         d.model.setHorizontalHeaderLabels({QStringLiteral("Userid"), QStringLiteral("T1")});
                         // Only T1 is marked as data, so Userid still matches the column userid
                         // and gives an 'e' finding.
                         d.view->setProperty("dataTexts", QStringList{QStringLiteral("T1")});
                     },
                     {{}, QStringLiteral("grdPeople/QHeaderView"), QStringLiteral("Userid"), 'e'}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenChecks, WordsThatPassInChinese)
{
    const QStringList allowed = {QStringLiteral("IP"), QStringLiteral("MAC")};
    const struct {
        const char *text;
        QStringList words;
    } cases[] = {
        {"IP地址 MAC", {}},
        {"型号 LJ82, COM3", {}}, // model and port names
        {"关闭 Close", {"Close"}},
        {"yy-mm-dd hh:mm:ss", {}}, // date and time format patterns
        {"yyyymmddhhmmss", {}},
        {"dd/MM/yyyy HH:mm", {}},
        {"my day ms", {"my", "day", "ms"}}, // words of format letters are words still
    };
    // Each text must give exactly the listed words: allowed words, model and port names and date
    // or time patterns pass, and the rest are kept in order.
    for (const auto &c : cases)
        EXPECT_EQ(englishWords(QString::fromUtf8(c.text), allowed), c.words) << c.text;
}

// The data a widget marks among its words (an operator's name in a caption, a shift's name as a
// column header) is neither a foreign word nor a raw column name.
TEST(ScreenChecks, DataMarkedAmongTheProgramsWordsIsNotJudged)
{
    SoundDialog d;
    d.label->setText(QStringLiteral("登录用户[ADMIN]"));
    d.label->setProperty("dataTexts", QStringList{QStringLiteral("ADMIN")});
    // T1 is also passed as a column name, so only its data mark keeps the header from an 'e'
    // finding.
    d.model.setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("T1")});
    d.view->setProperty("dataTexts", QStringList{QStringLiteral("T1")});
    // The loop fails on any finding for the label or the header, of any check.
    for (const Finding &finding : d.audit(Language::Chinese, {QStringLiteral("t1")}))
        EXPECT_TRUE(finding.objectName != QLatin1String("lblName") && finding.objectName != QLatin1String("grdPeople/QHeaderView"))
            << findingLine(finding).toStdString();
}

// A language switch refills combos: one that keeps its value by code passes, one that keeps the
// position of items whose order changed, or falls back to the first item, is found.
TEST(ScreenChecks, AComboMustKeepItsValueThroughARefill)
{
    const auto refill = [](QComboBox *combo, const QList<std::pair<QString, int>> &items) {
        // Each item carries its int as item data, its code, which the check compares when present.
        combo->clear();
        for (const auto &[text, code] : items)
            combo->addItem(text, code);
    };
    SoundDialog d;
    auto *coded = new QComboBox(&d.dialog);
    coded->setObjectName(QStringLiteral("cbbCoded"));
    refill(coded, {{QStringLiteral("天"), 0}, {QStringLiteral("周"), 1}, {QStringLiteral("月"), 2}});
    coded->setCurrentIndex(1);
    d.combo->setCurrentIndex(1); // items without codes: their position is their value

    std::vector<ComboValue> before = comboValues(&d.dialog);
    // The items come back in reverse order, but the current item is found again by its code, so
    // this refill keeps the value.
    refill(coded, {{QStringLiteral("Month"), 2}, {QStringLiteral("Week"), 1}, {QStringLiteral("Day"), 0}});
    coded->setCurrentIndex(coded->findData(1));
    // The plain combo gets other-language items and keeps position 1, which for an uncoded combo
    // is its value.
    d.combo->clear();
    d.combo->addItems({QStringLiteral("Benutzer"), QStringLiteral("Verwalter")});
    d.combo->setCurrentIndex(1);
    EXPECT_EQ(changedComboValues(before, QStringLiteral("FrmPlanted")), std::vector<Finding>{});

    before = comboValues(&d.dialog);
    // The order returns to code order while the index stays at 1-equivalent position 0, so the
    // code changes from 1 to 0.
    refill(coded, {{QStringLiteral("Day"), 0}, {QStringLiteral("Week"), 1}, {QStringLiteral("Month"), 2}});
    coded->setCurrentIndex(0); // the position kept, not the code
    d.combo->clear();
    // Adding items to the cleared combo makes the first one current, so its position falls from 1
    // to 0.
    d.combo->addItems({QStringLiteral("User"), QStringLiteral("Administrator")}); // the first item
    // Compared as a vector, so the findings' order matters as well as their content.
    EXPECT_EQ(
        changedComboValues(before, QStringLiteral("FrmPlanted")),
        (std::vector<Finding>{
            {QStringLiteral("FrmPlanted"), QStringLiteral("cbbKind"), QStringLiteral("item 1 -> item 0"), 'v'},
            {QStringLiteral("FrmPlanted"), QStringLiteral("cbbCoded"), QStringLiteral("code 1 -> code 0"), 'v'}}));
}

TEST(ScreenChecks, AFindingLineReadsBack)
{
    const Finding finding{QStringLiteral("FrmEditUser"), QStringLiteral("cbbType"), QStringLiteral("User\\r\\nAdmin"), 'b'};
    // A text holding escaped CR LF must survive a round trip through the line format unchanged.
    EXPECT_EQ(parseFindingLine(findingLine(finding)), finding);
}

} // namespace

namespace {

TEST(ScreenChecks, AKnownFindingMayStandForAChangingText)
{
    using namespace testsupport::screen;
    // The known entry's text has asterisks that stand for any text around the fixed part.
    const std::vector<Finding> known = {{QStringLiteral("TFrmMain"), QStringLiteral("SB_/QLabel"), QStringLiteral("* 星期*"), 'a'}};
    EXPECT_TRUE(isKnown({QStringLiteral("TFrmMain"), QStringLiteral("SB_/QLabel"), QStringLiteral("2026-12-13 星期日 04:30"), 'a'}, known));
    // Same form and widget, but a text without the fixed part does not match the pattern.
    EXPECT_FALSE(isKnown({QStringLiteral("TFrmMain"), QStringLiteral("SB_/QLabel"), QStringLiteral("关闭"), 'a'}, known));
    // The text fits the pattern, but a different widget is not covered by the entry.
    EXPECT_FALSE(isKnown({QStringLiteral("TFrmMain"), QStringLiteral("lbl1"), QStringLiteral("2026 星期日"), 'a'}, known));
}

} // namespace
