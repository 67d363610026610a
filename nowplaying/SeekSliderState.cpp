#include "nowplaying/SeekSliderState.h"

#include <cmath>
#include <limits>

namespace {

// The smaller of the fraction and 1, then the larger of that and 0; a fraction that is
// not a number stays one (the track then shows no fill).
double clampFraction(double fraction)
{
    if (std::isnan(fraction))
        return fraction;
    return std::max(std::min(fraction, 1.0), 0.0);
}

} // namespace

SeekSliderState::SeekSliderState(QObject *parent)
    : QObject(parent)
{
}

double SeekSliderState::fractionOf(double value) const
{
    return (value - m_lower) / (m_upper - m_lower);
}

double SeekSliderState::clampedShownFraction() const
{
    return clampFraction(shownFraction());
}

double SeekSliderState::draggedValue() const
{
    const double dragged = m_lower + shownFraction() * (m_upper - m_lower);
    // An empty range has no fraction: its one value is the only one to write.
    if (!std::isfinite(dragged))
        return std::isfinite(m_lower) ? m_lower : 0.0;
    return std::max(std::min(dragged, m_upper), m_lower);
}

void SeekSliderState::setValue(double value)
{
    if (m_value == value || (std::isnan(m_value) && std::isnan(value)))
        return;
    m_value = value;
    Q_EMIT valueChanged();
    if (!m_isActive)
        commitFromValue();
}

void SeekSliderState::setLower(double lower)
{
    if (m_lower == lower)
        return;
    m_lower = lower;
    Q_EMIT rangeChanged();
    if (!m_isActive)
        commitFromValue();
}

void SeekSliderState::setUpper(double upper)
{
    if (m_upper == upper)
        return;
    m_upper = upper;
    Q_EMIT rangeChanged();
    if (!m_isActive)
        commitFromValue();
}

void SeekSliderState::appear()
{
    commitFromValue();
}

void SeekSliderState::commitFromValue()
{
    // Not clamped: a value outside the range shows as it is.
    m_localRealProgress = fractionOf(m_value);
    m_progressDuration = m_upper * m_localRealProgress;
    Q_EMIT progressChanged();
}

void SeekSliderState::dragChanged(double translationX, double width)
{
    const bool starting = !m_isActive;
    if (starting) {
        m_width = width;
        m_isActive = true;
    }
    m_localTempProgress = m_width > 0 ? translationX / m_width : 0.0;
    m_progressDuration = m_upper * clampedShownFraction();
    Q_EMIT progressChanged();
    writeValue();
    if (starting) {
        // The start of the drag, as its own change: the value once more, then the owner is told.
        Q_EMIT activeChanged();
        writeValue();
        Q_EMIT editingChanged(true);
    }
}

void SeekSliderState::dragEnded()
{
    if (!m_isActive)
        return;
    m_localRealProgress = clampedShownFraction();
    m_localTempProgress = 0;
    m_progressDuration = m_upper * m_localRealProgress;
    Q_EMIT progressChanged();
    setActive(false);
    writeValue();
    Q_EMIT editingChanged(false);
}

void SeekSliderState::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    Q_EMIT activeChanged();
}

void SeekSliderState::writeValue()
{
    const double value = draggedValue();
    if (m_value != value) {
        m_value = value;
        Q_EMIT valueChanged();
        if (!m_isActive)
            commitFromValue();
    }
    Q_EMIT valueWritten(value);
}

bool SeekSliderState::hasFill() const
{
    return std::isfinite(shownFraction());
}

double SeekSliderState::fillFraction() const
{
    // The fill grows from the leading end and never past the track.
    return hasFill() ? std::min(std::max(0.0, shownFraction()), 1.0) : 0.0;
}

QString SeekSliderState::elapsedText() const
{
    return std::isfinite(m_progressDuration) ? formatTime(m_progressDuration) : QStringLiteral("00:00");
}

QString SeekSliderState::remainingText() const
{
    // A position past the end (a length that was only estimated) leaves nothing, not
    // a negative time after the minus sign.
    return std::isfinite(m_progressDuration) ? QLatin1Char('-') + formatTime(std::max(0.0, m_upper - m_progressDuration))
                                             : QStringLiteral("-00:00");
}

QString SeekSliderState::formatTime(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    const bool negative = seconds < 0;
    // Whole seconds, as a clock shows them; no more than a minute counter can hold.
    const double magnitude = std::min(std::floor(std::fabs(seconds)), double(std::numeric_limits<qint32>::max()));
    const qint64 whole = qint64(magnitude);
    const QString text = QStringLiteral("%1:%2")
                             .arg(whole / 60, 2, 10, QLatin1Char('0'))
                             .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return negative && whole > 0 ? QLatin1Char('-') + text : text;
}
