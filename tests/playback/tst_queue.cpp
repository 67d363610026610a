#include "common/TestSandbox.h"
#include "managers/QueueListModel.h"
#include "playback_helpers.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

// The queue and playback rules, driven through the fake player. Each case runs a
// setup script, then an action script (see PlaybackScript) whose printed lines are
// collected, and compares the queue, the current entry, the player and the flags.
//
class TestQueue : public QObject
{
    Q_OBJECT

    static QString names(const QList<FSFile> &queue)
    {
        QStringList list;
        for (const FSFile &file : queue)
            list.append(file.name);
        return list.join(QLatin1Char(' '));
    }

    static QString currentName(const MediaPlayerManager &manager)
    {
        for (const FSFile &file : manager.queue()) {
            if (file.playbackQueueID == manager.currentlyPlayingID())
                return file.name;
        }
        return QStringLiteral("-");
    }

    // Which of held, playing, active, paused are true.
    static QString state(const PlaybackRig &rig)
    {
        QStringList parts;
        if (rig.player()) {
            parts << QStringLiteral("held:") + QFileInfo(rig.player()->path()).completeBaseName();
            if (rig.player()->isPlaying())
                parts << QStringLiteral("playing");
        }
        if (rig.manager->isPlaybackActive())
            parts << QStringLiteral("active");
        if (rig.manager->isPaused())
            parts << QStringLiteral("paused");
        return parts.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    void scripts_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("opens");

        const QString finished = QStringLiteral("AVAudioPlayer finished playing! | ");

        // Play now, next, last.
        QTest::newRow("play now, empty queue") << "" << "playNow F" << "F" << "F" << "held:F playing active" << "" << 1;
        QTest::newRow("play now goes before the current entry")
            << "add A B C; tap B" << "playNow F" << "A F B C" << "F" << "held:F playing active" << "" << 1;
        QTest::newRow("after the played-now file, the entry it stood before")
            << "add A B C; tap B" << "playNow F; end" << "A F B C" << "B" << "held:B playing active"
            << finished + "Playing next file..." << 2;
        QTest::newRow("play now without a current entry goes to the front")
            << "add A B C; tap B; delete 1" << "playNow F" << "F A C" << "F" << "held:F playing active" << "" << 1;
        QTest::newRow("play next, nothing current") << "add A B" << "playNext X" << "A X B" << "-" << "paused" << "" << 0;
        QTest::newRow("play next, empty queue") << "" << "playNext X" << "X" << "-" << "paused" << "" << 0;
        QTest::newRow("play next, after the current entry")
            << "add A B C; tap B" << "playNext X" << "A B X C" << "B" << "held:B playing active" << "" << 0;
        QTest::newRow("play last never starts playing") << "add A" << "playLast B" << "A B" << "-" << "paused" << "" << 0;

        // play()
        QTest::newRow("play, empty queue") << "" << "play" << "" << "-" << "paused" << "" << 0;
        QTest::newRow("play opens the first entry") << "add A B" << "play" << "A B" << "A" << "held:A playing active" << "" << 1;
        QTest::newRow("play after pause resumes the same player")
            << "add A; tap A; pause" << "play" << "A" << "A" << "held:A playing active" << "" << 0;
        QTest::newRow("pause keeps playback active")
            << "add A; tap A" << "pause" << "A" << "A" << "held:A active paused" << "" << 0;
        QTest::newRow("pause without a player does nothing") << "add A" << "pause" << "A" << "-" << "paused" << "" << 0;

        // Skipping.
        QTest::newRow("next does not wrap in repeat all")
            << "add A B; tap B; repeat all" << "next" << "A B" << "B" << "held:B playing active" << "" << 0;
        QTest::newRow("previous on the first entry does not restart it")
            << "add A B; tap A" << "prev" << "A B" << "A" << "held:A playing active" << "" << 0;
        QTest::newRow("previous") << "add A B C; tap C" << "prev" << "A B C" << "B" << "held:B playing active" << "" << 1;
        QTest::newRow("next when nothing is current plays the second entry")
            << "add A B C; tap A; delete 0; playLast A" << "next" << "B C A" << "C" << "held:C playing active" << "" << 1;

        // End of file by repeat mode.
        QTest::newRow("single replays the same entry with a new player")
            << "add A B; tap A; repeat single" << "end" << "A B" << "A" << "held:A playing active"
            << finished + "Repeating current file..." << 1;
        QTest::newRow("single, current entry deleted: the first entry plays")
            << "add A B C; tap B; repeat single; delete 1" << "end" << "A C" << "A" << "held:A playing active"
            << finished + "Repeating current file..." << 1;
        QTest::newRow("all, last entry: back to the first")
            << "add A B; tap B; repeat all" << "end" << "A B" << "A" << "held:A playing active"
            << finished + "Repeating queue..." << 1;
        QTest::newRow("all, not last: the next entry")
            << "add A B; tap A; repeat all" << "end" << "A B" << "B" << "held:B playing active"
            << finished + "Playing next file..." << 1;
        QTest::newRow("none, last entry: playback ends, queue and current kept")
            << "add A B; tap B" << "end" << "A B" << "B" << "paused" << finished + "Killing AVAudioPlayer instance..." << 0;
        QTest::newRow("after the end, play opens the last entry again")
            << "add A B; tap B; end" << "play" << "A B" << "B" << "held:B playing active" << "" << 1;
        QTest::newRow("deleted current entry plays on, then position 1 plays")
            << "add A B C; tap B; delete 1" << "end" << "A C" << "C" << "held:C playing active"
            << finished + "Playing next file..." << 1;
        QTest::newRow("deleted current entry with one left: playback ends")
            << "add A B; tap B; delete 1" << "end" << "A" << "-" << "paused" << finished + "Killing AVAudioPlayer instance..." << 0;
        QTest::newRow("every entry deleted while playing: playback ends without an error")
            << "add A B; tap A; delete 0,1" << "end" << "" << "-" << "paused" << finished + "Killing AVAudioPlayer instance..." << 0;
        QTest::newRow("every entry deleted, repeat single: ends too")
            << "add A; tap A; repeat single; delete 0" << "end" << "" << "-" << "paused"
            << finished + "Killing AVAudioPlayer instance..." << 0;

        // Moving and deleting.
        QTest::newRow("move forward") << "add A B C D" << "move 0>2" << "B A C D" << "-" << "paused" << "" << 0;
        QTest::newRow("move to the front") << "add A B C D" << "move 3>0" << "D A B C" << "-" << "paused" << "" << 0;
        QTest::newRow("move to the end") << "add A B C D" << "move 1>4" << "A C D B" << "-" << "paused" << "" << 0;
        QTest::newRow("move a scattered set as one block")
            << "add A B C D E" << "move 0,2,4>2" << "B A C E D" << "-" << "paused" << "" << 0;
        QTest::newRow("move onto itself changes nothing") << "add A B C D" << "move 1,2>3" << "A B C D" << "-" << "paused" << "" << 0;
        QTest::newRow("moved current entry stays current; next follows its new place")
            << "add A B C D; tap A" << "move 0>3; next" << "B C A D" << "D" << "held:D playing active" << "" << 1;
        QTest::newRow("positions outside the queue are not used")
            << "add A B" << "delete 5,-1; move 7>0; move 0>9" << "A B" << "-" << "paused" << "" << 0;
        QTest::newRow("clear") << "add A B; tap A" << "clear" << "" << "-" << "paused" << "" << 0;

        // The failure walk.
        QTest::newRow("unreadable next entry is passed over")
            << "add A B C; fail B; tap A" << "next" << "A B C" << "C" << "held:C playing active" << "no B" << 2;
        QTest::newRow("all remaining unreadable: the walk ends, stopped player held, Play offered")
            << "add A B C; fail B; fail C; tap A" << "next" << "A B C" << "A" << "held:A active paused" << "no B | no C" << 2;
        QTest::newRow("unreadable play-now file stays; the entry after the current one plays")
            << "add A B C; tap B; fail X" << "playNow X" << "A X B C" << "C" << "held:C playing active" << "no X" << 2;
        QTest::newRow("end of A, B and C unreadable")
            << "add A B C; fail B; fail C; tap A" << "end" << "A B C" << "A" << "held:A active paused"
            << finished + "Playing next file... | no B | no C" << 2;
        QTest::newRow("unreadable previous entry: the walk goes on after the current one")
            << "add A B C; fail A; tap B" << "prev" << "A B C" << "C" << "held:C playing active" << "no A" << 2;
        QTest::newRow("single: a current file that no longer opens gives way")
            << "add A B C; tap A; repeat single; fail A" << "end" << "A B C" << "B" << "held:B playing active"
            << finished + "Repeating current file... | no A" << 2;
        QTest::newRow("all: the walk does not wrap round")
            << "add A B C; tap C; repeat all; fail A" << "end" << "A B C" << "C" << "held:C active paused"
            << finished + "Repeating queue... | no A" << 1;
        QTest::newRow("the same file twice is tried once per entry")
            << "add A B B C; fail B; tap A" << "next" << "A B B C" << "C" << "held:C playing active" << "no B | no B" << 3;
        QTest::newRow("play with the current entry unreadable goes to the next")
            << "add A B; fail A" << "play" << "A B" << "B" << "held:B playing active" << "no A" << 2;
        QTest::newRow("a queue of unreadable files plays nothing")
            << "add A B C; fail A; fail B; fail C" << "play" << "A B C" << "-" << "paused" << "no A | no B | no C" << 3;

        // A decode error found while playing counts as a failed open.
        QTest::newRow("decode error: the next entry plays")
            << "add A B C; tap A" << "decodeError" << "A B C" << "B" << "held:B playing active" << "bad data" << 1;
        QTest::newRow("decode error on the last entry: paused, nothing else plays")
            << "add A B; tap B" << "decodeError" << "A B" << "B" << "held:B active paused" << "bad data" << 0;

        // Play after a walk that found nothing starts from the current entry again: its
        // held player resumes, or, broken by a decode error, it is opened afresh and
        // the walk goes on from it.
        QTest::newRow("every entry gone while A played: Play resumes A")
            << "add A B C; tap A; fail A; fail B; fail C; next" << "play" << "A B C" << "A" << "held:A playing active" << "" << 0;
        QTest::newRow("the rest gone after a decode error: Play opens A afresh")
            << "add A B C; tap A; fail B; fail C; decodeError" << "play" << "A B C" << "A" << "held:A playing active" << "" << 1;
        QTest::newRow("every entry gone after a decode error: Play walks again, Play still offered")
            << "add A B C; tap A; fail A; fail B; fail C; decodeError" << "play" << "A B C" << "A" << "held:A active paused"
            << "no A | no B | no C" << 3;
        QTest::newRow("a file back after the walk: Play walks on to it")
            << "add A B C; tap A; fail A; fail B; fail C; decodeError; restore C" << "play" << "A B C" << "C"
            << "held:C playing active" << "no A | no B" << 3;
        QTest::newRow("nothing held, every entry gone: Play walks again")
            << "add A B; fail A; fail B; play" << "play" << "A B" << "-" << "paused" << "no A | no B" << 2;

        // Interruptions: the flags follow the player.
        QTest::newRow("an interruption pauses the player")
            << "add A; tap A" << "interrupt" << "A" << "A" << "held:A active paused" << "" << 0;
        QTest::newRow("its end with should-resume resumes the held player")
            << "add A; tap A; interrupt" << "interruptEnd" << "A" << "A" << "held:A playing active" << "" << 0;
        QTest::newRow("its end without should-resume leaves it paused")
            << "add A; tap A; interrupt" << "interruptEnd 2" << "A" << "A" << "held:A active paused" << "" << 0;
        QTest::newRow("should-resume with no player: Play stays offered")
            << "add A B; tap B; end; interrupt" << "interruptEnd" << "A B" << "B" << "paused" << "" << 0;
        QTest::newRow("should-resume with a broken player: Play stays offered")
            << "add A B; tap B; decodeError; interrupt" << "interruptEnd" << "A B" << "B" << "held:B active paused" << "" << 0;
    }

