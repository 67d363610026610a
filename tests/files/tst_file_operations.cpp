#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "platform/Bundle.h"
#include "platform/PosixFiles.h"
#include "zip_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FSFile listedFile(const QString &folder, const QString &name, const QString &extension)
{
    return FSFile{name, extension, folder + QLatin1Char('/') + name + QLatin1Char('.') + extension, FileType::audio, {}};
}

// Names in a folder, with "/" after folders and "@" after links, sorted.
QStringList contents(const QString &folder)
{
    QStringList out;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                           | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos)
        out << info.fileName() + (info.isSymLink() ? QStringLiteral("@") : info.isDir() ? QStringLiteral("/") : QString());
    return out;
}

// Makes a file holding its own path, or a folder for a name ending in "/".
void makeItem(const QByteArray &path)
{
    if (path.endsWith('/')) {
        QCOMPARE(::mkdir(path.constData(), 0755), 0);
        return;
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QVERIFY(::write(fd, path.constData(), size_t(path.size())) == path.size());
    ::close(fd);
}

QByteArray contentAt(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return file.readAll();
}

bool existsAt(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// An item made immutable (chattr +i) while this lives: no one, the super-user
// included, may then change, rename or remove it, or what a folder so marked holds.
class Locked
{
public:
    explicit Locked(const QString &path) : m_path(QFile::encodeName(path)) { m_done = set(true); }
    ~Locked()
    {
        if (m_done)
            set(false);
    }
    bool done() const { return m_done; }

private:
    bool set(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }
    QByteArray m_path;
    bool m_done = false;
};

// A volume of its own (tmpfs), mounted in a mount namespace private to this
// process, so that nothing of it outlives the test whatever happens.
class Volume
{
public:
    // Why volumes cannot be mounted here, or "".
    static QString unavailable()
    {
        static const QString why = [] {
            if (::unshare(CLONE_NEWNS) != 0
                || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return QStringLiteral("no mount namespace of our own: %1").arg(qt_error_string(errno));
            return QString();
        }();
        return why;
    }
    explicit Volume(const QString &path) : m_path(QFile::encodeName(path))
    {
        ::mkdir(m_path.constData(), 0755);
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~Volume()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renameFileKeepsTheListedExtension()
    {
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("Song.MP3")), "audio");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.renameFile(FSFile{QStringLiteral("Song"), QStringLiteral("mp3"), tmp.filePath(QStringLiteral("Song.MP3")),
                                  FileType::audio, {}},
                           QStringLiteral("Tune"));
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(contents(tmp.path()), QStringList(QStringLiteral("Tune.mp3")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Tune.mp3"))), QByteArray("audio"));
    }

    void renameFileHandlesUrlCharactersAndEmptyNames_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("result");
        QTest::newRow("url characters") << "a #1?" << "b%20 #2?" << "b%20 #2?.mp3";
        QTest::newRow("empty name gives a hidden file") << "Song" << "" << ".mp3";
        QTest::newRow("spaces kept") << "Song" << " Tune " << " Tune .mp3";
    }
    void renameFileHandlesUrlCharactersAndEmptyNames()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, result);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(from + QStringLiteral(".mp3")), "x");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.renameFile(listedFile(tmp.path(), from, QStringLiteral("mp3")), to);
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(contents(tmp.path()), QStringList(result));
    }

    // A rename that would replace something, leave the folder, or cannot be named
    // is refused: the line is printed and nothing changes.
    void renameFileRefusals_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("description");
        QTest::newRow("existing name") << "Other" << "“Song.mp3” couldn’t be moved because an item with the same name already exists.";
        QTest::newRow("same name") << "Song" << "“Song.mp3” couldn’t be moved because an item with the same name already exists.";
        QTest::newRow("slash") << "../Song" << "“Song.mp3” couldn’t be renamed because “../Song” isn’t a valid name.";
        QTest::newRow("dot dot") << ".." << "“Song.mp3” couldn’t be renamed because “..” isn’t a valid name.";
        QTest::newRow("dot") << "." << "“Song.mp3” couldn’t be renamed because “.” isn’t a valid name.";
        const QString nul = QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("nul") << nul << QStringLiteral("“Song.mp3” couldn’t be renamed because “") + nul + QStringLiteral("” isn’t a valid name.");
    }
    void renameFileRefusals()
    {
        QFETCH(QString, newName);
        QFETCH(QString, description);
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("inner"));
        writeFile(tmp.filePath(QStringLiteral("inner/Song.mp3")), "song");
        writeFile(tmp.filePath(QStringLiteral("inner/Other.mp3")), "other");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.renameFile(listedFile(tmp.filePath(QStringLiteral("inner")), QStringLiteral("Song"), QStringLiteral("mp3")),
                           newName);
        QCOMPARE(console.lines(), QStringList(QStringLiteral("Error occurred while renaming file: ") + description));
        QCOMPARE(contents(tmp.path()), QStringList(QStringLiteral("inner/")));
        QCOMPARE(contents(tmp.filePath(QStringLiteral("inner"))),
                 QStringList({QStringLiteral("Other.mp3"), QStringLiteral("Song.mp3")}));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("inner/Song.mp3"))), QByteArray("song"));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("inner/Other.mp3"))), QByteArray("other"));
    }

    void renamingAPlaceholderNotDownloadedFails()
    {
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral(".Song.mp3.icloud")), "");
        FilesystemManager manager;
        const Listing listing = manager.files(tmp.path());
        QCOMPARE(listing.size(), size_t(1));
        ConsoleCapture console;
        manager.renameFile(listing.front().file(), QStringLiteral("Tune"));
        QCOMPARE(console.lines(), QStringList(QStringLiteral("Error occurred while renaming file: "
                                                             "“Song.mp3” couldn’t be moved because it doesn’t exist.")));
        QCOMPARE(contents(tmp.path()), QStringList(QStringLiteral(".Song.mp3.icloud")));
    }

    void renameDirectoryMovesTheWholeTree()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Albums/One"));
        writeFile(tmp.filePath(QStringLiteral("Albums/One/a.mp3")), "a");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.renameDirectory(tmp.filePath(QStringLiteral("Albums")), QStringLiteral("Music"));
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(contents(tmp.path()), QStringList(QStringLiteral("Music/")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Music/One/a.mp3"))), QByteArray("a"));
    }

    void renameDirectoryRefusals_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("description");
        // rename(2) would put a folder in place of an empty one: never.
        QTest::newRow("empty folder of that name") << "Empty" << "“Albums” couldn’t be moved because an item with the same name already exists.";
        QTest::newRow("file of that name") << "file" << "“Albums” couldn’t be moved because an item with the same name already exists.";
        QTest::newRow("slash") << "Empty/Albums" << "“Albums” couldn’t be renamed because “Empty/Albums” isn’t a valid name.";
        QTest::newRow("dot dot") << ".." << "“Albums” couldn’t be renamed because “..” isn’t a valid name.";
        QTest::newRow("empty") << "" << "“Albums” couldn’t be renamed because “” isn’t a valid name.";
    }
    void renameDirectoryRefusals()
    {
        QFETCH(QString, newName);
        QFETCH(QString, description);
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Albums"));
        QDir(tmp.path()).mkpath(QStringLiteral("Empty"));
        writeFile(tmp.filePath(QStringLiteral("Albums/a.mp3")), "a");
        writeFile(tmp.filePath(QStringLiteral("file")), "f");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.renameDirectory(tmp.filePath(QStringLiteral("Albums")), newName);
        QCOMPARE(console.lines(), QStringList(QStringLiteral("Error occurred while renaming directory: ") + description));
        QCOMPARE(contents(tmp.path()), QStringList({QStringLiteral("Albums/"), QStringLiteral("Empty/"), QStringLiteral("file")}));
        QCOMPARE(contents(tmp.filePath(QStringLiteral("Albums"))), QStringList(QStringLiteral("a.mp3")));
        QVERIFY(contents(tmp.filePath(QStringLiteral("Empty"))).isEmpty());
    }

    void deleteRemovesFilesAndWholeFolders()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Tree/a/b"));
        writeFile(tmp.filePath(QStringLiteral("Tree/a/b/deep.mp3")), "x");
        writeFile(tmp.filePath(QStringLiteral("Tree/.hidden")), "x");
        writeFile(tmp.filePath(QStringLiteral("song.mp3")), "x");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.deleteItem(FSDirectory{QStringLiteral("Tree"), tmp.filePath(QStringLiteral("Tree")), {}});
        manager.deleteItem(listedFile(tmp.path(), QStringLiteral("song"), QStringLiteral("mp3")));
        QVERIFY(console.lines().isEmpty());
        QVERIFY(contents(tmp.path()).isEmpty());

        manager.deleteItem(listedFile(tmp.path(), QStringLiteral("song"), QStringLiteral("mp3")));
        QCOMPARE(console.lines(), QStringList(QStringLiteral("Error occurred while deleting file: "
                                                             "“song.mp3” couldn’t be removed because it doesn’t exist.")));
    }

    // Deleting a link removes the link; a folder holding links is removed without
    // touching what they point to.
    void deleteNeverFollowsLinks()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Outside/keep"));
        writeFile(tmp.filePath(QStringLiteral("Outside/keep/precious.mp3")), "precious");
        QDir(tmp.path()).mkpath(QStringLiteral("Folder"));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Outside")), tmp.filePath(QStringLiteral("Link to outside"))));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Outside")), tmp.filePath(QStringLiteral("Folder/inner link"))));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Outside/keep/precious.mp3")),
                            tmp.filePath(QStringLiteral("Folder/file link.mp3"))));
        FilesystemManager manager;
        ConsoleCapture console;
        manager.deleteItem(FSDirectory{QStringLiteral("Link to outside"), tmp.filePath(QStringLiteral("Link to outside")), {}});
        manager.deleteItem(FSDirectory{QStringLiteral("Folder"), tmp.filePath(QStringLiteral("Folder")), {}});
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(contents(tmp.path()), QStringList(QStringLiteral("Outside/")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Outside/keep/precious.mp3"))), QByteArray("precious"));
    }

    // The same for the delete of a screen: a link is counted as itself, not as what it
    // points to (one link goes at once), and a folder too big to go at once goes on a
    // work thread without following the links it holds.
    void screenDeleteNeverFollowsLinks()
    {
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Outside/keep"));
        writeFile(tmp.filePath(QStringLiteral("Outside/keep/precious.mp3")), "precious");
        QDir(tmp.path()).mkpath(QStringLiteral("Folder"));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Outside")), tmp.filePath(QStringLiteral("Link to outside"))));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Outside")), tmp.filePath(QStringLiteral("Folder/inner link"))));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Outside/keep")), tmp.filePath(QStringLiteral("Folder/keep link"))));
        FilesystemManager manager;
        manager.setRemovedAtOnce(1);
        ConsoleCapture console;
        QStringList outcomes;
        manager.deleteItem(FSDirectory{QStringLiteral("Link to outside"), tmp.filePath(QStringLiteral("Link to outside")), {}},
                           &manager, [&](const QString &failure) { outcomes << "link:" + failure; });
        QCOMPARE(outcomes, QStringList("link:"));
        QSignalSpy deletions(&manager, &FilesystemManager::deletionsChanged);
        manager.deleteItem(FSDirectory{QStringLiteral("Folder"), tmp.filePath(QStringLiteral("Folder")), {}}, &manager,
                           [&](const QString &failure) { outcomes << "folder:" + failure; });
        QVERIFY(manager.isDeleting(tmp.path()));
        QTRY_COMPARE(outcomes, (QStringList{"link:", "folder:"}));
        QCOMPARE(deletions.count(), 2);
        QVERIFY(!manager.isDeleting(tmp.path()));
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(contents(tmp.path()), QStringList(QStringLiteral("Outside/")));
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Outside/keep/precious.mp3"))), QByteArray("precious"));
    }

    // Rename and delete reach exactly the item shown, whatever the bytes of its
    // name, and never a sibling whose name shows alike or is canonically equivalent.
    void actionsReachExactlyTheirItem_data()
    {
        QTest::addColumn<QByteArray>("target"); // a folder when it ends in "/"
        QTest::addColumn<QByteArrayList>("siblings");
        QTest::addColumn<bool>("rename"); // else delete
        const QList<std::pair<const char *, std::pair<QByteArray, QByteArrayList>>> cases = {
            {"byte that is not UTF-8 beside a real U+FFFD", {"a\xff.mp3", {"a\xef\xbf\xbd.mp3"}}},
            {"three names that show alike", {"\xfe.mp3", {"\xff.mp3", "\xef\xbf\xbd.mp3"}}},
            {"Latin-1 name beside its UTF-8 twin", {"caf\xe9.mp3", {"caf\xc3\xa9.mp3"}}},
            {"leading U+FEFF", {"\xef\xbb\xbf" "bom first.mp3", {"bom first.mp3"}}},
            {"NFD beside NFC", {"cafe\xcc\x81.mp3", {"caf\xc3\xa9.mp3"}}},
            {"NFC beside NFD", {"caf\xc3\xa9.mp3", {"cafe\xcc\x81.mp3"}}},
            {"newline", {"two\nlines.mp3", {"two.mp3", "lines.mp3"}}},
            {"folder with a byte that is not UTF-8", {"bad\xff" "dir/", {"bad\xef\xbf\xbd" "dir/"}}},
        };
        for (const auto &[name, item] : cases) {
            QTest::addRow("rename, %s", name) << item.first << item.second << true;
            QTest::addRow("delete, %s", name) << item.first << item.second << false;
        }
    }
    void actionsReachExactlyTheirItem()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArrayList, siblings);
        QFETCH(bool, rename);
        TemporaryFolder tmp;
        const QByteArray root = QFile::encodeName(tmp.path()) + '/';
        const bool folder = target.endsWith('/');
        makeItem(root + target);
        for (const QByteArray &sibling : siblings)
            makeItem(root + sibling);
        const QByteArray targetPath = root + (folder ? target.chopped(1) : target);

        FilesystemManager manager;
        const Listing listing = manager.files(tmp.path());
        const auto shown = std::find_if(listing.begin(), listing.end(), [&](const FilesystemObject &item) {
            return PosixFiles::nativePath(item.path()) == targetPath;
        });
        QVERIFY(shown != listing.end());
        QCOMPARE(listing.size(), size_t(1 + siblings.size()));

        ConsoleCapture console;
        QByteArray renamed;
        if (!rename) {
            manager.deleteItem(*shown);
        } else if (folder) {
            manager.renameDirectory(shown->path(), QStringLiteral("renamed"));
            renamed = root + "renamed";
        } else {
            manager.renameFile(shown->file(), QStringLiteral("renamed"));
            renamed = root + "renamed.mp3";
        }
        QVERIFY2(console.lines().isEmpty(), qPrintable(console.lines().join(QLatin1Char('\n'))));
        QVERIFY(!existsAt(targetPath));
        if (rename)
            QCOMPARE(folder ? QByteArray(existsAt(renamed) ? "folder" : "") : contentAt(renamed),
                     folder ? QByteArray("folder") : targetPath);
        for (const QByteArray &sibling : siblings) {
            if (sibling.endsWith('/'))
                QVERIFY(existsAt(root + sibling));
            else
                QCOMPARE(contentAt(root + sibling), root + sibling);
        }
    }

    // What stops a rename or a removal is named as it is: a locked item (or a
    // locked folder holding it), a read-only volume, a mount point.
    void failureLinesNameTheRealCause_data()
    {
        QTest::addColumn<QString>("action");  // "delete", "rename file", "rename folder"
        QTest::addColumn<QString>("item");    // relative to the test's folder
        QTest::addColumn<QString>("locked");  // made immutable, or ""
        QTest::addColumn<QString>("volume");  // "read-only": Volume is read-only; "mounted": Volume is mounted
        QTest::addColumn<QString>("line");
        const QString deleting = QStringLiteral("Error occurred while deleting file: ");
        const QString renamingFile = QStringLiteral("Error occurred while renaming file: ");
        const QString renamingFolder = QStringLiteral("Error occurred while renaming directory: ");
        QTest::newRow("folder holding a locked file")
            << "delete" << "Folder" << "Folder/inner/song.mp3" << ""
            << deleting + "“Folder” couldn’t be removed: “inner/song.mp3” inside it couldn’t be removed because it is locked.";
        QTest::newRow("folder holding a locked folder")
            << "delete" << "Folder" << "Folder/inner" << ""
            << deleting + "“Folder” couldn’t be removed: “inner” inside it couldn’t be removed because it is locked.";
        QTest::newRow("locked folder") << "delete" << "Folder/inner" << "Folder/inner" << ""
                                       << deleting + "“inner” couldn’t be removed because it is locked.";
        QTest::newRow("locked file") << "delete" << "Folder/inner/song.mp3" << "Folder/inner/song.mp3" << ""
                                     << deleting + "“song.mp3” couldn’t be removed because it is locked.";
        QTest::newRow("file in a locked folder")
            << "delete" << "Folder/inner/song.mp3" << "Folder/inner" << ""
            << deleting + "“song.mp3” couldn’t be removed because the folder holding it is locked.";
        QTest::newRow("rename a locked file") << "rename file" << "Folder/inner/song.mp3" << "Folder/inner/song.mp3" << ""
                                              << renamingFile + "“song.mp3” couldn’t be moved because it is locked.";
        QTest::newRow("rename in a locked folder")
            << "rename file" << "Folder/inner/song.mp3" << "Folder/inner" << ""
            << renamingFile + "“song.mp3” couldn’t be moved because the folder holding it is locked.";
        QTest::newRow("rename a locked folder") << "rename folder" << "Folder/inner" << "Folder/inner" << ""
                                                << renamingFolder + "“inner” couldn’t be moved because it is locked.";
        QTest::newRow("delete on a read-only volume") << "delete" << "Volume/song.mp3" << "" << "read-only"
                                                      << deleting + "“song.mp3” couldn’t be removed because the volume is read-only.";
        QTest::newRow("rename on a read-only volume")
            << "rename file" << "Volume/song.mp3" << "" << "read-only"
            << renamingFile + "“song.mp3” couldn’t be moved because the volume is read-only.";
        QTest::newRow("rename a mount point")
            << "rename folder" << "Volume" << "" << "mounted"
            << renamingFolder + "“Volume” couldn’t be moved because the system is using it (a volume may be mounted there).";
    }
    void failureLinesNameTheRealCause()
    {
        QFETCH(QString, action);
        QFETCH(QString, item);
        QFETCH(QString, locked);
        QFETCH(QString, volume);
        QFETCH(QString, line);
        TemporaryFolder tmp;
        QDir(tmp.path()).mkpath(QStringLiteral("Folder/inner"));
        writeFile(tmp.filePath(QStringLiteral("Folder/other.mp3")), "other");
        writeFile(tmp.filePath(QStringLiteral("Folder/inner/song.mp3")), "song");
        std::optional<Volume> mounted;
        if (!volume.isEmpty()) {
            if (const QString why = Volume::unavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
            mounted.emplace(tmp.filePath(QStringLiteral("Volume")));
            if (!mounted->mounted())
                QSKIP("tmpfs cannot be mounted here");
            writeFile(tmp.filePath(QStringLiteral("Volume/song.mp3")), "song");
            if (volume == QLatin1String("read-only") && !mounted->makeReadOnly())
                QSKIP("the volume cannot be made read-only here");
        }
        std::optional<Locked> lock;
        if (!locked.isEmpty()) {
            lock.emplace(tmp.filePath(locked));
            if (!lock->done())
                QSKIP("this file system, or this user, cannot make items immutable (chattr +i)");
        }

        FilesystemManager manager;
        ConsoleCapture console;
        const QString path = tmp.filePath(item);
        const QString name = QFileInfo(path).fileName();
        if (action == QLatin1String("delete"))
            manager.deleteItem(FSDirectory{name, path, {}});
        else if (action == QLatin1String("rename file"))
            manager.renameFile(FSFile{QFileInfo(path).completeBaseName(), QStringLiteral("mp3"), path, FileType::audio, {}},
                               QStringLiteral("Tune"));
        else
            manager.renameDirectory(path, QStringLiteral("Renamed"));
        QCOMPARE(console.lines(), QStringList(line));
        QVERIFY(QFileInfo::exists(path));
    }

    void createDirectory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("with missing parents") << "new/deeper/leaf" << QStringList() << QStringList({"file", "new/"});
        QTest::newRow("file already there") << "file" << QStringList() << QStringList({"file"});
        QTest::newRow("below a file") << "file/leaf"
                                      << QStringList("Error occurred while creating directory: "
                                                     "“leaf” couldn’t be created because a part of its path isn’t a folder.")
                                      << QStringList({"file"});
    }
    void createDirectory()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, after);
        TemporaryFolder tmp;
        writeFile(tmp.filePath(QStringLiteral("file")), "keep");
        FilesystemManager manager;
        ConsoleCapture console;
        manager.createDirectory(tmp.filePath(path));
        manager.createDirectory(QString());
        QCOMPARE(console.lines(), lines);
        QCOMPARE(contents(tmp.path()), after);
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("file"))), QByteArray("keep"));
    }

    void placeholderFilesReplaceWhatWasThere()
    {
        TemporaryFolder container;
        QDir(container.path()).mkpath(QStringLiteral("Documents"));
        qputenv("SONVALE_CLOUD_CONTAINER", QFile::encodeName(container.path()));
        FilesystemManager manager;
        qunsetenv("SONVALE_CLOUD_CONTAINER");
        const QString name = Bundle::main().localizedString(QStringLiteral("Shared.DropFilesFileName"));
        const QString local = *manager.documentsDirectoryURL() + QLatin1Char('/') + name;
        const QString cloud = container.path() + QStringLiteral("/Documents/") + name;
        writeFile(local, "user data");
        manager.createPlaceholderFiles();
        QVERIFY(QFileInfo::exists(local) && QFileInfo::exists(cloud));
        QCOMPARE(QFileInfo(local).size(), 0);
        QCOMPARE(QFileInfo(cloud).size(), 0);
    }
};

SONVALE_TEST_MAIN(TestFileOperations, QCoreApplication)
#include "tst_file_operations.moc"
