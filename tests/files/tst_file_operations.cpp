#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "platform/Bundle.h"
#include "zip_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renameFileKeepsTheListedExtension()
    {
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir tmp;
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
        QTemporaryDir container;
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
