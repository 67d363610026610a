#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// Zoom and pan of one picture in a viewport. Zoom 1 is the picture fitted whole (aspect
// fit, centred); it can be zoomed in up to maximumZoom() and never rests below 1: a
// pinch may go past either limit while the fingers are down, and springs back when
// they lift. A pinch that ends below the zoom-cancelling threshold returns to the
// fitted picture.
//
// The view shows the picture in contentRect() (viewport coordinates) and animates to
// new values while `animating` is true. It asks the image layer for the picture at
// baseSourceSize() first and at detailSourceSize() once zoom needs more pixels.
class ZoomModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QSizeF viewportSize READ viewportSize WRITE setViewportSize NOTIFY viewportSizeChanged)
    // The picture's own size in pixels (as shown: turned by its orientation).
    Q_PROPERTY(QSizeF pictureSize READ pictureSize WRITE setPictureSize NOTIFY pictureSizeChanged)
    Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(qreal zoom READ zoom NOTIFY geometryChanged)
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY geometryChanged)
    Q_PROPERTY(qreal contentX READ contentX NOTIFY geometryChanged)
    Q_PROPERTY(qreal contentY READ contentY NOTIFY geometryChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool isZoomed READ isZoomed NOTIFY geometryChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(qreal minimumZoom READ minimumZoom CONSTANT)
    Q_PROPERTY(qreal maximumZoom READ maximumZoom NOTIFY limitsChanged)
    Q_PROPERTY(qreal zoomCancellingThreshold READ zoomCancellingThreshold CONSTANT)
    Q_PROPERTY(QSize baseSourceSize READ baseSourceSize NOTIFY limitsChanged)
    Q_PROPERTY(QSize detailSourceSize READ detailSourceSize NOTIFY detailSourceSizeChanged)

public:
    explicit ZoomModel(QObject *parent = nullptr);

    // A picture can always be zoomed in this far, and further up to one picture pixel
    // per device pixel.
    static constexpr qreal kLeastMaximumZoom = 4.0;
    static constexpr qreal kGreatestMaximumZoom = 32.0;
    static constexpr qreal kDoubleTapZoom = 2.5;

    QSizeF viewportSize() const { return m_viewport; }
    void setViewportSize(const QSizeF &size);
    QSizeF pictureSize() const { return m_picture; }
    void setPictureSize(const QSizeF &size);
    qreal devicePixelRatio() const { return m_dpr; }
    void setDevicePixelRatio(qreal ratio);

    qreal zoom() const { return m_zoom; }
    QRectF contentRect() const { return {m_pos, fittedSize() * m_zoom}; }
    qreal contentX() const { return m_pos.x(); }
    qreal contentY() const { return m_pos.y(); }
    qreal contentWidth() const { return fittedSize().width() * m_zoom; }
    qreal contentHeight() const { return fittedSize().height() * m_zoom; }
    bool isZoomed() const { return m_zoom > minimumZoom() + 1e-3; }
    bool animating() const { return m_animating; }
    qreal minimumZoom() const { return 1.0; }
    qreal maximumZoom() const;
    qreal zoomCancellingThreshold() const { return 1.0; }
    QSizeF fittedSize() const;
    QSize baseSourceSize() const;
    QSize detailSourceSize() const { return m_detail; }

    // Touch: a pinch reports its scale since it began and where its centroid is now.
    Q_INVOKABLE void beginPinch(QPointF centroid);
    Q_INVOKABLE void updatePinch(qreal scaleSinceBegin, QPointF centroid);
    Q_INVOKABLE void endPinch();
    // A drag (one finger or the mouse) moves a zoomed picture within its bounds.
    Q_INVOKABLE void panBy(qreal dx, qreal dy);
    // Ctrl + wheel: 120 units are one notch.
    Q_INVOKABLE void wheel(qreal angleDelta, QPointF at);
    // In to kDoubleTapZoom around the point, or back out to the fitted picture.
    Q_INVOKABLE void doubleTap(QPointF at);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void viewportSizeChanged();
    void pictureSizeChanged();
    void devicePixelRatioChanged();
    void geometryChanged();
    void animatingChanged();
    void limitsChanged();
    void detailSourceSizeChanged();

private:
    // Zoom to `zoom` keeping the picture point under `anchor` where it is.
    void zoomAround(qreal zoom, QPointF anchor);
    QPointF clamped(QPointF pos, qreal zoom) const;
    void setGeometry(qreal zoom, QPointF pos);
    void setAnimating(bool animating);
    void updateDetail();

    QSizeF m_viewport;
    QSizeF m_picture;
    qreal m_dpr = 1.0;
    qreal m_zoom = 1.0;
    QPointF m_pos;
    bool m_animating = false;
    QSize m_detail;
    // The pinch in progress: its start and the picture point (in fitted units) under it.
    bool m_pinching = false;
    qreal m_pinchStartZoom = 1.0;
    QPointF m_pinchPicturePoint;
    QPointF m_lastCentroid;
};
