#include "common/TestSandbox.h"
#include "nowplaying/NowPlayingState.h"
#include "nowplaying/PlaybackNotice.h"
#include "platform/PictureVersions.h"
#include "platform/qt/ImageDecoder.h"
#include "platform/qt/QtImageCodec.h"
#include "playback_helpers.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPromise>
#include <QtTest>

// What the now-playing bar shows for each state of the player, and its artwork: loaded
// off the interface thread, reloaded when the current entry changes, and never shown
// for an entry that is no longer current.
class TestNowPlayingBar : public QObject
{
    Q_OBJECT

    static QString notPlaying() { return QStringLiteral("Not Playing"); }

    // A baseline JPEG whose frame header says 20,000 × 20,000: a small picture with
    // its size rewritten, so the decoder does all the work of a huge one's scan.
    static QByteArray hugeJpeg()
    {
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(qRgb(200, 80, 40));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPEG");
        const qsizetype sof = data.indexOf(QByteArray("\xFF\xC0", 2));
        if (sof < 0)
            return {};
        for (const int offset : {5, 7}) { // height, then width, big-endian
            data[sof + offset] = char(20000 >> 8);
            data[sof + offset + 1] = char(20000 & 0xff);
        }
        return data;
    }

    // A bar over the rig's manager, shown (as the root view makes it).
    static std::unique_ptr<NowPlayingState> bar(PlaybackRig &rig)
    {
        auto state = std::make_unique<NowPlayingState>();
        state->setMediaPlayer(rig.manager.get());
        state->appear();
        return state;
    }

    // Lets the lines and the artwork loads catch up.
    static void settle(NowPlayingState &state)
    {
        PlaybackRig::settle();
        QTRY_COMPARE(state.artwork()->pendingLoads(), 0);
        state.refreshLines();
    }

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void showsEachPlayerState_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("isPaused"); // Play offered
        QTest::addColumn<bool>("canSkipToNext");
        QTest::addColumn<bool>("hasQueue"); // buttons enabled

