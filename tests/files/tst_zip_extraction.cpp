#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "zip_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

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

// Starts an extraction whose callbacks write into `log`.
void start(FilesystemManager &manager, const QString &archive, TextEncoding encoding, ExtractionLog &log,
           std::function<void()> onProgress = {})
{
    QThread *main = QThread::currentThread();
    manager.extractZIP(
        archiveFile(archive), encoding,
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
    QTRY_VERIFY_WITH_TIMEOUT(log.finished(), 10000);
    QTest::qWait(30);
}

// Parts of 4 MB each: long enough to be cancelled in the middle.
constexpr qint64 kPartSize = 4 * 1024 * 1024;
void writeBigArchive(const QString &path, int parts)
{
    QList<ZipEntrySpec> entries;
    for (int i = 0; i < parts; ++i)
        entries.append({QByteArray("part") + QByteArray::number(i), QByteArray(kPartSize, char(i))});
    writeFile(path, buildZip(entries));
}

QStringList withoutProgress(const QStringList &events)
{
    QStringList out = events;
    out.removeAll(QStringLiteral("progress"));
    return out;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
        // "ソング/表.txt" and "予定~\.txt": 0x5C as a trail byte, and as the character itself.
        writeFile(tmp.filePath(QStringLiteral("j.zip")),
                  buildZip({{"\x83\x5c\x83\x93\x83\x4f/\x95\x5c.txt", "a"}, {"\x97\x5c\x92\xe8~\\.txt", "b"}}));
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral("j.zip")), TextEncoding::shiftJIS, log);
        finish(log);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QCOMPARE(console.count(kUtf8Line), 0);
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("j/\u30bd\u30f3\u30b0/\u8868.txt"))), QByteArray("a"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("j/\u4e88\u5b9a~\\.txt"))), QByteArray("b"));
    }

    // A name that is no Shift JIS fails the first attempt before anything is
    // written; the UTF-8 attempt reuses the folder with a fresh progress object.
    void utf8AttemptFollowsAFailedShiftJisAttempt()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("u.zip")), buildZip({{"plain.txt", "p"}, {"\xe3\x81\x82.txt", "a"}}));
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral("u.zip")), TextEncoding::shiftJIS, log);
        QPointer<ExtractionProgress> first = manager.extractionProgress();
        finish(log);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QVERIFY(manager.extractionProgress() != first.data());
        QCOMPARE(manager.extractionProgress()->fractionCompleted(), 1.0);
        const QString dest = tmp.filePath(QStringLiteral("u"));
        QCOMPARE(console.lines(), startLines(dest)
                     + QStringList({kErrorPrefix + QStringLiteral("“u.zip” couldn’t be extracted because the name of an "
                                                                  "entry can’t be read as Shift JIS."),
                                    kUtf8Line})
                     + startLines(dest));
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList({QStringLiteral("plain.txt"), QStringLiteral("\u3042.txt")}));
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
        QTemporaryDir tmp;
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

        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, archive, TextEncoding(encoding), log);
        finish(log);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("error")));
        QCOMPARE(log.events.last(), QStringLiteral("error"));
        QCOMPARE(log.error, description);
        const QStringList lines = console.lines();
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
        if (kind == QLatin1String("damaged")) { // the damaged entry is never left behind
            const QStringList left = QDir(tmp.filePath(QStringLiteral("Album"))).entryList(QDir::Files);
            QVERIFY2(left.isEmpty() || left == QStringList(QStringLiteral("a.txt")), qPrintable(left.join(u',')));
        }
    }

    // ".zip" would extract into the folder that holds it: refused, nothing made.
    void archiveWithoutNameIsRefused()
    {
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Album"));
        writeFile(tmp.filePath(QStringLiteral("Album/mine.txt")), "mine");
        writeFile(tmp.filePath(QStringLiteral("Album/song.mp3")), "my song");
        writeFile(tmp.filePath(QStringLiteral("Album.zip")), buildZip({{"song.mp3", "new song"}, {"new.txt", "new"}}));
        FilesystemManager manager;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral("Album.zip")), TextEncoding::shiftJIS, log);
        finish(log);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("completion")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/mine.txt"))), QByteArray("mine"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/song.mp3"))), QByteArray("my song"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/song 2.mp3"))), QByteArray("new song"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/new.txt"))), QByteArray("new"));
    }

    // The second attempt replaces what the first wrote instead of doubling it.
    void secondAttemptReplacesTheFirstAttemptsFiles()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("Album.zip")),
                  buildZip({{"big.bin", noiseBytes(3 * 1024 * 1024, 5), false},
                            {"bad.txt", textBytes(3000, 1), true, false, 0100644, true}}));
        FilesystemManager manager;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral("Album.zip")), TextEncoding::shiftJIS, log);
        finish(log);
        QCOMPARE(withoutProgress(log.events), QStringList(QStringLiteral("error")));
        const QStringList left = QDir(tmp.filePath(QStringLiteral("Album"))).entryList(QDir::Files);
        QVERIFY2(left.isEmpty() || left == QStringList(QStringLiteral("big.bin")), qPrintable(left.join(u',')));
    }

    void cancellingStopsWithoutCallbacks()
    {
        QTemporaryDir tmp;
        writeBigArchive(tmp.filePath(QStringLiteral("Big.zip")), 12);
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral("Big.zip")), TextEncoding::shiftJIS, log,
              [&manager] { manager.extractionProgress()->cancel(); });
        QVERIFY(console.waitFor(kCancelledLine, 10000));
        QTest::qWait(100);
        QCOMPARE(withoutProgress(log.events), QStringList());
        QCOMPARE(console.count(kCancelledLine), 1);
        QCOMPARE(console.count(kUtf8Line), 0);
        QVERIFY(console.lines().filter(kErrorPrefix).isEmpty());
        QVERIFY(manager.extractionProgress()->isCancelled());
        for (const QFileInfo &info : QDir(tmp.filePath(QStringLiteral("Big"))).entryInfoList(QDir::Files))
            QCOMPARE(info.size(), kPartSize); // what stays is whole
    }

    // A cancel after the Shift JIS attempt failed but before the UTF-8 attempt
    // started is honoured: no second attempt, no callbacks.
    void cancelBetweenTheAttemptsIsHonoured()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("u.zip")), buildZip({{"\xe3\x81\x82.txt", "a"}}));
        FilesystemManager manager;
        ThreadSafeConsole console;
        ExtractionLog log;
        start(manager, tmp.filePath(QStringLiteral("u.zip")), TextEncoding::shiftJIS, log);
        ExtractionProgress *first = manager.extractionProgress();
        // Without turning the event loop, so the queued second attempt waits.
        QVERIFY(console.waitFor(kUtf8Line, 10000, false));
        first->cancel();
        QTest::qWait(100);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(manager.extractionProgress(), first);
        QCOMPARE(console.lines().last(), kCancelledLine);
        QCOMPARE(int(console.lines().filter(QStringLiteral("Attempting to create directory")).size()), 1);
        QVERIFY(QDir(tmp.filePath(QStringLiteral("u"))).isEmpty());
    }

    // Destroying the manager mid-extraction stops the work and waits for it.
    void managerGoesAwayCleanly()
    {
        QTemporaryDir tmp;
        writeBigArchive(tmp.filePath(QStringLiteral("Big.zip")), 6);
        ExtractionLog log;
        {
            FilesystemManager manager;
            start(manager, tmp.filePath(QStringLiteral("Big.zip")), TextEncoding::shiftJIS, log);
        }
        QTest::qWait(50);
        QVERIFY(log.events.isEmpty());
    }
};

SONVALE_TEST_MAIN(TestZipExtraction, QCoreApplication)
#include "tst_zip_extraction.moc"
