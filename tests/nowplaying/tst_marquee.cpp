#include "common/TestSandbox.h"
#include "nowplaying/MarqueeClock.h"
#include "nowplaying/MarqueeState.h"

#include <QtTest>

// When a marquee line scrolls, and when its scroll starts again.
class TestMarquee : public QObject
{
    Q_OBJECT

    // A marquee shown in `available` points, its text measured `width` × 20.
    static std::unique_ptr<MarqueeState> shown(const QString &text, double width, double available)
    {
        auto marquee = std::make_unique<MarqueeState>();
        marquee->setText(text);
        marquee->setTextWidth(width);
        marquee->setTextHeight(20);
        marquee->setAvailableWidth(available);
        marquee->setStartDelay(1.5);
        marquee->appear();
        QCoreApplication::processEvents(); // the text's own restart, queued on creation
        return marquee;
    }

private Q_SLOTS:
    void scrollsOnlyWhenWiderThanItsRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("available");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("exactly as wide") << "Title" << 200.0 << 200.0 << false;
        QTest::newRow("one point wider") << "Title" << 201.0 << 200.0 << true;
        QTest::newRow("a fraction wider") << "Title" << 200.25 << 200.0 << true;
        QTest::newRow("narrower") << "Title" << 120.0 << 200.0 << false;
        QTest::newRow("empty") << "" << 0.0 << 200.0 << false;
    }
    void scrollsOnlyWhenWiderThanItsRoom()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(double, available);
        QFETCH(bool, scrolls);
        const auto marquee = shown(text, width, available);
        QCOMPARE(marquee->scrolls(), scrolls);
        QCOMPARE(marquee->animate(), scrolls);
    }

    void timing()
    {
        const auto marquee = shown(QStringLiteral("A long title"), 300, 100);
        QCOMPARE(marquee->passDuration(), 10000); // 300 points at 30 a second
        QCOMPARE(marquee->travel(), 340.0);       // the width and a gap of twice the height
        QCOMPARE(marquee->startDelayMs(), 1500);
        // At rest through the delay, then moving in whole points, then again.
        QCOMPARE(marquee->offsetAt(0), 0.0);
        QCOMPARE(marquee->offsetAt(1499), 0.0);
        QCOMPARE(marquee->offsetAt(1500 + 5000), -170.0);
        QCOMPARE(marquee->offsetAt(1500 + 5001), -170.0);
        QCOMPARE(marquee->offsetAt(1500 + 9999), -339.0);
        QCOMPARE(marquee->offsetAt(11500), 0.0);
        QCOMPARE(marquee->offsetAt(11500 + 1500 + 2500), -85.0);
        marquee->setTextHeight(60);
        QCOMPARE(marquee->passDuration(), 10000); // whatever its height
    }

    void runsOnTheSharedClockOnlyWhileScrolling()
    {
        const auto marquee = shown(QStringLiteral("A long title"), 300, 100);
        marquee->setStartDelay(0.05);
        QVERIFY(marquee->isRunning());
        QVERIFY(MarqueeClock::instance().isRunning());
        QTRY_VERIFY(marquee->offset() < 0);
        // A second line that fits adds nothing to the clock.
        const auto resting = shown(QStringLiteral("Short"), 50, 100);
        QVERIFY(!resting->isRunning());
        marquee->setAvailableWidth(400); // now it fits
        QVERIFY(!marquee->isRunning());
        QCOMPARE(marquee->offset(), 0.0);
        QVERIFY(!MarqueeClock::instance().isRunning());
        marquee->setAvailableWidth(100);
        QVERIFY(marquee->isRunning()); // from rest again
        QCOMPARE(marquee->offset(), 0.0);
        marquee->disappear();
        QVERIFY(!MarqueeClock::instance().isRunning());
    }

    void aNewTextRestartsFromRest()
    {
        const auto marquee = shown(QStringLiteral("Short"), 50, 200);
        QSignalSpy animate(marquee.get(), &MarqueeState::animateChanged);

        // Short to long: at rest now, scrolling from the next turn on.
        marquee->setText(QStringLiteral("A title far too long for its room"));
        marquee->setTextWidth(500);
        QVERIFY(!marquee->animate());
        QTRY_VERIFY(marquee->animate());

        // Long to long: back to rest, then scrolling afresh.
        animate.clear();
        marquee->setText(QStringLiteral("Another title far too long"));
        marquee->setTextWidth(450);
        QVERIFY(!marquee->animate());
        QTRY_VERIFY(marquee->animate());
        QCOMPARE(animate.count(), 2);

        // Long to short: at rest.
        marquee->setText(QStringLiteral("Short"));
        marquee->setTextWidth(50);
        QCoreApplication::processEvents();
        QVERIFY(!marquee->animate());
        QVERIFY(!marquee->scrolls());

        // The same text again changes nothing.
        animate.clear();
        marquee->setText(QStringLiteral("Short"));
        QCoreApplication::processEvents();
        QCOMPARE(animate.count(), 0);
    }

    void aChangeOfWidthSwitchesTheFormOnly()
    {
        const auto marquee = shown(QStringLiteral("Title"), 150, 200);
        marquee->setAvailableWidth(100);
        QVERIFY(marquee->scrolls());
        QVERIFY(!marquee->animate()); // not started by a resize
        marquee->disappear();
        marquee->appear();
        QVERIFY(marquee->animate());  // decided again on appearance
        marquee->setAvailableWidth(400);
        QVERIFY(!marquee->scrolls());
        QVERIFY(marquee->animate());  // nor stopped by one
    }

    void leavingStopsTheScroll()
    {
        const auto marquee = shown(QStringLiteral("Title"), 300, 100);
        QVERIFY(marquee->animate());
        marquee->setText(QStringLiteral("Next title"));
        marquee->disappear();
        QCoreApplication::processEvents(); // the restart queued by the change is void now
        QVERIFY(!marquee->animate());
    }

    void aHiddenLineStaysStillWhenItsTextChanges()
    {
        // The bar's title under the open sheet: a new long title must not start a
        // scroll nobody sees, which would still draw a frame every tick.
        const auto marquee = shown(QStringLiteral("Short"), 50, 100);
        marquee->disappear();
        marquee->setText(QStringLiteral("A title far too long for its room"));
        marquee->setTextWidth(500);
        QCoreApplication::processEvents();
        QVERIFY(!marquee->animate());
        QVERIFY(!marquee->isRunning());
        QVERIFY(!MarqueeClock::instance().isRunning());
        marquee->appear();
        QVERIFY(marquee->animate());
        QVERIFY(marquee->isRunning());
    }

    void decidesOnceItHasBeenGivenAWidth()
    {
        // Laid out after it appeared: the decision waits for the width.
        MarqueeState marquee;
        marquee.setText(QStringLiteral("Title"));
        marquee.setTextWidth(300);
        marquee.appear();
        QCoreApplication::processEvents();
        QVERIFY(!marquee.animate());
        marquee.setAvailableWidth(100);
        QVERIFY(marquee.animate());
    }
};

SONVALE_TEST_MAIN(TestMarquee, QCoreApplication)

#include "tst_marquee.moc"
