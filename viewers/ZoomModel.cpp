#include "viewers/ZoomModel.h"

#include <QtMath>
#include <algorithm>

namespace {

// Past a limit a pinch meets growing resistance.
qreal rubberBand(qreal zoom, qreal low, qreal high)
{
    if (zoom < low)
        return low * std::sqrt(zoom / low);
    if (zoom > high)
        return high * std::sqrt(zoom / high);
    return zoom;
}

QSize ceilSize(const QSizeF &size)
{
    return QSize(qMax(1, qCeil(size.width() - 1e-6)), qMax(1, qCeil(size.height() - 1e-6)));
}

} // namespace

ZoomModel::ZoomModel(QObject *parent) : QObject(parent) {}

QSizeF ZoomModel::fittedSize() const
{
    if (m_picture.isEmpty() || m_viewport.isEmpty())
        return {0, 0};
    return m_picture.scaled(m_viewport, Qt::KeepAspectRatio);
}

qreal ZoomModel::maximumZoom() const
{
    const QSizeF fitted = fittedSize();
    if (fitted.isEmpty())
        return kLeastMaximumZoom;
    const qreal native = m_picture.width() / (fitted.width() * m_dpr);
    return std::clamp(native, kLeastMaximumZoom, kGreatestMaximumZoom);
}

QSize ZoomModel::baseSourceSize() const
{
    const QSizeF fitted = fittedSize();
    if (fitted.isEmpty())
        return {};
    const QSizeF wanted = fitted * m_dpr;
    return ceilSize(wanted.width() < m_picture.width() ? wanted : m_picture);
}

void ZoomModel::setViewportSize(const QSizeF &size)
{
    if (size == m_viewport)
        return;
    m_viewport = size;
    Q_EMIT viewportSizeChanged();
    // The picture stays at its zoom, within the new bounds.
    const qreal zoom = std::clamp(m_zoom, minimumZoom(), maximumZoom());
    setGeometry(zoom, clamped(m_pos, zoom));
    Q_EMIT limitsChanged(); // the fitted size, and with it the limits, follow the viewport
    updateDetail();
}

void ZoomModel::setPictureSize(const QSizeF &size)
{
    if (size == m_picture)
        return;
    m_picture = size;
    Q_EMIT pictureSizeChanged();
    Q_EMIT limitsChanged();
    reset();
}

void ZoomModel::setDevicePixelRatio(qreal ratio)
{
    if (ratio <= 0 || ratio == m_dpr)
        return;
    m_dpr = ratio;
    Q_EMIT devicePixelRatioChanged();
    Q_EMIT limitsChanged();
    const qreal zoom = std::clamp(m_zoom, minimumZoom(), maximumZoom());
    setGeometry(zoom, clamped(m_pos, zoom));
    updateDetail();
}

QPointF ZoomModel::clamped(QPointF pos, qreal zoom) const
{
    const QSizeF content = fittedSize() * zoom;
    auto axis = [](qreal p, qreal extent, qreal view) {
        if (extent <= view)
            return (view - extent) / 2;
        return std::clamp(p, view - extent, 0.0);
    };
    return {axis(pos.x(), content.width(), m_viewport.width()), axis(pos.y(), content.height(), m_viewport.height())};
}

void ZoomModel::setGeometry(qreal zoom, QPointF pos)
{
    if (qFuzzyCompare(zoom, m_zoom) && qFuzzyCompare(pos.x() + 1, m_pos.x() + 1) && qFuzzyCompare(pos.y() + 1, m_pos.y() + 1))
        return;
    m_zoom = zoom;
    m_pos = pos;
    Q_EMIT geometryChanged();
}

void ZoomModel::setAnimating(bool animating)
{
    if (animating == m_animating)
        return;
    m_animating = animating;
    Q_EMIT animatingChanged();
}

void ZoomModel::updateDetail()
{
    QSize detail;
    const QSizeF fitted = fittedSize();
    if (!fitted.isEmpty() && m_zoom > 1.0 + 1e-3) {
        // In doublings of the fitted size, so a few steps of zoom ask for one picture.
        const qreal step = std::exp2(std::ceil(std::log2(m_zoom) - 1e-9));
        const QSizeF wanted = fitted * m_dpr * step;
        if (wanted.width() < m_picture.width())
            detail = ceilSize(wanted);
        else if (baseSourceSize().width() < qCeil(m_picture.width() - 1e-6))
            detail = ceilSize(m_picture);
    }
    if (detail == m_detail)
        return;
    m_detail = detail;
    Q_EMIT detailSourceSizeChanged();
}

void ZoomModel::zoomAround(qreal zoom, QPointF anchor)
{
    const QPointF picturePoint = (anchor - m_pos) / m_zoom;
    setGeometry(zoom, clamped(anchor - picturePoint * zoom, zoom));
}

void ZoomModel::beginPinch(QPointF centroid)
{
    setAnimating(false);
    m_pinching = true;
    m_pinchStartZoom = m_zoom;
    m_pinchPicturePoint = (centroid - m_pos) / m_zoom;
    m_lastCentroid = centroid;
}

void ZoomModel::updatePinch(qreal scaleSinceBegin, QPointF centroid)
{
    if (!m_pinching)
        beginPinch(centroid);
    if (scaleSinceBegin <= 0)
        return;
    const qreal zoom = rubberBand(m_pinchStartZoom * scaleSinceBegin, minimumZoom(), maximumZoom());
    m_lastCentroid = centroid;
    // The picture follows the fingers; bounds are kept when they lift.
    setGeometry(zoom, centroid - m_pinchPicturePoint * zoom);
}

void ZoomModel::endPinch()
{
    if (!m_pinching)
        return;
    m_pinching = false;
    setAnimating(true);
    if (m_zoom < zoomCancellingThreshold())
        setGeometry(minimumZoom(), clamped(m_pos, minimumZoom()));
    else if (m_zoom > maximumZoom())
        zoomAround(maximumZoom(), m_lastCentroid);
    else
        setGeometry(m_zoom, clamped(m_pos, m_zoom));
    updateDetail();
}

void ZoomModel::panBy(qreal dx, qreal dy)
{
    setAnimating(false);
    setGeometry(m_zoom, clamped(m_pos + QPointF(dx, dy), m_zoom));
}

void ZoomModel::wheel(qreal angleDelta, QPointF at)
{
    setAnimating(false);
    const qreal zoom = std::clamp(m_zoom * std::exp2(angleDelta / 480.0), minimumZoom(), maximumZoom());
    zoomAround(zoom, at);
    updateDetail();
}

void ZoomModel::doubleTap(QPointF at)
{
    setAnimating(true);
    if (isZoomed())
        setGeometry(minimumZoom(), clamped(m_pos, minimumZoom()));
    else
        zoomAround(qMin(kDoubleTapZoom, maximumZoom()), at);
    updateDetail();
}

void ZoomModel::reset()
{
    setAnimating(false);
    m_pinching = false;
    setGeometry(minimumZoom(), clamped(m_pos, minimumZoom()));
    // The fitted picture's position when nothing changed the zoom.
    const QPointF centred = clamped({}, minimumZoom());
    if (centred != m_pos) {
        m_pos = centred;
        Q_EMIT geometryChanged();
    }
    updateDetail();
}
