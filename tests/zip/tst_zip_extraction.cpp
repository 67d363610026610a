#include "common/ExtractionGate.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "platform/DedicatedThreads.h"
#include "platform/PosixFiles.h"
#include "zip_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUtf8Line = QStringLiteral("Attempting extraction with UTF-8...");
const QString kCancelledLine = QStringLiteral("ZIP extraction cancelled!");
const QString kErrorPrefix = QStringLiteral("Error occurred while extracting ZIP: ");

FSFile archiveFile(const QString &path)
{
    const QString name = QFileInfo(path).completeBaseName();
    return FSFile{name, QStringLiteral("zip"), path, FileType::zip, {}};
}

QStringList startLines(const QString &destination)
{
    return {QStringLiteral("Attempting to create directory %1...").arg(destination),
            QStringLiteral("Attempting to extract ZIP to %1...").arg(destination)};
}

// Starts an extraction whose callbacks write into `log`, for the manager as context.
void start(FilesystemManager &manager, const QString &archive, TextEncoding encoding, ExtractionLog &log,
           std::function<void()> onProgress = {}, QObject *context = nullptr)
{
    QThread *main = QThread::currentThread();
    manager.extractZIP(
        archiveFile(archive), encoding, context ? context : &manager,
        [&log, &manager, main, onProgress] {
            log.allOnMainThread &= QThread::currentThread() == main;
            log.events << QStringLiteral("progress");
            log.fractions << manager.extractionProgress()->fractionCompleted();
            if (onProgress)
                onProgress();
        },
        [&log, main](const QString &error) {
            log.allOnMainThread &= QThread::currentThread() == main;
            log.events << QStringLiteral("error");
            log.error = error;
        },
        [&log, main] {
            log.allOnMainThread &= QThread::currentThread() == main;
            log.events << QStringLiteral("completion");
        });
}

// Waits for the end, then a little longer so a second callback would show.
void finish(const ExtractionLog &log)
{
    QTRY_VERIFY_WITH_TIMEOUT(log.finished(), 120000); // ceilings, not paces: a loaded sanitized build is slow
    QTest::qWait(30);
}

// One extraction by a manager of its own, to its end: what it delivered and printed.
struct Finished {
    ExtractionLog log;
    QStringList lines;
};
Finished extractToTheEnd(const QString &archive, TextEncoding encoding)
{
    FilesystemManager manager;
    ThreadSafeConsole console;
    Finished out;
    start(manager, archive, encoding, out.log);
    finish(out.log);
    out.lines = console.lines();
    return out;
}

// Parts of two reports each: a worker held after its first report is in the middle.
constexpr qint64 kPartSize = 2 * 1024 * 1024;
void writeBigArchive(const QString &path, int parts)
{
    QList<ZipEntrySpec> entries;
    for (int i = 0; i < parts; ++i)
        entries.append({QByteArray("part") + QByteArray::number(i), QByteArray(kPartSize, char(i))});
    writeFile(path, buildZip(entries));
}

// The attempt held at its start finds junk in the archive's place and fails; the
// archive is back before the UTF-8 attempt, which is queued but not yet started
// (the event loop does not turn here).
void failTheFirstAttempt(ExtractionGate &gate, const ThreadSafeConsole &console, const QString &archive)
{
    QVERIFY(gate.waitUntilHeld());
    const QByteArray bytes = readFile(archive);
    writeFile(archive, "not an archive");
    gate.open();
    QVERIFY(console.waitFor(QStringLiteral("Attempting extraction with UTF-8..."), 120000, false));
    writeFile(archive, bytes);
}

QStringList withoutProgress(const QStringList &events)
{
    QStringList out = events;
    out.removeAll(QStringLiteral("progress"));
    return out;
}

void writeNative(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QVERIFY(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size());
    ::close(fd);
}

QByteArray readNative(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "(none)";
    return file.readAll();
}

} // namespace

class TestZipExtraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extractsBesideTheArchive_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QString>("folderName");
        QTest::newRow("lower case") << "Album.zip" << "Album";
        QTest::newRow("upper case extension") << "Album.ZIP" << "Album";
        QTest::newRow("last extension only") << "Live.2024.zip" << "Live.2024";
        QTest::newRow("url characters") << "#1 100% ?.zip" << "#1 100% ?";
    }
    void extractsBesideTheArchive()
    {
        QFETCH(QString, archiveName);
        QFETCH(QString, folderName);
        TemporaryFolder tmp;
        const QString archive = tmp.filePath(archiveName);
        writeFile(archive, buildZip({{"Disc/01.mp3", textBytes(300000, 1)}, {"cover.jpg", noiseBytes(2000, 2), false}}));
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, archive, TextEncoding::shiftJIS, log);
        // The folder and the published progress are there when the call returns.
        QVERIFY(QFileInfo(tmp.filePath(folderName)).isDir());
        QPointer<ExtractionProgress> progress = manager.extractionProgress();
        QVERIFY(progress);
        finish(log);

        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QCOMPARE(log.events.last(), QStringLiteral("completion"));
        QVERIFY(log.events.count(QStringLiteral("progress")) >= 1);
        QVERIFY(std::is_sorted(log.fractions.cbegin(), log.fractions.cend()));
        QVERIFY(log.allOnMainThread);
        QCOMPARE(manager.extractionProgress(), progress.data());
        QCOMPARE(progress->fractionCompleted(), 1.0);
        QCOMPARE(console.lines(), startLines(tmp.filePath(folderName)));
        QCOMPARE(readFile(tmp.filePath(folderName + QStringLiteral("/Disc/01.mp3"))), textBytes(300000, 1));
        QCOMPARE(readFile(tmp.filePath(folderName + QStringLiteral("/cover.jpg"))), noiseBytes(2000, 2));
    }

    void shiftJisNamesFromRawBytes()
    {
        TemporaryFolder tmp;
        // "ソング/表.txt" and "予定~\.txt": 0x5C as a trail byte, and as the character itself.
        writeFile(tmp.filePath(QStringLiteral("j.zip")),
                  buildZip({{"\x83\x5c\x83\x93\x83\x4f/\x95\x5c.txt", "a"}, {"\x97\x5c\x92\xe8~\\.txt", "b"}}));
        const auto [log, lines] = extractToTheEnd(tmp.filePath(QStringLiteral("j.zip")), TextEncoding::shiftJIS);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QCOMPARE(lines.count(kUtf8Line), 0);
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("j/\u30bd\u30f3\u30b0/\u8868.txt"))), QByteArray("a"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("j/\u4e88\u5b9a~\\.txt"))), QByteArray("b"));
    }

    // Names an archiver on Linux writes: UTF-8 without the flag, and valid Shift JIS
    // as well. They come out as written, in the first attempt.
    void utf8NamesWithoutTheFlag()
    {
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("l.zip")),
                  buildZip({{"caf\xc3\xa9.txt", "a"}, {"\xc3\x84rger \xc3\xbc" "ber \xc3\x96l.txt", "b"}}));
        const auto [log, lines] = extractToTheEnd(tmp.filePath(QStringLiteral("l.zip")), TextEncoding::shiftJIS);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QCOMPARE(lines, startLines(tmp.filePath(QStringLiteral("l"))));
        QCOMPARE(tree(tmp.filePath(QStringLiteral("l"))),
                 QStringList({QStringLiteral("caf\u00e9.txt"), QStringLiteral("\u00c4rger \u00fcber \u00d6l.txt")}));
    }

    // The first attempt fails (the archive is replaced while it starts); the UTF-8
    // attempt reuses the folder with a fresh progress object, and succeeds.
    void utf8AttemptFollowsAFailedShiftJisAttempt()
    {
        TemporaryFolder tmp;
        const QString archive = tmp.filePath(QStringLiteral("u.zip"));
        writeFile(archive, buildZip({{"plain.txt", "p"}, {"caf\xc3\xa9.txt", "a"}}));
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        ExtractionGate gate(ExtractionGate::atStart());
        start(manager, archive, TextEncoding::shiftJIS, log);
        QPointer<ExtractionProgress> first = manager.extractionProgress();
        failTheFirstAttempt(gate, console, archive);
        finish(log);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QVERIFY(manager.extractionProgress() != first.data());
        QCOMPARE(manager.extractionProgress()->fractionCompleted(), 1.0);
        const QString dest = tmp.filePath(QStringLiteral("u"));
        QCOMPARE(console.lines(), startLines(dest)
                     + QStringList({kErrorPrefix + QStringLiteral("“u.zip” couldn’t be extracted because it isn’t a ZIP archive."),
                                    kUtf8Line})
                     + startLines(dest));
        QCOMPARE(tree(dest), QStringList({QStringLiteral("caf\u00e9.txt"), QStringLiteral("plain.txt")}));
    }

    // Failures: with Shift JIS two attempts and the second description; with UTF-8
    // one attempt. onError comes once, after everything else.
    void failuresReachOnErrorOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("description");
        const int sjis = int(TextEncoding::shiftJIS);
        QTest::newRow("damaged, Shift JIS") << "damaged" << sjis
                                            << "“Album.zip” couldn’t be extracted because the entry “b.txt” is damaged (its checksum doesn’t match).";
        QTest::newRow("damaged, UTF-8") << "damaged" << int(TextEncoding::utf8)
                                        << "“Album.zip” couldn’t be extracted because the entry “b.txt” is damaged (its checksum doesn’t match).";
        QTest::newRow("not a ZIP") << "not a zip" << sjis << "“Album.zip” couldn’t be extracted because it isn’t a ZIP archive.";
        QTest::newRow("file in the folder's place") << "file in place" << sjis
                                                    << "“Album.zip” couldn’t be extracted because “Album” isn’t a folder.";
        QTest::newRow("name in neither encoding") << "neither" << sjis
                                                  << "“Album.zip” couldn’t be extracted because the name of an entry can’t be read as UTF-8.";
        QTest::newRow("entry climbing out") << "climbing" << sjis
                                            << "“Album.zip” couldn’t be extracted because the entry “../evil.txt” would be written outside the destination folder.";
    }
    void failuresReachOnErrorOnce()
    {
        QFETCH(QString, kind);
        QFETCH(int, encoding);
        QFETCH(QString, description);
        TemporaryFolder tmp;
        const QString archive = tmp.filePath(QStringLiteral("Album.zip"));
        if (kind == QLatin1String("damaged"))
            writeFile(archive, buildZip({{"a.txt", "fine"}, {"b.txt", textBytes(4000, 1), true, false, 0100644, true}}));
        else if (kind == QLatin1String("not a zip"))
            writeFile(archive, "just text");
        else if (kind == QLatin1String("neither"))
            writeFile(archive, buildZip({{"\x80\xff.txt", "x"}}));
        else if (kind == QLatin1String("climbing"))
            writeFile(archive, buildZip({{"../evil.txt", "x"}}));
        else
            writeFile(archive, buildZip({{"a.txt", "a"}}));
        if (kind == QLatin1String("file in place"))
            writeFile(tmp.filePath(QStringLiteral("Album")), "mine");

        const auto [log, lines] = extractToTheEnd(archive, TextEncoding(encoding));
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("error")));
        QCOMPARE(log.events.last(), QStringLiteral("error"));
        QCOMPARE(log.error, description);
        const int attempts = encoding == int(TextEncoding::shiftJIS) ? 2 : 1;
        QCOMPARE(int(lines.count(startLines(tmp.filePath(QStringLiteral("Album"))).first())), attempts);
        QCOMPARE(int(lines.filter(kErrorPrefix).size()), attempts);
        QCOMPARE(lines.last(), kErrorPrefix + description);
        QCOMPARE(int(lines.count(kUtf8Line)), attempts - 1);
        if (attempts == 2)
            QCOMPARE(lines.indexOf(kUtf8Line), lines.indexOf(lines.filter(kErrorPrefix).first()) + 1);
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("evil.txt"))));
        if (kind == QLatin1String("file in place"))
            QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album"))), QByteArray("mine"));
        if (kind == QLatin1String("damaged")) // a failed attempt leaves nothing of its own
            QCOMPARE(tree(tmp.filePath(QStringLiteral("Album"))), QStringList());
    }

    // ".zip" would extract into the folder that holds it: refused, nothing made.
    void archiveWithoutNameIsRefused()
    {
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral(".zip")), buildZip({{"a.txt", "a"}}));
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral(".zip")), TextEncoding::shiftJIS, log);
        QVERIFY(log.events.isEmpty()); // delivered later, on the main queue
        finish(log);
        const QString description = QStringLiteral("“.zip” couldn’t be extracted because its name gives no name for a folder.");
        QCOMPARE(log.events, QStringList(QStringLiteral("error")));
        QCOMPARE(log.error, description);
        QCOMPARE(console.lines(), QStringList(kErrorPrefix + description));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList(QStringLiteral(".zip")));
        QVERIFY(!manager.extractionProgress());
    }

    void reusedFolderKeepsWhatItHeld()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Album"));
        writeFile(tmp.filePath(QStringLiteral("Album/mine.txt")), "mine");
        writeFile(tmp.filePath(QStringLiteral("Album/song.mp3")), "my song");
        writeFile(tmp.filePath(QStringLiteral("Album.zip")), buildZip({{"song.mp3", "new song"}, {"new.txt", "new"}}));
        const auto [log, lines] = extractToTheEnd(tmp.filePath(QStringLiteral("Album.zip")), TextEncoding::shiftJIS);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/mine.txt"))), QByteArray("mine"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/song.mp3"))), QByteArray("my song"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/song 2.mp3"))), QByteArray("new song"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/new.txt"))), QByteArray("new"));
    }

    // Read as Shift JIS, each half-width katakana byte becomes three bytes on disk:
    // the long name grows past what a name can hold, and the first attempt fails
    // after writing the other 200 files into a folder that was there before. It
    // takes them away again, and only them: what the folder held stays. (The UTF-8
    // attempt then fails on the names at once.)
    void failedShiftJisAttemptLeavesNothingBehind()
    {
        TemporaryFolder tmp;
        const QString dest = tmp.filePath(QStringLiteral("Album"));
        const QByteArray folder = "\xb6\xcc\xaa"; // "ｶﾌｪ"
        const QString shown = QStringLiteral("\uff76\uff8c\uff6a");
        QDir(tmp.path()).mkpath(QStringLiteral("Album/") + shown);
        writeFile(dest + QStringLiteral("/mine.txt"), "mine");
        writeFile(dest + QLatin1Char('/') + shown + QStringLiteral("/keep.txt"), "keep");
        const QStringList before = tree(dest);

        QList<ZipEntrySpec> entries;
        for (int i = 0; i < 200; ++i)
            entries.append({folder + "/Track " + QByteArray::number(i) + ".txt", textBytes(2000 + i, unsigned(i))});
        entries.append({folder + "/" + QByteArray(100, '\xb6') + ".txt", "long"}); // the smallest, so written last
        writeFile(tmp.filePath(QStringLiteral("Album.zip")), buildZip(entries));

        const auto [log, lines] = extractToTheEnd(tmp.filePath(QStringLiteral("Album.zip")), TextEncoding::shiftJIS);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("error")));
        const QStringList errors = lines.filter(kErrorPrefix);
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.first().endsWith(QStringLiteral("(its name is too long).")), qPrintable(errors.first()));
        QCOMPARE(tree(dest), before);
        QCOMPARE(readFile(dest + QStringLiteral("/mine.txt")), QByteArray("mine"));
        QCOMPARE(readFile(dest + QLatin1Char('/') + shown + QStringLiteral("/keep.txt")), QByteArray("keep"));
    }

    // Both attempts fail: the folder keeps what it held, and nothing else.
    void failedAttemptsLeaveWhatWasThere()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Album"));
        writeFile(tmp.filePath(QStringLiteral("Album/mine.txt")), "mine");
        writeFile(tmp.filePath(QStringLiteral("Album.zip")),
                  buildZip({{"big.bin", noiseBytes(3 * 1024 * 1024, 5), false},
                            {"bad.txt", textBytes(3000, 1), true, false, 0100644, true}}));
        const auto [log, lines] = extractToTheEnd(tmp.filePath(QStringLiteral("Album.zip")), TextEncoding::shiftJIS);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("error")));
        QCOMPARE(tree(tmp.filePath(QStringLiteral("Album"))), QStringList(QStringLiteral("mine.txt")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/mine.txt"))), QByteArray("mine"));
    }

    // A FIFO named like an archive is refused at once: no attempt blocks on it.
    void fifoArchiveFailsAtOnce()
    {
        TemporaryFolder tmp;
        const QString archive = tmp.filePath(QStringLiteral("q.zip"));
        QCOMPARE(mkfifo(QFile::encodeName(archive).constData(), 0644), 0);
        const auto [log, lines] = extractToTheEnd(archive, TextEncoding::shiftJIS);
        const QString description = QStringLiteral("“q.zip” couldn’t be extracted because it isn’t a regular file.");
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("error")));
        QCOMPARE(log.error, description);
        QCOMPARE(lines.count(kErrorPrefix + description), 2);
    }

    // Names are bytes: an archive whose name (or whose folder's name) is not UTF-8
    // extracts into exactly the folder named after it, never into a look-alike.
    void namesThatAreNotUtf8_data()
    {
        QTest::addColumn<QByteArray>("folder");  // below the temporary folder; "" for none
        QTest::addColumn<QByteArray>("archive");
        QTest::newRow("Latin-1 archive name") << QByteArray() << QByteArray("caf\xe9.zip");
        QTest::newRow("a folder of bytes") << QByteArray("bad\xff" "dir") << QByteArray("Album.zip");
        QTest::newRow("a lone byte beside U+FFFD") << QByteArray() << QByteArray("\xff.zip");
        QTest::newRow("U+FFFD beside a lone byte") << QByteArray() << QByteArray("\xef\xbf\xbd.zip");
    }
    void namesThatAreNotUtf8()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, archive);
        TemporaryFolder tmp;
        QByteArray base = QFile::encodeName(tmp.path());
        if (!folder.isEmpty()) {
            base += '/' + folder;
            QCOMPARE(mkdir(base.constData(), 0755), 0);
        }
        // The look-alike: what a lossy path would have reached.
        const QByteArray twin = archive.startsWith("\xef\xbf\xbd") ? QByteArray("\xff.zip") : QByteArray("\xef\xbf\xbd.zip");
        writeNative(base + '/' + archive, buildZip({{"a.txt", "mine"}}));
        writeNative(base + '/' + twin, buildZip({{"a.txt", "twin"}}));
        const QByteArray stem = archive.left(archive.size() - 4);

        const auto [log, lines] = extractToTheEnd(PosixFiles::pathFromNative(base + '/' + archive), TextEncoding::shiftJIS);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QCOMPARE(readNative(base + '/' + stem + "/a.txt"), QByteArray("mine"));
        struct stat st;
        QVERIFY(lstat((base + '/' + twin.left(twin.size() - 4)).constData(), &st) != 0);
    }

    // A damaged archive of such a name: the description names its bytes, escaped.
    void descriptionsShowUndecodableNamesReadably()
    {
        TemporaryFolder tmp;
        const QByteArray archive = QFile::encodeName(tmp.path()) + "/\xff.zip";
        writeNative(archive, "not an archive");
        const auto [log, lines] = extractToTheEnd(PosixFiles::pathFromNative(archive), TextEncoding::utf8);
        QCOMPARE(log.error, QStringLiteral("“\\xff.zip” couldn’t be extracted because it isn’t a ZIP archive."));
    }

    void cancellingStopsWithoutCallbacks()
    {
        TemporaryFolder tmp;
        writeBigArchive(tmp.filePath(QStringLiteral("Big.zip")), 4);
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        // Held after its first report until the report's cancel reaches it.
        ExtractionGate gate(ExtractionGate::midWay());
        start(manager, tmp.filePath(QStringLiteral("Big.zip")), TextEncoding::shiftJIS, log,
              [&manager] { manager.extractionProgress()->cancel(); });
        QVERIFY(console.waitFor(kCancelledLine, 120000));
        QTest::qWait(100);
        QCOMPARE(withoutProgress(log.events), QStringList());
        QCOMPARE(console.count(kCancelledLine), 1);
        QCOMPARE(console.count(kUtf8Line), 0);
        QVERIFY(console.lines().filter(kErrorPrefix).isEmpty());
        QVERIFY(manager.extractionProgress()->isCancelled());
        for (const QFileInfo &info : QDir(tmp.filePath(QStringLiteral("Big"))).entryInfoList(QDir::Files))
            QCOMPARE(info.size(), kPartSize); // what stays is whole
    }

    // A big folder listed while an extraction runs into it is not shown from the kept
    // listings once the extraction has ended, however it ended: it shows what was
    // there then, and a failed attempt has taken its files away since.
    void listingsMadeDuringAnExtractionGoAtItsEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("completed") << "completion";
        QTest::newRow("failed") << "error";
        QTest::newRow("cancelled") << "cancel";
    }
    void listingsMadeDuringAnExtractionGoAtItsEnd()
    {
        QFETCH(QString, end);
        TemporaryFolder tmp;
        const QString archive = tmp.filePath(QStringLiteral("Album.zip"));
        writeFile(archive, buildZip({{"a.txt", "fine"}, {"b.txt", textBytes(4000, 1), true, false, 0100644, end == "error"}}));
        FilesystemManager manager;
        manager.setListedAtOnce(1); // the archive and its folder: listed on a thread
        ThreadSafeConsole console;
        ExtractionLog log;
        ExtractionGate gate(ExtractionGate::atStart());
        start(manager, archive, TextEncoding::utf8, log);
        QVERIFY(gate.waitUntilHeld());

        QObject screen;
        std::function<void()> cancelListing;
        const auto listed = [&](FilesystemManager::Recent recent) {
            SharedListing made;
            const SharedListing atOnce = manager.listFiles(tmp.path(), &screen, [&made](SharedListing l) { made = l; },
                                                           &cancelListing, recent);
            // Wait for the thread's listing, so that it does not arrive later.
            if (!QTest::qWaitFor([&] { return bool(made); }, 120000))
                qWarning("no listing came");
            return std::pair(atOnce, made);
        };
        const SharedListing during = listed(FilesystemManager::Recent::ignore).second;
        QVERIFY(during);
        QVERIFY(listed(FilesystemManager::Recent::show).first == during); // kept meanwhile

        if (end == QLatin1String("cancel")) {
            manager.extractionProgress()->cancel();
            QVERIFY(console.waitFor(kCancelledLine, 120000));
        } else {
            gate.open();
            finish(log);
            QCOMPARE(withoutProgress(log.events), QStringList(end));
        }
        QCoreApplication::processEvents();
        QVERIFY(!listed(FilesystemManager::Recent::show).first);
    }

    // A cancel after the Shift JIS attempt failed but before the UTF-8 attempt
    // started is honoured: no second attempt, no callbacks.
    void cancelBetweenTheAttemptsIsHonoured()
    {
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("u.zip")), buildZip({{"\x80\xff.txt", "a"}})); // neither encoding
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral("u.zip")), TextEncoding::shiftJIS, log);
        ExtractionProgress *first = manager.extractionProgress();
        // Without turning the event loop, so the queued second attempt waits.
        QVERIFY(console.waitFor(kUtf8Line, 120000, false));
        first->cancel();
        QTest::qWait(100);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(manager.extractionProgress(), first);
        QCOMPARE(console.lines().last(), kCancelledLine);
        QCOMPARE(int(console.lines().filter(QStringLiteral("Attempting to create directory")).size()), 1);
        QVERIFY(QDir(tmp.filePath(QStringLiteral("u"))).isEmpty());
    }

    // A context that goes away hears nothing more, and the extraction still runs
    // to its end without it, a second attempt included.
    void callbacksReachOnlyALiveContext_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("twoAttempts");
        QTest::newRow("one attempt") << QByteArray("plain.txt") << false;
        QTest::newRow("after a failed Shift JIS attempt") << QByteArray("caf\xc3\xa9.txt") << true;
    }
    void callbacksReachOnlyALiveContext()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, twoAttempts);
        TemporaryFolder tmp;
        QList<ZipEntrySpec> entries;
        for (int i = 0; i < 6; ++i)
            entries.append({QByteArray::number(i) + name, QByteArray(2 * 1024 * 1024, char('a' + i))});
        const QString archive = tmp.filePath(QStringLiteral("Album.zip"));
        writeFile(archive, buildZip(entries));
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        std::optional<ExtractionGate> gate;
        if (twoAttempts)
            gate.emplace(ExtractionGate::atStart());
        auto *context = new QObject;
        start(manager, archive, TextEncoding::shiftJIS, log, {}, context);
        delete context;
        if (twoAttempts)
            failTheFirstAttempt(*gate, console, archive);
        const QString last = tmp.filePath(QStringLiteral("Album/5") + QString::fromUtf8(name));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(last).size() == 2 * 1024 * 1024
                                     && manager.extractionProgress()->fractionCompleted() == 1.0,
                                 120000);
        QTest::qWait(100);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(console.count(kCancelledLine), 0);
        QCOMPARE(int(QDir(tmp.filePath(QStringLiteral("Album"))).entryList(QDir::Files).size()), 6);
    }

    // Many rounds of: start, wait a few milliseconds, maybe cancel, destroy the
    // context. Nothing reaches a destroyed context, every uncancelled extraction
    // completes, a cancelled one leaves only whole files, and no descriptor stays
    // open.
    void dyingContextsStress()
    {
        constexpr int kRounds = 120;
        constexpr int kEntries = 8;
        constexpr qint64 kEntrySize = 48 * 1024;
        TemporaryFolder tmp;
        QList<ZipEntrySpec> entries;
        for (int i = 0; i < kEntries; ++i)
            entries.append({QByteArray("e") + QByteArray::number(i), textBytes(kEntrySize, unsigned(i))});
        writeFile(tmp.filePath(QStringLiteral("source.zip")), buildZip(entries));
        for (int round = 0; round < kRounds; ++round)
            QVERIFY(QFile::copy(tmp.filePath(QStringLiteral("source.zip")), tmp.filePath(QStringLiteral("r%1.zip").arg(round))));
        const auto extracted = [&](int round) {
            const QDir folder(tmp.filePath(QStringLiteral("r%1").arg(round)));
            const QFileInfoList files = folder.entryInfoList(QDir::Files);
            return std::all_of(files.cbegin(), files.cend(), [](const QFileInfo &f) { return f.size() == kEntrySize; })
                ? int(files.size()) : -1;
        };

        const qsizetype descriptorsBefore = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size();
        auto *manager = new FilesystemManager;
        QSet<int> alive;
        int wrongCalls = 0;
        QList<bool> cancelled;
        QRandomGenerator random(19);
        for (int round = 0; round < kRounds; ++round) {
            auto *context = new QObject;
            alive.insert(round);
            const auto touch = [&alive, &wrongCalls, context, round] {
                if (alive.contains(round))
                    context->setObjectName(QStringLiteral("heard")); // a freed context would show here
                else
                    ++wrongCalls;
            };
            manager->extractZIP(archiveFile(tmp.filePath(QStringLiteral("r%1.zip").arg(round))), TextEncoding::shiftJIS,
                                context, touch, [touch](const QString &) { touch(); }, touch);
            const int ms = int(random.bounded(4));
            if (round % 2)
                QTest::qWait(ms);
            else
                QThread::msleep(ms);
            cancelled << (round % 3 == 0);
            if (cancelled.last())
                manager->extractionProgress()->cancel();
            alive.remove(round);
            delete context;
        }
        for (int round = 0; round < kRounds; ++round)
            if (!cancelled[round])
                QTRY_COMPARE_WITH_TIMEOUT(extracted(round), kEntries, 120000);
        delete manager; // waits for what a cancel is still stopping
        QTest::qWait(50);
        QCOMPARE(wrongCalls, 0);
        for (int round = 0; round < kRounds; ++round)
            QVERIFY2(extracted(round) >= 0, qPrintable(QString::number(round)));
        QTRY_COMPARE_WITH_TIMEOUT(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size(), descriptorsBefore, 120000);
    }

    // A refused thread fails its attempt like any other failure, never the program.
    void refusedThreadFailsTheAttempt_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Shift JIS: the UTF-8 attempt gets one") << int(TextEncoding::shiftJIS) << "completion";
        QTest::newRow("UTF-8") << int(TextEncoding::utf8) << "error";
    }
    void refusedThreadFailsTheAttempt()
    {
        QFETCH(int, encoding);
        QFETCH(QString, outcome);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("Album.zip")), buildZip({{"a.txt", "a"}}));
        DedicatedThreads::refuseNextStarts(1);
        const auto [log, lines] = extractToTheEnd(tmp.filePath(QStringLiteral("Album.zip")), TextEncoding(encoding));
        DedicatedThreads::refuseNextStarts(0);
        const QString refused = kErrorPrefix + QStringLiteral("“Album.zip” couldn’t be extracted because no thread "
                                                              "could be started for it (");
        QCOMPARE(lines.filter(refused).size(), 1);
        QCOMPARE(withoutProgress(log.events), QStringList(outcome));
        if (outcome == QLatin1String("error"))
            QVERIFY(log.error.startsWith(refused.mid(kErrorPrefix.size())));
        else
            QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/a.txt"))), QByteArray("a"));
    }

    // Destroying the manager mid-extraction stops the work and waits for it.
    void managerGoesAwayCleanly()
    {
        TemporaryFolder tmp;
        writeBigArchive(tmp.filePath(QStringLiteral("Big.zip")), 4);
        ExtractionLog log;
        ThreadSafeConsole console;
        {
            // Released by the manager's cancel as it goes, not by the gate opening.
            ExtractionGate gate(ExtractionGate::midWay());
            FilesystemManager manager;
            start(manager, tmp.filePath(QStringLiteral("Big.zip")), TextEncoding::shiftJIS, log);
            QVERIFY(gate.waitUntilHeld());
        }
        QCOMPARE(console.count(kCancelledLine), 1); // printed before the manager returned
        QTest::qWait(50);
        QVERIFY(log.events.isEmpty());
    }
};

SONVALE_TEST_MAIN(TestZipExtraction, QCoreApplication)
#include "tst_zip_extraction.moc"
