/*
 * Checks how SeekSliderState turns a value and range into a fill fraction and two time labels, how
 * a drag moves the value, and what it reports to its owner. The Slider helper sets the range, then
 * the value, then calls appear, and only after that connects to valueWritten and editingChanged.
 * It records each written value, each start or end report, and the value at the moment of each
 * report. The tests cover time formatting, the idle mapping, drags measured against the width, a
 * tap, player updates arriving mid-drag, and an empty range.
 */
#include "common/TestSandbox.h"
#include "nowplaying/SeekSliderState.h"

#include <QtTest>
#include <cmath>
#include <limits>

// The seek slider's mapping of value, range and drag onto its fill and its two time
// labels, and what it tells its owner.
class TestSeekSlider : public QObject
{
    Q_OBJECT

    static constexpr double kWidth = 400;
    // Used for the formatTime row that must give an empty label.
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    struct Slider
    {
        Slider(double value, double lower, double upper)
        {
            // Bounds are set before the value, then appear runs. The connections come after all of
            // it, so nothing the setup emits lands in the recorded lists.
            state.setLower(lower);
            state.setUpper(upper);
            state.setValue(value);
            state.appear();
            QObject::connect(&state, &SeekSliderState::valueWritten, [this](double v) { written.append(v); });
            QObject::connect(&state, &SeekSliderState::editingChanged, [this](bool e) {
                events.append(e ? QStringLiteral("start") : QStringLiteral("end"));
                // Reads state.value() inside the handler, so each entry is the value as it stands
                // when that report is sent.
                editingValues.append(state.value());
            });
        }
        SeekSliderState state;
        QList<double> written;
        QStringList events;
        QList<double> editingValues; // the value at each report
    };

private Q_SLOTS:
    void formatsTimes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("65 s") << 65.0 << "01:05";
        // 59.9 s shows 00:59, so a fraction of a second is dropped, not rounded.
        QTest::newRow("a fraction is not rounded up") << 59.9 << "00:59";
        // Minutes do not roll over into hours: 3720 s is 62 minutes, shown as 62:00.
        QTest::newRow("an hour and two minutes") << 3720.0 << "62:00";
        QTest::newRow("a hundred minutes") << 6000.0 << "100:00";
        // A negative time is its magnitude with a leading minus.
        QTest::newRow("negative") << -5.0 << "-00:05";
        QTest::newRow("not a number") << kNaN << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
    }
    void formatsTimes()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(SeekSliderState::formatTime(seconds), text);
    }

    void idleMapping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<bool>("hasFill");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("remaining");
        // 50 of 200 fills 0.25. Remaining is 200 − 50 = 150 s, shown as -02:30.
        QTest::newRow("a quarter") << 50.0 << 0.0 << 200.0 << true << 0.25 << "00:50" << "-02:30";
        QTest::newRow("start") << 0.0 << 0.0 << 200.0 << true << 0.0 << "00:00" << "-03:20";
        QTest::newRow("end") << 200.0 << 0.0 << 200.0 << true << 1.0 << "03:20" << "-00:00";
        // With lower equal to upper there is no fill fraction to compute, so there is no fill and
        // both labels read zero.
        QTest::newRow("empty range") << 0.0 << 0.0 << 0.0 << false << 0.0 << "00:00" << "-00:00";
        QTest::newRow("empty range at 5") << 5.0 << 5.0 << 5.0 << false << 0.0 << "00:00" << "-00:00";
        // Labels show upper × fraction; the value is lower + fraction × (upper − lower).
        QTest::newRow("lower bound not 0") << 150.0 << 100.0 << 200.0 << true << 0.5 << "01:40" << "-01:40";
        // At 250 of 200 the fill stops at 1 and remaining at -00:00, while elapsed shows the full
        // 250 s as 04:10.
        QTest::newRow("past the end") << 250.0 << 0.0 << 200.0 << true << 1.0 << "04:10" << "-00:00";
    }
    void idleMapping()
    {
        QFETCH(double, value);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(bool, hasFill);
        QFETCH(double, fill);
        QFETCH(QString, elapsed);
        QFETCH(QString, remaining);
        Slider slider(value, lower, upper);
        QCOMPARE(slider.state.hasFill(), hasFill);
        QCOMPARE(slider.state.fillFraction(), fill);
        QCOMPARE(slider.state.elapsedText(), elapsed);
        QCOMPARE(slider.state.remainingText(), remaining);
    }

    void aDragMovesByTheFingersTravel_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("travel"); // of the width
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("elapsed");
        QTest::newRow("a quarter right") << 50.0 << 0.25 << 100.0 << "01:40";
        QTest::newRow("a quarter left") << 150.0 << -0.25 << 100.0 << "01:40";
        // 150 + 0.9 × 200 = 330, which stops at the upper bound of 200.
        QTest::newRow("past the end") << 150.0 << 0.9 << 200.0 << "03:20";
        // 50 − 2 × 200 = −350, which stops at the lower bound of 0.
        QTest::newRow("past the start") << 50.0 << -2.0 << 0.0 << "00:00";
    }
    void aDragMovesByTheFingersTravel()
    {
        QFETCH(double, start);
        QFETCH(double, travel);
        QFETCH(double, value);
        QFETCH(QString, elapsed);
        Slider slider(start, 0, 200);
        // An offset of 0 starts the drag. Later offsets are pixels of travel against kWidth, so a
        // quarter of 400 px over a 200 s range moves the value by 50.
        slider.state.dragChanged(0, kWidth);
        QVERIFY(slider.state.isActive());
        // This halfway call proves each offset counts from where the drag began. If offsets were
        // added up, the quarter-right row would end at 50 + 25 + 50 = 125, not 100.
        slider.state.dragChanged(travel * kWidth / 2, kWidth);
        slider.state.dragChanged(travel * kWidth, kWidth);
        QCOMPARE(slider.state.value(), value);
        QCOMPARE(slider.state.elapsedText(), elapsed);
        QVERIFY(slider.state.fillFraction() >= 0 && slider.state.fillFraction() <= 1);
        slider.state.dragEnded();
        QVERIFY(!slider.state.isActive());
        // Releasing writes the final value to the owner.
        QCOMPARE(slider.written.last(), value);
        // After release the drag's temporary progress returns to 0, and the real progress is value
        // over the 200 s range, e.g. 100 / 200 = 0.5.
        QCOMPARE(slider.state.localTempProgress(), 0.0);
        QCOMPARE(slider.state.localRealProgress(), value / 200);
        QCOMPARE(slider.events, (QStringList{"start", "end"}));
        // Each report comes after the value was written.
        QCOMPARE(slider.editingValues.last(), value);
    }

    // A drag that starts and ends without moving still sends both reports. Every value it writes
    // is the unchanged 50.
    void aTapWritesTheValueBack()
    {
        Slider slider(50, 0, 200);
        slider.state.dragChanged(0, kWidth);
        slider.state.dragEnded();
        QCOMPARE(slider.events, (QStringList{"start", "end"}));
        QVERIFY(!slider.written.isEmpty());
        for (const double v : std::as_const(slider.written))
            QCOMPARE(v, 50.0);
        QCOMPARE(slider.editingValues, (QList<double>{50.0, 50.0}));
    }

    // While a finger is down, outside updates must not move the fill. After release, they take
    // effect.
    void outsideChangesWaitForTheRelease()
    {
        Slider slider(50, 0, 200);
        slider.state.dragChanged(0, kWidth);
        slider.state.dragChanged(kWidth / 4, kWidth);
        slider.state.setValue(10); // the player's time arriving
        slider.state.setUpper(300);
        // The drag left the fill at 100 / 200 = 0.5. Neither the player's 10 nor the new upper of
        // 300 moves it.
        QCOMPARE(slider.state.fillFraction(), 0.5);
        slider.state.dragEnded();
        slider.state.setValue(150);
        // After release the new upper counts: 150 / 300 = 0.5, and elapsed reads 150 s.
        QCOMPARE(slider.state.fillFraction(), 0.5);
        QCOMPARE(slider.state.elapsedText(), QStringLiteral("02:30"));
        slider.state.setValue(30);
        // 30 / 300 = 0.1, so the value now follows the player again.
        QCOMPARE(slider.state.fillFraction(), 0.1);
    }

    // With lower and upper both 0, a drag across half the width must not divide by a zero span.
    void anEmptyRangeNeverWritesANonNumber()
    {
        Slider slider(0, 0, 0);
        slider.state.dragChanged(0, kWidth);
        slider.state.dragChanged(kWidth / 2, kWidth);
        QVERIFY(!slider.state.hasFill());
        QCOMPARE(slider.state.elapsedText(), QStringLiteral("00:00"));
        QCOMPARE(slider.state.remainingText(), QStringLiteral("-00:00"));
        slider.state.dragEnded();
        // A NaN would fail this comparison, so every written value must be exactly 0.
        for (const double v : std::as_const(slider.written))
            QCOMPARE(v, 0.0);
    }
};

SONVALE_TEST_MAIN(TestSeekSlider, QCoreApplication)

#include "tst_seek_slider.moc"
