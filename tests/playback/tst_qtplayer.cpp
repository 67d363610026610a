/*
 * Tests QtAudioPlayerFactory and the players it opens, using real WAV and MP3 bytes built by
 * Fixture helpers and written into a TemporaryFolder. It checks which files open and the wording
 * of the errors, the refusal of anything that is not a regular file, and a non-UTF-8 name carried
 * from listing through playing, renaming and deleting. It also checks which media plugin is
 * loaded, playback of a queue to its end, seeking before the back end is ready, moving on after a
 * decode error, and keeping a chosen output device. Tests that go through MediaPlayerManager give
 * a PlaybackRig this factory and wait with QTRY macros while files play in real time.
 */
#include "common/SpecialFiles.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "platform/PosixFiles.h"
#include "platform/qt/QtAudioPlayerFactory.h"
#include "playback_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

// The real player on the GStreamer back end, headless: with no sound server the
// back end's automatic sink falls back to a sink that discards the samples at the
// pace of the clock, so files play to their end in real time.
class TestQtPlayer : public QObject
{
    Q_OBJECT

    TemporaryFolder m_dir;

    // Writes the content into the folder shared by every test in the class and returns the path,
    // so each test uses its own file names.
    QString fixture(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        Fixture::write(path, content);
        return path;
    }

    // /proc/self/maps lists the files mapped into this process, including loaded plugins. If it
    // cannot be opened, the result is empty and the library checks fail.
    static QByteArray loadedLibraries()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    }

    // A WAV whose format code no decoder knows; its header (with the "fact" chunk
    // such formats carry) is otherwise sound, so the probe passes it.
    static QByteArray undecodableWav()
    {
        // Relies on the fixture's 44-byte header: bytes 20 to 35 are the body of the fmt chunk,
        // and the samples start at byte 44.
        const QByteArray wav = Fixture::wav(500);
        QByteArray format = wav.mid(20, 16);
        // Overwrites the two bytes of the format code and keeps the rest of the format
        // description.
        format[0] = char(0x34);
        format[1] = char(0x12);
        const QByteArray samples = wav.mid(44);
        // Copies the value in host byte order, so the sizes come out little-endian only on a
        // little-endian host.
        const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
        // The fact chunk holds the sample data size divided by two, which assumes two bytes per
        // sample frame. The RIFF size counts the body, starting at "WAVE".
        QByteArray body = "WAVEfmt " + le32(16) + format + "fact" + le32(4) + le32(quint32(samples.size() / 2))
            + "data" + le32(quint32(samples.size())) + samples;
        return "RIFF" + le32(quint32(body.size())) + body;
    }

