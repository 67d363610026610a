/*
 * Tests how MediaPlayerManager works with the system's controls. It covers which remote commands
 * are enabled, what now-playing information is published and when, how interruptions pause and
 * resume playback, and how audio session errors are reported. Most tests build a PlaybackRig,
 * drive it with a PlaybackScript string, and call PlaybackRig::settle() so that queued work runs.
 * They then inspect the services the manager was given: remoteCommands, nowPlaying and
 * interruptions. A refresh is detected by comparing nowPlaying->updateCount() before and after an
 * action. Two randomized tests build and destroy managers repeatedly to check that refreshes and
 * interruptions never reach a manager that is gone.
 */
#include "common/TestSandbox.h"
#include "platform/AppInfo.h"
#include "platform/qt/QtImageCodec.h"
#include "playback_helpers.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

// The face towards the system's controls: the remote commands' enabled states and
// answers, the published now-playing information, and interruptions.
class TestNowPlaying : public QObject
{
    Q_OBJECT

    static QString enabled(const RemoteCommandCenter &center)
    {
        // The order of this table fixes the order of names in the returned string, so every
        // expected string in enabledStates_data lists its names in the order play pause next
        // previous position.
        const std::pair<RemoteCommand, const char *> commands[] = {
            {RemoteCommand::play, "play"},
            {RemoteCommand::pause, "pause"},
            {RemoteCommand::nextTrack, "next"},
            {RemoteCommand::previousTrack, "previous"},
            {RemoteCommand::changePlaybackPosition, "position"},
        };
        QStringList on;
        for (const auto &[command, name] : commands) {
            if (center.isEnabled(command))
                on << QLatin1String(name);
        }
        // The names are joined with single spaces, so play and pause alone give "play pause", and
        // no enabled command gives an empty string.
        return on.join(QLatin1Char(' '));
    }

    // A rig whose session can be made to fail.
    struct FailingSession : AudioSession
    {
        // These strings are returned unchanged by the overrides below, so each test row chooses
        // what the category step and the activation step report.
        QString categoryError, activationError;
        // These counters let the test check how often the manager activated the session and asked
        // for remote control events.
        int activations = 0, remoteControlRequests = 0;
        // Only counts calls, so the test can check that the request is made even when setting the
        // category fails.
        void beginReceivingRemoteControlEvents() override { ++remoteControlRequests; }
        QString setCategoryPlayback() override { return categoryError; }
        QString activate() override
        {
            // Counted before returning, so a failing activation is still counted.
            ++activations;
            return activationError;
        }
    };

private Q_SLOTS:
    // Runs once before all rows. publishedInformation expects this display name as the published
    // artist.
    void initTestCase()
    {
        AppInfo::setDisplayName(QStringLiteral("Sonvale"));
        // Registered once for the whole class rather than in each rig.
        QtImageCodec::install();
    }

