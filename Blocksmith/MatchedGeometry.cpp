#include "Blocksmith/MatchedGeometry.h"

#include <QtGlobal>

namespace MatchedGeometry {

QMatrix4x4 transform(const QRectF &from, const QRectF &to, qreal progress, bool uniformScale)
{
    QMatrix4x4 matrix;
    if (!from.isValid() || !to.isValid() || progress >= 1)
        return matrix;
    const qreal rest = 1 - qBound<qreal>(0, progress, 1);
    qreal startX = from.width() / to.width();
    qreal startY = from.height() / to.height();
    if (uniformScale)
        startX = startY;
    const qreal scaleX = 1 + (startX - 1) * rest;
    const qreal scaleY = 1 + (startY - 1) * rest;
    const QPointF shift = (from.center() - to.center()) * rest;
    // In the item's own coordinates: about its centre, then moved.
    const QPointF centre(to.width() / 2, to.height() / 2);
    matrix.translate(float(centre.x() + shift.x()), float(centre.y() + shift.y()));
    matrix.scale(float(scaleX), float(scaleY));
    matrix.translate(float(-centre.x()), float(-centre.y()));
    return matrix;
}

} // namespace MatchedGeometry
