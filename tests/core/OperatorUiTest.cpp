/*
 * Tests the operator-facing helpers against ScriptedOperatorUi, which, while in scope, records
 * each box shown and answers confirmations from answers queued with setNextAnswer. AskSure's
 * return value and the globals SureResult, SureChecked and SureBoxState are checked for each mix
 * of check box, caption and answer, and again with no interface at all. ProgressRun is driven
 * through runItems. There the scripted interface counts pumps, can request Stop at a chosen pump,
 * and records the window's steps, lines and end. ProgressMemoLine is checked for how it joins a
 * caption and a text behind a time stamp.
 */
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "platform/Clock.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace core;

namespace {

// One AskSure scenario and its expected values; 1 means OK or checked and 2 means Cancel or
// unchecked, as the cases use them.
struct SureCase {
    const char *name;
    bool showCheck;
    const char *checkCaption;
    bool ok;
    std::optional<bool> checkedAtClose; // nullopt: as the box started
    bool expectCheckedAtStart;
    int expectResult;
    // SureChecked is 1 only when the box was shown, checked at close and answered OK.
    int expectSureChecked;
    // SureBoxState is the check box state at close even after Cancel; with the box hidden it reads
    // 1 in these cases.
    int expectBoxState;
};

TEST(AskSureTest, ResultsAndCheckBoxStates)
{
    const SureCase cases[] = {
        // The box's own check box ("also delete from the terminals") starts checked.
        {"own box, OK", true, "", true, std::nullopt, true, 1, 1, 1},
        {"own box cleared, OK", true, "", true, false, true, 1, 2, 2},
        {"own box, Cancel", true, "", false, std::nullopt, true, 2, 2, 1},
        // A caller's caption starts unchecked.
        {"caller's box, OK", true, "不再提醒", true, std::nullopt, false, 1, 2, 2},
        {"caller's box checked, OK", true, "不再提醒", true, true, false, 1, 1, 1},
        {"caller's box checked, Escape", true, "不再提醒", false, true, false, 2, 2, 1},
        // A hidden check box never confirms anything, whatever its state.
        {"no box, OK", false, "", true, std::nullopt, true, 1, 2, 1},
        {"no box, Cancel", false, "", false, std::nullopt, true, 2, 2, 1},
    };
    for (const SureCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedOperatorUi ui;
        // Preset to 1 so that a case expecting 2 catches AskSure leaving an older value in place.
        SureChecked = 1; // left over from an earlier box
        // Queued before the call; the scripted interface fails the test if an answer is left
        // unused or a question comes without one.
        ui.setNextAnswer(c.ok, c.checkedAtClose);
        EXPECT_EQ(AskSure("请确认...", "确定要删除选中的记录吗？", c.showCheck, QString::fromUtf8(c.checkCaption)),
                  c.expectResult);
        // Exactly one box per AskSure call.
        ASSERT_EQ(ui.questions().size(), 1u);
        EXPECT_EQ(ui.questions()[0].checkedAtStart, c.expectCheckedAtStart);
        EXPECT_EQ(ui.questions()[0].showCheckBox, c.showCheck);
        EXPECT_EQ(SureResult, c.expectResult);
        EXPECT_EQ(SureChecked, c.expectSureChecked);
        EXPECT_EQ(SureBoxState, c.expectBoxState);
    }
}

TEST(AskSureTest, WithoutAUserInterfaceEveryQuestionIsCancelled)
{
    ASSERT_EQ(operatorUi(), nullptr);
    // Set to 1 to show that, without an interface, AskSure leaves SureBoxState untouched while
    // still setting SureResult and SureChecked to 2.
    SureBoxState = 1;
    SureResult = 1;
    EXPECT_EQ(AskSure("c", "m", true), 2);
    EXPECT_EQ(SureResult, 2);
    EXPECT_EQ(SureChecked, 2);
    EXPECT_EQ(SureBoxState, 1); // no box closed
    ShowInfoBox("c", "nobody to see it", 1); // and nothing happens
}

TEST(ScriptedOperatorUiTest, RecordsBoxesAndFailsOnUnexpectedQuestions)
{
    {
        testsupport::ScriptedOperatorUi ui;
        ShowInfoBox("系统提示", "操作完成！", 1);
        ASSERT_EQ(ui.infos().size(), 1u);
        EXPECT_EQ(ui.infos()[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(ui.infos()[0].icon, 1);
        EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("操作完成！")});
    }
    // Each block must make the scripted interface itself report a failure containing the given
    // text. The first block asks a question with no queued answer; in the second, the destructor
    // finds an answer never used.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedOperatorUi ui;
            EXPECT_EQ(AskSure("c", "asked without an answer"), 2);
        },
        "unexpected confirmation");
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedOperatorUi ui;
            ui.setNextAnswer(true);
        },
        "never asked for");
    // Once each scripted interface is out of scope, none is left installed.
    EXPECT_EQ(operatorUi(), nullptr);
}

