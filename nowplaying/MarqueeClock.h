#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class MarqueeState;

// One clock for every scrolling line. It ticks on a grid of 30 ticks a second, so the
// lines on screen move in the same frames (a frame costs the window's redraw), but
// only at the ticks where some line's offset changes: not while every line rests in
// its pause, nor while none scrolls. At 30 points a second a line then moves a
// whole point in each frame it draws. Interface thread only.
class MarqueeClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTicksPerSecond = 30;

    static MarqueeClock &instance();

    // Milliseconds on the clock's own time line.
    qint64 now() const;
    void subscribe(MarqueeState *state);
    void unsubscribe(MarqueeState *state);
    // A line is scrolling.
    bool isRunning() const { return !m_states.isEmpty(); }
    // When the clock ticks next (on its time line), or -1 while nothing would change.
    qint64 nextTick() const { return m_nextTick; }

    // For tests: time stands still, and moves only by advanceTo(), which runs every
    // tick due until then, in order. Nothing then runs by itself.
    void useManualTime(qint64 start = 0);
    void advanceTo(qint64 milliseconds);

private:
    explicit MarqueeClock(QObject *parent);
    void tick();
    void schedule();
    // The first tick of the grid at or after the time.
    static qint64 tickAtOrAfter(qint64 milliseconds);

    QElapsedTimer m_elapsed;
    bool m_manual = false;
    qint64 m_manualNow = 0;
    qint64 m_nextTick = -1;
    QTimer m_timer;
    QList<MarqueeState *> m_states;
};
