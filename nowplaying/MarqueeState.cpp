#include "nowplaying/MarqueeState.h"

#include "nowplaying/MarqueeClock.h"

#include <QTimer>
#include <cmath>

MarqueeState::MarqueeState(QObject *parent)
    : QObject(parent)
{
    connect(this, &MarqueeState::geometryChanged, this, &MarqueeState::updateRunning);
    connect(this, &MarqueeState::timingChanged, this, &MarqueeState::updateRunning);
    connect(this, &MarqueeState::animateChanged, this, &MarqueeState::updateRunning);
}

MarqueeState::~MarqueeState()
{
    if (m_running)
        MarqueeClock::instance().unsubscribe(this);
}

void MarqueeState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // Back to rest at once; the scroll starts afresh on the next turn, once the view
    // has measured the new text.
    setAnimate(false);
    const quint64 generation = ++m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        // A line off screen stays still until it appears again.
        if (generation == m_generation && m_shown && !m_decisionPending)
            setAnimate(scrolls());
    });
}

void MarqueeState::setTextWidth(double width)
{
    if (m_textWidth == width)
        return;
    m_textWidth = width;
    Q_EMIT geometryChanged();
}

void MarqueeState::setTextHeight(double height)
{
    if (m_textHeight == height)
        return;
    m_textHeight = height;
    Q_EMIT geometryChanged();
}

void MarqueeState::setAvailableWidth(double width)
{
    if (m_availableWidth == width)
        return;
    m_availableWidth = width;
    Q_EMIT geometryChanged();
    if (m_decisionPending && width > 0) {
        m_decisionPending = false;
        setAnimate(scrolls());
    }
}

void MarqueeState::setStartDelay(double seconds)
{
    if (m_startDelay == seconds)
        return;
    m_startDelay = seconds;
    Q_EMIT timingChanged();
}

int MarqueeState::passDuration() const
{
    return int(std::lround(m_textWidth / kPointsPerSecond * 1000.0));
}

int MarqueeState::startDelayMs() const
{
    return int(std::lround(std::max(0.0, m_startDelay) * 1000.0));
}

void MarqueeState::appear()
{
    m_shown = true;
    if (m_availableWidth > 0) {
        m_decisionPending = false;
        setAnimate(scrolls());
    } else {
        m_decisionPending = true;
    }
}

void MarqueeState::disappear()
{
    m_shown = false;
    m_decisionPending = false;
    ++m_generation;
    setAnimate(false);
}

void MarqueeState::setAnimate(bool animate)
{
    if (m_animate == animate)
        return;
    m_animate = animate;
    Q_EMIT animateChanged();
}

void MarqueeState::updateRunning()
{
    const bool running = m_animate && scrolls() && passDuration() > 0;
    MarqueeClock &clock = MarqueeClock::instance();
    if (running == m_running) {
        // New timing or width: the clock's next tick follows it.
        if (running)
            clock.subscribe(this);
        return;
    }
    m_running = running;
    if (running) {
        m_runStart = clock.now();
        clock.subscribe(this);
    } else {
        clock.unsubscribe(this);
    }
    setOffset(0);
    Q_EMIT runningChanged();
}

double MarqueeState::offsetAt(qint64 milliseconds) const
{
    const qint64 delay = startDelayMs();
    const qint64 pass = passDuration();
    if (pass <= 0 || milliseconds < 0)
        return 0;
    const qint64 phase = milliseconds % (delay + pass);
    if (phase < delay)
        return 0;
    // Whole points: a fraction would only redraw the same picture.
    return -std::floor(travel() * double(phase - delay) / double(pass));
}

void MarqueeState::advance(qint64 now)
{
    if (m_running)
        setOffset(offsetAt(now - m_runStart));
}

qint64 MarqueeState::nextChangeAfter(qint64 now) const
{
    if (!m_running)
        return -1;
    const qint64 elapsed = std::max<qint64>(0, now - m_runStart);
    const qint64 delay = startDelayMs();
    const qint64 pass = passDuration();
    const qint64 cycle = delay + pass;
    const qint64 cycleStart = elapsed - elapsed % cycle;
    const double current = offsetAt(elapsed);
    // The next whole point of this pass, or the rest that starts the next one.
    const qint64 into = qint64(std::ceil((1.0 - current) * double(pass) / travel()));
    qint64 at = delay + into < cycle ? cycleStart + delay + into : cycleStart + cycle;
    // Exactly the first millisecond of the change, whatever the rounding above.
    while (at - 1 > elapsed && offsetAt(at - 1) != current)
        --at;
    for (const qint64 last = elapsed + cycle; at <= last && offsetAt(at) == current;)
        ++at;
    return at > elapsed + cycle ? -1 : m_runStart + at;
}

void MarqueeState::setOffset(double offset)
{
    if (m_offset == offset)
        return;
    m_offset = offset;
    Q_EMIT offsetChanged();
}