        QTest::newRow("empty queue") << "" << notPlaying() << true << false << false;
        QTest::newRow("queued, never played") << "add A B" << notPlaying() << true << false << true;
        QTest::newRow("first of two playing") << "add A B; play" << "A" << false << true << true;
        QTest::newRow("last playing") << "add A B; play; next" << "B" << false << false << true;
        QTest::newRow("single entry") << "add A; play" << "A" << false << false << true;
        QTest::newRow("paused") << "add A B; play; pause" << "A" << true << true << true;
        QTest::newRow("ended after the last, mode none") << "add A B; play; next; end" << notPlaying() << true << false << true;
        // The current entry deleted while it plays: its title goes, Next goes on from the first.
        QTest::newRow("current entry deleted") << "add A B C; play; delete 0" << notPlaying() << false << true << true;
        QTest::newRow("cleared") << "add A B; play; clear" << notPlaying() << true << false << false;
        // A file that cannot be opened is passed over; the bar shows the one that plays.
        QTest::newRow("unreadable entry skipped") << "add A B C; fail B; play; next" << "C" << false << false << true;
    }
    void showsEachPlayerState()
    {
        QFETCH(QString, script);
        QFETCH(QString, title);
        QFETCH(bool, isPaused);
        QFETCH(bool, canSkipToNext);
        QFETCH(bool, hasQueue);
        PlaybackRig rig;
        const auto state = bar(rig);
        PlaybackScript::run(rig, script);
        settle(*state);
        QCOMPARE(state->title(), title);
        QCOMPARE(state->isPaused(), isPaused);
        QCOMPARE(state->canSkipToNext(), canSkipToNext);
        QCOMPARE(state->hasQueue(), hasQueue);
    }

    void titleFollowsWithoutReadingPerSignal()
    {
        PlaybackRig rig;
        const auto state = bar(rig);
        PlaybackScript::run(rig, "add A B C");
        QSignalSpy lines(state.get(), &NowPlayingState::linesChanged);
        rig.manager->play(rig.manager->queue().at(1), false);
        // One change of title for the whole operation, a turn later.
        QTRY_COMPARE(state->title(), QStringLiteral("B"));
        QCOMPARE(lines.count(), 1);
        // Nothing changed: nothing announced (a marquee would restart its scroll).
        rig.manager->pause();
        QCoreApplication::processEvents();
        QCOMPARE(lines.count(), 1);
    }

    void actions()
    {
        PlaybackRig rig;
        const auto state = bar(rig);
        // Pause without a player does nothing.
        PlaybackScript::run(rig, "add A B");
        QSignalSpy paused(rig.manager.get(), &MediaPlayerManager::isPausedChanged);
        state->pause();
        QVERIFY(state->isPaused());
        QCOMPARE(paused.count(), 0);

        state->play();
        QVERIFY(!state->isPaused());
        QVERIFY(rig.player()->isPlaying());
        state->pause();
        QVERIFY(state->isPaused());
        QVERIFY(!rig.player()->isPlaying());
        QVERIFY(rig.manager->isPlaybackActive());
        state->skipToNext();
        QCOMPARE(rig.manager->currentQueueIndex(), 1);
        QVERIFY(!state->canSkipToNext());

        // After the last file ended, Play starts the current entry again.
        PlaybackScript::run(rig, "end");
        QVERIFY(!rig.manager->audioPlayer());
        state->play();
        QCOMPARE(rig.player()->path(), rig.manager->queue().at(1).path);
    }

    void nextAppearsWithoutACurrentEntry()
    {
        // The current entry deleted while it plays: Next counts from the first entry.
        PlaybackRig rig;
        const auto state = bar(rig);
        PlaybackScript::run(rig, "add A B; play; delete 0");
        QVERIFY(rig.manager->isPlaybackActive());
        QVERIFY(!state->canSkipToNext());
        PlaybackScript::run(rig, "playLast C");
        QVERIFY(state->canSkipToNext());
    }

    // --- Artwork ---------------------------------------------------------------

    void artworkFollowsTheCurrentEntry()
    {
        PlaybackRig rig;
        const QString cover = rig.folder() + QStringLiteral("/cover.mp3");
        Fixture::write(cover, Fixture::id3Tag(3, {{"TIT2", "With Cover"}}, {{Fixture::png(8)}}) + Fixture::mp3Frames(200));
        const FSFile withCover = audioFile(QStringLiteral("cover"), QStringLiteral("mp3"), rig.folder());

        // Shown while nothing is current: the generic album, and nothing loaded.
        const auto state = bar(rig);
        QCOMPARE(state->artwork()->pendingLoads(), 0);
        QVERIFY(state->artwork()->isGeneric());

        QSignalSpy sources(state->artwork(), &NowPlayingArtwork::pathChanged);
        rig.manager->play(withCover, true);
        settle(*state);
        QCOMPARE(state->artwork()->path(), cover);
        QCOMPARE(state->artwork()->previousQueueID(), rig.manager->currentlyPlayingID());
        QCOMPARE(sources.count(), 1);

        // A bar made afresh (the keyboard hid it) loads the current artwork again.
        const auto again = bar(rig);
        QVERIFY(again->artwork()->isGeneric());
        settle(*again);
        QCOMPARE(again->artwork()->path(), cover);

        // A file without a picture brings the generic album back; so does clearing.
        PlaybackScript::run(rig, "playNow plain");
        settle(*state);
        QVERIFY(state->artwork()->isGeneric());
        rig.manager->play(withCover, true);
        settle(*state);
        QVERIFY(!state->artwork()->isGeneric());
        PlaybackScript::run(rig, "clear");
        settle(*state);
        QVERIFY(state->artwork()->isGeneric());
        QCOMPARE(state->artwork()->previousQueueID(), QString());
    }

    // A tag save that wrote the playing file: its new cover is shown (a new picture
    // URL), and a file that had none gets its own instead of the generic album.
    void artworkFollowsASaveOfThePlayingFile()
    {
        PlaybackRig rig;
        const QString path = rig.folder() + QStringLiteral("/saved.mp3");
        Fixture::write(path, Fixture::id3Tag(3, {{"TIT2", "Saved"}}, {}) + Fixture::mp3Frames(200));
        const auto state = bar(rig);
        rig.manager->play(audioFile(QStringLiteral("saved"), QStringLiteral("mp3"), rig.folder()), true);
        settle(*state);
        QVERIFY(state->artwork()->isGeneric());
        QCOMPARE(state->artwork()->source(), QString());

        Fixture::write(path, Fixture::id3Tag(3, {{"TIT2", "Saved"}}, {{Fixture::png(8)}}) + Fixture::mp3Frames(200));
        PictureVersions::bump({path});
        QTRY_COMPARE(state->artwork()->path(), path);
        settle(*state);
        const QString first = state->artwork()->source();
        QVERIFY(!first.isEmpty());

        // Saved again: the same file, a new URL for its picture.
        QSignalSpy sources(state->artwork(), &NowPlayingArtwork::sourceChanged);
        PictureVersions::bump({path});
        QVERIFY(sources.wait(5000));
        settle(*state);
        QVERIFY(state->artwork()->source() != first);
        QCOMPARE(state->artwork()->path(), path);

        // Other files saved: nothing is looked up.
        PictureVersions::bump({rig.folder() + QStringLiteral("/other.mp3")});
        QCoreApplication::processEvents();
        QCOMPARE(state->artwork()->pendingLoads(), 0);
    }

    void appearanceLoadsOnlyWhatIsMissing()
    {
        PlaybackRig rig;
        const auto state = bar(rig);
        PlaybackScript::run(rig, "add A; play");
        settle(*state);
        int lookups = 0;
        state->artwork()->setLookup([&lookups] {
            ++lookups;
            return QtFuture::makeReadyFuture(AlbumArt::generic());
        });
        state->appear(); // the current entry's artwork is here already
        QCOMPARE(lookups, 0);
        PlaybackScript::run(rig, "playNow B");
        QCOMPARE(lookups, 1); // the change handler; no second one from anywhere
        settle(*state);
        QCOMPARE(lookups, 1);
    }

    void artworkOfAnEntryNoLongerCurrentIsDropped()
    {
        PlaybackRig rig;
        const QString coverB = rig.folder() + QStringLiteral("/B.mp3");
        const auto state = bar(rig);
        // Each lookup finishes when the test says so.
        QList<std::shared_ptr<QPromise<AlbumArt>>> pending;
        state->artwork()->setLookup([&pending] {
            auto promise = std::make_shared<QPromise<AlbumArt>>();
            promise->start();
            pending.append(promise);
            return promise->future();
        });
        const auto finish = [&pending](int i, const QByteArray &picture) {
            pending[i]->addResult(AlbumArt{picture, {}});
            pending[i]->finish();
        };

        PlaybackScript::run(rig, "add A B; play");
        PlaybackScript::run(rig, "next");
        QCOMPARE(pending.size(), 2);
        // B's picture arrives first; A's arrives late and must not cover B's.
        finish(1, "b");
        QTRY_COMPARE(state->artwork()->path(), coverB);
        finish(0, "a");
        QTRY_COMPARE(state->artwork()->pendingLoads(), 0);
        QCOMPARE(state->artwork()->path(), coverB);

        // The picture of the entry that is still current when its player is gone
        // (the last file ended) is its own: shown.
        PlaybackScript::run(rig, "prev");
        PlaybackScript::run(rig, "end"); // A ends, B plays
        PlaybackScript::run(rig, "end"); // B ends: no player
        QCOMPARE(pending.size(), 4);
        finish(3, "b");
        finish(2, "a");
        QTRY_COMPARE(state->artwork()->pendingLoads(), 0);
        QCOMPARE(state->artwork()->path(), coverB);
        QCOMPARE(state->artwork()->previousQueueID(), rig.manager->currentlyPlayingID());
    }

    void artworkFollowsTheSameEntryStartingAgain()
    {
        // Play after the last file ended starts the same entry: its identifier does
        // not change, but a bar made meanwhile shows the generic album until then.
        PlaybackRig rig;
        const QString cover = rig.folder() + QStringLiteral("/cover.mp3");
        Fixture::write(cover, Fixture::id3Tag(3, {}, {{Fixture::png(8)}}) + Fixture::mp3Frames(200));
        rig.manager->play(audioFile(QStringLiteral("cover"), QStringLiteral("mp3"), rig.folder()), true);
        PlaybackScript::run(rig, "end");
        const auto state = bar(rig);
        settle(*state);
        QVERIFY(state->artwork()->isGeneric());
        rig.manager->play();
        settle(*state);
        QCOMPARE(state->artwork()->path(), cover);
    }

    void loadsFinishingAfterTheBarIsGoneDoNothing()
    {
        PlaybackRig rig;
        auto promise = std::make_shared<QPromise<AlbumArt>>();
        promise->start();
        {
            const auto state = bar(rig);
            state->artwork()->setLookup([promise] { return promise->future(); });
            PlaybackScript::run(rig, "add A; play");
        }
        promise->addResult(AlbumArt::generic());
        promise->finish();
        PlaybackRig::settle();
    }

    void damagedOrMissingPicturesGiveTheGenericAlbum_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("removed"); // from disk while it plays
        QTest::addColumn<int>("lines");    // console lines printed
        const QByteArray audio = Fixture::mp3Frames(200);
        QTest::newRow("damaged picture")
            << Fixture::id3Tag(3, {}, {{QByteArray("\x89PNG\r\n\x1a\n broken", 16)}}) + audio << false << 0;
        QTest::newRow("removed while playing")
            << Fixture::id3Tag(3, {}, {{Fixture::png(8)}}) + audio << true << 1;
    }
    void damagedOrMissingPicturesGiveTheGenericAlbum()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, removed);
        QFETCH(int, lines);
        PlaybackRig rig;
        const QString path = rig.folder() + QStringLiteral("/song.mp3");
        Fixture::write(path, content);
        const auto state = bar(rig);
        ConsoleCapture console;
        if (removed)
            state->artwork()->setLookup([&] {
                QFile::remove(path);
                return rig.manager->currentAlbumArt();
            });
        rig.manager->play(audioFile(QStringLiteral("song"), QStringLiteral("mp3"), rig.folder()), true);
        settle(*state);
        QVERIFY(state->artwork()->isGeneric());
        QCOMPARE(state->title(), QStringLiteral("song"));
        QVERIFY(console.lines().size() >= lines);
    }

    void aHugeCoverIsShownAtTheTilesSize()
    {
        // A 20,000 × 20,000 JPEG cover: the view's picture URL serves it, and the image
        // layer decodes it at the tile's size.
        const QByteArray cover = hugeJpeg();
        QByteArray bytes = cover;
        QBuffer device(&bytes);
        QCOMPARE(QImageReader(&device).size(), QSize(20000, 20000));
        PlaybackRig rig;
        const QString path = rig.folder() + QStringLiteral("/big.mp3");
        Fixture::write(path, Fixture::id3Tag(3, {}, {{cover, "image/jpeg"}}) + Fixture::mp3Frames(200));
        const auto state = bar(rig);
        rig.manager->play(audioFile(QStringLiteral("big"), QStringLiteral("mp3"), rig.folder()), true);
        settle(*state);
        QCOMPARE(state->artwork()->path(), path);
        const QImage tile = ImageDecoder::decodeData(cover, QSize(80, 80), ImageDecoder::Fit::cover);
        QCOMPARE(tile.size(), QSize(80, 80));
    }

    // The notice over the bar names the file an action could not play: once per
    // action, however many entries its walk passed over.
    void noticeNamesWhatCouldNotBePlayed_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text"); // "" for no notice
        QTest::newRow("a deleted file tapped") << "fail X; playNow X" << "“X.mp3” can’t be played.";
        QTest::newRow("the rest gone, Next")
            << "add A B C; tap A; fail B; fail C; next" << "“B.mp3” and one other file can’t be played.";
        QTest::newRow("a folder gone, Next")
            << "add A B C D; tap A; fail A; fail B; fail C; fail D; next" << "“B.mp3” and 2 other files can’t be played.";
        QTest::newRow("nothing fails") << "add A B; tap A; next" << "";
    }
    void noticeNamesWhatCouldNotBePlayed()
    {
        QFETCH(QString, script);
        QFETCH(QString, text);
        PlaybackRig rig;
        PlaybackNotice notice;
        notice.setMediaPlayer(rig.manager.get());
        PlaybackScript::run(rig, script);
        QCOMPARE(notice.isShown(), !text.isEmpty());
        QCOMPARE(notice.text(), text);
        QCOMPARE(notice.serial(), text.isEmpty() ? 0 : 1);
        // The bar offers Play over the stopped player.
        const auto state = bar(rig);
        if (!text.isEmpty())
            QVERIFY(state->isPaused());
        PlaybackRig::settle();
    }

    void noticeClosesAndComesBackForTheNextAction()
    {
        PlaybackRig rig;
        PlaybackNotice notice;
        notice.setMediaPlayer(rig.manager.get());
        PlaybackScript::run(rig, QStringLiteral("add A B; tap A; fail B; next"));
        QVERIFY(notice.isShown());
        QVERIFY(notice.hideTimer()->isActive());
        QCOMPARE(notice.hideTimer()->interval(), PlaybackNotice::kShownFor);
        notice.dismiss();
        QVERIFY(!notice.isShown());
        QVERIFY(!notice.hideTimer()->isActive());

        PlaybackScript::run(rig, QStringLiteral("next"));
        QVERIFY(notice.isShown());
        QCOMPARE(notice.serial(), 2);
        QCOMPARE(notice.text(), QStringLiteral("“B.mp3” can’t be played."));
        // It hides by itself.
        notice.hideTimer()->start(0);
        QTRY_VERIFY(!notice.isShown());
        PlaybackRig::settle();
    }

    void noticeKeepsAFileNameAsItIs()
    {
        QCOMPARE(PlaybackNotice::textFor({QStringLiteral("50%2 off %1.mp3"), QStringLiteral("b"), QStringLiteral("c")}),
            QStringLiteral("“50%2 off %1.mp3” and 2 other files can’t be played."));
    }
};

SONVALE_TEST_MAIN(TestNowPlayingBar, QGuiApplication)

#include "tst_now_playing_bar.moc"
