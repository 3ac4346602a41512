/*
 * Moves the wizard's step bar one tick at a time. Each tick changes the bar's width by the speed,
 * then tests the bar's end against each picture's mark. A move stops at the first picture reached
 * or at an end of the track. finish runs ticks until the speed is zero.
 */
#include "personnel/wizard/StepBar.h"

#include <cstdlib>

namespace personnel {

namespace {

constexpr int kPictureMark = 7; // a picture counts as reached when the bar passes its left + 7

} // namespace

StepBar::Tick StepBar::tick()
{
    if (m_speed == 0)
        return Tick::Idle;
    const int next = m_barWidth + m_speed;
    // With width 690 at speed 10, next is 700, which is more than 695, so the width clamps to 695
    // and the move finishes without changing the step.
    if (next > kTrackWidth || next < 0) {
        m_barWidth = next > kTrackWidth ? kTrackWidth : 0;
        m_speed = 0;
        return Tick::Finished;
    }
    m_barWidth = next;
    for (int left : kPictureLefts) {
        const int mark = left + kPictureMark;
        const bool reached = m_speed > 0 ? mark >= barEnd() && mark < barEnd() + m_speed
                                         : barEnd() >= mark && barEnd() + m_speed < mark;
        if (reached) {
            m_currentStep += m_speed > 0 ? 1 : -1;
            m_speed = 0;
            return Tick::Reached;
        }
    }
    return Tick::Moving;
}

StepBar::Tick StepBar::finish()
{
    Tick last = Tick::Idle;
    while (m_speed != 0)
        last = tick();
    return last;
}

int StepBar::ticksToNext(int speed) const
{
    const int from = m_currentStep >= 1 ? kPictureLefts[size_t(m_currentStep - 1)] : kBarLeft;
    const int target = m_currentStep + (speed > 0 ? 1 : -1);
    const int to = target < 1 ? kBarLeft : target > kSteps ? kBarLeft + kTrackWidth : kPictureLefts[size_t(target - 1)];
    const int ticks = speed == 0 ? 1 : std::abs(to - from) / std::abs(speed);
    return ticks > 0 ? ticks : 1;
}

} // namespace personnel
