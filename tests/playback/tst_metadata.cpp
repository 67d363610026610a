#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "tags/EmbeddedArtwork.h"
#include "platform/qt/QtImageCodec.h"
#include "playback_helpers.h"
#include "tageditor/TagEditorModel.h"
#include "tags/TagSaveJob.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

// The current file's title, artist, album and artwork, read from generated files.
class TestMetadata : public QObject
{
    Q_OBJECT

    using Texts = QList<std::pair<QByteArray, QString>>;

    static QByteArray id3v1(const QString &title)
    {
        QByteArray tag = "TAG" + title.toLatin1().leftJustified(30, '\0') + QByteArray(30, 'a')
            + QByteArray(30, 'b') + QByteArray(4, '1') + QByteArray(30, '\0') + '\0';
        return tag;
    }

    // Plays one file of the given content, in a folder named "Album Folder".
    static FSFile playFile(PlaybackRig &rig, const QString &name, const QString &extension, const QByteArray &content)
    {
        const QString folder = rig.folder() + QStringLiteral("/Album Folder");
        QDir().mkpath(folder);
        const FSFile file = audioFile(name, extension, folder);
        if (!content.isNull())
            Fixture::write(file.path, content);
        rig.manager->play(file, true);
        PlaybackRig::settle(); // the refresh's own lookups are done with
        return file;
    }

    // The same tag with an extended header (version 2.3: six bytes after the size).
    static QByteArray withExtendedHeader(const QByteArray &tag)
    {
        QByteArray out = tag;
        out[5] = char(out[5] | 0x40);
        out.insert(10, QByteArray("\0\0\0\x06\0\0\0\0\0\0", 10));
        quint32 size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | quint8(out[i]);
        size += 10;
        for (int i = 9; i >= 6; --i, size >>= 7)
            out[i] = char(size & 0x7F);
        return out;
    }

    static QByteArray artwork(MediaPlayerManager &manager)
    {
        QFuture<AlbumArt> future = manager.currentAlbumArt();
        future.waitForFinished();
        return future.result().data;
    }

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void texts_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("content"); // null: the file does not exist
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        const QByteArray audio = Fixture::mp3Frames(200);
        const QString unknown = QStringLiteral("Unknown Artist");
        const QString folder = QStringLiteral("Album Folder");

