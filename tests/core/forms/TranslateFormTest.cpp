/*
 * Checks that translating a form replaces widget texts with entries from the current language file
 * and leaves alone what has no entry or is excluded. The section is named after the form's object
 * name, and each key is a component's object name plus a property. TestDialog builds a dialog with
 * one widget of each kind the dialog rules handle. The fixture writes language files into a
 * temporary program folder, selects the Test language and a font set, and TearDown restores both
 * globals. The last test drives LanguageApplier directly to show that main-window mode applies its
 * own and added rules, then runs the added steps in order.
 */
#include "core/forms/TranslateForm.h"
#include "core/language/FontSet.h"
#include "core/language/LanguageTexts.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace core;

namespace {

// In this raw string the escaped \r\n stays as literal characters, and the test expects them to
// split Cmb_Kind's entry into three items. The entries holding "must not appear" belong to
// components the rules are expected to skip.
const char kTestLanguage[] = R"([FrmTest]
FrmTest.Caption=Test dialog
L_Name.Caption=Name
L_Fixed.Caption=must not appear
C_Agree.Caption=I agree to the terms
R_One.Caption=Option one
G_Box.Caption=Group
B_OK.Caption=&OK
Cmb_Kind.Items.Text=First\r\nSecond\r\nThird
U_Code1.Items.Text=must not appear
Col_Id.Caption=Number
Col_Name.Caption=Full name
Laid.Caption=In a layout but with a much longer text
)";

// A small dialog with one component of each kind the dialog rules know.
struct TestDialog {
    // Declared first so that it exists before the member initializers below create widgets with it
    // as their parent.
    QDialog dialog;
    QLabel *name = new QLabel(QStringLiteral("姓名"), &dialog);
    QLabel *fixed = new QLabel(QStringLiteral("固定"), &dialog);
    // It gets no object name, so it has no key to be looked up.
    QLabel *unnamed = new QLabel(QStringLiteral("无名"), &dialog);
    // Holds only a pixmap, set in the constructor, so the test can check that translating does not
    // replace it.
    QLabel *picture = new QLabel(&dialog);
    QCheckBox *agree = new QCheckBox(QStringLiteral("同意"), &dialog);
    QRadioButton *one = new QRadioButton(QStringLiteral("一"), &dialog);
    QGroupBox *box = new QGroupBox(QStringLiteral("分组"), &dialog);
    QPushButton *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    QComboBox *kind = new QComboBox(&dialog);
    // Named U_Code1, which has an Items.Text entry, yet the test expects its items untouched.
    QComboBox *person = new QComboBox(&dialog);
    QTableView *grid = new QTableView(&dialog);
    // A model with zero rows and two columns whose header texts the translation is expected to
    // replace.
    QStandardItemModel model{0, 2};
    // The checkbox placed in this panel's layout is used to check that a widget under a layout
    // keeps the size the layout gave it.
    QWidget *panel = new QWidget(&dialog);
    QCheckBox *laid = new QCheckBox(QStringLiteral("布局"), panel);

    TestDialog()
    {
        dialog.setObjectName(QStringLiteral("FrmTest"));
        dialog.setWindowTitle(QStringLiteral("测试"));
        name->setObjectName(QStringLiteral("L_Name"));
        fixed->setObjectName(QStringLiteral("L_Fixed"));
        // A Tag of 1 makes the dialog rules skip this label even though L_Fixed has an entry.
        fixed->setProperty("Tag", 1);
        picture->setObjectName(QStringLiteral("I_Picture"));
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        picture->setPixmap(pixmap);
        agree->setObjectName(QStringLiteral("C_Agree"));
        // A fixed height of 17, so the width set after translation can be compared with text width
        // plus height plus ten.
        agree->resize(60, 17);
        one->setObjectName(QStringLiteral("R_One"));
        one->resize(60, 17);
        box->setObjectName(QStringLiteral("G_Box"));
        ok->setObjectName(QStringLiteral("B_OK"));
        kind->setObjectName(QStringLiteral("Cmb_Kind"));
        kind->addItem(QStringLiteral("第一"), 10);
        kind->addItem(QStringLiteral("第二"), 20);
        // Index 1 holds data 20; the test expects both to survive the items being replaced.
        kind->setCurrentIndex(1);
        person->setObjectName(QStringLiteral("U_Code1"));
        person->addItems({QStringLiteral("<全部>"), QStringLiteral("1001")});
        grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
        model.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名")});
        grid->setModel(&model);
        // Names the columns Col_Id and Col_Name, the keys the header entries use.
        setColumnNames(grid, {QStringLiteral("Col_Id"), QStringLiteral("Col_Name")});
        laid->setObjectName(QStringLiteral("Laid"));
        auto *layout = new QVBoxLayout(panel);
        layout->addWidget(laid);
    }
};

class TranslateFormTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder folder;
    // The font set is a global that SetUp overwrites, so a copy is kept for TearDown to put back.
    TFontSet savedFontSet = FontSet;

    void SetUp() override
    {
        folder.writeFile(QStringLiteral("Languages/Test.lng"), kTestLanguage);
        // Same entries under another name, for the test of the Arabic rule.
        folder.writeFile(QStringLiteral("Languages/Arabic.lng"), kTestLanguage);
        setCurrentLanguage(QStringLiteral("Test"));
        FontSet.Name = QStringLiteral("DejaVu Sans");
        FontSet.Size = 11;
    }
    void TearDown() override
    {
        FontSet = savedFontSet;
        // An empty name clears the language so that later tests start without one.
        setCurrentLanguage(QString());
    }
};

TEST_F(TranslateFormTest, DialogRulesByComponentName)
{
    TestDialog t;
    // Counts currentIndexChanged so the test can check that replacing the items emits none.
    QSignalSpy kindChanged(t.kind, &QComboBox::currentIndexChanged);
    const QSize laidSize = t.laid->size();
    TranslateForm(&t.dialog);

    EXPECT_EQ(t.dialog.windowTitle(), "Test dialog");
    EXPECT_EQ(t.dialog.font().family(), "DejaVu Sans");
    EXPECT_EQ(t.dialog.font().pointSize(), 11);
    EXPECT_EQ(t.name->text(), "Name");
    EXPECT_EQ(t.name->font().family(), "DejaVu Sans");
    EXPECT_EQ(t.fixed->text(), QStringLiteral("固定"));   // Tag 1
    EXPECT_EQ(t.unnamed->text(), QStringLiteral("无名")); // no name, no key
    EXPECT_FALSE(t.picture->pixmap().isNull());           // a picture stays a picture
    EXPECT_EQ(t.agree->text(), "I agree to the terms");
    EXPECT_EQ(t.one->text(), "Option one");
    EXPECT_EQ(t.box->title(), "Group");
    EXPECT_EQ(t.ok->text(), "&OK");

    // Check and radio boxes are as wide as their text, their box and ten pixels.
    const QFontMetrics metrics(t.dialog.font());
    // For example, with a text advance of 120 and the height of 17, the expected width is 120 + 17
    // + 10 = 147.
    EXPECT_EQ(t.agree->width(), metrics.horizontalAdvance("I agree to the terms") + t.agree->height() + 10);
    EXPECT_EQ(t.one->width(), metrics.horizontalAdvance("Option one") + t.one->height() + 10);
    EXPECT_EQ(t.laid->text(), "In a layout but with a much longer text");
    EXPECT_EQ(t.laid->size(), laidSize); // a layout decides its size

    // Combo items change as a whole; the selection, the items' data and the handlers stay.
    ASSERT_EQ(t.kind->count(), 3);
    EXPECT_EQ(t.kind->itemText(0), "First");
    EXPECT_EQ(t.kind->itemText(2), "Third");
    EXPECT_EQ(t.kind->currentIndex(), 1);
    EXPECT_EQ(t.kind->itemData(1).toInt(), 20);
    // The spy was connected before TranslateForm, so zero means the item swap sent no index
    // change.
    EXPECT_EQ(kindChanged.count(), 0);
    EXPECT_EQ(t.person->itemText(0), QStringLiteral("<全部>")); // person pickers hold data

    // Headers are matched by column name, not by their old text.
    EXPECT_EQ(t.model.headerData(0, Qt::Horizontal).toString(), "Number");
    EXPECT_EQ(t.model.headerData(1, Qt::Horizontal).toString(), "Full name");
}

