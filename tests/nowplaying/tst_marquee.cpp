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

    void initTestCase()
    {
        // Time moves only when a test moves it.
        MarqueeClock::instance().useManualTime(1000);
    }

    void runsOnTheSharedClockOnlyWhileScrolling()
    {
        MarqueeClock &clock = MarqueeClock::instance();
        const auto marquee = shown(QStringLiteral("A long title"), 300, 100);
        marquee->setStartDelay(0.05);
        QVERIFY(marquee->isRunning());
        QVERIFY(clock.isRunning());
        clock.advanceTo(clock.now() + 200);
        QVERIFY(marquee->offset() < 0);
        // A second line that fits adds nothing to the clock.
        const auto resting = shown(QStringLiteral("Short"), 50, 100);
        QVERIFY(!resting->isRunning());
        marquee->setAvailableWidth(400); // now it fits
        QVERIFY(!marquee->isRunning());
        QCOMPARE(marquee->offset(), 0.0);
        QVERIFY(!clock.isRunning());
        QCOMPARE(clock.nextTick(), -1);
        marquee->setAvailableWidth(100);
        QVERIFY(marquee->isRunning()); // from rest again
        QCOMPARE(marquee->offset(), 0.0);
        marquee->disappear();
        QVERIFY(!clock.isRunning());
    }

    // The motion as the clock drives it: at rest through the pause, with no tick at
    // all, then a whole-point step at each tick of the 30-a-second grid (one pass,
    // the width and the gap, in the width's time at 30 points a second), and back to
    // rest for the next pass.
    void theClockMovesALineAtItsSpeedAndSleepsThroughThePause()
    {
        MarqueeClock &clock = MarqueeClock::instance();
        clock.advanceTo((clock.now() / 100 + 1) * 100); // on a tick of the grid
        const auto marquee = shown(QStringLiteral("A long title"), 300, 100); // 340 points in 10 s
        const qint64 start = clock.now();
        QCOMPARE(marquee->offset(), 0.0);
        // Asleep until the first point of the pass is due.
        QVERIFY(clock.nextTick() >= start + 1500);
        QVERIFY(clock.nextTick() <= start + 1500 + 34 + 34);
        QSignalSpy steps(marquee.get(), &MarqueeState::offsetChanged);
        clock.advanceTo(start + 1499);
        QCOMPARE(steps.count(), 0);

        // One second into the pass: 34 points in 30 steps of one or two points.
        QList<double> offsets;
        connect(marquee.get(), &MarqueeState::offsetChanged, this, [&] { offsets.append(marquee->offset()); });
        clock.advanceTo(start + 2500);
        QCOMPARE(offsets.size(), 30);
        QCOMPARE(marquee->offset(), -34.0);
        double previous = 0;
        for (double offset : std::as_const(offsets)) {
            QCOMPARE(offset, std::floor(offset));
            QVERIFY2(previous - offset >= 1 && previous - offset <= 2, qPrintable(QString::number(offset)));
            previous = offset;
        }
        // Where the time line says, halfway through and at the end of the pass.
        clock.advanceTo(start + 1500 + 5000);
        QCOMPARE(marquee->offset(), -170.0);
        clock.advanceTo(start + 1500 + 9900);
        QCOMPARE(marquee->offset(), -336.0);
        // Back at rest, and asleep through the next pause.
        clock.advanceTo(start + 11500);
        QCOMPARE(marquee->offset(), 0.0);
        QVERIFY(clock.nextTick() >= start + 11500 + 1500);
        steps.clear();
        clock.advanceTo(start + 11500 + 1499);
        QCOMPARE(steps.count(), 0);
        clock.advanceTo(start + 11500 + 1600);
        QVERIFY(marquee->offset() < 0);
    }

    void linesMoveInTheSameTicks()
    {
        MarqueeClock &clock = MarqueeClock::instance();
        const auto title = shown(QStringLiteral("A long title"), 300, 100);
        const auto artist = shown(QStringLiteral("A longer artist line"), 520, 100);
        title->setStartDelay(0);
        artist->setStartDelay(0);
        QSignalSpy titleSteps(title.get(), &MarqueeState::offsetChanged);
        QSignalSpy artistSteps(artist.get(), &MarqueeState::offsetChanged);
        QList<qint64> ticks;
        const qint64 end = clock.now() + 2000;
        while (clock.nextTick() >= 0 && clock.nextTick() <= end) {
            ticks.append(clock.nextTick());
            clock.advanceTo(clock.nextTick());
        }
        // Both faster than the grid: each moves in every tick, 30 a second.
        QVERIFY(ticks.size() >= 59 && ticks.size() <= 61);
        QCOMPARE(titleSteps.count(), ticks.size());
        QCOMPARE(artistSteps.count(), ticks.size());
        for (qint64 tick : std::as_const(ticks)) {
            const qint64 n = tick * 30 / 1000;
            QCOMPARE(tick, (n * 1000 + 29) / 30); // on the grid
        }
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
