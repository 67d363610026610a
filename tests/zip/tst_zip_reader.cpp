#include "common/ExtractionGate.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "platform/Cp932.h"
#include "platform/DedicatedThreads.h"
#include "zip/ExtractionProgress.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntryPath.h"
#include "zip/ZipSource.h"
#include "zip_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(ZipEntrySpec)

namespace {

constexpr unsigned kLink = S_IFLNK | 0777;
constexpr unsigned kFolder = S_IFDIR | 0755;

struct Extraction {
    QString error;
    double fraction = 0;
};

Extraction extract(const QString &archive, const QString &destination, TextEncoding encoding, int threads = 0)
{
    ExtractionProgress progress;
    const QString error = ZipArchive::extractAll(archive, destination, {encoding, &progress, threads});
    return {error, progress.fractionCompleted()};
}

// The file `name` below `depth` folders named `folder`, read without a path (a deep
// tree is longer than any path the system takes).
QByteArray readDeep(const QString &root, int depth, const QByteArray &folder, const QByteArray &name)
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        const int next = openat(fd, folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return "(no such folder)";
    const int file = openat(fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    if (file < 0)
        return "(no such file)";
    QFile in;
    in.open(file, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    return in.readAll();
}

// QDir cannot remove what is deeper than a path can name.
void removeDeep(const QString &path)
{
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), path});
}

// An archive of `files` entries of incompressible bytes, and whether a folder
// holds every one of them intact.
QByteArray archiveOf(int files)
{
    QList<ZipEntrySpec> entries;
    for (int i = 0; i < files; ++i)
        entries.append({QByteArray("f") + QByteArray::number(i) + ".bin", noiseBytes(20000 + i * 3000, unsigned(i)), i % 2 == 0});
    return buildZip(entries);
}

void threadRows()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("every core") << 0;
}

bool sameContents(const QString &root, int files)
{
    for (int i = 0; i < files; ++i)
        if (readFile(root + QStringLiteral("/f%1.bin").arg(i)) != noiseBytes(20000 + i * 3000, unsigned(i)))
            return false;
    return true;
}

// `count` files of `size` text bytes each, then `large` files of `largeSize`
// incompressible ones; no folders.
QByteArray smallFiles(int count, int size, int large = 0, int largeSize = 0)
{
    QList<ZipEntrySpec> entries;
    for (int i = 0; i < count; ++i)
        entries.append({QByteArray("s") + QByteArray::number(i) + ".txt", textBytes(size, unsigned(i)), i % 2 == 0});
    for (int i = 0; i < large; ++i)
        entries.append({QByteArray("L") + QByteArray::number(i) + ".bin", noiseBytes(largeSize, unsigned(i)), false});
    return buildZip(entries);
}

} // namespace

class TestZipReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cp932Decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // "!" for bytes that do not decode
        QTest::newRow("backslash and tilde stay ASCII") << QByteArray("a\\b~c") << QStringLiteral("a\\b~c");
        QTest::newRow("trail byte 5C") << QByteArray("\x83\x5c\x95\x5c") << QStringLiteral("\u30bd\u8868");
        QTest::newRow("fullwidth reverse solidus") << QByteArray("\x81\x5f") << QStringLiteral("\uff3c");
        QTest::newRow("wave dash as fullwidth tilde") << QByteArray("\x81\x60") << QStringLiteral("\uff5e");
        QTest::newRow("NEC row 13") << QByteArray("\x87\x40") << QStringLiteral("\u2460");
        QTest::newRow("IBM extension") << QByteArray("\xfa\x40") << QStringLiteral("\u2170");
        QTest::newRow("NEC-selected IBM extension") << QByteArray("\xed\x40") << QStringLiteral("\u7e8a");
        QTest::newRow("user-defined area") << QByteArray("\xf0\x40\xf9\xfc") << QStringLiteral("\ue000\ue757");
        QTest::newRow("half-width katakana") << QByteArray("\xa1\xdf") << QStringLiteral("\uff61\uff9f");
        QTest::newRow("kanji") << QByteArray("\x8b\xc8.mp3") << QStringLiteral("\u66f2.mp3");
        QTest::newRow("0x80") << QByteArray("\x80") << QStringLiteral("!");
        QTest::newRow("0xA0") << QByteArray("\xa0") << QStringLiteral("!");
        QTest::newRow("0xFD") << QByteArray("\xfd") << QStringLiteral("!");
        QTest::newRow("lead byte at the end") << QByteArray("a\x81") << QStringLiteral("!");
        QTest::newRow("trail 7F") << QByteArray("\x81\x7f") << QStringLiteral("!");
        QTest::newRow("undefined pair") << QByteArray("\x85\x40") << QStringLiteral("!");
        QTest::newRow("UTF-8 text") << QByteArray("\xe3\x81\x82") << QStringLiteral("!");
    }
    void cp932Decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const std::optional<QString> decoded = Cp932::decode(bytes);
        QCOMPARE(decoded.value_or(QStringLiteral("!")), text);
    }

    void entryPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("components"); // joined by "|"; "!" when refused
        QTest::newRow("plain") << "a/b.mp3" << "a|b.mp3";
        QTest::newRow("folder") << "a/b/" << "a|b";
        QTest::newRow("dots and doubled slashes") << "./a//./b" << "a|b";
        QTest::newRow("the root itself") << "./" << "";
        QTest::newRow("dot dot first") << "../x" << "!";
        QTest::newRow("dot dot inside") << "a/../../x" << "!";
        QTest::newRow("dot dot that stays inside") << "a/../x" << "!";
        QTest::newRow("absolute") << "/etc/x" << "!";
        QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3) << "!";
        QTest::newRow("backslash is a character") << "..\\x" << "..\\x";
        QTest::newRow("three dots is a name") << ".../x" << "...|x";
    }
    void entryPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, components);
        const std::optional<QStringList> parts = ZipEntryPath::components(name);
        QCOMPARE(parts ? parts->join(QLatin1Char('|')) : QStringLiteral("!"), components);
    }

    void linkTargets_data()
    {
        QTest::addColumn<QString>("folder"); // where the link is, "|"-separated
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("inside");
        QTest::newRow("sibling") << "" << "song.mp3" << true;
        QTest::newRow("up within") << "a|b" << "../../c/song.mp3" << true;
        QTest::newRow("up to the root") << "a" << ".." << true;
        QTest::newRow("up and out") << "a" << "../../x" << false;
        QTest::newRow("out from the root") << "" << "../x" << false;
        QTest::newRow("absolute") << "a" << "/etc/passwd" << false;
        QTest::newRow("climb after a name") << "a" << "b/../../x" << false;
        QTest::newRow("climb after a name, lexically inside") << "a" << "b/../x" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void linkTargets()
    {
        QFETCH(QString, folder);
        QFETCH(QString, target);
        QFETCH(bool, inside);
        QCOMPARE(ZipEntryPath::linkTargetStaysInside(folder.split(QLatin1Char('|'), Qt::SkipEmptyParts), target), inside);
    }

    // Many entries, stored and deflated, big and small, nested: every byte lands
    // where it belongs whatever the number of threads.
    void extractsEveryEntryIntact_data() { threadRows(); }
    void extractsEveryEntryIntact()
    {
        QFETCH(int, threads);
        // Built once for both rows: 120 entries, a few larger than a read chunk.
        static QMap<QString, QByteArray> expected;
        static QByteArray archive;
        if (archive.isEmpty()) {
            QList<ZipEntrySpec> entries;
            entries.append({"Disc 1/", {}, false, false, kFolder});
            for (int i = 0; i < 120; ++i) {
                const QString name = QStringLiteral("Disc %1/%2/Track %3.mp3").arg(i % 3).arg(i % 7).arg(i);
                const qsizetype size = i % 20 == 0 ? 1536 * 1024 + i : 100 + i * 917;
                const QByteArray data = i % 2 ? noiseBytes(size, unsigned(i)) : textBytes(size, unsigned(i));
                entries.append({name.toUtf8(), data, i % 3 != 0});
                expected.insert(name, data);
            }
            entries.append(ZipEntrySpec{"empty.txt", {}});
            expected.insert(QStringLiteral("empty.txt"), {});
            archive = buildZip(entries);
        }
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("a.zip")), archive);
        QDir(tmp.path()).mkpath(QStringLiteral("a"));
        const Extraction result = extract(tmp.filePath(QStringLiteral("a.zip")), tmp.filePath(QStringLiteral("a")),
                                          TextEncoding::shiftJIS, threads);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.fraction, 1.0);
        int files = 0;
        for (const QString &item : tree(tmp.filePath(QStringLiteral("a")))) {
            if (item.endsWith(QLatin1Char('/')))
                continue;
            ++files;
            QVERIFY2(expected.contains(item), qPrintable(item));
            QVERIFY2(readFile(tmp.filePath(QStringLiteral("a/") + item)) == expected.value(item), qPrintable(item));
        }
        QCOMPARE(files, expected.size());
    }

    void namesAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("utf8Flag");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("written"); // "!" when the attempt fails on the name
        const int sjis = int(TextEncoding::shiftJIS);
        const int utf8 = int(TextEncoding::utf8);
        QTest::newRow("Shift JIS with 5C trail bytes") << QByteArray("\x83\x5c\x83\x93\x83\x4f/\x95\x5c.txt") << false << sjis
                                                       << QStringLiteral("\u30bd\u30f3\u30b0/\u8868.txt");
        QTest::newRow("backslash and tilde") << QByteArray("a\\b~.txt") << false << sjis << QStringLiteral("a\\b~.txt");
        QTest::newRow("flagged UTF-8 in a Shift JIS attempt") << QByteArray("caf\xc3\xa9.txt") << true << sjis
                                                              << QStringLiteral("caf\u00e9.txt");
        QTest::newRow("UTF-8 attempt") << QByteArray("\xe3\x81\x82.txt") << false << utf8 << QStringLiteral("\u3042.txt");
        QTest::newRow("Shift JIS in a UTF-8 attempt") << QByteArray("\x8b\xc8.txt") << false << utf8 << QStringLiteral("!");
        // libzip itself calls such an archive inconsistent.
        QTest::newRow("flag on bytes that are no UTF-8") << QByteArray("\x8b\xc8.txt") << true << sjis << QStringLiteral("!damaged");
        QTest::newRow("neither") << QByteArray("\x80\xff.txt") << false << sjis << QStringLiteral("!");
    }
    void namesAreDecoded()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, utf8Flag);
        QFETCH(int, encoding);
        QFETCH(QString, written);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("n.zip")),
                  buildZip({{"first.txt", "1"}, {raw, "data", true, utf8Flag}}));
        QDir(tmp.path()).mkpath(QStringLiteral("n"));
        const Extraction result = extract(tmp.filePath(QStringLiteral("n.zip")), tmp.filePath(QStringLiteral("n")),
                                          TextEncoding(encoding));
        if (written.startsWith(QLatin1Char('!'))) {
            const QString why = written == QLatin1String("!damaged") ? QStringLiteral("it is damaged")
                                                                      : QStringLiteral("the name of an entry can’t be read as ");
            QVERIFY2(result.error.startsWith(QStringLiteral("“n.zip” couldn’t be extracted because ") + why),
                     qPrintable(result.error));
            QVERIFY2(tree(tmp.filePath(QStringLiteral("n"))).isEmpty(), "nothing is written before every name is read");
            return;
        }
        QCOMPARE(result.error, QString());
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("n/")) + written), QByteArray("data"));
    }

    // The names without the UTF-8 flag are read in one encoding for the whole archive:
    // UTF-8 when every one of them is multi-byte UTF-8 (as archivers on Linux write
    // them), else Shift JIS. ASCII names count for neither; flagged names stay UTF-8.
    void unflaggedNamesShareOneEncoding_data()
    {
        QTest::addColumn<QList<ZipEntrySpec>>("entries");
        QTest::addColumn<QStringList>("written"); // tree() of the result; empty when the names fail
        const auto plain = [](const char *name) { return ZipEntrySpec{name, "x"}; };
        const auto flagged = [](const char *name) { return ZipEntrySpec{name, "x", true, true}; };
        QTest::newRow("plain ASCII") << QList{plain("a.txt"), plain("Sub/b~\\.txt")}
                                     << QStringList{"Sub/", "Sub/b~\\.txt", "a.txt"};
        // "café.txt" and "Ärger über Öl.txt" as an archiver on Linux stores them; both
        // are also valid Shift JIS ("cafﾃｩ.txt").
        QTest::newRow("UTF-8 Latin") << QList{plain("caf\xc3\xa9.txt"), plain("\xc3\x84rger \xc3\xbc" "ber \xc3\x96l.txt")}
                                     << QStringList{"caf\u00e9.txt", "\u00c4rger \u00fcber \u00d6l.txt"};
        QTest::newRow("UTF-8 Greek") << QList{plain("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac.txt")}
                                     << QStringList{"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.txt"};
        // "音楽/曲.mp3" is valid Shift JIS too; "日本語.txt" is not.
        QTest::newRow("UTF-8 Japanese") << QList{plain("\xe9\x9f\xb3\xe6\xa5\xbd/\xe6\x9b\xb2.mp3"),
                                                 plain("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt")}
                                        << QStringList{"\u65e5\u672c\u8a9e.txt", "\u97f3\u697d/", "\u97f3\u697d/\u66f2.mp3"};
        QTest::newRow("UTF-8 beside ASCII") << QList{plain("plain.txt"), plain("caf\xc3\xa9.txt")}
                                            << QStringList{"caf\u00e9.txt", "plain.txt"};
        // "ひらがな.txt", "曲.mp3", "ｶﾀｶﾅ.txt", "ソング/表.txt".
        QTest::newRow("Shift JIS") << QList{plain("\x82\xd0\x82\xe7\x82\xaa\x82\xc8.txt"), plain("\x8b\xc8.mp3"),
                                            plain("\xb6\xc0\xb6\xc5.txt"), plain("\x83\x5c\x83\x93\x83\x4f/\x95\x5c.txt")}
                                   << QStringList{"\u3072\u3089\u304c\u306a.txt", "\u30bd\u30f3\u30b0/",
                                                  "\u30bd\u30f3\u30b0/\u8868.txt", "\u66f2.mp3", "\uff76\uff80\uff76\uff85.txt"};
        // Code page 437: "Märchen.txt" happens to be valid Shift JIS, "café.txt" is not.
        QTest::newRow("CP437 read as Shift JIS") << QList{plain("M\x84rchen.txt")} << QStringList{"M\u0432chen.txt"};
        QTest::newRow("CP437 in neither") << QList{plain("caf\x82.txt")} << QStringList();
        // One name that is no UTF-8 keeps the whole archive in Shift JIS.
        QTest::newRow("UTF-8 beside Shift JIS") << QList{plain("caf\xc3\xa9.txt"), plain("\x83\x65\x83\x58\x83\x67.txt")}
                                                << QStringList{"caf\uff83\uff69.txt", "\u30c6\u30b9\u30c8.txt"};
        QTest::newRow("UTF-8 beside CP437") << QList{plain("caf\xc3\xa9.txt"), plain("caf\x82.txt")} << QStringList();
        QTest::newRow("flagged UTF-8 beside Shift JIS") << QList{flagged("caf\xc3\xa9.txt"), plain("\x83\x65\x83\x58\x83\x67.txt")}
                                                        << QStringList{"caf\u00e9.txt", "\u30c6\u30b9\u30c8.txt"};
        QTest::newRow("flagged beside unflagged UTF-8") << QList{flagged("\xe2\x99\xaa.txt"), plain("caf\xc3\xa9.txt")}
                                                        << QStringList{"caf\u00e9.txt", "\u266a.txt"};
    }
    void unflaggedNamesShareOneEncoding()
    {
        QFETCH(QList<ZipEntrySpec>, entries);
        QFETCH(QStringList, written);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("n.zip")), buildZip(entries));
        QDir(tmp.path()).mkpath(QStringLiteral("n"));
        const Extraction result = extract(tmp.filePath(QStringLiteral("n.zip")), tmp.filePath(QStringLiteral("n")),
                                          TextEncoding::shiftJIS);
        if (written.isEmpty())
            QCOMPARE(result.error, QStringLiteral("“n.zip” couldn’t be extracted because the name of an entry can’t be "
                                                  "read as Shift JIS."));
        else
            QCOMPARE(result.error, QString());
        QCOMPARE(tree(tmp.filePath(QStringLiteral("n"))), written);
    }

    // Nothing is written when any entry would leave the destination, and nothing
    // ever lands outside it.
    void unsafeEntriesFailBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("linkTarget"); // empty: a plain file
        QTest::addColumn<QString>("error");
        QTest::newRow("parent") << QByteArray("../evil.txt") << QByteArray()
                                << "“u.zip” couldn’t be extracted because the entry “../evil.txt” would be written outside the destination folder.";
        QTest::newRow("parent inside a path") << QByteArray("a/../../evil.txt") << QByteArray()
                                              << "“u.zip” couldn’t be extracted because the entry “a/../../evil.txt” would be written outside the destination folder.";
        QTest::newRow("absolute") << QByteArray("/tmp/evil.txt") << QByteArray()
                                  << "“u.zip” couldn’t be extracted because the entry “/tmp/evil.txt” would be written outside the destination folder.";
        QTest::newRow("link leading out") << QByteArray("sub/link") << QByteArray("../../outside")
                                          << "“u.zip” couldn’t be extracted because the symbolic link “sub/link” points outside the destination folder.";
        QTest::newRow("absolute link") << QByteArray("link") << QByteArray("/etc")
                                       << "“u.zip” couldn’t be extracted because the symbolic link “link” points outside the destination folder.";
    }
    void unsafeEntriesFailBeforeAnythingIsWritten()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, linkTarget);
        QFETCH(QString, error);
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("deep/u"));
        const QString archive = tmp.filePath(QStringLiteral("deep/u.zip"));
        ZipEntrySpec bad{name, linkTarget.isEmpty() ? QByteArray("evil") : linkTarget, false};
        if (!linkTarget.isEmpty())
            bad.unixMode = kLink;
        writeFile(archive, buildZip({{"good.txt", "good"}, bad, {"after.txt", "after"}}));
        const Extraction result = extract(archive, tmp.filePath(QStringLiteral("deep/u")), TextEncoding::utf8);
        QCOMPARE(result.error, error);
        QCOMPARE(tree(tmp.path()), QStringList({QStringLiteral("deep/"), QStringLiteral("deep/u.zip"), QStringLiteral("deep/u/")}));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.txt")));
    }

    void linksThatStayInsideAreMade()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("l"));
        writeFile(tmp.filePath(QStringLiteral("l.zip")),
                  buildZip({{"sub/song.mp3", "song"}, {"sub/again.mp3", "song.mp3", false, false, kLink},
                            {"top", "sub", false, false, kLink}}));
        QCOMPARE(extract(tmp.filePath(QStringLiteral("l.zip")), tmp.filePath(QStringLiteral("l")), TextEncoding::utf8).error,
                 QString());
        const QString root = tmp.filePath(QStringLiteral("l"));
        QCOMPARE(QFileInfo(root + QStringLiteral("/sub/again.mp3")).symLinkTarget(), root + QStringLiteral("/sub/song.mp3"));
        QCOMPARE(QFileInfo(root + QStringLiteral("/top")).symLinkTarget(), root + QStringLiteral("/sub"));
    }

    // A link already in a reused folder is never written through: the archive's
    // folder of that name gets a free name instead, and outside stays empty.
    void existingLinksAreNotFollowed()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("outside"));
        QDir(tmp.path()).mkpath(QStringLiteral("Album"));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("outside")), tmp.filePath(QStringLiteral("Album/music"))));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("outside/x.txt")), tmp.filePath(QStringLiteral("Album/x.txt"))));
        writeFile(tmp.filePath(QStringLiteral("Album.zip")), buildZip({{"music/song.mp3", "song"}, {"x.txt", "x"}}));
        QCOMPARE(extract(tmp.filePath(QStringLiteral("Album.zip")), tmp.filePath(QStringLiteral("Album")), TextEncoding::utf8).error,
                 QString());
        QVERIFY(tree(tmp.filePath(QStringLiteral("outside"))).isEmpty());
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/music 2/song.mp3"))), QByteArray("song"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/x 2.txt"))), QByteArray("x"));
    }

    void destinationThatIsNoFolderFails_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a file") << false;
        QTest::newRow("a link to a folder") << true;
    }
    void destinationThatIsNoFolderFails()
    {
        QFETCH(bool, link);
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("outside"));
        if (link)
            QVERIFY(QFile::link(tmp.filePath(QStringLiteral("outside")), tmp.filePath(QStringLiteral("Album"))));
        else
            writeFile(tmp.filePath(QStringLiteral("Album")), "mine");
        writeFile(tmp.filePath(QStringLiteral("Album.zip")), buildZip({{"song.mp3", "song"}}));
        QCOMPARE(extract(tmp.filePath(QStringLiteral("Album.zip")), tmp.filePath(QStringLiteral("Album")), TextEncoding::utf8).error,
                 QStringLiteral("“Album.zip” couldn’t be extracted because “Album” isn’t a folder."));
        QVERIFY(tree(tmp.filePath(QStringLiteral("outside"))).isEmpty());
        if (!link)
            QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album"))), QByteArray("mine"));
    }

    // A file that was there keeps its content; the entry takes the next free name,
    // and so does a folder of the archive whose name a file holds.
    void takenNamesAreKept()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Album"));
        writeFile(tmp.filePath(QStringLiteral("Album/song.mp3")), "mine");
        writeFile(tmp.filePath(QStringLiteral("Album/Sub")), "a file where the archive has a folder");
        writeFile(tmp.filePath(QStringLiteral("Album.zip")),
                  buildZip({{"song.mp3", "new"}, {"Sub/inner.txt", "inner"}, {"other.txt", "other"}}));
        QCOMPARE(extract(tmp.filePath(QStringLiteral("Album.zip")), tmp.filePath(QStringLiteral("Album")),
                         TextEncoding::utf8).error,
                 QString());
        QCOMPARE(tree(tmp.filePath(QStringLiteral("Album"))),
                 QStringList({QStringLiteral("Sub"), QStringLiteral("Sub 2/"), QStringLiteral("Sub 2/inner.txt"),
                              QStringLiteral("other.txt"), QStringLiteral("song 2.mp3"), QStringLiteral("song.mp3")}));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/song.mp3"))), QByteArray("mine"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/song 2.mp3"))), QByteArray("new"));

        // A second extraction into the same folder keeps everything as well.
        QCOMPARE(extract(tmp.filePath(QStringLiteral("Album.zip")), tmp.filePath(QStringLiteral("Album")),
                         TextEncoding::utf8).error,
                 QString());
        // "Sub 2" now holds the first extraction's folder, which this one leaves alone.
        const QStringList after = tree(tmp.filePath(QStringLiteral("Album")));
        QVERIFY(after.contains(QStringLiteral("song 3.mp3")));
        QVERIFY(after.contains(QStringLiteral("other 2.txt")));
        QVERIFY(after.contains(QStringLiteral("Sub 3/inner.txt")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Album/song 2.mp3"))), QByteArray("new"));
    }

    // Two entries that land on one item make the archive's meaning ambiguous: the
    // attempt fails before anything is written. A folder may be named many times.
    void collidingEntriesFail_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("error"); // empty: extracted
        QTest::newRow("a file, then a folder entry of its name")
            << buildZip({{"a/", {}, false, false, kFolder}, {"a/b", "x"}, {"a/b/", {}, false, false, kFolder}, {"a/b/c", "y"}})
            << "the entry “a/b” is a file where the entry “a/b/” needs a folder";
        QTest::newRow("a folder entry, then a file of its name")
            << buildZip({{"x/", {}, false, false, kFolder}, {"x", "data"}})
            << "the entry “x” is a file where the entry “x/” needs a folder";
        QTest::newRow("a file, then a path through it") << buildZip({{"x", "data"}, {"x/y.txt", "y"}})
                                                        << "the entry “x” is a file where the entry “x/y.txt” needs a folder";
        QTest::newRow("a doubled slash") << buildZip({{"a/b.txt", "1"}, {"a//b.txt", "2"}})
                                         << "the entries “a/b.txt” and “a//b.txt” have the same name";
        QTest::newRow("a dot component") << buildZip({{"c.txt", "1"}, {"./c.txt", "2"}})
                                         << "the entries “c.txt” and “./c.txt” have the same name";
        QTest::newRow("the same bytes") << buildZip({{"x.txt", "1"}, {"x.txt", "2"}})
                                        << "the entries “x.txt” and “x.txt” have the same name";
        QTest::newRow("Shift JIS bytes that read alike") << buildZip({{"\xed\x40.txt", "1"}, {"\xfa\x5c.txt", "2"}})
                                                         << "the entries “\u7e8a.txt” and “\u7e8a.txt” have the same name";
        QTest::newRow("a link, then a path through it")
            << buildZip({{"sub/", {}, false, false, kFolder}, {"l", "sub", false, false, kLink}, {"l/f.txt", "f"}})
            << "the entry “l” is a symbolic link where the entry “l/f.txt” needs a folder";
        QTest::newRow("a link and a file") << buildZip({{"x", "y", false, false, kLink}, {"x", "data"}})
                                           << "the entries “x” and “x” have the same name";
        QTest::newRow("data named “.”") << buildZip({{"a.txt", "a"}, {".", "data"}})
                                        << "the entry “.” would take the place of the destination folder";
        QTest::newRow("an empty file named “.”") << buildZip({{".", {}}})
                                                 << "the entry “.” would take the place of the destination folder";
        QTest::newRow("a link named “./”") << buildZip({{"./", "a.txt", false, false, kLink}})
                                           << "the entry “./” would take the place of the destination folder";
        QTest::newRow("a folder entry “./”") << buildZip({{"./", {}, false, false, kFolder}, {"a.txt", "a"}}) << "";
        QTest::newRow("a folder named many times")
            << buildZip({{"a/", {}, false, false, kFolder}, {"a/b.txt", "b"}, {"a//", {}, false, false, kFolder}, {"./a/c.txt", "c"}})
            << "";
        QTest::newRow("names that differ in case") << buildZip({{"A.txt", "1"}, {"a.txt", "2"}}) << "";
        QTest::newRow("NFC and NFD") << buildZip({{"caf\xc3\xa9.txt", "1", true, true}, {"cafe\xcc\x81.txt", "2", true, true}})
                                     << "";
    }
    void collidingEntriesFail()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, error);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("c.zip")), archive);
        QDir(tmp.path()).mkpath(QStringLiteral("c"));
        const Extraction result = extract(tmp.filePath(QStringLiteral("c.zip")), tmp.filePath(QStringLiteral("c")),
                                          TextEncoding::shiftJIS);
        if (error.isEmpty()) {
            QCOMPARE(result.error, QString());
            for (const QString &item : tree(tmp.filePath(QStringLiteral("c"))))
                QVERIFY2(item.endsWith(QLatin1Char('/')) || !readFile(tmp.filePath(QStringLiteral("c/") + item)).isEmpty(),
                         qPrintable(item));
            return;
        }
        QCOMPARE(result.error, QStringLiteral("“c.zip” couldn’t be extracted because %1.").arg(error));
        QCOMPARE(tree(tmp.filePath(QStringLiteral("c"))), QStringList());
    }

    // Bytes after the end record are no reason to refuse an archive that every
    // common reader extracts; the entries' own checks still hold.
    void trailingBytesAreAccepted_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("error"); // empty: extracted; else the start of the reason
        const QByteArray good = buildZip({{"a.txt", textBytes(3000, 1)}, {"b/c.txt", "c", false}});
        QTest::newRow("one trailing byte") << good + QByteArray(1, '\0') << "";
        QTest::newRow("appended junk") << good + noiseBytes(5000, 9) << "";
        QTest::newRow("a comment longer than stated") << withComment(good, "a comment of some length", 4) << "";
        QTest::newRow("a comment as stated") << withComment(good, "a comment") << "";
        QTest::newRow("a comment cut short") << withComment(good, "abc", 40) << "it is damaged";
        QTest::newRow("a wrong checksum before junk")
            << buildZip({{"bad.txt", "stored", false, false, 0100644, true}}) + "junk"
            << "the entry “bad.txt” is damaged (its checksum doesn’t match)";
        QTest::newRow("a program before the archive") << QByteArray(600, 'M') + good << "it isn’t a ZIP archive";
    }
    void trailingBytesAreAccepted()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, error);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("t.zip")), archive);
        QDir(tmp.path()).mkpath(QStringLiteral("t"));
        const Extraction result = extract(tmp.filePath(QStringLiteral("t.zip")), tmp.filePath(QStringLiteral("t")),
                                          TextEncoding::utf8);
        if (!error.isEmpty()) {
            QVERIFY2(result.error.startsWith(QStringLiteral("“t.zip” couldn’t be extracted because ") + error),
                     qPrintable(result.error));
            QCOMPARE(tree(tmp.filePath(QStringLiteral("t"))), QStringList());
            return;
        }
        QCOMPARE(result.error, QString());
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("t/a.txt"))), textBytes(3000, 1));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("t/b/c.txt"))), QByteArray("c"));
    }

    // A failed attempt takes away the folders, files and links it made, and leaves
    // what was there before exactly as it was, also in the folders it merged into.
    void failedAttemptTakesAwayWhatItMade_data() { threadRows(); }
    void failedAttemptTakesAwayWhatItMade()
    {
        QFETCH(int, threads);
        TemporaryFolder tmp;
        const QString dest = tmp.filePath(QStringLiteral("A"));
        QDir(tmp.path()).mkpath(QStringLiteral("A/Disc"));
        writeFile(dest + QStringLiteral("/mine.txt"), "mine");
        writeFile(dest + QStringLiteral("/song.mp3"), "my song");
        writeFile(dest + QStringLiteral("/Disc/old.txt"), "old");
        const QStringList before = tree(dest);

        QList<ZipEntrySpec> entries{{"Disc/", {}, false, false, kFolder}, {"Disc/new.txt", textBytes(9000, 2)},
                                    {"song.mp3", noiseBytes(40000, 3), false}, {"New/Deeper/x.txt", "x"},
                                    {"New/l", "Deeper/x.txt", false, false, kLink}};
        for (int i = 0; i < 30; ++i)
            entries.append({QByteArray("Many/") + QByteArray::number(i) + ".txt", textBytes(5000 + i, unsigned(i))});
        entries.append({"Z/bad.txt", "short", false, false, 0100644, true}); // the smallest: written last
        writeFile(tmp.filePath(QStringLiteral("A.zip")), buildZip(entries));

        const Extraction result = extract(tmp.filePath(QStringLiteral("A.zip")), dest, TextEncoding::utf8, threads);
        QCOMPARE(result.error, QStringLiteral("“A.zip” couldn’t be extracted because the entry “Z/bad.txt” is damaged "
                                              "(its checksum doesn’t match)."));
        QCOMPARE(tree(dest), before);
        QCOMPARE(readFile(dest + QStringLiteral("/mine.txt")), QByteArray("mine"));
        QCOMPARE(readFile(dest + QStringLiteral("/song.mp3")), QByteArray("my song"));
        QCOMPARE(readFile(dest + QStringLiteral("/Disc/old.txt")), QByteArray("old"));
    }

    // Deeper than a path can name, with files on the way: every folder is reached
    // below the destination, and a failure takes the whole tree away again.
    void deepArchives_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("extracted") << false;
        QTest::newRow("failed") << true;
    }
    void deepArchives()
    {
        QFETCH(bool, damaged);
        // 400 folders of ten letters: deeper than the folder cache, longer than a path.
        constexpr int kDepth = 400;
        const QByteArray folder("dddddddddd");
        const QList<int> depths{1, 63, 64, 65, 200, 399, kDepth};
        QList<ZipEntrySpec> entries;
        for (const int depth : depths)
            entries.append({(folder + '/').repeated(depth) + "at" + QByteArray::number(depth) + ".txt",
                            textBytes(1000 + depth, unsigned(depth))});
        if (damaged)
            entries.append({(folder + '/').repeated(kDepth / 2) + "bad.txt", "x", false, false, 0100644, true});
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("deep.zip")), buildZip(entries));
        const QString dest = tmp.filePath(QStringLiteral("deep"));
        QDir(tmp.path()).mkpath(QStringLiteral("deep"));
        const Extraction result = extract(tmp.filePath(QStringLiteral("deep.zip")), dest, TextEncoding::utf8);
        if (damaged) {
            QVERIFY2(result.error.contains(QStringLiteral("bad.txt” is damaged")), qPrintable(result.error.right(80)));
            QVERIFY(QDir(dest).isEmpty());
            return;
        }
        QCOMPARE(result.error, QString());
        for (const int depth : depths)
            QCOMPARE(readDeep(dest, depth, folder, "at" + QByteArray::number(depth) + ".txt"),
                     textBytes(1000 + depth, unsigned(depth)));
        removeDeep(dest);
    }

    // The archive is opened without blocking and must be a regular file (a link to
    // one counts); anything else fails at once with its cause.
    void archiveThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: extracted
        QTest::newRow("a FIFO") << "fifo" << "it isn’t a regular file";
        QTest::newRow("a socket") << "socket" << "it isn’t a regular file";
        QTest::newRow("a link to a device") << "device" << "it isn’t a regular file";
        QTest::newRow("a folder") << "folder" << "it is a folder";
        QTest::newRow("a dangling link") << "dangling" << "it doesn’t exist";
        QTest::newRow("a link loop") << "loop" << "its symbolic links lead in a loop";
        QTest::newRow("a link to an archive") << "link" << "";
    }
    void archiveThatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TemporaryFolder tmp;
        const QString archive = tmp.filePath(QStringLiteral("q.zip"));
        const QByteArray path = QFile::encodeName(archive);
        writeFile(tmp.filePath(QStringLiteral("real.zip")), buildZip({{"a.txt", "a"}}));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(mkfifo(path.constData(), 0644), 0);
        } else if (kind == QLatin1String("socket")) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
            QCOMPARE(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            ::close(fd);
        } else if (kind == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), archive));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("q.zip")));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(tmp.filePath(QStringLiteral("nowhere.zip")), archive));
        } else if (kind == QLatin1String("loop")) {
            QCOMPARE(symlink("q.zip", path.constData()), 0);
        } else {
            QVERIFY(QFile::link(tmp.filePath(QStringLiteral("real.zip")), archive));
        }
        QDir(tmp.path()).mkpath(QStringLiteral("q"));
        const Extraction result = extract(archive, tmp.filePath(QStringLiteral("q")), TextEncoding::utf8);
        if (reason.isEmpty()) {
            QCOMPARE(result.error, QString());
            QCOMPARE(readFile(tmp.filePath(QStringLiteral("q/a.txt"))), QByteArray("a"));
        } else {
            QCOMPARE(result.error, QStringLiteral("“q.zip” couldn’t be extracted because %1.").arg(reason));
        }
    }

    // A helper that is still opening the archive when every file has been taken
    // gives up at its next read, and those still waiting to open never start: the
    // end waits for no reading of the central directory. The helper's open is held
    // until the calling thread has written every file.
    void helpersStillOpeningGiveUpOnceTheWorkIsDone_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one helper") << 2;
        QTest::newRow("three helpers, two waiting for their turn") << 4;
    }
    void helpersStillOpeningGiveUpOnceTheWorkIsDone()
    {
        QFETCH(int, threads);
        constexpr int kFiles = 2000; // a central directory larger than libzip's first read
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("h.zip")), smallFiles(kFiles, 20));
        QDir(tmp.path()).mkpath(QStringLiteral("h"));
        ExtractionProgress progress;
        std::mutex mutex;
        std::condition_variable changed;
        bool allWritten = false;
        progress.setObserver([&] {
            if (progress.completedUnitCount() < progress.totalUnitCount())
                return;
            std::lock_guard<std::mutex> lock(mutex);
            allWritten = true;
            changed.notify_all();
        });
        std::atomic<int> reads{0};
        ZipSource::holdOpensThatMayGiveUp([&] {
            if (reads++ > 0)
                return;
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return allWritten; });
        });
        const QString error = ZipArchive::extractAll(tmp.filePath(QStringLiteral("h.zip")), tmp.filePath(QStringLiteral("h")),
                                                     {TextEncoding::utf8, &progress, threads});
        ZipSource::holdOpensThatMayGiveUp({});
        QCOMPARE(error, QString());
        QCOMPARE(progress.fractionCompleted(), 1.0);
        QCOMPARE(reads.load(), 1);
        const QStringList written = tree(tmp.filePath(QStringLiteral("h")));
        QCOMPARE(written.size(), kFiles);
        for (const QString &name : written)
            QCOMPARE(readFile(tmp.filePath(QStringLiteral("h/") + name)), textBytes(20, name.mid(1).chopped(4).toUInt()));
    }

    // When the system refuses helper threads, the threads there are do the work.
    void refusedHelperThreadsLeaveTheWorkToFewer_data()
    {
        QTest::addColumn<int>("refused");
        QTest::newRow("one refused") << 1;
        QTest::newRow("all refused") << 100;
    }
    void refusedHelperThreadsLeaveTheWorkToFewer()
    {
        QFETCH(int, refused);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("r.zip")), archiveOf(12));
        QDir(tmp.path()).mkpath(QStringLiteral("r"));
        DedicatedThreads::refuseNextStarts(refused);
        const Extraction result = extract(tmp.filePath(QStringLiteral("r.zip")), tmp.filePath(QStringLiteral("r")),
                                          TextEncoding::utf8, 4);
        DedicatedThreads::refuseNextStarts(0);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.fraction, 1.0);
        QVERIFY(sameContents(tmp.filePath(QStringLiteral("r")), 12));
    }

    void damagedArchivesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray good = buildZip({{"a.txt", textBytes(5000, 1)}, {"b.txt", textBytes(5000, 2), false}});
        QTest::newRow("wrong checksum, deflated")
            << buildZip({{"ok.txt", "ok"}, {"bad.txt", textBytes(5000, 3), true, false, 0100644, true}})
            << "“d.zip” couldn’t be extracted because the entry “bad.txt” is damaged (its checksum doesn’t match).";
        QTest::newRow("wrong checksum, stored")
            << buildZip({{"bad.txt", "stored", false, false, 0100644, true}})
            << "“d.zip” couldn’t be extracted because the entry “bad.txt” is damaged (its checksum doesn’t match).";
        QByteArray flipped = good;
        flipped[60] = char(flipped[60] ^ 0xff); // inside a.txt's deflated data
        QTest::newRow("damaged data") << flipped << "";
        QTest::newRow("truncated") << good.left(good.size() - 30) << "";
        QTest::newRow("not a ZIP") << QByteArray("ID3\x04\0\0\0\0\0\0just some audio", 25)
                                   << "“d.zip” couldn’t be extracted because it isn’t a ZIP archive.";
        QTest::newRow("empty file") << QByteArray() << "“d.zip” couldn’t be extracted because it isn’t a ZIP archive.";
    }
    void damagedArchivesFail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("d.zip")), bytes);
        QDir(tmp.path()).mkpath(QStringLiteral("d"));
        const Extraction result = extract(tmp.filePath(QStringLiteral("d.zip")), tmp.filePath(QStringLiteral("d")),
                                          TextEncoding::utf8, 1);
        QVERIFY(result.error.startsWith(QStringLiteral("“d.zip” couldn’t be extracted because ")));
        if (!error.isEmpty())
            QCOMPARE(result.error, error);
        // A damaged entry is never left behind half-written or unchecked.
        for (const QString &item : tree(tmp.filePath(QStringLiteral("d"))))
            QVERIFY2(item == QLatin1String("ok.txt") || item == QLatin1String("b.txt"), qPrintable(item));
    }

    void progressReachesOneAndCancelStops()
    {
        TemporaryFolder tmp;
        QList<ZipEntrySpec> entries;
        for (int i = 0; i < 8; ++i)
            entries.append({QByteArray("big") + QByteArray::number(i), QByteArray(3 * 1024 * 1024, char('a' + i))});
        writeFile(tmp.filePath(QStringLiteral("c.zip")), buildZip(entries));
        QDir(tmp.path()).mkpath(QStringLiteral("c"));
        ExtractionProgress progress;
        std::atomic<int> changes{0};
        progress.setObserver([&] {
            if (++changes == 2)
                progress.cancel();
        });
        const QString error = ZipArchive::extractAll(tmp.filePath(QStringLiteral("c.zip")), tmp.filePath(QStringLiteral("c")),
                                                     {TextEncoding::utf8, &progress, 2});
        QCOMPARE(error, QStringLiteral("“c.zip” couldn’t be extracted because the extraction was cancelled."));
        QVERIFY(progress.fractionCompleted() < 1.0);
        // What stays is whole: a file cut short by the cancel is taken away.
        for (const QString &item : tree(tmp.filePath(QStringLiteral("c"))))
            QCOMPARE(QFileInfo(tmp.filePath(QStringLiteral("c/") + item)).size(), qint64(3 * 1024 * 1024));

        ExtractionProgress fresh;
        QCOMPARE(ZipArchive::extractAll(tmp.filePath(QStringLiteral("c.zip")), tmp.filePath(QStringLiteral("c")),
                                        {TextEncoding::utf8, &fresh}),
                 QString());
        QCOMPARE(fresh.fractionCompleted(), 1.0);
        QCOMPARE(fresh.percentage(), 100);
    }

    // However small the archive and however the files are shared out, the progress
    // moves at least once in every hundredth of the work: no report carries more,
    // counted from the one before, so the card never stands still while files land.
    void progressMovesEveryHundredthOfTheWork_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("threads");
        const QByteArray small = smallFiles(2000, 20);
        QTest::newRow("many small files, one thread") << small << 1;
        QTest::newRow("many small files, four threads") << small << 4;
        QTest::newRow("few large files, two threads") << smallFiles(0, 0, 4, 200 * 1000) << 2;
        QTest::newRow("small files beside large ones, three threads") << smallFiles(600, 30, 2, 300 * 1000) << 3;
    }
    void progressMovesEveryHundredthOfTheWork()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, threads);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("p.zip")), archive);
        QDir(tmp.path()).mkpath(QStringLiteral("p"));
        ExtractionProgress progress;
        QList<qint64> seen; // the observer's calls never overlap
        progress.setObserver([&] { seen.append(progress.completedUnitCount()); });
        QCOMPARE(ZipArchive::extractAll(tmp.filePath(QStringLiteral("p.zip")), tmp.filePath(QStringLiteral("p")),
                                        {TextEncoding::utf8, &progress, threads}),
                 QString());
        const qint64 total = progress.totalUnitCount();
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), total);
        // Give or take the unit each worker counts for a file it has finished.
        const qint64 step = total / 100 + threads;
        qint64 before = 0;
        for (const qint64 done : std::as_const(seen)) {
            QVERIFY2(done - before <= step,
                     qPrintable(QStringLiteral("%1 of %2 units in one step").arg(done - before).arg(total)));
            before = done;
        }
    }

    // A cancel stops the work where it is: held at their first reports, the
    // workers have written a hundredth of the files at most, and no more follow.
    void cancelStopsTheWorkWhereItIs_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("four threads") << 4;
    }
    void cancelStopsTheWorkWhereItIs()
    {
        QFETCH(int, threads);
        constexpr int kFiles = 2000;
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("k.zip")), smallFiles(kFiles, 20));
        QDir(tmp.path()).mkpath(QStringLiteral("k"));
        ExtractionProgress progress;
        QString error;
        {
            ExtractionGate gate(ExtractionGate::firstReport());
            std::thread extraction([&] {
                error = ZipArchive::extractAll(tmp.filePath(QStringLiteral("k.zip")), tmp.filePath(QStringLiteral("k")),
                                               {TextEncoding::utf8, &progress, threads});
            });
            const bool held = gate.waitUntilHeld();
            progress.cancel();
            extraction.join();
            QVERIFY(held);
        }
        QCOMPARE(error, QStringLiteral("“k.zip” couldn’t be extracted because the extraction was cancelled."));
        const QStringList written = tree(tmp.filePath(QStringLiteral("k")));
        QVERIFY2(!written.isEmpty() && written.size() <= kFiles / 100, qPrintable(QString::number(written.size())));
        for (const QString &name : written)
            QCOMPARE(readFile(tmp.filePath(QStringLiteral("k/") + name)), textBytes(20, name.mid(1).chopped(4).toUInt()));
    }
};

SONVALE_TEST_MAIN(TestZipReader, QCoreApplication)
#include "tst_zip_reader.moc"