TEST_F(TranslateFormTest, MissingKeysKeepTheCurrentTexts)
{
    // No file exists for this language, so every lookup misses.
    setCurrentLanguage(QStringLiteral("NoSuchLanguage"));
    TestDialog t;
    TranslateForm(&t.dialog);
    EXPECT_EQ(t.dialog.windowTitle(), QStringLiteral("测试"));
    EXPECT_EQ(t.name->text(), QStringLiteral("姓名"));
    // Without an Items.Text entry, the list keeps its own two items.
    EXPECT_EQ(t.kind->count(), 2);
    EXPECT_EQ(t.kind->itemText(1), QStringLiteral("第二"));
    EXPECT_EQ(t.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
}

TEST_F(TranslateFormTest, ArabicEmptiesGroupBoxCaptions)
{
    // The name is matched in any letter case.
    for (const char *name : {"Arabic", "ARABIC", "arabic"}) {
        setCurrentLanguage(QString::fromLatin1(name));
        TestDialog t;
        TranslateForm(&t.dialog);
        // Only group box titles are emptied; the label is still translated.
        EXPECT_EQ(t.box->title(), "") << name;
        EXPECT_EQ(t.name->text(), "Name") << name;
    }
}

// L_Fixed is tagged but translated here, A_Plain's hint is expected to stay unused, cbb1's items
// stay as they are, and Custom's caption gives way to the added rule.
const char kMainLanguage[] = R"([FrmMain]
FrmMain.Caption=Main window
L_Fixed.Caption=Tagged labels too
Tab_One.Caption=First page
Tab_Two.Caption=Second page
A_Save.Caption=Save
A_Save.Hint=Save everything
A_Plain.Caption=Plain
A_Plain.Hint=must not appear
cbb1.Items.Text=must not appear
L_List.Items.Text=Alpha\r\nBeta
Custom.Caption=must not appear
)";

TEST_F(TranslateFormTest, MainWindowRulesOwnRulesAndSteps)
{
    folder.writeFile(QStringLiteral("Languages/Main.lng"), kMainLanguage);
    setCurrentLanguage(QStringLiteral("Main"));

    QWidget window;
    window.setObjectName(QStringLiteral("FrmMain"));
    auto *fixed = new QLabel(QStringLiteral("固定"), &window);
    fixed->setObjectName(QStringLiteral("L_Fixed"));
    fixed->setProperty("Tag", 1);
    auto *tabs = new QTabWidget(&window);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    for (const char *page : {"Tab_One", "Tab_Two"}) {
        // Created without a parent; addTab gives the sheet to the tab widget, and its object name
        // keys the tab text.
        auto *sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(page));
        tabs->addTab(sheet, QStringLiteral("页"));
    }
    auto *save = new QAction(QStringLiteral("保存"), &window);
    save->setObjectName(QStringLiteral("A_Save"));
    // Only an action marked with langHint takes its Hint entry as its tooltip.
    save->setProperty("langHint", true);
    auto *plain = new QAction(QStringLiteral("普通"), &window);
    plain->setObjectName(QStringLiteral("A_Plain"));
    auto *cbb1 = new QComboBox(&window);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->addItem(QStringLiteral("COM1"));
    auto *list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("L_List"));
    list->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    auto *custom = new QLabel(QStringLiteral("自定义"), &window);
    custom->setObjectName(QStringLiteral("Custom"));

    LanguageApplier applier(&window, TranslationMode::MainWindow);
    QStringList order;
    // The test expects a rule that returns true for an object to take that object over: Custom
    // ends up as the section name plus " rule", not its Caption entry.
    applier.addRule([&](QObject *object, const QString &section) {
        if (object != custom)
            return false;
        custom->setText(section + QStringLiteral(" rule"));
        return true;
    });
    // Step 1 records the title, so the expected "Main window" shows that steps run after
    // translation and in the order added.
    applier.addStep([&] { order << QStringLiteral("step 1:") + window.windowTitle(); });
    applier.addStep([&] { order << QStringLiteral("step 2"); });
    applier.apply();

    EXPECT_EQ(window.windowTitle(), "Main window");
    EXPECT_EQ(fixed->text(), "Tagged labels too");
    EXPECT_EQ(tabs->tabText(0), "First page");
    EXPECT_EQ(tabs->tabText(1), "Second page");
    EXPECT_EQ(save->text(), "Save");
    EXPECT_EQ(save->toolTip(), "Save everything");
    EXPECT_EQ(plain->text(), "Plain");
    // Checked with NE because plain has no langHint, so its Hint entry must not become the
    // tooltip.
    EXPECT_NE(plain->toolTip(), "must not appear");
    EXPECT_EQ(cbb1->itemText(0), "COM1");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Beta");
    EXPECT_EQ(custom->text(), "FrmMain rule");
    EXPECT_EQ(order, (QStringList{"step 1:Main window", "step 2"}));
}

} // namespace