    // Each row is a script and the space-separated commands expected to be enabled after it
    // settles. In "middle", B has a neighbour on each side, so both next and previous are on.
    void enabledStates_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("one entry playing") << "add A; tap A" << "play pause position";
        QTest::newRow("first of three") << "add A B C; tap A" << "play pause next position";
        QTest::newRow("last of three") << "add A B C; tap C" << "play pause previous position";
        QTest::newRow("middle") << "add A B C; tap B" << "play pause next previous position";
        // Deleting B, the current entry at index 1, leaves no current entry. The expected flags
        // then include next but not previous.
        QTest::newRow("no entry current, two or more entries")
            << "add A B C; tap B; delete 1; playLast D" << "play pause next position";
        // After a pause, the refresh caused by the seek publishes play and next only, without
        // pause or position.
        QTest::newRow("paused, then a seek refreshes") << "add A B; tap A; pause; seek 3" << "play next";
        // The refresh caused by next runs with an empty queue and leaves pause and position on.
        QTest::newRow("every entry deleted, then a refresh") << "add A; tap A; delete 0; next" << "pause position";
        // Clearing starts no refresh (see refreshesOnlyWithAPlayer), so the flags stay as the
        // refresh after tap A set them.
        QTest::newRow("clearing leaves the flags of the last refresh") << "add A B; tap A; clear" << "play pause next position";
    }
    void enabledStates()
    {
        QFETCH(QString, script);
        QFETCH(QString, enabled);
        // Each row gets a fresh rig, so no flags carry over from earlier rows.
        PlaybackRig rig;
        PlaybackScript::run(rig, script);
        // Settling lets the refresh started by the script run before the flags are read.
        PlaybackRig::settle();
        QCOMPARE(TestNowPlaying::enabled(*rig.services.remoteCommands), enabled);
    }

    // Checks every published field after a seek to 12.5 s while playing, then checks again after
    // the current entry is deleted.
    void publishedInformation()
    {
        PlaybackRig rig;
        PlaybackScript::run(rig, QStringLiteral("add A B; tap A; seek 12.5"));
        PlaybackRig::settle();
        const auto &info = rig.services.nowPlaying->nowPlayingInfo();
        QVERIFY(info);
        QCOMPARE(info->title, QStringLiteral("A")); // no tag: the entry's name
        // The display name set in initTestCase stands in as the artist.
        QCOMPARE(info->artist, QStringLiteral("Sonvale"));
        QCOMPARE(info->elapsedPlaybackTime, 12.5);
        // Duration and track ID are compared with the live player and manager, not with fixed
        // numbers.
        QCOMPARE(info->playbackDuration, rig.player()->duration());
        QCOMPARE(info->playbackRate, 1.0f);
        QCOMPARE(info->trackID, rig.manager->currentlyPlayingID());
        QVERIFY(info->isPlaying);
        // With no embedded picture, the generic album art is published. It is SVG text, and it is
        // also written to a file with an svg suffix.
        QCOMPARE(info->artwork, AlbumArt::generic().data);
        QVERIFY(info->artwork.contains("<svg"));
        QVERIFY(QFileInfo(info->artworkFile).isFile());
        QCOMPARE(QFileInfo(info->artworkFile).suffix(), QStringLiteral("svg"));

        // The current entry deleted: the title is the empty text.
        PlaybackScript::run(rig, QStringLiteral("delete 0; playLast C"));
        // playLast with a player present triggers a refresh, which publishes the information
        // without a current entry.
        PlaybackRig::settle();
        QCOMPARE(rig.services.nowPlaying->nowPlayingInfo()->title, QString());
    }

    // Each row gives a setup script, one action, and whether that action should publish a new
    // refresh.
    void refreshesOnlyWithAPlayer_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("play last, no player") << "add A" << "playLast B" << false;
        QTest::newRow("play next, no player") << "add A" << "playNext B" << false;
        QTest::newRow("play last, player") << "add A; tap A" << "playLast B" << true;
        QTest::newRow("play next, player") << "add A; tap A" << "playNext B" << true;
        // next on the last entry and prev on the first entry still publish, even though the
        // current entry stays the same.
        QTest::newRow("next on the last entry") << "add A; tap A" << "next" << true;
        QTest::newRow("previous on the first entry") << "add A; tap A" << "prev" << true;
        QTest::newRow("seek") << "add A; tap A" << "seek 4" << true;
        // A pause publishes nothing. Moves, deletes and repeat changes do not publish either.
        QTest::newRow("pause") << "add A; tap A" << "pause" << false;
        QTest::newRow("move") << "add A B; tap A" << "move 0>2" << false;
        QTest::newRow("delete") << "add A B; tap A" << "delete 1" << false;
        QTest::newRow("repeat mode") << "add A; tap A" << "repeat all" << false;
        // fail B makes the walk after A find nothing to play. The player is held, so a refresh is
        // still published.
        QTest::newRow("walk that finds nothing, player held") << "add A B; fail B; tap A" << "next" << true;
    }
    void refreshesOnlyWithAPlayer()
    {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(bool, refreshes);
        PlaybackRig rig;
        PlaybackScript::run(rig, setup);
        PlaybackRig::settle();
        // The baseline is taken after the setup has settled, so only refreshes caused by the
        // action are counted.
        const int before = rig.services.nowPlaying->updateCount();
        PlaybackScript::run(rig, action);
        PlaybackRig::settle();
        // Only checks whether the count grew, not by how many refreshes.
        QCOMPARE(rig.services.nowPlaying->updateCount() > before, refreshes);
    }

    // A refresh still looking for artwork when the queue is cleared, or playback
    // ends, must not bring the cleared information back.
    void refreshStartedBeforeTheEndPublishesNothing_data()
    {
        // published tells whether any information is present at the end of the row.
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("published");
        QTest::newRow("nothing in between") << "add A B; tap A; seek 5" << true;
        // The whole script runs before any event, so the refresh started by the seek is still
        // pending when clear runs.
        QTest::newRow("queue cleared") << "add A B; tap A; seek 5; clear" << false;
        QTest::newRow("last file ended") << "add A; tap A; seek 5; end" << false;
        // Clearing and then playing again starts a new refresh, and that one is published.
        QTest::newRow("cleared, then played again") << "add A; tap A; clear; add B; play" << true;
    }
    void refreshStartedBeforeTheEndPublishesNothing()
    {
        QFETCH(QString, script);
        QFETCH(bool, published);
        PlaybackRig rig;
        PlaybackScript::run(rig, script); // no event is processed until it is done
        PlaybackRig::settle();
        // has_value distinguishes published information from information that was cleared.
        QCOMPARE(rig.services.nowPlaying->nowPlayingInfo().has_value(), published);
    }

    // Many rounds of: start refreshes, wait 0-15 ms (with or without
    // running events), destroy the manager. A refresh whose manager is gone neither
    // calls into it nor publishes; each round has a centre of its own to show that.
    void refreshesEndWithTheirManager()
    {
        PlaybackRig rig;
        // The file carries an ID3 tag with a 64-pixel PNG picture, so each refresh has artwork to
        // read. This widens the window in which the manager can be destroyed mid-refresh.
        const FSFile art = rig.file(QStringLiteral("Art"));
        QVERIFY(Fixture::write(art.path,
            Fixture::id3Tag(3, {{"TIT2", "Art"}}, {{Fixture::png(64)}}) + Fixture::mp3Frames(200)));
        // Seeded from the global generator, so each run tries different timings.
        QRandomGenerator random(QRandomGenerator::global()->generate());
        QList<std::pair<std::shared_ptr<NowPlayingInfoCenter>, int>> centres;
        for (int round = 0; round < 200; ++round) {
            // The copy shares every service except a new nowPlaying centre. A late publish from an
            // earlier round would then show up only in that round's centre.
            PlaybackServices services = rig.services;
            services.nowPlaying = std::make_shared<NowPlayingInfoCenter>();
            // Assigning a new manager destroys the one from the previous round.
            rig.manager = std::make_unique<MediaPlayerManager>(services);
            rig.manager->playLast(art);
            rig.manager->play();
            rig.manager->seek(1);
            // The wait is 0 to 14999 µs. usleep blocks without running events, while qWait runs
            // events for whole milliseconds (0 to 14).
            const int microseconds = int(random.bounded(15000));
            if (random.bounded(2))
                QThread::usleep(microseconds);
            else
                QTest::qWait(microseconds / 1000);
            // The count is recorded just before the manager is destroyed. Any later growth would
            // mean a refresh published after its manager was gone.
            centres.append({services.nowPlaying, services.nowPlaying->updateCount()});
            rig.manager.reset();
            // Delivers anything already queued for the destroyed manager. Those events must do
            // nothing.
            QCoreApplication::processEvents();
        }
        // After settling, every pending refresh has finished, so a centre whose count grew would
        // show up in the loop below.
        PlaybackRig::settle();
        int published = 0;
        for (const auto &[centre, countAtTheEnd] : centres) {
            QCOMPARE(centre->updateCount(), countAtTheEnd);
            published += countAtTheEnd;
        }
        // Assumes two refreshes per round, one started by play and one by seek, when reporting how
        // many got through.
        qInfo("%d of %d refreshes published before their manager went", published, 2 * int(centres.size()));
    }

    // The sources of system events are shared and may outlive a manager: once it is
    // gone, an interruption reaches only the managers still there, and the commands
    // find no handler.
    void systemEventsAfterTheManagerIsGone()
    {
        PlaybackRig rig;
        PlaybackScript::run(rig, QStringLiteral("add A; tap A"));
        PlaybackServices second = rig.services;
        // The survivor gets its own command centre but shares the interruption source. After the
        // reset, the rig's centre holds only the handlers of the destroyed manager.
        second.remoteCommands = std::make_shared<RemoteCommandCenter>();
        MediaPlayerManager survivor(second);
        survivor.playLast(rig.file(QStringLiteral("B")));
        survivor.play();
        // Destroys the first manager while the shared sources live on.
        rig.manager.reset();

        // Type 1 begins an interruption, which pauses the survivor synchronously; there is no
        // settle before the check.
        rig.services.interruptions->post({QVariantMap{{InterruptionSource::typeKey, 1u}}});
        QVERIFY(survivor.isPaused());
        // Type 0 with option 1 ends the interruption with should-resume set, so the survivor plays
        // again.
        rig.services.interruptions->post(
            {QVariantMap{{InterruptionSource::typeKey, 0u}, {InterruptionSource::optionKey, 1u}}});
        QVERIFY(!survivor.isPaused());
        for (const RemoteCommand command : {RemoteCommand::play, RemoteCommand::pause, RemoteCommand::nextTrack,
                 RemoteCommand::previousTrack, RemoteCommand::changePlaybackPosition}) {
            // Every command sent to the destroyed manager's centre must report commandFailed, not
            // reach a dead handler.
            QCOMPARE(rig.services.remoteCommands->send({command, 1.0}), RemoteCommandStatus::commandFailed);
        }
        PlaybackRig::settle();
    }

    // Managers made and destroyed at random on one interruption source, with
    // interruptions posted in between: each live manager follows every one, and
    // none reaches a manager already gone.
    void interruptionsWhileManagersComeAndGo()
    {
        PlaybackRig rig;
        const FSFile file = rig.file(QStringLiteral("A"));
        QRandomGenerator random(QRandomGenerator::global()->generate());
        std::vector<std::unique_ptr<MediaPlayerManager>> managers;
        // Records the state of the last posted interruption, so that newly made managers are
        // paused to match it.
        bool paused = false;
        for (int step = 0; step < 2000; ++step) {
            // Each step has the same chance of making a manager, destroying a random one, or
            // posting an interruption.
            switch (random.bounded(3)) {
            case 0: {
                auto manager = std::make_unique<MediaPlayerManager>(rig.services);
                manager->playLast(file);
                manager->play();
                if (paused)
                    manager->pause();
                managers.push_back(std::move(manager));
                break;
            }
            case 1:
                if (!managers.empty())
                    managers.erase(managers.begin() + random.bounded(int(managers.size())));
                break;
            default:
                paused = !paused;
                // Each post flips between a beginning interruption (type 1) and an ending one that
                // should resume (type 0, option 1).
                rig.services.interruptions->post({paused
                        ? QVariantMap{{InterruptionSource::typeKey, 1u}}
                        : QVariantMap{{InterruptionSource::typeKey, 0u}, {InterruptionSource::optionKey, 1u}}});
                // Every live manager must follow the post synchronously, however long ago it was
                // made.
                for (const auto &manager : managers)
                    QCOMPARE(manager->isPaused(), paused);
                break;
            }
        }
        managers.clear();
        PlaybackRig::settle();
    }

    // status is the raw RemoteCommandStatus. The test treats 0 as success and any other value as a
    // failed command. currentAfter is the current file's base name, or "-" when there is no
    // player.
    void remoteCommands_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("changeEvent");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("playingAfter");
        QTest::addColumn<bool>("pausedAfter");
        QTest::addColumn<QString>("currentAfter");
        const int play = int(RemoteCommand::play), pause = int(RemoteCommand::pause);
        const int next = int(RemoteCommand::nextTrack), previous = int(RemoteCommand::previousTrack);
        const int position = int(RemoteCommand::changePlaybackPosition);
        QTest::newRow("play, no player") << "add A" << play << false << 200 << false << true << "-";
        QTest::newRow("play while playing") << "add A; tap A" << play << false << 200 << true << false << "A";
        // Only play while paused succeeds; play while already playing fails.
        QTest::newRow("play while paused") << "add A; tap A; pause" << play << false << 0 << true << false << "A";
        QTest::newRow("pause, no player") << "add A" << pause << false << 200 << false << true << "-";
        QTest::newRow("pause while paused") << "add A; tap A; pause" << pause << false << 200 << false << true << "A";
        QTest::newRow("pause while playing") << "add A; tap A" << pause << false << 0 << false << true << "A";
        QTest::newRow("next") << "add A B; tap A" << next << false << 0 << true << false << "B";
        QTest::newRow("next on the last entry") << "add A B; tap B" << next << false << 0 << true << false << "B";
        QTest::newRow("previous on the first entry") << "add A B; tap A" << previous << false << 0 << true << false << "A";
        // A position command without a position time fails and leaves playback alone.
        QTest::newRow("position, not a change event") << "add A; tap A" << position << false << 200 << true << false << "A";
        // With no player, the position command still succeeds but starts nothing.
        QTest::newRow("position, no player") << "add A" << position << true << 0 << false << true << "-";
        QTest::newRow("position") << "add A; tap A" << position << true << 0 << true << false << "A";
    }
    void remoteCommands()
    {
        QFETCH(QString, setup);
        QFETCH(int, command);
        QFETCH(bool, changeEvent);
        QFETCH(int, status);
        QFETCH(bool, playingAfter);
        QFETCH(bool, pausedAfter);
        QFETCH(QString, currentAfter);
        PlaybackRig rig;
        PlaybackScript::run(rig, setup);
        PlaybackRig::settle();
        const int refreshesBefore = rig.services.nowPlaying->updateCount();

        // positionTime stays empty unless the row marks a change event, in which case it asks for
        // 33.0 s.
        RemoteCommandEvent event{RemoteCommand(command), std::nullopt};
        if (changeEvent)
            event.positionTime = 33.0;
        QCOMPARE(int(rig.services.remoteCommands->send(event)), status);
        PlaybackRig::settle();

        QCOMPARE(rig.player() && rig.player()->isPlaying(), playingAfter);
        QCOMPARE(rig.manager->isPaused(), pausedAfter);
        // Uses the base name of the player's path, so "A" matches the file added as A.
        const QString current = rig.player() ? QFileInfo(rig.player()->path()).completeBaseName() : QStringLiteral("-");
        QCOMPARE(current, currentAfter);
        // A successful position change must leave the player exactly at 33.0 s.
        if (changeEvent && rig.player())
            QCOMPARE(rig.player()->currentTime(), 33.0);
        // The remote pause starts no refresh of its own, nor does a failed command.
        if (command == int(RemoteCommand::pause) || status != 0 || !rig.player())
            QCOMPARE(rig.services.nowPlaying->updateCount(), refreshesBefore);
        else
            QVERIFY(rig.services.nowPlaying->updateCount() > refreshesBefore);
    }

    // The flags follow the player: an interruption pauses it, and its end with
    // should-resume resumes it (which publishes again, as every play does).
    void interruptions_data()
    {
        // type and options are put into the interruption's user information only when valid. An
        // invalid QVariant means the key is left out.
        QTest::addColumn<bool>("pausedBefore");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("options");
        QTest::addColumn<bool>("pausedAfter");
        const QVariant none;
        QTest::newRow("began") << false << QVariant(1u) << none << true;
        // A signed 1 is accepted as well as an unsigned one.
        QTest::newRow("began, as a signed number") << false << QVariant(1) << none << true;
        QTest::newRow("ended, should resume") << true << QVariant(0u) << QVariant(1u) << false;
        // Option value 3 includes the bit of value 1, so playback still resumes.
        QTest::newRow("ended, other option bits") << true << QVariant(0u) << QVariant(3ull) << false;
        // Value 2 lacks that bit, so playback stays paused.
        QTest::newRow("ended without should-resume") << true << QVariant(0u) << QVariant(2u) << true;
        QTest::newRow("ended without options") << true << QVariant(0u) << none << true;
        QTest::newRow("ended, options of another type") << true << QVariant(0u) << QVariant(QStringLiteral("1")) << true;
        // A type that is a string, negative or unknown changes nothing, and neither does a missing
        // type.
        QTest::newRow("type of another type") << false << QVariant(QStringLiteral("1")) << none << false;
        QTest::newRow("negative type") << false << QVariant(-1) << none << false;
        QTest::newRow("unknown type") << false << QVariant(7u) << none << false;
        QTest::newRow("no type") << false << none << none << false;
    }
    void interruptions()
    {
        QFETCH(bool, pausedBefore);
        QFETCH(QVariant, type);
        QFETCH(QVariant, options);
        QFETCH(bool, pausedAfter);
        PlaybackRig rig;
        // The script's interrupt command is used to start the resume rows already paused.
        PlaybackScript::run(rig, pausedBefore ? QStringLiteral("add A; tap A; interrupt") : QStringLiteral("add A; tap A"));
        PlaybackRig::settle();
        const int refreshes = rig.services.nowPlaying->updateCount();

        QVariantMap userInfo;
        if (type.isValid())
            userInfo.insert(InterruptionSource::typeKey, type);
        if (options.isValid())
            userInfo.insert(InterruptionSource::optionKey, options);
        rig.services.interruptions->post({userInfo});
        PlaybackRig::settle();

        QCOMPARE(rig.manager->isPaused(), pausedAfter);
        QCOMPARE(rig.player()->isPlaying(), !pausedAfter);
        // An interruption pauses playback but does not end it.
        QVERIFY(rig.manager->isPlaybackActive());
        const bool resumed = pausedBefore && !pausedAfter;
        // Exactly one refresh is expected, and only when a paused player resumes.
        QCOMPARE(rig.services.nowPlaying->updateCount(), refreshes + (resumed ? 1 : 0));
    }

    void interruptionWithoutUserInformationDoesNothing()
    {
        PlaybackRig rig;
        PlaybackScript::run(rig, QStringLiteral("add A; tap A"));
        // A notification with no user information must leave playback untouched.
        rig.services.interruptions->post({std::nullopt});
        QVERIFY(!rig.manager->isPaused());
    }

    void audioSessionErrorsArePrintedAndPlayingGoesOn_data()
    {
        QTest::addColumn<QString>("categoryError");
        QTest::addColumn<QString>("activationError");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("activations");
        QTest::newRow("both succeed") << "" << "" << QStringList{} << 1;
        // When setting the category fails, activation is never tried, so only the category error
        // is printed.
        QTest::newRow("category fails: no activation") << "no category" << "no activation" << QStringList{"no category"} << 0;
        QTest::newRow("activation fails") << "" << "no activation" << QStringList{"no activation"} << 1;
    }
    void audioSessionErrorsArePrintedAndPlayingGoesOn()
    {
        QFETCH(QString, categoryError);
        QFETCH(QString, activationError);
        QFETCH(QStringList, lines);
        QFETCH(int, activations);
        auto session = std::make_shared<FailingSession>();
        session->categoryError = categoryError;
        session->activationError = activationError;
        PlaybackServices services;
        services.audioSession = session;
        // Every service except the session is left at the value of a default PlaybackServices.
        PlaybackRig rig(services);
        PlaybackScript::run(rig, QStringLiteral("add A"));
        ConsoleCapture console;
        rig.manager->play(); // no player: opens A, then plays it through play() again
        // play() runs twice, once to open and once to play, so each expected line is printed
        // twice.
        QCOMPARE(console.lines(), lines + lines);
        QCOMPARE(session->activations, 2 * activations);
        // Remote control events are requested on both runs, even when the category fails.
        QCOMPARE(session->remoteControlRequests, 2);
        // Session errors are only printed; playback goes on.
        QVERIFY(rig.player()->isPlaying());
    }
};

SONVALE_TEST_MAIN(TestNowPlaying, QCoreApplication)
#include "tst_nowplaying.moc"