// The loop of a long operation: an item that has started always completes; Stop is seen
// between items.
int runItems(int count, QStringList &done)
{
    // The count becomes the window's number of steps, which stays 5 even when Stop ends the run
    // after 2.
    ProgressRun run(count);
    run.caption(QStringLiteral("批量操作"));
    for (int i = 1; i <= count; ++i) {
        run.step(QStringLiteral("item %1").arg(i));
        done << QStringLiteral("item %1").arg(i);
        run.line(QStringLiteral("item %1 done").arg(i));
        // Stop is checked only after advance, so the item under way is always finished and counted
        // before the loop breaks.
        run.advance();
        if (run.stopRequested())
            break;
    }
    run.finish();
    // The position is the number of items advanced, which the tests compare with the items done.
    return run.position();
}

TEST(ProgressRunTest, StopEndsTheOperationAfterTheCurrentItem)
{
    testsupport::ScriptedOperatorUi ui;
    bool runningDuringWork = false;
    // Records OpRunning at each pump to show the flag is set while items run.
    ui.onPump([&](int) { runningDuringWork = OpRunning; });
    // Stop is requested at the second pump: items 1 and 2 finish, items 3 to 5 never start, and
    // the position is 2.
    ui.stopAtPump(2);
    QStringList done;
    EXPECT_EQ(runItems(5, done), 2);
    EXPECT_TRUE(runningDuringWork);
    EXPECT_EQ(done, (QStringList{"item 1", "item 2"}));
    EXPECT_TRUE(ui.progressShown);
    EXPECT_EQ(ui.progressSteps, 5);
    EXPECT_EQ(ui.progressPositionValue, 2);
    EXPECT_EQ(ui.progressLines, (QStringList{"item 1 done", "item 2 done"}));
    EXPECT_TRUE(ui.progressEnded);
    EXPECT_FALSE(OpRunning);
}

TEST(ProgressRunTest, WithoutStopEveryItemRunsAndTheEndClearsTheFlag)
{
    testsupport::ScriptedOperatorUi ui;
    QStringList done;
    EXPECT_EQ(runItems(3, done), 3);
    // One pump per item: 3 items give 3 pumps.
    EXPECT_EQ(ui.pumps, 3);
    EXPECT_EQ(ui.progressStepText, "item 3");
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("批量操作"));
    EXPECT_FALSE(OpRunning);

    // Leaving the scope early (an error) still ends the operation.
    {
        // Leaving scope without finish still clears OpRunning through the destructor.
        ProgressRun run(4);
        EXPECT_TRUE(OpRunning);
    }
    EXPECT_FALSE(OpRunning);
    EXPECT_TRUE(ui.progressEnded);
}

TEST(ProgressRunTest, MemoLinesCarryTheTimeAndKeepWordsApart)
{
    platform::ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9)));
    // Each case holds the caption, the text and the expected line; the prefix is the clock's time
    // in brackets, 08:05:09 here.
    const struct {
        const char *caption, *text, *line;
    } cases[] = {
        {"1-前门", "连接成功", "[08:05:09]1-前门连接成功"},
        {"1[Front door]", "Reading records...", "[08:05:09]1[Front door] Reading records..."},
        {"1[Front door]", "3 records read", "[08:05:09]1[Front door] 3 records read"},
        {"Back up database", "...", "[08:05:09]Back up database..."},
        {"Read new records ", "1[Gate]", "[08:05:09]Read new records 1[Gate]"},
        {"7", ": no shift", "[08:05:09]7: no shift"},
        {"Importing the employees", "/srv/import/people.xlsx",
         "[08:05:09]Importing the employees /srv/import/people.xlsx"},
        {"正在导入员工数据", "/srv/import/人员.xlsx", "[08:05:09]正在导入员工数据 /srv/import/人员.xlsx"},
        {"", "Done", "[08:05:09]Done"},
        {"Done", "", "[08:05:09]Done"},
    };
    // The cases show the joining rule. There is no space between two Chinese sides, none before
    // text opening with "..." or ":", none after a caption already ending in a space, and none
    // when either side is empty. Otherwise one space separates them.
    for (const auto &c : cases)
        EXPECT_EQ(ProgressMemoLine(QString::fromUtf8(c.caption), QString::fromUtf8(c.text)), QString::fromUtf8(c.line)) << c.line;
}

} // namespace
