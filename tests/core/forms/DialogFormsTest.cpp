/*
 * Drives the real information, confirmation and progress dialogs through Qt Test key and mouse
 * clicks, and checks their layout, answers, close rules, skins and retranslation. The fixture
 * gives each test a temporary program folder and an opened settings file. On teardown it clears
 * the current language, puts back the saved font set and reloads the language globals, so a test
 * that switches language or fonts leaves the next one as it found it. Tests that go through the
 * operator interface install a local FormsOperatorUi and reset it to nullptr before it is
 * destroyed. whenShown callbacks act on a box once the code under test shows it.
 */
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmInfo.h"
#include "core/forms/FrmProcess.h"
#include "core/forms/FrmSure.h"
#include "core/forms/MessageBoxLayout.h"
#include "core/language/FontSet.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/forms/WhenShown.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace core;

namespace {

class DialogFormsTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder folder;
    // Members initialise in declaration order, so the temporary folder already exists when
    // openAttIni runs.
    std::unique_ptr<platform::IniFile> ini = openAttIni();
    // Copied when the fixture is built, so the destructor can restore whatever font set a language
    // switch put in place.
    TFontSet savedFontSet = FontSet;

    // The body runs before the members are destroyed, so the language reset happens while the
    // settings file and the temporary folder still exist.
    ~DialogFormsTest() override
    {
        setCurrentLanguage(QString());
        FontSet = savedFontSet;
        // Reloaded last, after both the language and the font set are back, so the globals are
        // read from the restored state.
        LoadLanguageGlobals();
    }
};

TEST_F(DialogFormsTest, MessageBoxLayoutGrowsWithTheMessage)
{
    // Each case pairs a label size and a one- or two-button flag with the expected box size and
    // button positions.
    const struct {
        QSize label;
        bool two;
        QSize size;
        int ok;
        int cancel;
    } cases[] = {
        {{100, 15}, false, {292, 138}, 106, 0},
        {{210, 46}, false, {292, 138}, 106, 0},   // at the limits: no growth
        {{400, 15}, false, {502, 138}, 211, 0},   // wider by 400 - 190
        {{100, 76}, false, {292, 168}, 106, 0},   // taller by 76 - 46
        {{100, 15}, true, {292, 138}, 52, 160},
        {{400, 90}, true, {502, 182}, 146, 276},
    };
    for (const auto &c : cases) {
        const MessageBoxLayout layout = layoutMessageBox(c.label, c.two);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.okLeft, c.ok);
        // cancelLeft is only checked in the two-button cases, because the test sets no value for
        // it when there is one button.
        if (c.two) {
            EXPECT_EQ(layout.cancelLeft, c.cancel);
        }
        // On every case the buttons sit a fixed 35 pixels above the bottom, however tall the box
        // has grown.
        EXPECT_EQ(layout.buttonTop, c.size.height() - 35);
    }
}

TEST_F(DialogFormsTest, InformationBoxSizesItselfAndShowsItsPicture)
{
    TFrmInfo box;
    // Eighty W's make the label wider than 210, and the three CR LF breaks make it taller than 46,
    // so both growth rules apply. The code 1 selects a picture.
    box.setMessage(QStringLiteral("系统提示"), QString(80, QLatin1Char('W')) + QStringLiteral("\r\nsecond line\r\nthird\r\nfourth"), 1);
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("系统提示"));
    EXPECT_EQ(box.L_Caption->text(), QStringLiteral("系统提示"));
    EXPECT_FALSE(box.Image1->pixmap().isNull());
    const QSize label = box.Label1->size();
    ASSERT_GT(label.width(), 210);
    ASSERT_GT(label.height(), 46);
    // The same growth rule as layoutMessageBox, applied to the label's actual size after show().
    EXPECT_EQ(box.width(), 292 + label.width() - 190);
    EXPECT_EQ(box.height(), 138 + label.height() - 46);
    EXPECT_EQ(box.Button1->x(), (box.width() - box.Button1->width()) / 2);
    // The button's bottom edge is 10 pixels above the box's bottom.
    EXPECT_EQ(box.Button1->y() + box.Button1->height(), box.height() - 10);

    // CR LF from the language files breaks lines like LF.
    QLabel crlf(QStringLiteral("one\r\ntwo")), lf(QStringLiteral("one\ntwo"));
    // Compares size hints because equal hints mean both texts lay out as two lines.
    EXPECT_EQ(crlf.sizeHint(), lf.sizeHint());

    TFrmInfo noPicture;
    // Code 9 shows no picture, and a short message leaves the box at its base 292 by 138.
    noPicture.setMessage(QStringLiteral("c"), QStringLiteral("short"), 9);
    noPicture.show();
    EXPECT_TRUE(noPicture.Image1->pixmap().isNull());
    EXPECT_EQ(noPicture.size(), QSize(292, 138));
}

