#include "app/ui/MarqueeStrip.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kHiddenEnd = 2.0;

double ramp(double distance, double width)
{
    return width > 0 ? std::clamp(distance / width, 0.0, 1.0) : (distance >= 0 ? 1.0 : 0.0);
}
} // namespace

MarqueeStrip::MarqueeStrip(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, &MarqueeStrip::invalidatePicture);
}

void MarqueeStrip::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidatePicture();
}

void MarqueeStrip::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    invalidatePicture();
}

void MarqueeStrip::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    invalidatePicture();
}

void MarqueeStrip::setOffset(double offset) { setLayoutValue(m_offset, offset); }
void MarqueeStrip::setTravel(double travel)
{
    if (std::ceil(travel) != std::ceil(m_travel))
        m_picture = QImage();
    setLayoutValue(m_travel, travel);
}
void MarqueeStrip::setLeftFade(double fade) { setLayoutValue(m_leftFade, fade); }
void MarqueeStrip::setRightFade(double fade) { setLayoutValue(m_rightFade, fade); }

void MarqueeStrip::setLayoutValue(double &member, double value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT layoutChanged();
    update();
}

void MarqueeStrip::invalidatePicture()
{
    m_picture = QImage();
    Q_EMIT pictureChanged();
    update();
}

double MarqueeStrip::maskAt(double x, double stripWidth, double leftFade, double rightFade)
{
    return ramp(x - kHiddenEnd, leftFade) * ramp(stripWidth - kHiddenEnd - x, rightFade);
}

const QImage &MarqueeStrip::picture(qreal devicePixelRatio)
{
    const QSize size(int(std::ceil(std::ceil(m_travel) * devicePixelRatio)),
                     int(std::ceil(std::ceil(height()) * devicePixelRatio)));
    if (!m_picture.isNull() && m_picture.size() == size && m_picture.devicePixelRatio() == devicePixelRatio)
        return m_picture;
    m_picture = QImage();
    if (size.isEmpty() || m_text.isEmpty())
        return m_picture;
    m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_picture.setDevicePixelRatio(devicePixelRatio);
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(QPointF(0, QFontMetricsF(m_font).ascent()), m_text);
    return m_picture;
}

void MarqueeStrip::paint(QPainter *painter)
{
    const double stripWidth = width();
    if (stripWidth <= 0)
        return;
    const QImage &text = picture(painter->device()->devicePixelRatioF());
    if (text.isNull())
        return;
    const double first = m_leftFade + m_offset;
    painter->drawImage(QPointF(first, 0), text);
    painter->drawImage(QPointF(first + m_travel, 0), text);

    // The ends: the same ramps as the shader, as a gradient the painter multiplies in.
    QLinearGradient mask(0, 0, stripWidth, 0);
    const auto stop = [&](double x) {
        mask.setColorAt(std::clamp(x / stripWidth, 0.0, 1.0),
                        QColor(0, 0, 0, int(std::lround(255 * maskAt(x, stripWidth, m_leftFade, m_rightFade)))));
    };
    stop(0);
    stop(kHiddenEnd);
    stop(kHiddenEnd + m_leftFade);
    stop(stripWidth - kHiddenEnd - m_rightFade);
    stop(stripWidth - kHiddenEnd);
    stop(stripWidth);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter->fillRect(QRectF(0, 0, stripWidth, height()), mask);
}
