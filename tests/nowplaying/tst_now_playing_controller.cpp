/*
 * Tests the now-playing controller against a PlaybackRig driven by PlaybackScript command strings.
 * Each test builds a rig, gets a controller from sheet(), runs a script of queue and player
 * commands, and then refreshes by refreshLines or onTimerTick before comparing lines, times,
 * controls or queue edits. Times reach the controller only on a tick, so tests tick before
 * checking them, and timer-driven checks use the QTRY macros. Publications reads the lock-screen
 * update count after settling pending events, so tests take a baseline and compare against it
 * after an action.
 */
#include "common/TestSandbox.h"
#include "nowplaying/NowPlayingController.h"
#include "playback_helpers.h"

#include <QAbstractItemModelTester>
#include <QtTest>
#include <cmath>
#include <limits>

// The now-playing sheet's controller: its lines, controls and refresh for every state
// of the player, seeking, the repeat button, the clear-queue confirmation and the
// queue's actions.
class TestNowPlayingController : public QObject
{
    Q_OBJECT

    static std::unique_ptr<NowPlayingController> sheet(PlaybackRig &rig)
    {
        // Wires a new controller to the rig's manager and calls appear(), as opening the sheet
        // would; the caller owns the result, and replacing it stands for closing and reopening the
        // sheet.
        auto controller = std::make_unique<NowPlayingController>();
        controller->setMediaPlayer(rig.manager.get());
        controller->appear();
        return controller;
    }

    // Entry names in queue order, used to check the queue after taps, drags and deletes.
    static QStringList names(const MediaPlayerManager &manager)
    {
        QStringList list;
        for (const FSFile &file : manager.queue())
            list.append(file.name);
        return list;
    }

    // Refreshes of the lock-screen information published so far.
    struct Publications
    {
        // Keeps a reference to the rig, so it must not outlive it.
        explicit Publications(PlaybackRig &rig) : m_rig(rig) {}
        int count()
        {
            // Settles pending events first, so updates queued by the last action are included
            // before the count is read.
            PlaybackRig::settle();
            return m_rig.services.nowPlaying->updateCount();
        }
        PlaybackRig &m_rig;
    };

private Q_SLOTS:
    // In the enabled column, each letter names a control expected on; the test ANDs every control
    // with hasQueue, so an empty string means the whole row is hidden and nothing counts as on.
    void linesAndControlsForEachState_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("lines"); // album, title, artist
        QTest::addColumn<QString>("enabled");   // b(ack) p(lay/pause) n(ext) r(epeat), "" when the row is off
        QTest::addColumn<bool>("isPaused");
        const QString folder = QStringLiteral("FOLDER");
        const QStringList none{"-", "Not Playing", "-"};
        const auto playing = [folder](const char *title) { return QStringList{folder, title, "Unknown Artist"}; };