// A message wider than the screen (a settings file set aside, named twice with its folder) is
// broken into lines: the information and the confirmation box stay on the screen with the whole
// message in them, above their buttons.
TEST_F(DialogFormsTest, AMessageWiderThanTheScreenIsWrappedAndTheBoxStaysOnIt)
{
    const QString file = QStringLiteral("/opt/palvenora-roririzu/program-folder/Att.ini");
    const QString kept = file + QStringLiteral(".not-settings-20260304-050607");
    // The same long paths are embedded in an English message and in a Chinese one, so wrapping is
    // exercised in both scripts.
    const QString messages[] = {
        QStringLiteral("The settings file %1 holds none of this program's settings: it was kept as %2 and the "
                       "program starts as on its first run")
            .arg(file, kept),
        QStringLiteral("设置文件 %1 中没有本程序的设置，已改名为 %2 保存；程序按首次运行启动").arg(file, kept),
    };
    // Shared checks for any box whose label sits above a button. An ASSERT failure here returns
    // only from the lambda.
    const auto expectWhole = [](QDialog &box, QLabel *label, QPushButton *button) {
        const QRect screen = box.screen()->availableGeometry();
        // Guards the premise: unwrapped, the text must be wider than the screen, or the checks
        // below would prove nothing.
        ASSERT_GT(label->fontMetrics().horizontalAdvance(label->text()), screen.width())
            << "a message wider than the screen";
        // frameGeometry includes the window frame, so the whole decorated window must fit the
        // available area.
        EXPECT_TRUE(screen.contains(box.frameGeometry())) << box.width() << " pixels on " << screen.width();
        // The 10000-pixel height leaves the wrap effectively unbounded in height. The result is
        // the space the word-wrapped text needs at the label's current width.
        const QRect needed =
            label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width());
        EXPECT_LE(needed.height(), label->height()) << "every line of it";
        EXPECT_LE(label->geometry().right(), box.width());
        // The label must end above the button's top, so the buttons never overlap the last line.
        EXPECT_LE(label->geometry().bottom(), button->y());
    };
    for (const QString &message : messages) {
        SCOPED_TRACE(message.toStdString());
        TFrmInfo info;
        info.setMessage(QStringLiteral("系统提示"), message, 2);
        info.show();
        expectWhole(info, info.Label1, info.Button1);

        TFrmSure sure;
        SureRequest question;
        question.caption = QStringLiteral("请确认...");
        question.message = message;
        sure.setRequest(question);
        sure.show();
        expectWhole(sure, sure.Label1, sure.Button1);
    }
}

TEST_F(DialogFormsTest, InformationBoxClosesWithEscapeEnterAndTheClosePicture)
{
    // Cast to int so both keys fit one initializer list. Each pass builds a fresh box, so the
    // second key is tested on a visible box.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        TFrmInfo box;
        box.setMessage(QStringLiteral("c"), QStringLiteral("m"), 1);
        box.show();
        QTest::keyClick(&box, Qt::Key(key));
        EXPECT_FALSE(box.isVisible()) << key;
    }
    TFrmInfo box;
    box.show();
    // Alt alone must not close the box. This rules out a handler that closes on any key.
    QTest::keyClick(&box, Qt::Key_Alt);
    EXPECT_TRUE(box.isVisible());
    // I_Caption2 is the close picture in the caption bar. Clicking it closes the box like Escape
    // does.
    QTest::mouseClick(box.I_Caption2, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
}

// Builds a delete confirmation. The check box starts ticked only when no caption of its own is
// given, so the default-caption case also checks a ticked start.
SureRequest request(bool showCheck, const QString &checkCaption)
{
    SureRequest r;
    r.caption = QStringLiteral("请确认...");
    r.message = QStringLiteral("确定要删除选中的记录吗？");
    r.showCheckBox = showCheck;
    r.checkCaption = checkCaption;
    r.checkedAtStart = checkCaption.isEmpty();
    return r;
}