        QTest::newRow("2.3, no artist")
            << "mp3" << Fixture::id3Tag(3, Texts{{"TIT2", "Title"}, {"TALB", "Album"}}) + audio << "Title" << unknown << "Album";
        QTest::newRow("2.4, all three")
            << "mp3" << Fixture::id3Tag(4, Texts{{"TIT2", "Café – 東京"}, {"TPE1", "Artist"}, {"TALB", "Álbum"}}) + audio
            << "Café – 東京" << "Artist" << "Álbum";
        QTest::newRow("2.3 with an extended header")
            << "mp3" << withExtendedHeader(Fixture::id3Tag(3, Texts{{"TIT2", "Title"}, {"TPE1", "Artist"}, {"TALB", "Album"}})) + audio
            << "Title" << "Artist" << "Album";
        QTest::newRow("2.4 frame with two values")
            << "mp3" << Fixture::id3Tag(4, Texts{{"TIT2", "Title"}, {"TPE1", QStringLiteral("One") + QChar(0) + QStringLiteral("Two")}}) + audio
            << "Title" << "One / Two" << folder;
        QTest::newRow("2.2 frames") << "mp3" << Fixture::id3Tag(2, Texts{{"TIT2", "Old"}, {"TPE1", "Band"}, {"TALB", "LP"}}) + audio
                                    << "Old" << "Band" << "LP";
        QTest::newRow("no tag") << "mp3" << audio << "Song" << unknown << folder;
        QTest::newRow("an empty title stays empty") << "mp3" << Fixture::id3Tag(3, Texts{{"TIT2", ""}}) + audio << "" << unknown << folder;
        QTest::newRow("ID3v1 only is not read") << "mp3" << audio + id3v1(QStringLiteral("V1 Title")) << "Song" << unknown << folder;
        QTest::newRow("wav with a tag: not read for text")
            << "wav" << Fixture::wav(100, Fixture::id3Tag(3, Texts{{"TIT2", "In WAV"}})) << "Song" << unknown << folder;
        QTest::newRow("m4a is never opened for text") << "m4a" << QByteArray() << "Song" << unknown << folder;
    }
    void texts()
    {
        QFETCH(QString, extension);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        PlaybackRig rig;
        playFile(rig, QStringLiteral("Song"), extension, content);
        ConsoleCapture console;
        QCOMPARE(rig.manager->currentlyPlayingTitle(), QVariant(title));
        QCOMPARE(rig.manager->currentlyPlayingArtist(), QVariant(artist));
        QCOMPARE(rig.manager->currentlyPlayingAlbum(), QVariant(album));
        QCOMPARE(console.lines(), QStringList());
    }

    void noneWithoutPlayerOrCurrentEntry()
    {
        PlaybackRig rig;
        const QByteArray tagged = Fixture::id3Tag(3, Texts{{"TIT2", "Title"}}, {{Fixture::png()}}) + Fixture::mp3Frames(100);
        const FSFile file = audioFile(QStringLiteral("Song"), QStringLiteral("mp3"), rig.folder());
        Fixture::write(file.path, tagged);
        rig.manager->playLast(file);
        // Entries but no player.
        QVERIFY(!rig.manager->currentlyPlayingTitle().isValid());
        QVERIFY(!rig.manager->currentlyPlayingArtist().isValid());
        QVERIFY(!rig.manager->currentlyPlayingAlbum().isValid());
        QCOMPARE(artwork(*rig.manager), AlbumArt::generic().data);

        // The entry being played deleted: no texts, but the artwork is still the player's file's.
        rig.manager->play();
        QCOMPARE(rig.manager->currentlyPlayingTitle(), QVariant(QStringLiteral("Title")));
        rig.manager->deleteQueueEntries({0});
        rig.manager->playLast(file);
        QVERIFY(!rig.manager->currentlyPlayingTitle().isValid());
        QCOMPARE(artwork(*rig.manager), Fixture::png());
    }

    void unreadableTagPrintsEachCall()
    {
        PlaybackRig rig;
        const FSFile file = playFile(rig, QStringLiteral("Gone"), QStringLiteral("mp3"), Fixture::mp3Frames(100));
        QFile::remove(file.path);
        ConsoleCapture console;
        QCOMPARE(rig.manager->currentlyPlayingTitle(), QVariant(QStringLiteral("Gone")));
        QCOMPARE(rig.manager->currentlyPlayingArtist(), QVariant(QStringLiteral("Unknown Artist")));
        QCOMPARE(console.lines().size(), 2);
        QVERIFY(console.lines()[0].contains(QStringLiteral("Gone.mp3")));
        // The artwork lookup prints its own error and gives the generic picture.
        console.clear();
        QFuture<AlbumArt> art = rig.manager->currentAlbumArt();
        art.waitForFinished();
        QVERIFY(art.result().isGeneric());
        QCOMPARE(console.lines().size(), 1);
    }

    void embeddedArtwork_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("found"); // the PNG fixture
        const QByteArray png = Fixture::png();
        const QByteArray junk("not an image at all");
        const QByteArray audio = Fixture::mp3Frames(100);
        QTest::newRow("mp3, picture") << "mp3" << Fixture::id3Tag(3, {}, {{png}}) + audio << true;
        QTest::newRow("mp3, first picture does not decode")
            << "mp3" << Fixture::id3Tag(3, {}, {{junk}, {png}}) + audio << true;
        QTest::newRow("mp3, no picture decodes") << "mp3" << Fixture::id3Tag(4, {}, {{junk}}) + audio << false;
        QTest::newRow("mp3, 2.2 picture") << "mp3" << Fixture::id3Tag(2, {}, {{png}}) + audio << true;
        QTest::newRow("mp3, no tag") << "mp3" << audio << false;
        QTest::newRow("m4a cover atom") << "m4a" << Fixture::m4aWithCovers({png}) << true;
        QTest::newRow("m4a, second cover decodes") << "m4a" << Fixture::m4aWithCovers({junk, png}) << true;
        QTest::newRow("m4a without cover") << "m4a" << Fixture::m4aWithCovers({}) << false;
        QTest::newRow("alac cover atom") << "alac" << Fixture::m4aWithCovers({png}) << true;

        QTest::newRow("wav ID3 chunk") << "wav" << Fixture::wav(100, Fixture::id3Tag(3, {}, {{png}})) << true;
        QTest::newRow("wav without chunk") << "wav" << Fixture::wav(100) << false;
    }
    void embeddedArtwork()
    {
        QFETCH(QString, extension);
        QFETCH(QByteArray, content);
        QFETCH(bool, found);
        TemporaryFolder dir;
        const QString path = dir.filePath(QStringLiteral("file.") + extension);
        QVERIFY(Fixture::write(path, content));
        QString error;
        const auto image = EmbeddedArtwork::firstImage(path, &error);
        QCOMPARE(image.has_value(), found);
        if (found)
            QCOMPARE(*image, Fixture::png());
        QCOMPARE(error, QString());

        // Through the manager: the picture, or the generic asset.
        PlaybackRig rig;
        playFile(rig, QStringLiteral("Song"), extension, content);
        const QByteArray art = artwork(*rig.manager);
        QCOMPARE(art, found ? Fixture::png() : AlbumArt::generic().data);
    }

    void embeddedArtworkOfMissingFile()
    {
        QString error;
        QVERIFY(!EmbeddedArtwork::firstImage(QStringLiteral("/nonexistent/x.mp3"), &error));
        QVERIFY(error.contains(QStringLiteral("x.mp3")));
    }
    // The player and the editor read one file through one reader: the same texts.
    void playerReadsWhatTheEditorReads()
    {
        const QByteArray audio = Fixture::mp3Frames(200);
        // UTF-16 without byte-order mark, little-endian.
        QByteArray frames;
        for (const auto &[id, text] : Texts{{"TIT2", "Title"}, {"TPE1", "Artist"}, {"TALB", "Album"}}) {
            const QByteArray content = '\x01' + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            frames += id + QByteArray(3, '\0') + char(content.size()) + QByteArray(2, '\0') + content;
        }
        const QByteArray noMark = QByteArray("ID3\x03\0\0\0\0", 8) + char(frames.size() >> 7) + char(frames.size() & 0x7F) + frames;
        QByteArray lowerCase = Fixture::id3Tag(3, Texts{{"Date", "0101"}, {"TIT2", "Title"}, {"TPE1", "Artist"}, {"TALB", "Album"}});
        const QList<QByteArray> files{
            withExtendedHeader(Fixture::id3Tag(3, Texts{{"TIT2", "Title"}, {"TPE1", "Artist"}, {"TALB", "Album"}})) + audio,
            Fixture::id3Tag(4, Texts{{"TIT2", "Title"}, {"TPE1", QStringLiteral("One") + QChar(0) + QStringLiteral("Two")},
                                     {"TALB", "Album"}}) + audio,
            noMark + audio,
            lowerCase + audio,
        };
        for (const QByteArray &content : files) {
            PlaybackRig rig;
            const FSFile file = playFile(rig, QStringLiteral("Song"), QStringLiteral("mp3"), content);
            TagEditorModel editor({file});
            QSignalSpy loaded(&editor, &TagEditorModel::isInitialLoadCompletedChanged);
            editor.initialLoad();
            QVERIFY(editor.isInitialLoadCompleted() || loaded.wait(5000));
            QCOMPARE(rig.manager->currentlyPlayingTitle(), editor.title());
            QCOMPARE(rig.manager->currentlyPlayingArtist(), editor.artist());
            QCOMPARE(rig.manager->currentlyPlayingAlbum(), editor.album());
            QCOMPARE(editor.title(), QVariant(QStringLiteral("Title")));
        }
    }

    // The three lines share one read, but every call still sees the file as it is:
    // a save in the editor, or another program's change, shows at the next call.
    void textsFollowTheFile()
    {
        PlaybackRig rig;
        const QByteArray audio = Fixture::mp3Frames(200);
        const FSFile file = playFile(rig, QStringLiteral("Song"), QStringLiteral("mp3"),
                                     Fixture::id3Tag(3, Texts{{"TIT2", "First"}, {"TPE1", "Artist"}}) + audio);
        QCOMPARE(rig.manager->currentlyPlayingTitle(), QVariant(QStringLiteral("First")));
        QCOMPARE(rig.manager->currentlyPlayingArtist(), QVariant(QStringLiteral("Artist")));

        Tag edit;
        edit.title = QStringLiteral("Saved");
        TagSnapshot old;
        old.artist = QStringLiteral("Artist");
        QVERIFY(TagSaveJob::saveTag(file, edit, false, old));
        QCOMPARE(rig.manager->currentlyPlayingTitle(), QVariant(QStringLiteral("Saved")));

        QFile same(file.path); // rewritten in place: same file, new bytes
        QVERIFY(same.open(QIODevice::ReadWrite | QIODevice::Truncate));
        same.write(Fixture::id3Tag(3, Texts{{"TIT2", "Rewritten by another program"}}) + audio);
        same.close();
        QCOMPARE(rig.manager->currentlyPlayingTitle(), QVariant(QStringLiteral("Rewritten by another program")));
        QCOMPARE(rig.manager->currentlyPlayingArtist(), QVariant(QStringLiteral("Unknown Artist")));
    }
};

SONVALE_TEST_MAIN(TestMetadata, QGuiApplication)
#include "tst_metadata.moc"
