#include "nowplaying/MarqueeClock.h"

#include "nowplaying/MarqueeState.h"

#include <QCoreApplication>
#include <QPointer>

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
    m_timer.setInterval(kTickInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MarqueeClock::tick);
}

void MarqueeClock::subscribe(MarqueeState *state)
{
    if (!m_states.contains(state))
        m_states.append(state);
    if (!m_timer.isActive())
        m_timer.start();
}

void MarqueeClock::unsubscribe(MarqueeState *state)
{
    m_states.removeAll(state);
    if (m_states.isEmpty())
        m_timer.stop();
}

void MarqueeClock::tick()
{
    const qint64 time = now();
    // A copy: a line may stop scrolling from inside its own advance.
    const QList<MarqueeState *> states = m_states;
    for (MarqueeState *state : states)
        state->advance(time);
}
