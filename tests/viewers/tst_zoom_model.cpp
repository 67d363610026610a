#include "viewers/ZoomModel.h"

#include <QtTest>

namespace {

// A 400 × 800 viewport with a picture of the given size.
void setUp(ZoomModel &zoom, QSizeF picture, qreal dpr = 1.0)
{
    zoom.setViewportSize({400, 800});
    zoom.setDevicePixelRatio(dpr);
    zoom.setPictureSize(picture);
}

void pinch(ZoomModel &zoom, qreal scale, QPointF at)
{
    zoom.beginPinch(at);
    zoom.updatePinch(scale, at);
    zoom.endPinch();
}

} // namespace

class TestZoomModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePictureIsFittedWholeAndCentred_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("shown");
        QTest::newRow("very wide") << QSizeF(8000, 1000) << QRectF(0, 375, 400, 50);
        QTest::newRow("very tall") << QSizeF(500, 10000) << QRectF(180, 0, 40, 800);
        QTest::newRow("small, enlarged to fit") << QSizeF(40, 40) << QRectF(0, 200, 400, 400);
    }
    void thePictureIsFittedWholeAndCentred()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, shown);
        ZoomModel zoom;
        setUp(zoom, picture);
        QCOMPARE(zoom.zoom(), 1.0);
        QCOMPARE(zoom.contentRect(), shown);
        QVERIFY(!zoom.isZoomed());
    }

    void theLimits_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<qreal>("maximum");
        QTest::newRow("small picture: the least maximum") << QSizeF(400, 400) << 1.0 << 4.0;
        QTest::newRow("24 MP: one picture pixel per device pixel") << QSizeF(6000, 4000) << 1.0 << 15.0;
        QTest::newRow("the same on a 2x screen") << QSizeF(6000, 4000) << 2.0 << 7.5;
        QTest::newRow("a huge panorama: capped") << QSizeF(60000, 1000) << 1.0 << 32.0;
    }
    void theLimits()
    {
        QFETCH(QSizeF, picture);
        QFETCH(qreal, dpr);
        QFETCH(qreal, maximum);
        ZoomModel zoom;
        setUp(zoom, picture, dpr);
        QCOMPARE(zoom.minimumZoom(), 1.0);
        QCOMPARE(zoom.maximumZoom(), maximum);
        for (int i = 0; i < 100; ++i)
            zoom.wheel(120, {200, 400});
        QCOMPARE(zoom.zoom(), maximum);
        for (int i = 0; i < 100; ++i)
            zoom.wheel(-120, {200, 400});
        QCOMPARE(zoom.zoom(), 1.0);
        QCOMPARE(zoom.contentRect().center(), QPointF(200, 400));
    }

    void aPinchSpringsBackOnlyPastTheLimits()
    {
        ZoomModel zoom;
        setUp(zoom, {400, 400});
        const QRectF fitted = zoom.contentRect();

        // Past the limit while the fingers are down, with resistance.
        zoom.beginPinch({100, 300});
        zoom.updatePinch(0.25, {100, 300});
        QVERIFY(zoom.zoom() < 1.0 && zoom.zoom() > 0.25);
        zoom.endPinch();
        QCOMPARE(zoom.zoom(), 1.0);
        QCOMPARE(zoom.contentRect(), fitted);
        QVERIFY(zoom.animating());

        // The zoom-cancelling threshold is 1.0: a small zoom in stays.
        pinch(zoom, 1.2, {200, 400});
        QCOMPARE(zoom.zoom(), 1.2);

        // Past the maximum: back to it, the point between the fingers kept in place.
        zoom.reset();
        const QPointF at(300, 500);
        const QPointF picturePoint = (at - zoom.contentRect().topLeft()) / zoom.zoom();
        pinch(zoom, 9.0, at);
        QCOMPARE(zoom.zoom(), zoom.maximumZoom());
        const QPointF after = zoom.contentRect().topLeft() + picturePoint * zoom.zoom();
        QVERIFY2(QLineF(after, at).length() < 0.5, qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    }

    void panningStaysWithinThePicture()
    {
        ZoomModel zoom;
        setUp(zoom, {400, 400});
        const QRectF fitted = zoom.contentRect();
        zoom.panBy(150, -90); // nothing to pan at the fitted size
        QCOMPARE(zoom.contentRect(), fitted);

        zoom.doubleTap({200, 400});
        QCOMPARE(zoom.zoom(), ZoomModel::kDoubleTapZoom);
        zoom.panBy(10000, 10000);
        QCOMPARE(zoom.contentRect().topLeft(), QPointF(0, 0));
        zoom.panBy(-10000, -10000);
        const QRectF r = zoom.contentRect();
        QCOMPARE(r.right(), 400.0);
        QCOMPARE(r.bottom(), 800.0);
    }

    void doubleTapZoomsInAroundThePointAndBackOut()
    {
        ZoomModel zoom;
        setUp(zoom, {400, 400});
        zoom.doubleTap({100, 300});
        QCOMPARE(zoom.zoom(), ZoomModel::kDoubleTapZoom);
        // The tapped point stays under the finger, as far as the bounds allow.
        QCOMPARE(zoom.contentRect().topLeft(), QPointF(-150, 0));
        zoom.doubleTap({100, 300});
        QCOMPARE(zoom.zoom(), 1.0);
        QCOMPARE(zoom.contentRect(), QRectF(0, 200, 400, 400));
    }

    void resizingKeepsThePictureFitted()
    {
        ZoomModel zoom;
        setUp(zoom, {1000, 500});
        zoom.setViewportSize({800, 600});
        QCOMPARE(zoom.contentRect(), QRectF(0, 100, 800, 400));
    }

    void largerPicturesOnlyAsZoomNeedsThem()
    {
        ZoomModel zoom;
        setUp(zoom, {6000, 4000}, 2.0);
        QCOMPARE(zoom.baseSourceSize(), QSize(800, 534)); // the fitted 400 × 266.7, at 2x
        QVERIFY(zoom.detailSourceSize().isEmpty());
        zoom.wheel(120, {200, 400}); // a little: twice the pixels
        QCOMPARE(zoom.detailSourceSize(), QSize(1600, 1067));
        zoom.wheel(120, {200, 400}); // still within the same doubling: the same picture
        QCOMPARE(zoom.detailSourceSize(), QSize(1600, 1067));
        for (int i = 0; i < 100; ++i)
            zoom.wheel(120, {200, 400});
        QCOMPARE(zoom.detailSourceSize(), QSize(6000, 4000)); // never more than the picture
        zoom.reset();
        QVERIFY(zoom.detailSourceSize().isEmpty());

        // A picture smaller than the screen is never asked for larger.
        setUp(zoom, {200, 100}, 1.0);
        QCOMPARE(zoom.baseSourceSize(), QSize(200, 100));
        zoom.doubleTap({200, 400});
        QVERIFY(zoom.detailSourceSize().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestZoomModel)
#include "tst_zoom_model.moc"
