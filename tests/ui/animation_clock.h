#pragma once
// Stands in for the animation clock while it lives: every animation of the application moves
// only when the test steps the clock, so timed behaviour is checked without waiting for it.
#include <QAnimationDriver>
#include <QCoreApplication>
#include <algorithm>

class ManualAnimationClock : public QAnimationDriver
{
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }

    // Moves time on in frames, as a screen would. An animation started since the last step
    // joins on the event loop's next turn and counts from the frame after it, so a step is at
    // most one frame short for the animations it starts.
    void step(qint64 ms)
    {
        QCoreApplication::processEvents();
        for (qint64 done = 0; done < ms;) {
            const qint64 frame = std::min<qint64>(kFrameMs, ms - done);
            m_elapsed += frame;
            done += frame;
            advance();
            QCoreApplication::processEvents();
        }
    }
    [[nodiscard]] qint64 elapsed() const override { return m_elapsed; }

private:
    static constexpr qint64 kFrameMs = 16;
    qint64 m_elapsed = 0;
};
