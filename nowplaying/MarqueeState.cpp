#include "nowplaying/MarqueeState.h"

#include <QTimer>
#include <cmath>

MarqueeState::MarqueeState(QObject *parent)
    : QObject(parent)
{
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
        if (generation == m_generation && !m_decisionPending)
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
    if (m_availableWidth > 0) {
        m_decisionPending = false;
        setAnimate(scrolls());
    } else {
        m_decisionPending = true;
    }
}

void MarqueeState::disappear()
{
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
