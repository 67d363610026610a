/*
 * Checks folder listing through FilesystemManager::files and FolderListing::list against real
 * temporary folders: the order and kinds of entries, names kept byte for byte, special files and
 * links, the lines printed to the console, bounds, cancellation and removal while reading. The
 * helpers in the anonymous namespace create files from text or raw bytes, read the platform's own
 * entry order, and flatten a nested Listing into one string per item so that a whole tree compares
 * as one QStringList. Each test builds its own TemporaryFolder and checks the listing or the lines
 * captured by ConsoleCapture. Tests that change process state (permissions, the descriptor limit,
 * an environment variable) restore it before their comparisons.
 */
#include "common/SpecialFiles.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "managers/FolderListing.h"
#include "platform/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Creates an empty file, or truncates an existing one. A failed QVERIFY2 here records the failure
// and returns from this helper only, so the calling test carries on and is still reported as
// failed.
void touch(const QString &path)
{
    // The file is closed when the QFile goes out of scope, so it exists on disk once touch
    // returns.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// One line per item, depth first, as "kind name extension relative-path".
void flatten(const Listing &listing, const QString &root, QStringList &out)
{
    // Recursion is depth first, so a folder's line comes right before the lines of its contents.
    for (const FilesystemObject &item : listing) {
        // Strips the root and its slash: with root "/t/x" and path "/t/x/Sub/inner.pdf" this gives
        // "Sub/inner.pdf".
        const QString relative = item.path().mid(root.size() + 1);
        if (const FSDirectory *folder = item.asDirectory()) {
            // A folder's name must equal the last component of its path.
            QCOMPARE(folder->name, relative.section(QLatin1Char('/'), -1));
            out << QStringLiteral("dir %1").arg(relative);
            flatten(folder->files, root, out);
        } else {
            const FSFile &file = item.file();
            // A freshly listed file must not yet belong to any playback queue.
            QVERIFY(file.playbackQueueID.isEmpty());
            // Name and extension are joined by '|' so an empty extension still shows, e.g. "audio
            // B|mp3 B.mp3".
            out << QStringLiteral("%1 %2|%3 %4").arg(rawValue(file.type), file.name, file.extension, relative);
        }
    }
}

QStringList flattened(const Listing &listing, const QString &root)
{
    QStringList out;
    flatten(listing, root, out);
    return out;
}

// The order in which the file system hands out the entries of a folder.
QStringList platformOrder(const QString &folder)
{
    QStringList names;
    // readdir returns entries in the file system's own order, "." and ".." included. Callers
    // filter these out.
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    while (const dirent *e = readdir(dir))
        names << QFile::decodeName(e->d_name);
    closedir(dir);
    return names;
}

// Makes a file (or, for a name ending in "/", a folder) named by the bytes.
void make(const QByteArray &folder, const QByteArray &name)
{
    // Works in raw bytes rather than QString, so names that are not valid UTF-8 reach the file
    // system unchanged.
    const QByteArray path = folder + '/' + name;
    // A trailing slash asks for a folder. mkdir accepts the path with the slash still on it.
    if (name.endsWith('/')) {
        QCOMPARE(::mkdir(path.constData(), 0755), 0);
        return;
    }
    // O_EXCL makes the call fail if the name already exists, so two names that land on one entry
    // fail here instead of silently sharing a file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY2(fd >= 0, path.constData());
    // Writing the full path as the content lets a test open the listed path and prove it reached
    // this exact file.
    QVERIFY(::write(fd, path.constData(), size_t(path.size())) == path.size()); // each file holds its own name
    ::close(fd);
}

// The line the manager prints for each folder it reads, given the folder's URL.
QString enumerating(const QString &folderUrl)
{
    return QStringLiteral("Enumerating files in '%1'.").arg(folderUrl);
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies rows to the slot of the
// same name without that suffix.
class TestFolderListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Covers folders before files, grouping by kind, ordering by name, placeholders, and which
    // names are left out.
    void listsFoldersFirstThenFilesByKindAndName()
    {
        TemporaryFolder tmp;
        const QString root = tmp.path();
        QDir(root).mkpath(QStringLiteral("Sub"));
        QDir(root).mkpath(QStringLiteral(".cache"));
        // A folder whose name carries a known extension must still be listed as a folder.
        QDir(root).mkpath(QStringLiteral("Album.zip"));
        QDir(root).mkpath(QStringLiteral("Empty"));
        // Its only file has an unknown kind, yet the folder itself is expected in the listing,
        // just as Empty is.
        QDir(root).mkpath(QStringLiteral("Only unknown"));
        touch(root + QStringLiteral("/Only unknown/notes.docx"));
        touch(root + QStringLiteral("/Sub/inner.pdf"));
        const QStringList files = {
            QStringLiteral("B.mp3"), QStringLiteral("a.txt"), QStringLiteral("c.JPG"), QStringLiteral("notes.docx"),
            QStringLiteral(".DS_Store"), QStringLiteral("Track 10.mp3"), QStringLiteral("Track 2.mp3"),
            QStringLiteral("Zebra.mp3"), QStringLiteral("apple.mp3"), QStringLiteral("Song.MP3"),
            QStringLiteral(".Cloud.mp3.icloud"), QStringLiteral("Plain.mp3.icloud"), QStringLiteral(".hidden.mp3"),
            QStringLiteral("Deep.PDF.ICLOUD.icloud"), QStringLiteral(".icloud"), QStringLiteral("..icloud"),
            QStringLiteral("README"), QStringLiteral("dot."), QStringLiteral("z.zip"), QStringLiteral("x.heic"),
            // "e" + combining acute: composed it is U+00E9, above every ASCII letter.
            QStringLiteral("e\u0301t\u00e9.m4a"), QStringLiteral("y.wav"),
        };
        for (const QString &name : files)
            touch(root + QLatin1Char('/') + name);

        FilesystemManager manager;
        // Folders come first, each followed by its contents, then files grouped by kind in the
        // order audio, image, pdf, text, zip. Within a kind, names compare by code unit: uppercase
        // before lowercase, "Track 10" before "Track 2", and the composed é after "y". Extensions
        // appear in lower case, but names keep their case. Files of unknown kind (.docx, README,
        // "dot.", ".DS_Store", ".icloud", "..icloud") are left out. ".Cloud.mp3.icloud" is
        // resolved to Cloud.mp3, while a suffix without a leading dot stays and takes its kind
        // from the inner extension.
        const QStringList expected = {
            QStringLiteral("dir .cache"),
            QStringLiteral("dir Album.zip"),
            QStringLiteral("dir Empty"),
            QStringLiteral("dir Only unknown"),
            QStringLiteral("dir Sub"),
            QStringLiteral("pdf inner|pdf Sub/inner.pdf"),
            QStringLiteral("audio .hidden|mp3 .hidden.mp3"),
            QStringLiteral("audio B|mp3 B.mp3"),
            QStringLiteral("audio Cloud|mp3 Cloud.mp3"),
            QStringLiteral("audio Plain.mp3|icloud Plain.mp3.icloud"),
            QStringLiteral("audio Song|mp3 Song.MP3"),
            QStringLiteral("audio Track 10|mp3 Track 10.mp3"),
            QStringLiteral("audio Track 2|mp3 Track 2.mp3"),
            QStringLiteral("audio Zebra|mp3 Zebra.mp3"),
            QStringLiteral("audio apple|mp3 apple.mp3"),
            QStringLiteral("audio y|wav y.wav"),
            QStringLiteral("audio e\u0301t\u00e9|m4a e\u0301t\u00e9.m4a"),
            QStringLiteral("image c|jpg c.JPG"),
            QStringLiteral("image x|heic x.heic"),
            QStringLiteral("pdf Deep.PDF.ICLOUD|icloud Deep.PDF.ICLOUD.icloud"),
            QStringLiteral("text a|txt a.txt"),
            QStringLiteral("zip z|zip z.zip"),
        };
        QCOMPARE(flattened(manager.files(root), root), expected);
    }

    // When kind and name tie, the sort must be stable, keeping the order readdir gave.
    void filesOfOneKindAndNameKeepThePlatformOrder()
    {
        TemporaryFolder tmp;
        for (const QString &name : {QStringLiteral("a.mp3"), QStringLiteral("a.m4a"), QStringLiteral("a.wav")})
            touch(tmp.filePath(name));
        QStringList expected;
        // Only names starting with "a." are kept, which drops "." and "..". mid(2) then leaves
        // just the extension.
        for (const QString &name : platformOrder(tmp.path()))
            if (name.startsWith(QLatin1String("a.")))
                expected << QStringLiteral("audio a|%1 %2").arg(name.mid(2), name);
        FilesystemManager manager;
        QCOMPARE(flattened(manager.files(tmp.path()), tmp.path()), expected);
    }

    // One URL is printed per folder read, depth first, fully percent-encoded and ending in a
    // slash.
    void printsOneLinePerFolderReadWithItsFileUrl()
    {
        TemporaryFolder tmp;
        const QString folder = tmp.filePath(QStringLiteral("My #1 Caf\u00e9 [50%?]"));
        QDir().mkpath(folder + QStringLiteral("/Inner"));
        // The base is built with the same encoding, so characters in the temporary path itself are
        // encoded alike on both sides.
        const QString base = QUrl::fromLocalFile(tmp.path()).toString(QUrl::FullyEncoded);
        FilesystemManager manager;
        ConsoleCapture console;
        manager.files(folder);
        // Space, '#', the UTF-8 bytes of é, brackets, '%' and '?' all appear percent-encoded.
        QCOMPARE(console.lines(), QStringList({
            enumerating(base + QStringLiteral("/My%20%231%20Caf%C3%A9%20%5B50%25%3F%5D/")),
            enumerating(base + QStringLiteral("/My%20%231%20Caf%C3%A9%20%5B50%25%3F%5D/Inner/")),
        }));
    }

    // Every name is listed as its own bytes, however it looks: names that show
    // alike, or are canonically equivalent, stay apart and reach their own file.
    void namesAreListedByteForByte_data()
    {
        // Raw byte names passed to make. A trailing slash makes a folder, and a name with a slash
        // inside goes in that folder.
        QTest::addColumn<QByteArrayList>("names");
        // The expected shown texts form a multiset. They are sorted before comparing, because
        // their order depends on the platform.
        QTest::addColumn<QStringList>("shown"); // name and extension as they are shown
        QTest::newRow("byte that is not UTF-8 beside a real U+FFFD")
            << QByteArrayList{"a\xff.mp3", "a\xef\xbf\xbd.mp3"}
            << QStringList{QStringLiteral("a\ufffd|mp3"), QStringLiteral("a\ufffd|mp3")};
        QTest::newRow("three names that show alike")
            << QByteArrayList{"\xff.mp3", "\xfe.mp3", "\xef\xbf\xbd.mp3"}
            << QStringList{QStringLiteral("\ufffd|mp3"), QStringLiteral("\ufffd|mp3"), QStringLiteral("\ufffd|mp3")};
        QTest::newRow("Latin-1 name") << QByteArrayList{"caf\xe9.mp3"} << QStringList{QStringLiteral("caf\ufffd|mp3")};
        QTest::newRow("leading U+FEFF") << QByteArrayList{"\xef\xbb\xbf" "bom first.mp3", "bom first.mp3"}
                                        << QStringList{QStringLiteral("bom first|mp3"), QStringLiteral("\ufeffbom first|mp3")};
        QTest::newRow("NFC beside NFD") << QByteArrayList{"caf\xc3\xa9.mp3", "cafe\xcc\x81.mp3"}
                                        << QStringList{QStringLiteral("caf\u00e9|mp3"), QStringLiteral("cafe\u0301|mp3")};
        QTest::newRow("newline") << QByteArrayList{"two\nlines.mp3"} << QStringList{QStringLiteral("two\nlines|mp3")};
        QTest::newRow("folder with a byte that is not UTF-8")
            << QByteArrayList{"bad\xff" "dir/", "bad\xff" "dir/in\xe9.txt"}
            << QStringList{QStringLiteral("bad\ufffddir/"), QStringLiteral("in\ufffd|txt")};
    }
    // Each byte name must be listed exactly once, its listed path must convert back to the same
    // bytes, and that path must open the file that make wrote.
    void namesAreListedByteForByte()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(QStringList, shown);
        TemporaryFolder tmp;
        const QByteArray root = QFile::encodeName(tmp.path());
        QSet<QByteArray> made;
        for (const QByteArray &name : names) {
            make(root, name);
            // Paths are stored without the folder's trailing slash, to match the form in which
            // listed paths come back.
            made.insert(root + '/' + (name.endsWith('/') ? name.chopped(1) : name));
        }
        FilesystemManager manager;
        QStringList seen;
        QSet<QByteArray> listed;
        // A std::function is used so the lambda can call itself for sub-folders.
        std::function<void(const Listing &)> walk = [&](const Listing &listing) {
            for (const FilesystemObject &item : listing) {
                // nativePath turns the listed text back into bytes. Comparing these with made
                // shows the conversion loses nothing.
                const QByteArray native = PosixFiles::nativePath(item.path());
                listed.insert(native);
                if (const FSDirectory *folder = item.asDirectory()) {
                    seen << PosixFiles::displayText(folder->name) + QLatin1Char('/');
                    // The folder's own name, in bytes, must equal the last component of its native
                    // path.
                    QCOMPARE(PosixFiles::nativePath(folder->name), native.mid(native.lastIndexOf('/') + 1));
                    walk(folder->files);
                    continue;
                }
                const FSFile &file = item.file();
                seen << PosixFiles::displayText(file.name) + QLatin1Char('|') + file.extension;
                // The path reaches the very file: each holds its own name.
                QFile content;
                // Opening with ::open and the native bytes avoids a second conversion by QFile.
                // AutoCloseHandle hands the descriptor to QFile to close.
                const int fd = ::open(native.constData(), O_RDONLY);
                QVERIFY2(fd >= 0, native.constData());
                QVERIFY(content.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
                // The content is the path make wrote, so a listed path that reached a different
                // file with a similar-looking name fails here.
                QCOMPARE(content.readAll(), native);
            }
        };
        walk(manager.files(tmp.path()));
        // Set equality rules out missing entries, extra entries, and names that alike display
        // merged into one.
        QCOMPARE(listed, made);
        // Canonically equivalent names compare equal and keep the platform's order.
        seen.sort();
        shown.sort();
        QCOMPARE(seen, shown);
    }

    // A listed name and path are values of their own, whatever memory they share:
    // each ends where its text ends, an edit of one leaves the other as listed, and
    // either outlives the listing.
    void listedNamesAndPathsAreIndependentTexts()
    {
        TemporaryFolder tmp;
        const QByteArray root = QFile::encodeName(tmp.path());
        // Seven entries: three plain files, a placeholder, a file named only ".mp3", and two
        // folders.
        for (const QByteArray name : {QByteArray("Song.mp3"), QByteArray("caf\xc3\xa9 \xe6\x97\xa5.txt"),
                                      QByteArray("bad\xff.pdf"), QByteArray(".Cloud.m4a.icloud"), QByteArray(".mp3"),
                                      QByteArray("Album/"), QByteArray("\xe6\x97\xa5\xe6\x9c\xac/")})
            make(root, name);
        const QString prefix = tmp.path() + QLatin1Char('/');
        QStringList names, paths; // deep copies, as listed
        QStringList kept;         // copies of the listing's own texts
        {
            FilesystemManager manager;
            Listing listing = manager.files(tmp.path());
            // All seven are expected, ".mp3" included. Its name is empty, as the sorted list at
            // the end shows.
            QCOMPARE(listing.size(), size_t(7));
            for (FilesystemObject &item : listing) {
                const QString name = item.name();
                const QString path = item.path();
                // The path ends in the name (the file's with its extension, the
                // placeholder's without its dots).
                QVERIFY2(path.startsWith(prefix) && path.mid(prefix.size()).startsWith(name), qPrintable(path));
                // The text must be followed by a terminating zero, even where it may share memory
                // with other text.
                QCOMPARE(name.utf16()[name.size()], u'\0');
                QCOMPARE(path.utf16()[path.size()], u'\0');
                // Building from pointer and size forces a deep copy that no later edit can reach.
                names << QString(name.constData(), name.size());
                paths << QString(path.constData(), path.size());
                // These are ordinary shared copies. The loop at the end checks that the edits and
                // the end of the listing left them unchanged.
                kept << name << path;
                // Renaming must not change the path, and the next step checks the reverse.
                item.setName(name + QStringLiteral(" (2)"));
                QCOMPARE(item.path(), path);
                item.setPath(path + QStringLiteral(".old"));
                QCOMPARE(item.name(), name + QStringLiteral(" (2)"));
                if (item.isFile()) {
                    FSFile &file = item.file();
                    // Editing the FSFile's own strings in place must likewise leave its name and
                    // path apart from each other.
                    file.name.append(u'x'); // in place where the memory allows
                    QCOMPARE(file.path, path + QStringLiteral(".old"));
                    // Removes the ".old" added above before appending more.
                    file.path.chop(4);
                    file.path.append(QStringLiteral("/more"));
                    QCOMPARE(file.name, name + QStringLiteral(" (2)x"));
                }
            }
        }
        // By now the manager and the listing are destroyed. Each kept copy must still equal its
        // deep copy, so neither the edits nor the destruction reached it.
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(kept[2 * i], names[i]);
            QCOMPARE(kept[2 * i + 1], paths[i]);
        }
        // After sorting, the empty name of ".mp3" comes first. The placeholder shows as "Cloud",
        // with its dots and suffix gone.
        names.sort();
        QCOMPARE(names, QStringList({QString(), QStringLiteral("Album"), QStringLiteral("Cloud"), QStringLiteral("Song"),
                                     QStringLiteral("bad") + QChar(0xDCFF), QStringLiteral("caf\u00e9 \u65e5"),
                                     QStringLiteral("\u65e5\u672c")}));
    }

    // The console line must show the byte that is not UTF-8 in the folder name percent-encoded as
    // %FF.
    void folderLineShowsTheBytesOfItsName()
    {
        TemporaryFolder tmp;
        const QByteArray root = QFile::encodeName(tmp.path());
        make(root, "bad\xff" "dir/");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.files(tmp.path());
        const QString base = QUrl::fromLocalFile(tmp.path()).toString(QUrl::FullyEncoded);
        QCOMPARE(console.lines(), QStringList({enumerating(base + QLatin1Char('/')), enumerating(base + QStringLiteral("/bad%FFdir/"))}));
    }

    // FIFOs, sockets and devices are left out: opening one would refuse or wait for
    // ever. Links are listed as they are, never followed (opening refuses them).
    void specialFilesAreLeftOut_data()
    {
        QTest::addColumn<SpecialFiles::Kind>("kind");
        QTest::addColumn<bool>("listed");
        using SpecialFiles::Kind;
        // Device, dangling and looping links are expected in the listing. The FIFO, the socket and
        // the device node itself are not.
        for (const auto &[kind, listed] : {std::pair{Kind::fifo, false}, {Kind::socket, false}, {Kind::deviceNode, false},
                                           {Kind::deviceLink, true}, {Kind::danglingLink, true}, {Kind::linkLoop, true}})
            QTest::newRow(SpecialFiles::name(kind)) << kind << listed;
    }
    void specialFilesAreLeftOut()
    {
        QFETCH(SpecialFiles::Kind, kind);
        QFETCH(bool, listed);
        TemporaryFolder tmp;
        touch(tmp.filePath(QStringLiteral("song.mp3")));
        // An empty reason means the special file was made. Anything else, such as a platform or
        // permission refusal, is the reason the row is skipped.
        const QString why = SpecialFiles::make(kind, QFile::encodeName(tmp.filePath(QStringLiteral("special.mp3"))));
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        FilesystemManager manager;
        // The special file is named special.mp3 so that, when it is listed, it has a known kind
        // and shows up.
        QStringList expected{QStringLiteral("audio song|mp3 song.mp3")};
        if (listed)
            expected.append(QStringLiteral("audio special|mp3 special.mp3"));
        QCOMPARE(flattened(manager.files(tmp.path()), tmp.path()), expected);
    }

    // With no folder argument, files() lists the manager's directory, which by default is the
    // documents folder.
    void listsTheBrowsedRootWithoutAFolder()
    {
        FilesystemManager manager;
        QVERIFY(manager.documentsDirectoryURL());
        QCOMPARE(manager.directory(), manager.documentsDirectoryURL());
        touch(*manager.documentsDirectoryURL() + QStringLiteral("/Root.mp3"));
        ConsoleCapture console;
        const Listing listing = manager.files();
        // The test expects the documents folder to hold only Root.mp3 in the test environment.
        QCOMPARE(listing.size(), size_t(1));
        QCOMPARE(listing.front().path(), *manager.documentsDirectoryURL() + QStringLiteral("/Root.mp3"));
        QCOMPARE(console.lines(),
                 QStringList(enumerating(QUrl::fromLocalFile(*manager.documentsDirectoryURL() + QLatin1Char('/'))
                                             .toString(QUrl::FullyEncoded))));
    }

    void missingFolderOrNoneListsEmpty_data()
    {
        QTest::addColumn<bool>("withDirectory");
        QTest::newRow("no such folder") << true;
        QTest::newRow("no folder at all") << false;
    }
    void missingFolderOrNoneListsEmpty()
    {
        QFETCH(bool, withDirectory);
        FilesystemManager manager;
        TemporaryFolder tmp;
        const QString missing = tmp.filePath(QStringLiteral("gone"));
        // Passing std::nullopt leaves the manager with no directory at all, as opposed to one that
        // does not exist.
        manager.setDirectory(withDirectory ? std::optional<QString>(missing) : std::nullopt);
        ConsoleCapture console;
        QVERIFY(manager.files().empty());
        // A missing folder is still announced with its URL and a trailing slash. With no folder,
        // the URL text is empty.
        const QString expected = withDirectory ? QUrl::fromLocalFile(missing + QLatin1Char('/')).toString() : QString();
        QCOMPARE(console.lines(), QStringList(enumerating(expected)));
    }

    // Listing a regular file yields nothing and prints two lines: the folder line, then the
    // reason.
    void folderThatCannotBeListedIsPrintedAndEmpty()
    {
        TemporaryFolder tmp;
        touch(tmp.filePath(QStringLiteral("file.mp3")));
        FilesystemManager manager;
        ConsoleCapture console;
        QVERIFY(manager.files(tmp.filePath(QStringLiteral("file.mp3"))).empty());
        QCOMPARE(console.lines().size(), 2);
        QCOMPARE(console.lines().at(1), QStringLiteral("“file.mp3” couldn’t be opened because it isn’t a folder."));
    }

    // A sub-folder that cannot be opened still appears, with no files, and the
    // reason is printed. Refused permission does not bind the super-user, so the
    // descriptor limit stands in for it there.
    void unreadableSubFolderStaysListedWithNoFiles_data()
    {
        QTest::addColumn<bool>("byPermission");
        QTest::newRow("permission") << true;
        QTest::newRow("no descriptor left") << false;
    }
    void unreadableSubFolderStaysListedWithNoFiles()
    {
        QFETCH(bool, byPermission);
        // Root ignores permission bits, so that row cannot fail to open and is skipped.
        if (byPermission && geteuid() == 0)
            QSKIP("permissions do not bind the super-user");
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Locked"));
        touch(tmp.filePath(QStringLiteral("Locked/in.mp3")));
        FilesystemManager manager;
        ConsoleCapture console;
        Listing listing;
        QString reason;
        if (byPermission) {
            // No permissions at all, so Locked cannot be opened.
            QFile::setPermissions(tmp.filePath(QStringLiteral("Locked")), QFileDevice::Permissions());
            listing = manager.files(tmp.path());
            // Owner rights are restored before any comparison, so TemporaryFolder can still remove
            // Locked.
            QFile::setPermissions(tmp.filePath(QStringLiteral("Locked")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            reason = QStringLiteral("“Locked” couldn’t be opened because you don’t have permission to access it.");
        } else {
            // Room for the listed folder's descriptor and none for the sub-folder's.
            const int first = dup(0);
            close(first);
            rlimit saved{};
            getrlimit(RLIMIT_NOFILE, &saved);
            rlimit tight = saved;
            tight.rlim_cur = rlim_t(first + 1);
            setrlimit(RLIMIT_NOFILE, &tight);
            listing = manager.files(tmp.path());
            // The limit is restored before any comparison, so a failure cannot leave the process
            // short of descriptors.
            setrlimit(RLIMIT_NOFILE, &saved);
            reason = QStringLiteral("“Locked” couldn’t be opened: Too many open files.");
        }
        // Locked is listed, but in.mp3 is not.
        QCOMPARE(flattened(listing, tmp.path()), QStringList(QStringLiteral("dir Locked")));
        // Three lines are printed, the last being the reason Locked could not be opened.
        QCOMPARE(console.lines().size(), 3);
        QCOMPARE(console.lines().last(), reason);
    }

    // Links are never entered. A link with a known extension is listed as a file even when it
    // points to a folder, and one with no extension is left out.
    void symbolicLinksAreNeverFollowed()
    {
        TemporaryFolder tmp;
        const QString root = tmp.path();
        QDir(root).mkpath(QStringLiteral("Real"));
        touch(root + QStringLiteral("/Real/song.mp3"));
        // A loop through the parent, a folder link without extension, a folder link
        // with a known extension, a file link, a dangling link.
        QVERIFY(QFile::link(QStringLiteral(".."), root + QStringLiteral("/Real/loop")));
        QVERIFY(QFile::link(root + QStringLiteral("/Real"), root + QStringLiteral("/FolderLink")));
        QVERIFY(QFile::link(root + QStringLiteral("/Real"), root + QStringLiteral("/Linked.zip")));
        QVERIFY(QFile::link(root + QStringLiteral("/Real/song.mp3"), root + QStringLiteral("/song-link.mp3")));
        QVERIFY(QFile::link(root + QStringLiteral("/nowhere.txt"), root + QStringLiteral("/dangling.txt")));
        FilesystemManager manager;
        ConsoleCapture console;
        // loop and FolderLink have no extension and are left out. Linked.zip appears as a zip
        // file, not as a folder.
        QCOMPARE(flattened(manager.files(root), root), QStringList({
            QStringLiteral("dir Real"),
            QStringLiteral("audio song|mp3 Real/song.mp3"),
            QStringLiteral("audio song-link|mp3 song-link.mp3"),
            QStringLiteral("text dangling|txt dangling.txt"),
            QStringLiteral("zip Linked|zip Linked.zip"),
        }));
        // Only two folders are read, so neither the loop nor any folder link was entered.
        QCOMPARE(console.lines().size(), 2); // the root and Real
    }

    void kindAndPlaceholderOfAPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QString>("kind");
        // Placeholders resolve only with a leading dot, a lower-case ".icloud" suffix, and
        // something left between them. The kind still comes from the inner extension whatever the
        // suffix's case.
        QTest::newRow("plain") << "/m/Song.mp3" << "/m/Song.mp3" << "audio";
        QTest::newRow("placeholder") << "/m/.Song.mp3.icloud" << "/m/Song.mp3" << "audio";
        QTest::newRow("no leading dot") << "/m/Song.mp3.icloud" << "/m/Song.mp3.icloud" << "audio";
        QTest::newRow("upper case suffix is no placeholder") << "/m/.Song.mp3.ICLOUD" << "/m/.Song.mp3.ICLOUD" << "audio";
        QTest::newRow("nothing left") << "/m/..icloud" << "/m/..icloud" << "";
        QTest::newRow("only the suffix") << "/m/.icloud" << "/m/.icloud" << "";
        // A dot followed by a combining mark does not count as the leading dot, so the path stays
        // as it is, but its kind is still text.
        QTest::newRow("dot joined by a mark") << QStringLiteral("/m/.\u0301x.txt.icloud")
                                              << QStringLiteral("/m/.\u0301x.txt.icloud") << "text";
        QTest::newRow("unknown") << "/m/notes.docx" << "/m/notes.docx" << "";
        QTest::newRow("no extension") << "/m/README" << "/m/README" << "";
        QTest::newRow("dotted I is not i") << QStringLiteral("/m/a.z\u0130p") << QStringLiteral("/m/a.z\u0130p") << "";
        QTest::newRow("tiff") << "/m/scan.TIFF" << "/m/scan.TIFF" << "image";
        QTest::newRow("alac") << "/m/x.alac" << "/m/x.alac" << "audio";
    }
    void kindAndPlaceholderOfAPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QFETCH(QString, kind);
        QCOMPARE(FilesystemManager::resolvedPlaceholderURL(path), resolved);
        const std::optional<FileType> type = FilesystemManager::fileType(path);
        // An empty kind stands for std::nullopt.
        QCOMPARE(type ? rawValue(*type) : QString(), kind);
    }

    // A bounded listing is whole or none: within the bound it is the listing, every
    // line printed; one entry past it and it ends, printing only the folder's line.
    void aBoundedListingIsWholeOrNone_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("whole");
        // Six entries: Sub, a.mp3, b.txt, c.docx, Sub/inner.pdf, Sub/x.docx.
        QTest::newRow("every entry") << 6 << true;
        QTest::newRow("one short, in the sub-folder") << 5 << false;
        QTest::newRow("one short, in the folder") << 3 << false;
        QTest::newRow("none") << 0 << false;
        QTest::newRow("no bound") << -1 << true;
    }
    void aBoundedListingIsWholeOrNone()
    {
        QFETCH(int, bound);
        QFETCH(bool, whole);
        TemporaryFolder tmp;
        const QString root = tmp.path();
        QDir(root).mkpath(QStringLiteral("Sub"));
        for (const char *name : {"a.mp3", "b.txt", "c.docx", "Sub/inner.pdf", "Sub/x.docx"})
            touch(root + QLatin1Char('/') + QLatin1String(name));
        FilesystemManager manager;
        ConsoleCapture console;
        // The manager's listing and console lines serve as the reference. The console is cleared
        // before the bounded run.
        const QStringList expected = flattened(manager.files(root), root);
        const QStringList lines = console.lines();
        console.clear();
        FolderListing::Control control;
        control.mostEntries = bound;
        const std::optional<Listing> listing = FolderListing::list(root, control);
        QCOMPARE(listing.has_value(), whole);
        if (whole) {
            QCOMPARE(flattened(*listing, root), expected);
            QCOMPARE(console.lines(), lines);
        } else {
            // For every failing bound, even one passed inside Sub, only the root folder's line is
            // expected.
            QCOMPARE(console.lines(), lines.mid(0, 1));
        }
    }

    // afterReading runs once a folder's entries have been read. Setting cancelled on the first
    // call must end the listing with std::nullopt, even though Sub and Deeper remain.
    void aCancelledListingEndsWithNone()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Sub/Deeper"));
        touch(tmp.filePath(QStringLiteral("Sub/Deeper/a.mp3")));
        std::atomic<bool> cancelled{false};
        FolderListing::Control control;
        control.cancelled = &cancelled;
        control.afterReading = [&](const QString &) { cancelled = true; };
        QVERIFY(!FolderListing::list(tmp.path(), control));
    }

    // Removed after its entries were read (and before its sub-folder was): nothing
    // of what was read is listed, rather than files that are gone.
    void aFolderRemovedWhileItIsReadListsEmpty()
    {
        TemporaryFolder tmp;
        const QString folder = tmp.filePath(QStringLiteral("Going"));
        QDir(folder).mkpath(QStringLiteral("Inner"));
        for (const char *name : {"a.mp3", "b.mp3", "Inner/c.mp3"})
            touch(folder + QLatin1Char('/') + QLatin1String(name));
        FolderListing::Control control;
        // The folder is removed only once its own entries are in hand, before its sub-folder is
        // read.
        control.afterReading = [&](const QString &read) {
            if (read == folder)
                QVERIFY(QDir(folder).removeRecursively());
        };
        const std::optional<Listing> listing = FolderListing::list(folder, control);
        // A listing is still returned, not std::nullopt, but it must hold nothing.
        QVERIFY(listing);
        QVERIFY(listing->empty());
    }

    void cloudDocumentsFolderFollowsTheContainer()
    {
        TemporaryFolder container;
        // SONVALE_CLOUD_CONTAINER names the container folder for the manager constructed below.
        qputenv("SONVALE_CLOUD_CONTAINER", QFile::encodeName(container.path()));
        {
            FilesystemManager manager;
            // The cloud documents folder is the container's "Documents", yet the manager must not
            // create it.
            QCOMPARE(manager.cloudDocumentsDirectoryURL(), std::optional<QString>(container.path() + QStringLiteral("/Documents")));
            QVERIFY(!QFileInfo::exists(container.path() + QStringLiteral("/Documents")));
        }
        // The variable is removed before a second manager is built, and that manager must report
        // no cloud folder.
        qunsetenv("SONVALE_CLOUD_CONTAINER");
        FilesystemManager manager;
        QVERIFY(!manager.cloudDocumentsDirectoryURL());
    }
};

SONVALE_TEST_MAIN(TestFolderListing, QCoreApplication)
#include "tst_folder_listing.moc"
