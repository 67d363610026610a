#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "tags/Id3v23Serializer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Id3Fixture;

// sonvale-bench tags-read / tags-save, as the timing scripts use them.
class TestTagsHarness : public QObject
{
    Q_OBJECT

    QString m_bench;
    TemporaryFolder m_dir;

    struct Run
    {
        int exitCode = -1;
        QJsonObject tag;
    };
    Run run(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(m_bench, args);
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QJsonDocument::fromJson(process.readAllStandardOutput()).object()};
    }
    QString mp3(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        write(path, bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bench = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench/sonvale-bench");
        if (!QFileInfo(m_bench).isExecutable())
            QSKIP("sonvale-bench is not built");
    }

    void readPrintsTheMergedTag()
    {
        const QByteArray cover = png(3, 3, 0x123456);
        const QString a = mp3(QStringLiteral("a.mp3"), tag(3, frame(3, "TIT2", latin1("One")) + frame(3, "TPE1", latin1("Same"))
                                                                  + frame(3, "APIC", picture(3, 3, cover)))
                                                           + mpegAudio());
        const QString b = mp3(QStringLiteral("b.mp3"), tag(3, frame(3, "TIT2", latin1("Two")) + frame(3, "TPE1", latin1("Same"))
                                                                  + frame(3, "APIC", picture(3, 3, cover)))
                                                           + mpegAudio());
        const Run result = run({QStringLiteral("tags-read"), a, b});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.tag.value(QStringLiteral("title")).isNull());
        QCOMPARE(result.tag.value(QStringLiteral("artist")).toString(), QStringLiteral("Same"));
        QCOMPARE(result.tag.value(QStringLiteral("album")).toString(QStringLiteral("<not text>")), QString());
        QCOMPARE(result.tag.value(QStringLiteral("albumArt")).toInt(), cover.size());
        QVERIFY(result.tag.value(QStringLiteral("year")).isNull());
        QCOMPARE(result.tag.keys().size(), 10);
    }

    // The merged tag of the files it could read, and an exit code that says some
    // could not.
    void readReportsWhetherEveryFileWasRead()
    {
        const QString good = mp3(QStringLiteral("good.mp3"), tag(3, frame(3, "TIT2", latin1("One"))) + mpegAudio());
        const QString bare = mp3(QStringLiteral("bare.mp3"), mpegAudio());
        const QString text = mp3(QStringLiteral("notes.mp3"), QByteArray("no audio here\n").repeated(30));
        QCOMPARE(run({QStringLiteral("tags-read"), good, bare}).exitCode, 0); // the untagged one gets its tag
        for (const QStringList &files : {QStringList{good, text}, QStringList{text, good},
                                         QStringList{good, m_dir.filePath(QStringLiteral("missing.mp3"))}}) {
            const Run result = run(QStringList{QStringLiteral("tags-read")} + files);
            QCOMPARE(result.exitCode, 1);
            QCOMPARE(result.tag.value(QStringLiteral("title")).toString(), QStringLiteral("One"));
        }
    }

    void saveReportsWhetherEveryFileWasWritten()
    {
        const QString good = mp3(QStringLiteral("01 Good.mp3"), tag(3, frame(3, "TIT2", latin1("G"))) + mpegAudio());
        Run result = run({QStringLiteral("tags-save"), QStringLiteral("--artist"), QStringLiteral("X"), QStringLiteral("--track"),
                          QStringLiteral("%TRACKNUMBER%"), good});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.tag.value(QStringLiteral("artist")).toString(), QStringLiteral("X"));
        QCOMPARE(result.tag.value(QStringLiteral("track")).toString(), QStringLiteral("1"));

        const QString text = mp3(QStringLiteral("text.mp3"), QByteArray("no audio here\n").repeated(30));
        result = run({QStringLiteral("tags-save"), QStringLiteral("--title"), QStringLiteral("T"), good, text});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(read(text), QByteArray("no audio here\n").repeated(30));
        QCOMPARE(run({QStringLiteral("tags-save"), QStringLiteral("--nosuchfield"), QStringLiteral("x"), good}).exitCode, 2);
    }
    // A save killed at any moment (kill -9) leaves every file whole: its old bytes or
    // its new ones, never a mix, never cut short.
    void interruptedSaveLeavesEachFileOldOrNew()
    {
        constexpr int kFiles = 40;
        TemporaryFolder dir;
        QStringList paths;
        QList<QByteArray> before;
        QList<QByteArray> after;
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray title = "Old " + QByteArray::number(i);
            const QByteArray audio = mpegAudio(300) + title; // each file its own audio
            // What the editor writes: the new album, each file's own title, and the
            // fields all files lack as the empty text they show.
            Id3v23Frames saved;
            saved.album = QStringLiteral("X");
            saved.kept.title = TagFrame{"TIT2", 0, latin1(title), {}, -1}; // left as it was
            saved.artist = saved.albumArtist = saved.composer = QString();
            saved.genre = QString();
            paths << dir.filePath(QStringLiteral("%1 Song.mp3").arg(i, 2, 10, QLatin1Char('0')));
            before << tag(3, frame(3, "TIT2", latin1(title))) + audio;
            after << Id3v23Serializer::render(saved).bytes + audio;
        }
        const auto reset = [&] {
            for (const QString &left : QDir(dir.path()).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden))
                QFile::remove(dir.filePath(left));
            for (int i = 0; i < kFiles; ++i)
                write(paths[i], before[i]);
        };
        // Counts the files that are new; fails on any that is neither old nor new.
        const auto newFiles = [&]() -> int {
            int fresh = 0;
            for (int i = 0; i < kFiles; ++i) {
                const QByteArray now = read(paths[i]);
                if (now == after[i])
                    ++fresh;
                else if (now != before[i])
                    return -1;
            }
            return fresh;
        };
        const QStringList args = QStringList{QStringLiteral("tags-save"), QStringLiteral("--album"), QStringLiteral("X")} + paths;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        // Runs a save and kills it once the save of `saves` files has begun and `ms`
        // more have passed (-1: lets it end). Gives how long it ran after that point.
        const auto save = [&](int saves, qint64 ms) -> qint64 {
            reset();
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(m_bench, args);
            if (!process.waitForStarted())
                return -1;
            int begun = 0;
            while (begun < saves && process.state() == QProcess::Running) {
                process.waitForReadyRead(50);
                begun += int(process.readAllStandardError().count("Attempting to save tag data..."));
            }
            QElapsedTimer clock;
            clock.start();
            if (ms < 0) {
                process.waitForFinished(30000);
                return clock.elapsed();
            }
            while (clock.elapsed() < ms && process.state() == QProcess::Running)
                process.waitForFinished(int(std::max<qint64>(1, ms - clock.elapsed())));
            process.kill();
            process.waitForFinished();
            return clock.elapsed();
        };

        // One whole save first: all new, and how long it runs once the last file's
        // save has begun (the new files are flushed and renamed in then).
        const qint64 tail = save(kFiles, -1);
        QCOMPARE(newFiles(), kFiles);

        // Killed as the save of the first, the middle and the last file begins, and at
        // tenths of the time after that, where the files go in place.
        QList<int> outcomes;
        QList<std::pair<int, qint64>> moments{{1, 0}, {kFiles / 2, 0}, {kFiles, 0}};
        for (int tenth = 1; tenth < 10; ++tenth)
            moments.append({kFiles, tail * tenth / 10});
        for (const auto &[saves, ms] : std::as_const(moments)) {
            save(saves, ms);
            const int fresh = newFiles();
            QVERIFY2(fresh >= 0, qPrintable(QStringLiteral("a file is neither old nor new after a kill at %1 + %2 ms").arg(saves).arg(ms)));
            outcomes << fresh;
        }
        qInfo() << "new files after each kill:" << outcomes;

        // What a kill left beside the files goes with the next save into their folder.
        // Dated a little back, as the next start of the program would find them.
        save(kFiles / 2, 0);
        const QStringList left = QDir(dir.path()).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden);
        for (const QString &name : left) {
            const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 5, 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(name)).constData(), times, 0) == 0);
        }
        QCOMPARE(run(args).exitCode, 0);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(newFiles(), kFiles);
        qInfo() << left.size() << "new versions left by a kill, removed by the next save";
    }
};

SONVALE_TEST_MAIN(TestTagsHarness, QGuiApplication)
#include "tst_tags_harness.moc"