TEST_F(DialogFormsTest, ConfirmationBoxKeysButtonsAndCheckBox)
{
    {
        TFrmSure box;
        box.setRequest(request(true, QString()));
        box.show();
        EXPECT_TRUE(box.CheckBox1->isVisible());
        EXPECT_TRUE(box.CheckBox1->isChecked());
        EXPECT_EQ(box.CheckBox1->text(), QStringLiteral("同时从机器上删除人员信息"));
        QTest::keyClick(&box, Qt::Key_Return); // Enter is OK
        EXPECT_FALSE(box.isVisible());
        EXPECT_TRUE(box.answer().ok);
        EXPECT_TRUE(box.answer().checkedAtClose);
    }
    {
        // Own caption: the box starts unticked, and a tick set before Escape is still reported.
        TFrmSure box;
        box.setRequest(request(true, QStringLiteral("不再提醒")));
        box.show();
        EXPECT_EQ(box.CheckBox1->text(), QStringLiteral("不再提醒"));
        EXPECT_FALSE(box.CheckBox1->isChecked());
        box.CheckBox1->setChecked(true);
        QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_FALSE(box.answer().ok);
        EXPECT_TRUE(box.answer().checkedAtClose); // recorded however the box closed
    }
    {
        // No check box: it stays hidden, and the second button cancels.
        TFrmSure box;
        box.setRequest(request(false, QString()));
        box.show();
        EXPECT_FALSE(box.CheckBox1->isVisible());
        // The buttons keep clear of the message and of each other.
        EXPECT_LT(box.Button1->geometry().right(), box.Button2->x());
        QTest::mouseClick(box.Button2, Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());
        EXPECT_FALSE(box.answer().ok);
    }
    {
        // Closing through the caption-bar picture counts as cancel.
        TFrmSure box;
        box.setRequest(request(true, QString()));
        box.show();
        QTest::mouseClick(box.I_Caption2, Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());
        EXPECT_FALSE(box.answer().ok);
    }
}