private Q_SLOTS:
    void opensOnlyWhatCanBePlayed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<QString>("error");      // what the description mentions; "" for success
        QTest::newRow("wav") << "ok.wav" << Fixture::wav(200) << "";
        QTest::newRow("mp3") << "ok.mp3" << Fixture::mp3Frames(200) << "";
        QTest::newRow("missing") << "missing.mp3" << QByteArray() << "no such file";
        QTest::newRow("empty") << "empty.mp3" << QByteArray("") << "empty";
        QTest::newRow("wav header without samples") << "short.wav" << Fixture::wav(0) << "format";
        QTest::newRow("mp3 tag without frames") << "tagonly.mp3" << Fixture::id3Tag(3, {{"TIT2", "x"}}) << "format";
        QTest::newRow("text named mp3") << "text.mp3" << QByteArray("just some words\n") << "format";
        QTest::newRow("text named wav") << "text.wav" << QByteArray("just some words\n") << "format";
    }
    void opensOnlyWhatCanBePlayed()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        // A null content row creates no file, so the open meets a missing path.
        const QString path = content.isNull() ? m_dir.filePath(name) : fixture(name, content);
        QtAudioPlayerFactory factory;
        const AudioPlayerOpenResult opened = factory.open(path);
        if (error.isEmpty()) {
            // On success the reason is shown only if the check fails. On failure, the error must
            // name both the cause and the file.
            QVERIFY2(opened.player, qPrintable(opened.error));
            QCOMPARE(opened.player->path(), path);
            QVERIFY(opened.player->duration() > 0.1);
            QVERIFY(!opened.player->isPlaying());
        } else {
            QVERIFY(!opened.player);
            // A message that misses either the cause or the file name fails the row, and the full
            // text is printed.
            QVERIFY2(opened.error.contains(error) && opened.error.contains(name), qPrintable(opened.error));
        }
    }

    // Only a regular file is opened to play, and nothing waits: a FIFO would block
    // the open, a link to /dev/zero never ends. The line names what is there.
    void refusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<SpecialFiles::Kind>("kind");
        QTest::addColumn<QString>("error");
        using SpecialFiles::Kind;
        const QString notRegular = QStringLiteral("because it isn’t a regular file");
        QTest::newRow("FIFO") << Kind::fifo << notRegular;
        QTest::newRow("socket") << Kind::socket << notRegular;
        QTest::newRow("device node") << Kind::deviceNode << notRegular;
        QTest::newRow("link to a device") << Kind::deviceLink << notRegular;
        QTest::newRow("dangling link") << Kind::danglingLink << QStringLiteral("because there is no such file");
        QTest::newRow("link loop") << Kind::linkLoop << QStringLiteral("because its path leads round a loop of symbolic links");
    }
    void refusesWhatIsNotARegularFile()
    {
        QFETCH(SpecialFiles::Kind, kind);
        QFETCH(QString, error);
        // The kind's number is part of the name, so each row gets a distinct path.
        const QString path = m_dir.filePath(QStringLiteral("special %1.mp3").arg(int(kind)));
        // make returns a reason when this kind cannot be created here, and the row is then
        // skipped.
        if (const QString why = SpecialFiles::make(kind, QFile::encodeName(path)); !why.isEmpty())
            QSKIP(qPrintable(why));
        QtAudioPlayerFactory factory;
        const AudioPlayerOpenResult opened = factory.open(path);
        QVERIFY(!opened.player);
        // The whole message is compared, including the typographic quotes and the reason text from
        // the row.
        QCOMPARE(opened.error, QStringLiteral("The file “%1” couldn’t be opened %2.").arg(QFileInfo(path).fileName(), error));
    }

    // A name in Latin-1 ("café" with the byte E9), which is not UTF-8, from the
    // listing through playing to its end, renaming and deleting.
    void aNameThatIsNotUtf8ListsPlaysRenamesAndDeletes()
    {
        TemporaryFolder tmp;
        // The byte E9 is appended raw, so the path reaches the file system without any conversion.
        const QByteArray native = QFile::encodeName(tmp.path()) + "/caf\xe9.mp3";
        const QByteArray audio = Fixture::mp3Frames(300);
        // Plain POSIX calls take the raw bytes. O_EXCL fails if the file already exists.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, audio.constData(), size_t(audio.size())), ssize_t(audio.size()));
        ::close(fd);

        FilesystemManager files;
        const Listing listing = files.files(tmp.path());
        QCOMPARE(listing.size(), size_t(1));
        const FSFile file = listing.front().file();
        // The listing must keep the original bytes in the path, even though they are not UTF-8.
        QCOMPARE(PosixFiles::nativePath(file.path), native);
        // For display, the invalid byte becomes U+FFFD.
        QCOMPARE(PosixFiles::displayText(file.name), QStringLiteral("caf\ufffd"));

        PlaybackServices services;
        services.players = std::make_shared<QtAudioPlayerFactory>();
        PlaybackRig rig(services);
        MediaPlayerManager &m = *rig.manager;
        ConsoleCapture console;
        m.play(file, true);
        QVERIFY2(m.audioPlayer() && m.audioPlayer()->isPlaying(), qPrintable(console.lines().join(QLatin1Char('\n'))));
        QCOMPARE(m.audioPlayer()->path(), file.path);
        // Waits up to 10 s for the file to play to its end and for the manager to stop.
        QTRY_VERIFY_WITH_TIMEOUT(!m.isPlaybackActive(), 10000);
        // (The current file's title and artist are read apart from playing it.)
        QCOMPARE(console.lines().filter(QStringLiteral("AVAudioPlayer")),
                 (QStringList{"AVAudioPlayer finished playing!", "Killing AVAudioPlayer instance..."}));

        console.clear();
        files.renameFile(file, QStringLiteral("caf\u00e9 renamed"));
        // The new name is written as UTF-8, unlike the Latin-1 original.
        const QByteArray renamed = QFile::encodeName(tmp.path()) + "/caf\xc3\xa9 renamed.mp3";
        struct stat st;
        // The old name must be gone, and the renamed file must hold all the audio bytes.
        QVERIFY(::lstat(native.constData(), &st) != 0);
        QVERIFY(::lstat(renamed.constData(), &st) == 0 && st.st_size == audio.size());

        files.deleteItem(files.files(tmp.path()).front());
        QVERIFY(files.files(tmp.path()).empty());
        // Neither the rename nor the delete may print an error.
        QCOMPARE(console.lines().filter(QStringLiteral("Error")), QStringList());
    }

    void usesTheGStreamerBackEnd()
    {
        QtAudioPlayerFactory factory;
        const AudioPlayerOpenResult opened = factory.open(fixture(QStringLiteral("backend.wav"), Fixture::wav(100)));
        QVERIFY(opened.player);
        const QByteArray libraries = loadedLibraries();
        // Checks the mapped libraries: the GStreamer plugin must be loaded and the FFmpeg one must
        // not.
        QVERIFY(libraries.contains("libgstreamermediaplugin"));
        QVERIFY(!libraries.contains("libffmpegmediaplugin"));
    }

    // Two generated files through the manager: the first ends and the second plays,
    // whose end ends playback.
    void playsAQueueToItsEnd()
    {
        PlaybackServices services;
        services.players = std::make_shared<QtAudioPlayerFactory>();
        PlaybackRig rig(services);
        MediaPlayerManager &m = *rig.manager;
        // The files are queued first, and their contents are written to the paths stored in the
        // queue.
        m.playLast(audioFile(QStringLiteral("one"), QStringLiteral("wav"), m_dir.path()));
        Fixture::write(m.queue()[0].path, Fixture::wav(300));
        m.playLast(audioFile(QStringLiteral("two"), QStringLiteral("mp3"), m_dir.path()));
        Fixture::write(m.queue()[1].path, Fixture::mp3Frames(300));

        ConsoleCapture console;
        QElapsedTimer clock;
        clock.start();
        m.play();
        QVERIFY(m.audioPlayer() && m.audioPlayer()->isPlaying());
        // The real-time sink makes both files play through, so this waits up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m.isPlaybackActive(), 10000);
        QCOMPARE(console.lines(),
            (QStringList{"AVAudioPlayer finished playing!", "Playing next file...", "AVAudioPlayer finished playing!",
                "Killing AVAudioPlayer instance..."}));
        QVERIFY(m.isPaused());
        QVERIFY(!m.audioPlayer());
        // A lower bound on the elapsed time shows the sound was played at the clock's pace, not
        // skipped.
        QVERIFY2(clock.elapsed() >= 500, "played in real time"); // about 0.6 s of sound
    }

    void seekBeforeTheBackEndIsReady()
    {
        QtAudioPlayerFactory factory;
        // A long file, so seeks to 1.5 s and beyond stay inside it.
        const AudioPlayerOpenResult opened = factory.open(fixture(QStringLiteral("seek.wav"), Fixture::wav(2000)));
        QVERIFY(opened.player);
        AudioPlayer &player = *opened.player;
        // The seek is made before play, while the back end may not be ready, and must be reported
        // back at once.
        player.setCurrentTime(1.5);
        QCOMPARE(player.currentTime(), 1.5);
        player.play();
        // Playback must go on from the seek point, not from the start.
        QTRY_VERIFY(player.currentTime() > 1.5);
        player.setCurrentTime(99); // clamped to the end
        QVERIFY(player.currentTime() <= player.duration());
        player.pause();
        QTRY_VERIFY(!player.isPlaying());
        const double at = player.currentTime();
        // After a pause, stop keeps the position where it was.
        player.stop(); // keeps its place
        QCOMPARE(player.currentTime(), at);
    }

    void decodeErrorWhilePlayingMovesOn()
    {
        PlaybackServices services;
        services.players = std::make_shared<QtAudioPlayerFactory>();
        PlaybackRig rig(services);
        MediaPlayerManager &m = *rig.manager;
        const QString bad = fixture(QStringLiteral("bad.wav"), undecodableWav());
        const QString good = fixture(QStringLiteral("good.wav"), Fixture::wav(200));
        // Both files are queued directly as FSFile entries with FileType::audio.
        m.playLast(FSFile{QStringLiteral("bad"), QStringLiteral("wav"), bad, FileType::audio, {}});
        m.playLast(FSFile{QStringLiteral("good"), QStringLiteral("wav"), good, FileType::audio, {}});
        ConsoleCapture console;
        m.play();
        // The open itself succeeds (the header is sound); the back end fails later.
        QVERIFY(m.audioPlayer());
        QCOMPARE(m.audioPlayer()->path(), bad);
        // Opening the bad file prints nothing, because its header passes the probe.
        QVERIFY(console.lines().isEmpty());
        // The back end's failure later makes the manager move on to the good file.
        QTRY_VERIFY_WITH_TIMEOUT(m.audioPlayer() && m.audioPlayer()->path() == good, 5000);
        QCOMPARE(console.lines().size(), 1); // the back end's error description
        // The good file then plays to its end, and playback ends.
        QTRY_VERIFY_WITH_TIMEOUT(!m.isPlaybackActive(), 5000);
    }

    void keepsTheChosenOutputDevice()
    {
        QtAudioPlayerFactory factory;
        // A new factory has no device chosen and reports an empty id.
        QCOMPARE(factory.outputDeviceId(), QByteArray());
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        // Picks the last output device, or a made-up id when the machine has none.
        const QByteArray id = outputs.isEmpty() ? QByteArray("no-such-device") : outputs.last().id();
        factory.setOutputDeviceId(id);
        // Players opened afterwards still open (an unknown device falls back to the default).
        for (int i = 0; i < 2; ++i)
            QVERIFY(factory.open(fixture(QStringLiteral("device%1.wav").arg(i), Fixture::wav(100))).player);
        // The chosen id is kept after players have been opened.
        QCOMPARE(factory.outputDeviceId(), id);
    }
};

SONVALE_TEST_MAIN(TestQtPlayer, QGuiApplication)
#include "tst_qtplayer.moc"
