#pragma once

#include <QMatrix4x4>
#include <QRectF>

// The morph of a part that moves from one view to another: the transform that shows an
// item laid out at `to` at its place part way from `from`, about its centre.
namespace MatchedGeometry {

// progress 0 shows the item over `from`, 1 at `to` (the identity). With uniformScale
// the item keeps its aspect ratio and scales by the ratio of the heights (texts and
// spinners do not stretch); otherwise width and height scale apart.
QMatrix4x4 transform(const QRectF &from, const QRectF &to, qreal progress, bool uniformScale);

} // namespace MatchedGeometry