    void scripts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QString, queue);
        QFETCH(QString, current);
        QFETCH(QString, state);
        QFETCH(QString, lines);
        QFETCH(int, opens);

        PlaybackRig rig;
        QAbstractItemModelTester tester(rig.manager->queueModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        PlaybackScript::run(rig, setup);
        PlaybackRig::settle();
        rig.players->forgetHistory();
        ConsoleCapture console;
        PlaybackScript::run(rig, action);
        PlaybackRig::settle();

        QCOMPARE(names(rig.manager->queue()), queue);
        QCOMPARE(currentName(*rig.manager), current);
        QCOMPARE(TestQueue::state(rig), state);
        QCOMPARE(console.lines().join(QStringLiteral(" | ")), lines);
        QCOMPARE(rig.players->attempts().size(), opens);

        // The list model shows the same queue, row for row.
        QueueListModel *model = rig.manager->queueModel();
        QCOMPARE(model->rowCount(), rig.manager->queue().size());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            const FSFile &file = rig.manager->queue()[row];
            QCOMPARE(index.data(QueueListModel::NameRole).toString(), file.name);
            QCOMPARE(index.data(QueueListModel::PlaybackQueueIDRole).toString(), file.playbackQueueID);
            QCOMPARE(index.data(QueueListModel::IsCurrentRole).toBool(),
                file.playbackQueueID == rig.manager->currentlyPlayingID());
        }
    }

    // The files an action could not play are told once, together, however many
    // entries its walk passed over; the console still gets a line for each.
    void failuresAreToldOncePerAction_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("told"); // one item per notice, its files joined by ","

        QTest::newRow("a deleted file tapped") << "fail X" << "playNow X" << QStringList{"X.mp3"};
        QTest::newRow("a deleted file tapped while another plays: the next one plays")
            << "add A B C; tap B; fail X" << "playNow X" << QStringList{"X.mp3"};
        QTest::newRow("a folder gone while A plays, then Next")
            << "add A B C D; tap A; fail A; fail B; fail C; fail D" << "next" << QStringList{"B.mp3,C.mp3,D.mp3"};
        QTest::newRow("one unreadable entry passed over") << "add A B C; fail B; tap A" << "next" << QStringList{"B.mp3"};
        QTest::newRow("two taps, two notices")
            << "add A B C; fail B; fail C; tap A" << "next; next" << QStringList{"B.mp3,C.mp3", "B.mp3,C.mp3"};
        QTest::newRow("the end of a file")
            << "add A B C; fail B; fail C; tap A" << "end" << QStringList{"B.mp3,C.mp3"};
        QTest::newRow("a decode error") << "add A B C; fail C; tap A; fail B" << "decodeError" << QStringList{"A.mp3,B.mp3,C.mp3"};
        QTest::newRow("play over a queue of unreadable files")
            << "add A B; fail A; fail B" << "play" << QStringList{"A.mp3,B.mp3"};
        QTest::newRow("nothing fails") << "add A B; tap A" << "next; prev; end" << QStringList{};
    }
    void failuresAreToldOncePerAction()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QStringList, told);
        PlaybackRig rig;
        PlaybackScript::run(rig, setup);
        QSignalSpy spy(rig.manager.get(), &MediaPlayerManager::playbackFailed);
        ConsoleCapture console;
        PlaybackScript::run(rig, action);
        QStringList notices;
        for (const QList<QVariant> &arguments : std::as_const(spy))
            notices.append(arguments.at(0).toStringList().join(QLatin1Char(',')));
        QCOMPARE(notices, told);
        // Every failure keeps its own line.
        const int failures = int(std::count_if(console.lines().cbegin(), console.lines().cend(),
            [](const QString &line) { return line.startsWith(QLatin1String("no ")) || line == QLatin1String("bad data"); }));
        QCOMPARE(failures, int(told.join(QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts).size()));
        PlaybackRig::settle();
    }

    // A remote command is an action of its own too.
    void aRemoteNextTellsItsFailuresOnce()
    {
        PlaybackRig rig;
        PlaybackScript::run(rig, QStringLiteral("add A B C; tap A; fail B; fail C"));
        QSignalSpy spy(rig.manager.get(), &MediaPlayerManager::playbackFailed);
        QCOMPARE(rig.services.remoteCommands->send({RemoteCommand::nextTrack, std::nullopt}), RemoteCommandStatus::success);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{"B.mp3", "C.mp3"}));
        QVERIFY(rig.manager->isPaused());
        PlaybackRig::settle();
    }

    void queueIdentifiers()
    {
        PlaybackRig rig;
        MediaPlayerManager &m = *rig.manager;
        const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        m.playLast(rig.file(QStringLiteral("A")));
        m.playLast(rig.file(QStringLiteral("A")));
        m.playNext(rig.file(QStringLiteral("B")));
        m.play(rig.file(QStringLiteral("C")), true);
        const QList<FSFile> before = m.queue();
        QSet<QString> seen;
        for (const FSFile &file : before) {
            QVERIFY2(form.match(file.playbackQueueID).hasMatch(), qPrintable(file.playbackQueueID));
            seen.insert(file.playbackQueueID);
        }
        QCOMPARE(seen.size(), before.size());
        m.assignQueueIDs(); // entries that have one keep it
        QCOMPARE(m.queue(), before);
        QCOMPARE(m.currentlyPlayingID(), before[0].playbackQueueID);
    }

    void cycleRepeatModeReturnsToStart()
    {
        PlaybackRig rig;
        QSignalSpy spy(rig.manager.get(), &MediaPlayerManager::repeatModeChanged);
        QList<RepeatMode> seen;
        for (int i = 0; i < 3; ++i) {
            rig.manager->cycleRepeatMode();
            seen.append(rig.manager->repeatMode());
        }
        QCOMPARE(seen, (QList<RepeatMode>{RepeatMode::single, RepeatMode::all, RepeatMode::none}));
        QCOMPARE(spy.count(), 3);
    }

    void seekMovesTheHeldPlayerOnly()
    {
        PlaybackRig rig;
        MediaPlayerManager &m = *rig.manager;
        m.seek(10); // no player: nothing
        m.playLast(rig.file(QStringLiteral("A")));
        m.play();
        m.pause();
        m.seek(42.5);
        QCOMPARE(rig.player()->currentTime(), 42.5);
        QVERIFY(!rig.player()->isPlaying()); // a paused player stays paused
        QVERIFY(m.isPaused());
        auto *held = rig.player();
        m.play();
        QCOMPARE(rig.player(), held);
        QCOMPARE(rig.player()->currentTime(), 42.5);
    }

    void staleEndOfFileIsIgnored()
    {
        PlaybackRig rig;
        MediaPlayerManager &m = *rig.manager;
        m.playLast(rig.file(QStringLiteral("A")));
        m.playLast(rig.file(QStringLiteral("B")));
        m.play();
        const std::shared_ptr<FakeAudioPlayer> first = rig.players->last();
        m.skipToNext();
        ConsoleCapture console;
        first->finish(); // the replaced player no longer calls back
        first->fail(QStringLiteral("late"));
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(rig.player()->path(), rig.file(QStringLiteral("B")).path);
    }

    void observedChangesAreAnnounced()
    {
        PlaybackRig rig;
        MediaPlayerManager &m = *rig.manager;
        QSignalSpy queue(&m, &MediaPlayerManager::queueChanged);
        QSignalSpy current(&m, &MediaPlayerManager::currentlyPlayingIDChanged);
        QSignalSpy active(&m, &MediaPlayerManager::isPlaybackActiveChanged);
        QSignalSpy paused(&m, &MediaPlayerManager::isPausedChanged);
        m.play(rig.file(QStringLiteral("A")), true);
        QVERIFY(queue.count() >= 1);
        QCOMPARE(current.count(), 1);
        QCOMPARE(active.count(), 1);
        QCOMPARE(paused.count(), 1);
        queue.clear();
        m.stopAndClearQueue();
        QCOMPARE(queue.count(), 1);
        QCOMPARE(current.count(), 2);
        QCOMPARE(m.currentlyPlayingID(), QString());
        QVERIFY(!m.audioPlayer());
    }
};

SONVALE_TEST_MAIN(TestQueue, QCoreApplication)
#include "tst_queue.moc"