TEST_F(DialogFormsTest, AskSureThroughTheRealBoxes)
{
    FormsOperatorUi ui;
    setOperatorUi(&ui);
    // Registered before AskSure, because the callback can only act once the call has shown the
    // box.
    testsupport::whenShown<TFrmSure>([](TFrmSure *box) {
        box->CheckBox1->setChecked(false);
        QTest::mouseClick(box->Button1, Qt::LeftButton);
    });
    // With the tick cleared and OK clicked, AskSure returns 1 and both shared check-state values
    // read 2.
    EXPECT_EQ(AskSure(MsgCaption2, QStringLiteral("删除？"), true), 1);
    EXPECT_EQ(SureChecked, 2);
    EXPECT_EQ(SureBoxState, 2);

    testsupport::whenShown<TFrmInfo>([](TFrmInfo *box) {
        EXPECT_EQ(box->Label1->text(), QStringLiteral("操作完成！"));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    ShowInfoBox(MsgCaption1, QStringLiteral("操作完成！"), 1);
    // Cleared because ui is a local: a later test must not reach it after it is destroyed.
    setOperatorUi(nullptr);
}

TEST_F(DialogFormsTest, ProgressWindowStopCloseAndReopen)
{
    FormsOperatorUi ui;
    setOperatorUi(&ui);
    // The shared progress window must exist once the forms operator interface is installed.
    TFrmProcess *window = FrmProcess;
    ASSERT_NE(window, nullptr);

    int processed = 0;
    {
        // Opening a run of 5 shows the window with Stop enabled, Close disabled and the gauge's
        // maximum at 5.
        ProgressRun run(5);
        run.caption(QStringLiteral("下载记录"));
        EXPECT_EQ(window->L_Caption->text(), QStringLiteral("下载记录"));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->S_Stop->isEnabled());
        EXPECT_FALSE(window->S_Exit->isEnabled());
        EXPECT_EQ(window->Gauge1->maximum(), 5);
        for (int i = 1; i <= 5; ++i) {
            run.step(QStringLiteral("terminal %1").arg(i));
            run.line(ProgressMemoLine(QStringLiteral("T%1").arg(i), QStringLiteral(" done")));
            run.advance();
            ++processed;
            if (i == 2) // the operator presses Stop while the second terminal is being handled
                QTimer::singleShot(0, window->S_Stop, [window] { QTest::mouseClick(window->S_Stop, Qt::LeftButton); });
            if (run.stopRequested())
                break;
        }
        // Ends the run after the break, which enables Close and disables Stop. The two memo lines
        // and the gauge at 2 stay visible for the operator.
        run.finish();
    }
    EXPECT_EQ(processed, 2);
    EXPECT_FALSE(OpRunning);
    EXPECT_EQ(window->Memo1->document()->blockCount(), 2);
    EXPECT_EQ(window->Label1->text(), "terminal 2");
    EXPECT_EQ(window->Gauge1->value(), 2);
    EXPECT_FALSE(window->S_Stop->isEnabled());
    EXPECT_TRUE(window->S_Exit->isEnabled());

    // Escape does not close it; Close does, and leaves it as it started.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(window->S_Exit, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Closing the window clears the memo and puts the buttons back as a new run expects them.
    EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(window->S_Stop->isEnabled());
    EXPECT_FALSE(window->S_Exit->isEnabled());
    setOperatorUi(nullptr);
}

TEST_F(DialogFormsTest, StopInTheProgressWindowReachesTheStopHandler)
{
    // Work on a worker pumps no events: the window's Stop tells it through the handler at once.
    FormsOperatorUi ui;
    int stops = 0;
    // Opens the progress window directly, without a ProgressRun.
    ui.progressBegin(3);
    ui.setProgressStopHandler([&stops] { ++stops; });
    // Set by hand, since no ProgressRun is running here to set it.
    OpRunning = true;
    // The handler must be called at once from the click itself, because a worker thread does not
    // process the window's events.
    QTest::mouseClick(FrmProcess->S_Stop, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(OpRunning);

    ui.setProgressStopHandler(nullptr); // removed: Stop only clears OpRunning
    OpRunning = true;
    QTest::mouseClick(FrmProcess->S_Stop, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(OpRunning);
    ui.progressEnd();
}

TEST_F(DialogFormsTest, WhileRunningTheWindowRefusesToClose)
{
    TFrmProcess window;
    // While an operation is running, close() is refused and the window stays shown.
    window.beginOperation(3);
    window.close();
    EXPECT_TRUE(window.isVisible());
    window.endOperation();
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DialogFormsTest, SwitchingTheLanguageRetranslatesAnOpenDialog)
{
    // Starts from Chinese so the English switch below has something to retranslate.
    ChangeLanguage(*ini, QStringLiteral("Chinese"));
    TFrmProcess window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("操作进度"));
    EXPECT_EQ(window.L_Caption->text(), QStringLiteral("操作进度"));
    EXPECT_EQ(window.S_Stop->text(), QStringLiteral("停止(&S)"));

    ChangeLanguage(*ini, QStringLiteral("English"));
    EXPECT_EQ(window.windowTitle(), "Progress");
    EXPECT_EQ(window.L_Caption->text(), "Progress");
    EXPECT_EQ(window.S_Stop->text(), "&Stop");
    EXPECT_EQ(window.S_Exit->text(), "&Close");
    EXPECT_EQ(window.Label1->text(), "Current progress...");
    // Switching language also changes the window's font family, not only its texts.
    EXPECT_EQ(window.font().family(), "DejaVu Sans");

    ChangeLanguage(*ini, QStringLiteral("Chinese"));
    EXPECT_EQ(window.S_Stop->text(), QStringLiteral("停止(&S)"));
    EXPECT_EQ(window.S_Exit->text(), QStringLiteral("关闭(&C)"));
    EXPECT_EQ(window.L_Caption->text(), QStringLiteral("操作进度"));

    // A closed dialog is translated when it is next shown.
    TFrmSure box;
    ChangeLanguage(*ini, QStringLiteral("English"));
    box.setRequest(request(true, QString()));
    box.show();
    EXPECT_EQ(box.Button2->text(), "Cancel");
    EXPECT_EQ(box.CheckBox1->text(), "Also delete the person's data from the terminals");
    // Caption and message come from the caller, so they stay as given. Only the box's own texts
    // change.
    EXPECT_EQ(box.windowTitle(), QStringLiteral("请确认...")); // the caller's caption stays
    EXPECT_EQ(box.Label1->text(), QStringLiteral("确定要删除选中的记录吗？"));
}

TEST_F(DialogFormsTest, CaptionBarTakesTheSkin)
{
    // Without the Silver picture, the Silver case expects its colour but no caption picture, and
    // shows no error.
    QFile::remove(folder.file(QStringLiteral("Images/Silver.png"))); // a missing picture is no error

    const struct {
        DialogSkin skin;
        QColor colour;
        bool picture;
    } cases[] = {
        {DialogSkin::Blue, QColor(165, 194, 234), true},
        {DialogSkin::Black, QColor(105, 105, 105), true},
        {DialogSkin::Silver, QColor(171, 174, 181), false},
        {DialogSkin::None, QColor(165, 194, 234), false},
    };
    for (const auto &c : cases) {
        setDialogSkin(c.skin);
        TFrmInfo box;
        box.show();
        EXPECT_EQ(box.palette().color(QPalette::Window), c.colour);
        EXPECT_EQ(!box.I_Caption->pixmap().isNull(), c.picture);
        // For every skin, the caption text stays centred in the box.
        EXPECT_EQ(box.L_Caption->x(), (box.width() - box.L_Caption->width()) / 2);
    }
    // Set back to Blue for the tests that follow, since the skin is shared state.
    setDialogSkin(DialogSkin::Blue);
}

} // namespace
