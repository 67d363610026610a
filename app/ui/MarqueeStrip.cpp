#include "app/ui/MarqueeStrip.h"


#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kHiddenEnd = 2.0;

double ramp(double distance, double width)
{
    return width > 0 ? std::clamp(distance / width, 0.0, 1.0) : (distance >= 0 ? 1.0 : 0.0);
}

// A premultiplied pixel times alpha / 255, rounded.
quint32 scaled(quint32 pixel, quint32 alpha)
{
    quint32 rb = (pixel & 0xff00ff) * alpha;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 ag = ((pixel >> 8) & 0xff00ff) * alpha;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return ag | rb;
}

void composeInto(QImage &strip, const QImage &picture, double offset, double travel, double stripWidth,
                 double leftFade, double rightFade)
{
    const qreal ratio = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    const QSize size(int(std::ceil(stripWidth * ratio)), picture.height());
    if (strip.size() != size || strip.devicePixelRatio() != ratio) {
        strip = QImage(size, QImage::Format_ARGB32_Premultiplied);
        strip.setDevicePixelRatio(ratio);
    }
    strip.fill(Qt::transparent);
    if (picture.isNull() || size.isEmpty())
        return;
    // Whole device pixels, where a painter would put an unscaled image too.
    const int width = size.width();
    const int first = int(std::lround((leftFade + offset) * ratio));
    const int second = int(std::lround((leftFade + offset + travel) * ratio));
    for (int y = 0; y < size.height(); ++y) {
        auto *out = reinterpret_cast<quint32 *>(strip.scanLine(y));
        const auto *in = reinterpret_cast<const quint32 *>(picture.constScanLine(y));
        for (const int start : {first, second}) {
            const int from = std::max(0, start);
            const int to = std::min(width, start + picture.width());
            if (from < to)
                std::memcpy(out + from, in + (from - start), size_t(to - from) * sizeof(quint32));
        }
    }
    // The ends, column by column, sampled at each pixel's centre.
    for (int x = 0; x < width; ++x) {
        const double mask = MarqueeStrip::maskAt((x + 0.5) / ratio, stripWidth, leftFade, rightFade);
        if (mask >= 1.0)
            continue;
        const auto alpha = quint32(std::lround(255 * mask));
        for (int y = 0; y < size.height(); ++y) {
            auto *pixel = reinterpret_cast<quint32 *>(strip.scanLine(y)) + x;
            *pixel = scaled(*pixel, alpha);
        }
    }
}

// Draws the composed strip with the software renderer's painter. It composes again
// before a frame only when the offset (shared with the item) or the layout changed,
// and only then marks itself dirty, which repaints the strip's rectangle alone.
class MarqueeStripNode : public QSGRenderNode
{
public:
    MarqueeStripNode(QQuickWindow *window, std::shared_ptr<std::atomic<double>> offset)
        : m_window(window), m_offset(std::move(offset))
    {
        setFlag(QSGNode::UsePreprocess);
    }

    qreal pictureRatio() const { return m_picture.isNull() ? 0 : m_picture.devicePixelRatio(); }
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        m_stale = true;
    }
    void setLayout(double travel, double width, double height, double leftFade, double rightFade)
    {
        if (travel == m_travel && width == m_width && height == m_height && leftFade == m_leftFade
            && rightFade == m_rightFade && !m_stale)
            return;
        m_travel = travel;
        m_width = width;
        m_height = height;
        m_leftFade = leftFade;
        m_rightFade = rightFade;
        m_stale = true;
    }

    void preprocess() override
    {
        const double offset = m_offset->load();
        if (!m_stale && offset == m_drawnOffset)
            return;
        composeInto(m_strip, m_picture, offset, m_travel, m_width, m_leftFade, m_rightFade);
        m_drawnOffset = offset;
        m_stale = false;
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter || m_strip.isNull())
            return;
        // The clip is in window coordinates: before the transform.
        if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->drawImage(QPointF(0, 0), m_strip);
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(0, 0, m_width, m_height); }

private:
    QQuickWindow *m_window;
    std::shared_ptr<std::atomic<double>> m_offset;
    QImage m_picture;
    QImage m_strip;
    double m_drawnOffset = 0;
    double m_travel = 0;
    double m_width = 0;
    double m_height = 0;
    double m_leftFade = 0;
    double m_rightFade = 0;
    bool m_stale = true;
};

} // namespace

MarqueeStrip::MarqueeStrip(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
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

void MarqueeStrip::setMarquee(MarqueeState *marquee)
{
    if (marquee == m_marquee)
        return;
    if (m_marquee)
        disconnect(m_marquee, nullptr, this, nullptr);
    m_marquee = marquee;
    if (marquee)
        connect(marquee, &MarqueeState::offsetChanged, this, &MarqueeStrip::followOffset);
    Q_EMIT layoutChanged();
    followOffset();
}

void MarqueeStrip::followOffset()
{
    const double offset = m_marquee ? m_marquee->offset() : 0.0;
    if (offset == m_offset->load())
        return;
    m_offset->store(offset);
    Q_EMIT offsetChanged();
    // A frame, not an item update: the node takes the offset as it prepares it.
    if (QQuickWindow *shownIn = window())
        shownIn->update();
}

void MarqueeStrip::setTravel(double travel)
{
    if (std::ceil(travel) != std::ceil(m_travel))
        m_pictureDirty = true;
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
    m_pictureDirty = true;
    Q_EMIT pictureChanged();
    update();
}

double MarqueeStrip::maskAt(double x, double stripWidth, double leftFade, double rightFade)
{
    return ramp(x - kHiddenEnd, leftFade) * ramp(stripWidth - kHiddenEnd - x, rightFade);
}

QImage MarqueeStrip::compose(const QImage &picture, double offset, double travel, double stripWidth,
                             double leftFade, double rightFade)
{
    QImage strip;
    composeInto(strip, picture, offset, travel, stripWidth, leftFade, rightFade);
    return strip;
}

QImage MarqueeStrip::picture(qreal devicePixelRatio) const
{
    const QSize size(int(std::ceil(std::ceil(m_travel) * devicePixelRatio)),
                     int(std::ceil(std::ceil(height()) * devicePixelRatio)));
    if (size.isEmpty() || m_text.isEmpty())
        return QImage();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(QPointF(0, QFontMetricsF(m_font).ascent()), m_text);
    return picture;
}

QSGNode *MarqueeStrip::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<MarqueeStripNode *>(oldNode);
    QQuickWindow *shownIn = window();
    // Shader effects draw the line wherever they exist (MarqueeText.qml).
    const bool software = shownIn && shownIn->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (!software || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new MarqueeStripNode(shownIn, m_offset);
        m_pictureDirty = true;
    }
    const qreal ratio = shownIn->effectiveDevicePixelRatio();
    if (m_pictureDirty || node->pictureRatio() != ratio) {
        node->setPicture(picture(ratio));
        m_pictureDirty = false;
    }
    node->setLayout(m_travel, width(), std::ceil(height()), m_leftFade, m_rightFade);
    return node;
}