        QTest::newRow("empty queue") << "" << none << "" << true;
        QTest::newRow("queued, inactive") << "add A B" << none << "p" << true;
        QTest::newRow("first entry") << "add A B C; play" << playing("A") << "pnr" << false;
        QTest::newRow("middle entry") << "add A B C; play; next" << playing("B") << "bpnr" << false;
        QTest::newRow("last entry") << "add A B C; play; next; next" << playing("C") << "bpr" << false;
        QTest::newRow("single entry") << "add A; play" << playing("A") << "pr" << false;
        QTest::newRow("paused") << "add A B; play; pause" << playing("A") << "pnr" << true;
        // Deleting the playing first entry leaves no entry current: the lines fall back to the
        // placeholders while play, next and repeat stay on and the player is not paused.
        QTest::newRow("no entry current") << "add A B C; play; delete 0" << none << "pnr" << false;
        // After the end only play is left, and the sheet reports paused.
        QTest::newRow("ended") << "add A B; play; next; end" << none << "p" << true;
        QTest::newRow("cleared") << "add A B; play; clear" << none << "" << true;
    }
    void linesAndControlsForEachState()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, lines);
        QFETCH(QString, enabled);
        QFETCH(bool, isPaused);
        PlaybackRig rig;
        const auto controller = sheet(rig);
        PlaybackScript::run(rig, script);
        controller->refreshLines();
        // The album line shows the folder of the queued files, so the FOLDER marker becomes the
        // last path component of the rig's folder.
        const QString folder = QFileInfo(rig.folder()).fileName();
        lines.replaceInStrings(QStringLiteral("FOLDER"), folder);
        QCOMPARE((QStringList{controller->albumLine(), controller->title(), controller->artistLine()}), lines);
        const bool row = controller->hasQueue();
        QCOMPARE(row, !enabled.isEmpty());
        QCOMPARE(row && controller->canSkipToPrevious(), enabled.contains(QLatin1Char('b')));
        QCOMPARE(row && controller->canSkipToNext(), enabled.contains(QLatin1Char('n')));
        // The repeat control follows isPlaybackActive rather than the queue alone.
        QCOMPARE(row && controller->isPlaybackActive(), enabled.contains(QLatin1Char('r')));
        QCOMPARE(controller->isPaused(), isPaused);
    }

    void refreshFollowsThePlayer()
    {
        PlaybackRig rig;
        rig.players->setDuration(200);
        const auto controller = sheet(rig);
        QSignalSpy times(controller.get(), &NowPlayingController::timesChanged);
        // The times start at 0 of 0 and come with the first tick.
        PlaybackScript::run(rig, "add A B; play; seek 50");
        // The seek has happened, but nothing has ticked yet, so both times are still 0.
        QCOMPARE(controller->currentDuration(), 0.0);
        QCOMPARE(controller->totalDuration(), 0.0);
        controller->onTimerTick();
        QCOMPARE(controller->currentDuration(), 50.0);
        QCOMPARE(controller->totalDuration(), 200.0);

        // Back shows 0 of 0 until the next tick; Next keeps the times until then.
        controller->backButtonAction(); // on the first entry: nothing to go back to
        // Back clears the total at once, even with nothing earlier to go to; the next tick
        // restores it from the player.
        QCOMPARE(controller->totalDuration(), 0.0);
        controller->onTimerTick();
        QCOMPARE(controller->totalDuration(), 200.0);
        controller->skipToNext();
        // Skipping keeps the old position on screen; the tick then reads the new player, which
        // starts at 0.
        QCOMPARE(controller->currentDuration(), 50.0);
        controller->onTimerTick();
        QCOMPARE(controller->currentDuration(), 0.0);

        // No player: 0 of 0, and the lines go to the placeholders at once.
        PlaybackScript::run(rig, "end");
        controller->onTimerTick();
        QCOMPARE(controller->totalDuration(), 0.0);
        QCOMPARE(controller->title(), QStringLiteral("Not Playing"));
    }

    void refreshFindingNoPlayerShowsThePlaceholders()
    {
        // Whatever told the sheet of the player's going, a refresh that finds none
        // never leaves the last title standing.
        PlaybackRig rig;
        const auto controller = sheet(rig);
        PlaybackScript::run(rig, "add A; play");
        controller->refreshLines();
        QCOMPARE(controller->title(), QStringLiteral("A"));
        // Blocks the manager's signals, so the controller is never told of the end; only the
        // tick's own check for a player can clear the title.
        const QSignalBlocker quiet(rig.manager.get());
        PlaybackScript::run(rig, "end");
        controller->onTimerTick();
        QCOMPARE(controller->title(), QStringLiteral("Not Playing"));
        QCOMPARE(controller->albumLine(), QStringLiteral("-"));
        QCOMPARE(controller->artistLine(), QStringLiteral("-"));
    }

    // NaN, infinite, negative and zero durations all show a total of 0; only a finite positive
    // duration passes through.
    void timesNeverReachTheSliderAsNonNumbers_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("total");
        QTest::newRow("unknown (NaN)") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
        QTest::newRow("negative") << -3.0 << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("known") << 65.5 << 65.5;
    }
    void timesNeverReachTheSliderAsNonNumbers()
    {
        QFETCH(double, duration);
        QFETCH(double, total);
        PlaybackRig rig;
        rig.players->setDuration(duration);
        const auto controller = sheet(rig);
        PlaybackScript::run(rig, "add A; play");
        controller->onTimerTick();
        QCOMPARE(controller->totalDuration(), total);
        QVERIFY(std::isfinite(controller->currentDuration()));
        // A NaN written from the slider side must still leave a finite current time.
        controller->setCurrentDuration(std::numeric_limits<double>::quiet_NaN());
        QVERIFY(std::isfinite(controller->currentDuration()));
    }

    void theTimerRunsWhileShownAndSkipsWhileSeeking()
    {
        PlaybackRig rig;
        rig.players->setDuration(100);
        const auto controller = sheet(rig);
        PlaybackScript::run(rig, "add A; play; seek 10");
        // Waits two refresh intervals while the sheet is hidden; no timer runs, so the seek to 10
        // is not picked up.
        QTest::qWait(2 * NowPlayingController::kRefreshInterval);
        QCOMPARE(controller->currentDuration(), 0.0); // not shown: no refresh
        controller->setShown(true);
        // Once shown, the timer's tick brings the position to 10; QTRY waits for it.
        QTRY_COMPARE(controller->currentDuration(), 10.0);

        // A drag keeps its position through any number of ticks.
        controller->onSeekEditingChanged(true);
        QVERIFY(controller->isSeekbarSeeking());
        // Moves the slider to 70 mid-drag; the player's own seek to 20 and the later ticks must
        // not overwrite it.
        controller->setCurrentDuration(70);
        PlaybackScript::run(rig, "seek 20");
        QTest::qWait(3 * NowPlayingController::kRefreshInterval);
        controller->onTimerTick();
        QCOMPARE(controller->currentDuration(), 70.0);
        // Hides the sheet so its timer stops before the rig goes away.
        controller->setShown(false);
    }

    void releasingTheSliderSeeksOnce()
    {
        PlaybackRig rig;
        rig.players->setDuration(200);
        const auto controller = sheet(rig);
        PlaybackScript::run(rig, "add A; play; pause");
        // Ticks first so the slider's range is 0 to 200; without that the release would do
        // nothing, as the next test shows.
        controller->onTimerTick();
        Publications published(rig);
        const int before = published.count();

        controller->onSeekEditingChanged(true);
        controller->setCurrentDuration(120);
        // During the drag the paused player stays at 0.
        QCOMPARE(rig.player()->currentTime(), 0.0); // dragging does not seek
        controller->onSeekEditingChanged(false);
        QVERIFY(!controller->isSeekbarSeeking());
        QCOMPARE(rig.player()->currentTime(), 120.0);
        QVERIFY(!rig.player()->isPlaying()); // a paused player stays paused
        // The release seeks once to 120 and publishes exactly one lock-screen update.
        QCOMPARE(published.count(), before + 1);
    }

    void releasingWithoutSomethingToSeekDoesNothing_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("ticked");
        // Queued but never played: a tick runs, but there is no player to seek.
        QTest::newRow("no player") << "add A" << true;
        // Before the first refresh the range is 0 to 0: letting go must not restart the file.
        QTest::newRow("before the first refresh") << "add A; play; seek 42" << false;
    }
    void releasingWithoutSomethingToSeekDoesNothing()
    {
        QFETCH(QString, script);
        QFETCH(bool, ticked);
        PlaybackRig rig;
        const auto controller = sheet(rig);
        PlaybackScript::run(rig, script);
        if (ticked)
            controller->onTimerTick();
        // Records the player's position, if any, so the release can be shown not to move it.
        const double before = rig.player() ? rig.player()->currentTime() : 0;
        Publications published(rig);
        const int count = published.count();
        controller->onSeekEditingChanged(true);
        // Drags to 0, which would restart the file if the release sought.
        controller->setCurrentDuration(0);
        controller->onSeekEditingChanged(false);
        QVERIFY(!controller->isSeekbarSeeking());
        if (rig.player())
            QCOMPARE(rig.player()->currentTime(), before);
        // Nothing was sought, so nothing is published.
        QCOMPARE(published.count(), count);
    }

    void repeatButtonCyclesWithItsImages()
    {
        PlaybackRig rig;
        const auto controller = sheet(rig);
        // Each step of the cycle gives the expected symbol, opacity and accessibility label.
        struct Look { const char *symbol; double opacity; const char *label; };
        // Off, One, All and back to Off: three taps, three repeatChanged signals, and the manager
        // ends at none.
        const QList<Look> cycle{{"repeat", 0.5, "Repeat: Off"}, {"repeat.1", 1.0, "Repeat: One"},
            {"repeat", 1.0, "Repeat: All"}, {"repeat", 0.5, "Repeat: Off"}};
        QSignalSpy changed(controller.get(), &NowPlayingController::repeatChanged);
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            // The first step checks the initial look without a tap.
            if (i > 0)
                controller->repeatButtonAction();
            QCOMPARE(controller->repeatSymbol(), QString::fromLatin1(cycle[i].symbol));
            QCOMPARE(controller->repeatOpacity(), cycle[i].opacity);
            QCOMPARE(controller->repeatLabel(), QString::fromLatin1(cycle[i].label));
        }
        QCOMPARE(changed.count(), 3);
        QCOMPARE(rig.manager->repeatMode(), RepeatMode::none);
    }

    void clearQueueAsksBeforeItClears()
    {
        PlaybackRig rig;
        auto controller = sheet(rig);
        PlaybackScript::run(rig, "add A B; play");
        QCOMPARE(controller->clearQueueTextKey(), QStringLiteral("NowPlaying.ClearQueue"));

        // The first tap only arms the button: the text key changes while the queue and playback
        // are untouched.
        controller->clearQueueAction();
        QVERIFY(controller->isClearQueueButtonConfirming());
        QCOMPARE(controller->clearQueueTextKey(), QStringLiteral("Shared.AreYouSure"));
        QCOMPARE(rig.manager->queue().size(), 2);
        QVERIFY(rig.player()->isPlaying());

        // Closing and opening the sheet again, or the list appearing again, disarms it.
        controller = sheet(rig);
        QVERIFY(!controller->isClearQueueButtonConfirming());
        controller->clearQueueAction();
        controller->appear();
        QVERIFY(!controller->isClearQueueButtonConfirming());

        controller->clearQueueAction();
        // Arm, then confirm: the second tap stops the player, empties the queue and hides the
        // queue section.
        controller->clearQueueAction();
        QVERIFY(!controller->isClearQueueButtonConfirming());
        QVERIFY(rig.manager->queue().isEmpty());
        QVERIFY(!rig.manager->audioPlayer());
        QVERIFY(!controller->hasQueue()); // the section leaves the list
    }

    void queueEmptiedFromOutsideWhileShown()
    {
        // Another screen's Play All or Shuffle clears the queue while the sheet is open.
        PlaybackRig rig;
        rig.players->setDuration(90);
        const auto controller = sheet(rig);
        controller->setShown(true);
        PlaybackScript::run(rig, "add A B; play");
        // Arms the button, which must survive the outside clear.
        controller->clearQueueAction(); // armed
        // Waits for the timer to show the total of 90, so its later drop to 0 can be observed.
        QTRY_COMPARE(controller->totalDuration(), 90.0);
        // The spy connects through NowPlayingState's signal, which the controller emits.
        QSignalSpy state(controller.get(), &NowPlayingState::stateChanged);
        rig.manager->stopAndClearQueue();
        // hasQueue and canSkipToNext change with the state signal, while the title, times and
        // artwork follow on later ticks, hence QTRY.
        QVERIFY(state.count() > 0);
        QVERIFY(!controller->hasQueue());
        QVERIFY(!controller->canSkipToNext());
        QTRY_COMPARE(controller->title(), QStringLiteral("Not Playing"));
        QTRY_COMPARE(controller->totalDuration(), 0.0);
        QTRY_VERIFY(controller->artwork()->isGeneric());
        // Still armed: only a tap or the list's appearance disarms it.
        QVERIFY(controller->isClearQueueButtonConfirming());
        controller->setShown(false);
    }

    void queueActions()
    {
        PlaybackRig rig;
        const auto controller = sheet(rig);
        // The model tester checks the queue model's invariants through every edit below.
        QAbstractItemModelTester tester(controller->queue());
        PlaybackScript::run(rig, "add A B C D; play; next"); // B current

        // A tap plays the entry where it stands.
        controller->playQueueEntry(2);
        QCOMPARE(names(*rig.manager), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(rig.manager->currentQueueIndex(), 2);
        controller->playQueueEntry(2); // the current one again: from the start, still there
        QCOMPARE(rig.manager->queue().size(), 4);

        // Dragging row 0 to row 2, then the current one (C) to the top: it stays current.
        controller->moveQueueEntry(0, 2);
        QCOMPARE(names(*rig.manager), (QStringList{"B", "C", "A", "D"}));
        // Moving C from 1 to 0 gives C B A D, and the current index follows it to 0.
        controller->moveQueueEntry(1, 0);
        QCOMPARE(names(*rig.manager), (QStringList{"C", "B", "A", "D"}));
        QCOMPARE(rig.manager->currentQueueIndex(), 0);
        // Moving a row onto itself changes nothing.
        controller->moveQueueEntry(3, 3);
        QCOMPARE(names(*rig.manager), (QStringList{"C", "B", "A", "D"}));

        // The current entry cannot be deleted; the others can.
        QVERIFY(!controller->canDeleteQueueEntry(0));
        controller->deleteQueueEntry(0);
        QCOMPARE(rig.manager->queue().size(), 4);
        QVERIFY(controller->canDeleteQueueEntry(3));
        controller->deleteQueueEntry(3);
        QCOMPARE(names(*rig.manager), (QStringList{"C", "B", "A"}));
        // A row beyond the queue cannot be deleted.
        QVERIFY(!controller->canDeleteQueueEntry(7));

        // With nothing current, every row can go.
        PlaybackScript::run(rig, "clear; add X Y");
        QVERIFY(controller->canDeleteQueueEntry(0) && controller->canDeleteQueueEntry(1));
    }

    void editsDoNotRefreshTheLockScreen()
    {
        PlaybackRig rig;
        const auto controller = sheet(rig);
        PlaybackScript::run(rig, "add A B C; play");
        Publications published(rig);
        const int before = published.count();
        controller->moveQueueEntry(2, 1);
        controller->deleteQueueEntry(1);
        // Moving and deleting entries changes the queue but publishes no lock-screen update.
        QCOMPARE(published.count(), before);
    }
};

SONVALE_TEST_MAIN(TestNowPlayingController, QCoreApplication)

#include "tst_now_playing_controller.moc"
