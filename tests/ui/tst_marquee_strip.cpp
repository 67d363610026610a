#include "app/ui/MarqueeStrip.h"
#include "common/TestSandbox.h"

#include <QtTest>
#include <cmath>

// The scrolling line as the software scene graph draws it: both copies of the text's
// picture where the offset puts them, in whole device pixels, and the ends faded.
class TestMarqueeStrip : public QObject
{
    Q_OBJECT

    // A picture `travel` points wide whose column x (in device pixels) is opaque with
    // red x + 1, so a strip's pixel tells which column of the picture it shows.
    static QImage columns(int travel, int height, qreal ratio)
    {
        QImage picture(int(travel * ratio), int(height * ratio), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x + 1, 0, 0));
        return picture;
    }

private Q_SLOTS:
    void theCopiesStandWhereTheOffsetPutsThem_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<double>("offset");
        QTest::newRow("at rest") << 1.0 << 0.0;
        QTest::newRow("first copy leaving, second coming") << 1.0 << -70.0;
        QTest::newRow("the last point of a pass") << 1.0 << -99.0;
        QTest::newRow("two device pixels a point") << 2.0 << -70.0;
    }
    void theCopiesStandWhereTheOffsetPutsThem()
    {
        QFETCH(qreal, ratio);
        QFETCH(double, offset);
        const int travel = 100;
        const double width = 60;
        const QImage strip = MarqueeStrip::compose(columns(travel, 4, ratio), offset, travel, width, 0, 0);
        QCOMPARE(strip.size(), QSize(int(width * ratio), int(4 * ratio)));
        QCOMPARE(strip.devicePixelRatio(), ratio);
        const int period = int(travel * ratio);
        const int hidden = int(2 * ratio); // the outer 2 points of each end
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb pixel = strip.pixel(x, strip.height() / 2);
            if (x < hidden || x >= strip.width() - hidden) {
                QCOMPARE(qAlpha(pixel), 0);
                continue;
            }
            const int expected = ((x - int(offset * ratio)) % period + period) % period;
            QCOMPARE(qAlpha(pixel), 255);
            QCOMPARE(qRed(pixel) - 1, expected);
        }
    }

    void theEndsFadeAlongTheirRamps()
    {
        const double width = 60;
        const double fade = 10;
        const QImage strip = MarqueeStrip::compose(columns(100, 4, 1), -30, 100, width, fade, fade);
        const auto alphaAt = [&](int x) { return qAlpha(strip.pixel(x, 1)); };
        for (int x = 0; x < 2; ++x) {
            QCOMPARE(alphaAt(x), 0);
            QCOMPARE(alphaAt(int(width) - 1 - x), 0);
        }
        for (int x = 3; x < 12; ++x) {
            QVERIFY2(alphaAt(x) > alphaAt(x - 1), qPrintable(QString::number(x)));
            QCOMPARE(alphaAt(x), alphaAt(int(width) - 1 - x)); // the right end mirrors the left
            const double expected = 255 * MarqueeStrip::maskAt(x + 0.5, width, fade, fade);
            QVERIFY(std::abs(alphaAt(x) - expected) <= 1);
        }
        for (int x = 12; x < int(width) - 12; ++x)
            QCOMPARE(alphaAt(x), 255);
    }

    void anEmptyPictureDrawsNothing()
    {
        const QImage strip = MarqueeStrip::compose(QImage(), -10, 100, 60, 10, 10);
        QVERIFY(strip.isNull() || strip.size().isEmpty());
    }
};

SONVALE_TEST_MAIN(TestMarqueeStrip, QGuiApplication)

#include "tst_marquee_strip.moc"
