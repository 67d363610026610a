#include "nowplaying/MarqueeClock.h"

#include "nowplaying/MarqueeState.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

MarqueeClock &MarqueeClock::instance()
{
    // Lives as long as the application, like the lines it drives.
    static QPointer<MarqueeClock> clock;
    if (!clock)
        clock = new MarqueeClock(QCoreApplication::instance());
    return *clock;
}

MarqueeClock::MarqueeClock(QObject *parent)
    : QObject(parent)
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MarqueeClock::tick);
}

qint64 MarqueeClock::now() const
{
    return m_manual ? m_manualNow : m_elapsed.elapsed();
}

void MarqueeClock::subscribe(MarqueeState *state)
{
    if (!m_states.contains(state))
        m_states.append(state);
    schedule();
}

void MarqueeClock::unsubscribe(MarqueeState *state)
{
    m_states.removeAll(state);
    schedule();
}

void MarqueeClock::useManualTime(qint64 start)
{
    m_manual = true;
    m_manualNow = start;
    m_timer.stop();
    schedule();
}

void MarqueeClock::advanceTo(qint64 milliseconds)
{
    while (m_manual && m_nextTick >= 0 && m_nextTick <= milliseconds) {
        m_manualNow = m_nextTick;
        tick();
    }
    m_manualNow = std::max(m_manualNow, milliseconds);
}

qint64 MarqueeClock::tickAtOrAfter(qint64 milliseconds)
{
    // Tick n stands at n / 30 s, rounded up to a whole millisecond.
    const auto at = [](qint64 n) { return (n * 1000 + kTicksPerSecond - 1) / kTicksPerSecond; };
    const qint64 n = milliseconds * kTicksPerSecond / 1000;
    return at(n) >= milliseconds ? at(n) : at(n + 1);
}

void MarqueeClock::tick()
{
    const qint64 time = now();
    // A copy: a line may stop scrolling from inside its own advance.
    const QList<MarqueeState *> states = m_states;
    for (MarqueeState *state : states)
        state->advance(time);
    schedule();
}

void MarqueeClock::schedule()
{
    const qint64 time = now();
    qint64 next = -1;
    for (const MarqueeState *state : std::as_const(m_states)) {
        const qint64 change = state->nextChangeAfter(time);
        if (change >= 0 && (next < 0 || change < next))
            next = change;
    }
    m_nextTick = next < 0 ? -1 : tickAtOrAfter(next);
    if (m_manual)
        return;
    if (m_nextTick < 0)
        m_timer.stop();
    else
        m_timer.start(int(std::max<qint64>(0, m_nextTick - time)));
}
