#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class MarqueeState;

// One clock for every scrolling line: it ticks 30 times a second while any line
// scrolls, so a scrolling line moves one point a tick and the lines on screen move in
// the same frames (a frame costs the whole window's redraw). Interface thread only.
class MarqueeClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickInterval = 33; // ms

    static MarqueeClock &instance();

    // Milliseconds on the clock's own time line.
    qint64 now() const { return m_elapsed.elapsed(); }
    void subscribe(MarqueeState *state);
    void unsubscribe(MarqueeState *state);
    bool isRunning() const { return m_timer.isActive(); }

private:
    explicit MarqueeClock(QObject *parent);
    void tick();

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    QList<MarqueeState *> m_states;
};
