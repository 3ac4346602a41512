#pragma once

#include <array>

namespace personnel {

// The wizard's step bar: a bar that grows along a track from one step picture to the next. One
// tick moves it by `speed` pixels; a move ends when the bar's end passes the next picture (the
// step changes) or leaves the track (after the last step: the wizard is done).
class StepBar {
public:
    static constexpr int kSteps = 7;
    static constexpr int kBarLeft = 18;
    static constexpr int kTrackWidth = 695;
    static constexpr std::array<int, kSteps> kPictureLefts{102, 190, 278, 367, 455, 543, 631};

    enum class Tick {
        Moving,   // the bar moved on
        Reached,  // a step picture was reached: the step changed, the move is over
        Finished, // the bar reached an end of the track: the move is over, the wizard closes
        Idle,     // no move runs
    };

    int currentStep() const { return m_currentStep; } // 0 before the first step, then 1-7
    int speed() const { return m_speed; }
    int barWidth() const { return m_barWidth; }
    bool moving() const { return m_speed != 0; }

    // Starts a move at `speed` pixels a tick (forward when positive); 0 ends a move.
    void start(int speed) { m_speed = speed; }
    Tick tick();
    // Runs the move to its end at once (the frame's switch for tests and for no animation).
    Tick finish();

    // The picture of a step (1-7) is in its "done or current" look.
    bool stepDone(int step) const { return step <= m_currentStep; }
    // Ticks from the current picture to the next one in the direction of `speed` (at least 1).
    int ticksToNext(int speed) const;

private:
    int barEnd() const { return kBarLeft + m_barWidth; }

    int m_currentStep = 0;
    int m_speed = 0;
    int m_barWidth = 0;
};

} // namespace personnel
