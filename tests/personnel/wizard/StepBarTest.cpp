// The wizard's step bar: a move ends at the next picture (the step changes) or at an end of the
// track (the wizard is done), whatever the speed.

#include "personnel/wizard/StepBar.h"

#include <gtest/gtest.h>

using personnel::StepBar;

namespace {

StepBar::Tick run(StepBar &bar, int speed, int *ticks = nullptr)
{
    bar.start(speed);
    int n = 0;
    StepBar::Tick last = StepBar::Tick::Idle;
    while (bar.moving()) {
        last = bar.tick();
        ++n;
    }
    if (ticks)
        *ticks = n;
    return last;
}

TEST(StepBar, RunsToEachPictureForwardAndBackAndOffTheTrackAfterTheLast)
{
    StepBar bar;
    EXPECT_EQ(bar.tick(), StepBar::Tick::Idle);
    // Shown: from the start to the first picture at 2 pixels a tick.
    int ticks = 0;
    EXPECT_EQ(run(bar, 2, &ticks), StepBar::Tick::Reached);
    EXPECT_EQ(bar.currentStep(), 1);
    EXPECT_EQ(StepBar::kBarLeft + bar.barWidth(), 108); // the bar's end just short of picture 1's left + 7
    EXPECT_EQ(ticks, 45);

    for (int step = 2; step <= 7; ++step) {
        EXPECT_EQ(run(bar, 5), StepBar::Tick::Reached) << step;
        EXPECT_EQ(bar.currentStep(), step);
        EXPECT_TRUE(bar.stepDone(step));
        EXPECT_FALSE(bar.stepDone(step + 1));
    }
    EXPECT_EQ(run(bar, -5), StepBar::Tick::Reached);
    EXPECT_EQ(bar.currentStep(), 6);
    EXPECT_EQ(run(bar, 5), StepBar::Tick::Reached);
    EXPECT_EQ(bar.currentStep(), 7);

    // Next on the last step: the bar runs to the end of the track and the step stays 7.
    EXPECT_EQ(run(bar, 5), StepBar::Tick::Finished);
    EXPECT_EQ(bar.barWidth(), StepBar::kTrackWidth);
    EXPECT_EQ(bar.currentStep(), 7);
}

TEST(StepBar, FinishEndsAMoveAsItsTicksWouldAndTicksToNextDividesTheDistance)
{
    StepBar ticked, finished;
    run(ticked, 2);
    finished.start(2);
    EXPECT_EQ(finished.finish(), StepBar::Tick::Reached);
    EXPECT_EQ(finished.barWidth(), ticked.barWidth());
    EXPECT_EQ(finished.currentStep(), 1);

    EXPECT_EQ(finished.ticksToNext(5), (190 - 102) / 5);
    EXPECT_EQ(finished.ticksToNext(-5), (102 - StepBar::kBarLeft) / 5);
    EXPECT_EQ(finished.ticksToNext(0), 1);
}

} // namespace
