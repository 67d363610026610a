/*
 * Drives the file browser's folder screen against real temporary folders and checks what it lists
 * and shows, and what taps and swipes do. Each test builds a Rig that owns the filesystem, player
 * and navigation managers, and writes files into its documents folder. It then opens a root or
 * sub-folder screen, lists it through onAppear or refreshFiles, and compares rows, titles, empty
 * states, the player's queue and the files tab's navigation path. Several tests lower the
 * manager's listing bounds so that a few files take the threaded and kept-listing paths. A
 * WorkerGate stops the listing thread at a chosen folder, so each such test can check the screen
 * mid-listing before letting the thread go on.
 */
#include "browser/FolderScreen.h"
#include "browser_helpers.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "platform/PosixFiles.h"
#include "platform/TipStore.h"
#include "platform/UserDefaults.h"
#include "platform/WorkThreads.h"

#include <QAbstractItemModelTester>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>
#include <memory>

using BrowserFixture::file;
using BrowserFixture::folder;

namespace {

// The three managers a folder screen reaches, over a documents folder and a cloud
// folder of the test's own.
struct Rig {
    // The documents and cloud folders are fixed while the manager is built, so everything a test
    // writes goes under its own temporary folders.
    Rig()
    {
        // The cloud container gets a Documents folder before the manager exists, so the manager
        // finds a cloud documents folder to report.
        const QString cloud = cloudRoot.path();
        BrowserFixture::folder(cloud, "Documents");
        // The variable is set only for the manager's construction and is unset right after, so
        // nothing later in the process reads it.
        qputenv("SONVALE_CLOUD_CONTAINER", PosixFiles::nativePath(cloud));
        files = std::make_unique<FilesystemManager>();
        qunsetenv("SONVALE_CLOUD_CONTAINER");
        documents = *files->documentsDirectoryURL();
        cloudDocuments = *files->cloudDocumentsDirectoryURL();
        // Removing and recreating the documents folder makes every test start from an empty device
        // root, whatever an earlier test left there.
        BrowserFixture::remove(documents);
        BrowserFixture::folder(documents, "");
    }

    // No lock-screen refresh may outlive the files it reads.
    ~Rig()
    {
        // Waiting for the pool and then processing events, three times over, delivers what
        // finished work posted back and lets any pool work those events start also finish before
        // the folders are removed.
        for (int round = 0; round < 3; ++round) {
            WorkThreads::pool()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // The screen holds raw pointers to the rig's managers, so every screen a test makes is
    // declared after its Rig and is destroyed first.
    std::unique_ptr<FolderScreen> screen(const ViewPath &value)
    {
        return std::make_unique<FolderScreen>(files.get(), &player, &navigation, value);
    }
    std::unique_ptr<FolderScreen> root(StorageLocation location)
    {
        // A root view carries only a storage location and no directory; opening it applies that
        // location to the manager.
        return screen(ViewPath::fileBrowser(std::nullopt, location));
    }
    // The device root holding these files (native names, "/"-separated), listed.
    std::unique_ptr<FolderScreen> listedRoot(std::initializer_list<const char *> names)
    {
        // A name with a "/" creates its folders too, as "A/inner.mp3" does, so a listed root can
        // hold sub-folders with files in them.
        for (const char *name : names)
            BrowserFixture::file(documents, name);
        auto shown = root(StorageLocation::local);
        shown->onAppear();
        return shown;
    }
    // A sub-folder as its parent's row carries it.
    std::unique_ptr<FolderScreen> sub(const QString &path)
    {
        // The directory's display name comes from the path and its file list starts empty, as a
        // sub-folder's row would pass it before it is listed.
        return screen(ViewPath::fileBrowser(FSDirectory{PosixFiles::displayName(path), path, {}}, std::nullopt));
    }

    // Declared first so it is destroyed last, after the manager that points into it.
    TemporaryFolder cloudRoot;
    // Built before the manager, so lines the manager prints from its construction on are captured;
    // tests clear it before the part they count.
    ConsoleCapture console;
    std::unique_ptr<FilesystemManager> files;
    MediaPlayerManager player;
    NavigationManager navigation;
    QString documents;
    QString cloudDocuments;
};

// Row names in the screen's order; the tests expect them without extensions, so "a.mp3" reads "a".
QStringList rowNames(FolderScreen &screen)
{
    QStringList names;
    for (const FilesystemObject &item : screen.files())
        names << item.name();
    return names;
}

QStringList queueNames(const MediaPlayerManager &player)
{
    QStringList names;
    for (const FSFile &entry : player.queue())
        names << entry.name;
    return names;
}

// Matches the entry whose queue ID is the player's current one; with nothing playing or an empty
// queue it returns an empty string.
QString currentName(const MediaPlayerManager &player)
{
    for (const FSFile &entry : player.queue())
        if (entry.playbackQueueID == player.currentlyPlayingID())
            return entry.name;
    return {};
}

// Returns -1 for a name that is not listed; the tests pass the result straight to activate,
// playLast or the swipe calls.
int rowOf(FolderScreen &screen, const QString &name)
{
    for (int i = 0; i < int(screen.files().size()); ++i)
        if (screen.files()[size_t(i)].name() == name)
            return i;
    return -1;
}

// Holds the listing's thread once it has read the entries of one folder, until the
// test opens the gate: the test decides what happens while the listing runs.
class WorkerGate
{
public:
    // The manager calls the gate with each folder it reads; reads of other folders return at once,
    // and only the chosen one stops the thread.
    WorkerGate(FilesystemManager &manager, const QString &folder)
    {
        // The lambda holds the shared state by value, so the manager may keep and call it after
        // this gate is gone.
        manager.setListingGate([state = m_state, folder](const QString &read) {
            if (read != folder)
                return;
            // Tells the test the thread has arrived, then blocks the thread until open releases
            // it.
            state->arrived.release();
            state->open.acquire();
        });
    }
    // A test that fails half-way must not leave the thread waiting.
    ~WorkerGate() { open(); }
    // Gives the thread ten seconds to reach the folder; false means it never did, and the test
    // fails there instead of hanging.
    bool waitForWorker() { return m_state->arrived.tryAcquire(1, 10000); }
    // Releasing a thousand permits lets every later arrival at the same folder pass at once,
    // including a second listing started before the gate opened.
    void open() { m_state->open.release(1000); }

private:
    struct State {
        QSemaphore arrived;
        QSemaphore open;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// One such line is printed for each folder enumerated, so the count tells how many folders a
// listing read, sub-folders included.
qsizetype enumeratingLines(const ConsoleCapture &console)
{
    return console.lines().filter(QStringLiteral("Enumerating files in")).size();
}

} // namespace

class TestFolderScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The location is stored as an int so it can be a data column. A non-empty folder is created
    // under the documents folder and opened as a sub-folder screen. A non-empty external value is
    // created there too and set as the manager's picked directory.
    void titles_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QByteArray>("folder"); // "" for the root
        QTest::addColumn<QByteArray>("external"); // the picked folder, "" for none
        QTest::addColumn<QString>("title");
        QTest::newRow("device root") << int(StorageLocation::local) << QByteArray() << QByteArray() << "On My Device";
        QTest::newRow("device folder") << int(StorageLocation::local) << QByteArray("Disc #2") << QByteArray() << "Disc #2";
        QTest::newRow("cloud root") << int(StorageLocation::cloud) << QByteArray() << QByteArray() << "Cloud Drive";
        QTest::newRow("cloud folder") << int(StorageLocation::cloud) << QByteArray("Best ?") << QByteArray() << "Best ?";
        QTest::newRow("external root") << int(StorageLocation::external) << QByteArray() << QByteArray("Picked") << "Picked";
        QTest::newRow("external, two down") << int(StorageLocation::external) << QByteArray("Picked/a/b") << QByteArray("Picked") << "Picked";
        QTest::newRow("external, none picked") << int(StorageLocation::external) << QByteArray() << QByteArray() << "Files";
        // These rows check that a folder name whose bytes are not valid text, or that holds a line
        // break, still gives a one-line title with the bad parts replaced.
        QTest::newRow("bytes that are not UTF-8") << int(StorageLocation::local) << QByteArray("caf\xe9") << QByteArray() << "caf\uFFFD";
        QTest::newRow("a line break") << int(StorageLocation::local) << QByteArray("two\nlines") << QByteArray() << "two\uFFFDlines";
    }
    void titles()
    {
        QFETCH(int, location);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, external);
        QFETCH(QString, title);
        Rig rig;
        // The location and picked directory are set on the manager before the screen exists; a
        // screen with neither directory nor location takes its title from these.
        rig.files->setStorageLocation(StorageLocation(location));
        rig.files->setDirectory(external.isEmpty() ? std::nullopt
                                                   : std::optional(BrowserFixture::folder(rig.documents, external)));
        // A sub-folder screen is made even for the cloud and external rows, so its title comes
        // from the folder's own name whatever the location.
        auto screen = folder.isEmpty() ? rig.screen(ViewPath::fileBrowser(std::nullopt, std::nullopt))
                                       : rig.sub(BrowserFixture::folder(rig.documents, folder));
        QCOMPARE(screen->title(), title);
    }

    // A root screen with no location of its own follows the manager's location from the start, and
    // must tell the view when the title changes.
    void titleFollowsTheStorageLocation()
    {
        Rig rig;
        auto screen = rig.screen(ViewPath::fileBrowser(std::nullopt, std::nullopt));
        QSignalSpy changed(screen.get(), &FolderScreen::titleChanged);
        QCOMPARE(screen->title(), QStringLiteral("On My Device"));
        rig.files->setStorageLocation(StorageLocation::cloud);
        // Only checks that the signal came, not how many times, since the test does not pin down
        // how often a location change reports it.
        QVERIFY(changed.count() > 0);
        QCOMPARE(screen->title(), QStringLiteral("Cloud Drive"));
    }

    // A root screen applies its location to the manager when it appears, and lists that folder
    // once, so appearing again after a sub-folder keeps its rows until a refresh.
    void openingARootAppliesItsLocationAndListsItOnce()
    {
        Rig rig;
        file(rig.documents, "a.mp3");
        file(rig.cloudDocuments, "c.mp3");

        auto device = rig.root(StorageLocation::local);
        // Nothing is listed at construction: the initial-load flag rises only with the first
        // listing.
        QVERIFY(!device->state()->isInitialLoadCompleted());
        device->onAppear();
        QCOMPARE(rowNames(*device), QStringList{"a"});
        QVERIFY(device->state()->isInitialLoadCompleted());
        QCOMPARE(rig.files->directory(), std::optional(rig.documents));

        // The cloud root after it: the directory is the cloud's before the last listing.
        device.reset();
        rig.console.clear();
        auto cloud = rig.root(StorageLocation::cloud);
        cloud->onAppear();
        QCOMPARE(rig.files->directory(), std::optional(rig.cloudDocuments));
        QCOMPARE(rowNames(*cloud), QStringList{"c"});
        QVERIFY(rig.console.lines().last().contains(QStringLiteral("Documents")));

        // Appearing again (back from a sub-folder) does not list again.
        file(rig.cloudDocuments, "d.mp3");
        // d.mp3 now exists, but a second onAppear does not list, so the rows stay as the first
        // listing left them; only refreshFiles reads the folder again.
        cloud->onAppear();
        QCOMPARE(rowNames(*cloud), QStringList{"c"});
        cloud->refreshFiles(); // pull-to-refresh
        QCOMPARE(rowNames(*cloud), (QStringList{"c", "d"}));
    }

    // A location change relists every screen still alive, roots and sub-folders alike, while
    // setting the location it already has does nothing.
    void everyLiveScreenFollowsTheStorageLocation()
    {
        Rig rig;
        const QString sub = folder(rig.documents, "Sub");
        auto root = rig.root(StorageLocation::local);
        auto below = rig.sub(sub);
        root->onAppear();
        below->onAppear();
        file(sub, "new.mp3");
        file(rig.cloudDocuments, "cloud.mp3");

        // Both screens were listed before new.mp3 and cloud.mp3 were written, so an empty
        // sub-folder here shows that no relisting ran.
        rig.files->setStorageLocation(StorageLocation::local); // the same value: nothing runs
        QCOMPARE(rowNames(*below), QStringList());

        // The root now lists the cloud folder; the sub-folder keeps its own directory and only
        // picks up the file written into it.
        rig.files->setStorageLocation(StorageLocation::cloud);
        QCOMPARE(rowNames(*root), QStringList{"cloud"});
        QCOMPARE(rowNames(*below), QStringList{"new"});

        rig.console.clear();
        rig.files->setStorageLocation(StorageLocation::external);
        // Switching to external with no folder picked leaves the manager's directory at the
        // cloud's.
        QCOMPARE(rig.files->directory(), std::optional(rig.cloudDocuments));
        // The message is expected twice, matching the two live screens.
        QCOMPARE(rig.console.lines().count(QStringLiteral("DocumentPicker's responsibility has been fulfilled")), 2);
    }

    // Folder names holding characters that carry meaning in URL text, plus a line break and bytes
    // that are not valid text; each must reach its own files after a tap.
    void foldersWithUrlCharactersListTheirOwnFiles_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("#") << QByteArray("Disc #2");
        QTest::newRow("?") << QByteArray("Best ?");
        QTest::newRow("%41") << QByteArray("100%41");
        QTest::newRow("line break") << QByteArray("two\nlines");
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9");
    }
    void foldersWithUrlCharactersListTheirOwnFiles()
    {
        QFETCH(QByteArray, name);
        Rig rig;
        const QString sub = folder(rig.documents, name);
        file(sub, "inside.mp3");
        // A decoy folder with its own file: if the name were read as URL text, the listing would
        // land here and show "wrong" instead of "inside".
        folder(rig.documents, "100A"); // what "100%41" means as URL text
        file(rig.documents, "100A/wrong.mp3");
        auto root = rig.root(StorageLocation::local);
        root->onAppear();
        // Row names are text, so the raw bytes are turned into the name the row carries before it
        // is looked up.
        const int row = rowOf(*root, PosixFiles::pathFromNative(name));
        QVERIFY(row >= 0);
        // A tap on the folder row pushes exactly one path; a fresh screen is then built from that
        // path entry, as the navigation would.
        root->activate(row);
        QCOMPARE(rig.navigation.filesTabPath()->count(), 1);
        auto screen = rig.screen(rig.navigation.filesTabPath()->at(0));
        screen->onAppear();
        QCOMPARE(rowNames(*screen), QStringList{"inside"});
        screen->playAll();
        // The queued path must equal the folder's native path plus the file name, so the name
        // survives the round trip through the row and the path.
        QCOMPARE(rig.player.queue().value(0).path, sub + QStringLiteral("/inside.mp3"));
    }

    // A root shows the no-files tip from the start and keeps it only if the listing finds nothing.
    // A sub-folder shows nothing until it is listed, and then the hint only if it is empty.
    void emptyState_data()
    {
        QTest::addColumn<bool>("isRoot");
        QTest::addColumn<bool>("hasFiles");
        QTest::addColumn<int>("beforeListing");
        QTest::addColumn<int>("afterListing");
        QTest::newRow("empty root") << true << false << int(FolderScreen::NoFilesTip) << int(FolderScreen::NoFilesTip);
        QTest::newRow("root with files") << true << true << int(FolderScreen::NoFilesTip) << int(FolderScreen::NoEmptyState);
        QTest::newRow("empty sub-folder") << false << false << int(FolderScreen::NoEmptyState) << int(FolderScreen::Hint);
        QTest::newRow("sub-folder with files") << false << true << int(FolderScreen::NoEmptyState) << int(FolderScreen::NoEmptyState);
    }
    // The picture file counts as a file for the empty state, so audio is not needed to leave it.
    void emptyState()
    {
        QFETCH(bool, isRoot);
        QFETCH(bool, hasFiles);
        QFETCH(int, beforeListing);
        QFETCH(int, afterListing);
        Rig rig;
        const QString sub = isRoot ? QString() : folder(rig.documents, "Sub");
        if (hasFiles)
            file(isRoot ? rig.documents : sub, "x.png");
        auto screen = isRoot ? rig.root(StorageLocation::local) : rig.sub(sub);
        QCOMPARE(int(screen->emptyState()), beforeListing);
        QSignalSpy changed(screen.get(), &FolderScreen::emptyStateChanged);
        screen->onAppear();
        QCOMPARE(int(screen->emptyState()), afterListing);
        // The signal is expected once when the listing changes the state and never when it stays
        // the same, as in the empty root row.
        QCOMPARE(changed.count(), beforeListing == afterListing ? 0 : 1);
    }

    // A folder that vanishes between listings gives an empty listing, the sub-folder hint, and no
    // audio; playAll then has nothing to queue.
    void aFolderRemovedWhileShownListsEmpty()
    {
        Rig rig;
        const QString sub = folder(rig.documents, "Going");
        file(sub, "a.mp3");
        auto screen = rig.sub(sub);
        screen->onAppear();
        QCOMPARE(rowNames(*screen), QStringList{"a"});
        BrowserFixture::remove(sub);
        // The screen still holds the removed folder's path; refreshFiles must cope with the
        // directory being gone.
        screen->refreshFiles();
        QCOMPARE(rowNames(*screen), QStringList());
        QCOMPARE(screen->emptyState(), FolderScreen::Hint);
        QVERIFY(!screen->containsAudio());
        screen->playAll(); // nothing to play, nothing breaks
        QVERIFY(rig.player.queue().isEmpty());
    }

    // The audio flag drives the play buttons and the mp3 flag drives the tag section; files inside
    // a sub-folder do not count for the folder above.
    void playButtonsAndTagSectionFollowTheListing_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("mp3");
        QTest::newRow("pictures only") << QList<QByteArray>{"a.png", "b.jpg"} << false << false;
        QTest::newRow("m4a, no mp3") << QList<QByteArray>{"a.m4a"} << true << false;
        QTest::newRow("upper-case MP3") << QList<QByteArray>{"LOUD.MP3"} << true << true;
        // Only Sub/a.mp3 exists, so the root lists one folder row and neither flag rises.
        QTest::newRow("mp3 only in a sub-folder") << QList<QByteArray>{"Sub/a.mp3"} << false << false;
    }
    void playButtonsAndTagSectionFollowTheListing()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(bool, audio);
        QFETCH(bool, mp3);
        Rig rig;
        for (const QByteArray &name : names)
            file(rig.documents, name);
        auto screen = rig.root(StorageLocation::local);
        QSignalSpy changed(screen.get(), &FolderScreen::listingChanged);
        screen->onAppear();
        QCOMPARE(screen->containsAudio(), audio);
        QCOMPARE(screen->containsMP3(), mp3);
        // listingChanged fires once when a flag rises and not at all when both stay false, so
        // pictures alone raise no signal.
        QCOMPARE(changed.count(), audio || mp3 ? 1 : 0);
    }

    // playAll replaces the queue with this folder's audio only: folders, pictures and the earlier
    // queued entry are all left out.
    void playAllQueuesThisFoldersAudioInListingOrder()
    {
        Rig rig;
        folder(rig.documents, "B");
        // An entry queued before playAll; its absence afterwards shows that the queue was
        // replaced, not appended to.
        rig.player.playLast(FSFile{QStringLiteral("old"), QStringLiteral("mp3"), QStringLiteral("/old.mp3"), FileType::audio, {}});
        auto screen = rig.listedRoot({"A/inner.mp3", "b.mp3", "a.m4a", "c.wav", "cover.png"});
        screen->playAll();
        // The three audio files come in the folder's listing order (m4a, mp3 and wav alike) and
        // the first one plays.
        QCOMPARE(queueNames(rig.player), (QStringList{"a", "b", "c"}));
        QCOMPARE(currentName(rig.player), QStringLiteral("a"));
        QVERIFY(rig.player.isPlaybackActive());
    }

    // With one audio file in the folder, the shuffled queue is that file alone; the audio in Sub
    // is not pulled in.
    void shuffleWithOneFileQueuesIt()
    {
        Rig rig;
        auto screen = rig.listedRoot({"only.mp3", "Sub/below.mp3"});
        screen->shuffleAll();
        QCOMPARE(queueNames(rig.player), QStringList{"only"});
        QCOMPARE(currentName(rig.player), QStringLiteral("only"));
    }

    // Three files have six orders, so each should come up about 3000 / 6 = 500 times if shuffleAll
    // treats every order alike.
    void shuffleGivesEveryOrderAlike()
    {
        Rig rig;
        auto screen = rig.listedRoot({"a.mp3", "b.mp3", "c.mp3"});
        QHash<QString, int> seen;
        const int runs = 3000;
        for (int i = 0; i < runs; ++i) {
            screen->shuffleAll();
            const QStringList queue = queueNames(rig.player);
            // Each shuffle replaces the queue, so it always holds exactly the three files and
            // plays the first of them.
            QCOMPARE(queue.size(), 3);
            QCOMPARE(currentName(rig.player), queue.first());
            // The key is the queue's names joined, such as "bca", one per order seen.
            ++seen[queue.join(QString())];
        }
        // All six orders must appear at least once before their spread is tested.
        QCOMPARE(seen.size(), 6);
        // Chi-square with 5 degrees of freedom: above 25 happens by chance about once
        // in ten thousand runs of this test.
        double chi = 0;
        const double expected = runs / 6.0;
        for (int count : std::as_const(seen))
            chi += (count - expected) * (count - expected) / expected;
        QVERIFY2(chi < 25, qPrintable(QString::number(chi)));
    }

    // One listed root with a row of each kind: a folder, audio, an image, text, a PDF and a zip.
    // Each tap is checked for pushing a path, asking for extraction or playing.
    void aTapDoesWhatTheRowsKindDoes()
    {
        Rig rig;
        auto screen = rig.listedRoot({"Sub/inner.mp3", "song.mp3", "photo.jpg", "notes.txt", "manual.pdf", "box.zip"});
        QSignalSpy extraction(screen.get(), &FolderScreen::extractionRequested);
        NavigationPath &path = *rig.navigation.filesTabPath();

        // A folder tap pushes a file-browser path with the folder as directory and no storage
        // location, since only roots carry one.
        screen->activate(rowOf(*screen, QStringLiteral("Sub")));
        QCOMPARE(path.at(0).kind(), ViewPath::Kind::fileBrowser);
        QVERIFY(!path.at(0).storageLocation());
        QCOMPARE(path.at(0).directory()->path, rig.documents + QStringLiteral("/Sub"));
        // The pushed directory already holds the listing the row had, Sub's one file, so the next
        // screen gets it with the path.
        QCOMPARE(path.at(0).directory()->files.size(), size_t(1)); // the whole folder travels

        // The file each viewer path must carry is read back from the screen's own row.
        const auto fileAt = [&](const QString &name) { return screen->files()[size_t(rowOf(*screen, name))].file(); };
        // Each viewer tap appends its own kind of path, and the loop checks that the earlier paths
        // stay below it.
        const struct { const char *name; ViewPath::Kind kind; } viewers[] = {
            {"photo", ViewPath::Kind::imageViewer}, {"notes", ViewPath::Kind::textViewer},
            {"manual", ViewPath::Kind::pdfViewer}};
        for (const auto &viewer : viewers) {
            const int before = path.count();
            screen->activate(rowOf(*screen, QLatin1String(viewer.name)));
            QCOMPARE(path.count(), before + 1);
            QCOMPARE(path.at(before).kind(), viewer.kind);
            QVERIFY(path.at(before).file() == fileAt(QLatin1String(viewer.name))); // all five fields
            QCOMPARE(path.at(0).directory()->path, rig.documents + QStringLiteral("/Sub")); // earlier ones kept
        }

        const int pathLength = path.count();
        // A zip tap asks the view to extract it, once per tap, without pushing a path or touching
        // the queue.
        screen->activate(rowOf(*screen, QStringLiteral("box")));
        screen->activate(rowOf(*screen, QStringLiteral("box")));
        QCOMPARE(extraction.count(), 2);
        QVERIFY(extraction.at(0).at(0).value<FSFile>() == fileAt(QStringLiteral("box")));
        QCOMPARE(path.count(), pathLength);
        QVERIFY(rig.player.queue().isEmpty());

        // An audio tap plays the file and pushes nothing.
        screen->activate(rowOf(*screen, QStringLiteral("song")));
        QCOMPARE(currentName(rig.player), QStringLiteral("song"));
        QCOMPARE(path.count(), pathLength);
    }

    // A row set straight into the model with no known file type: a tap or a play-next swipe on it
    // changes no path, no queue and no extraction.
    void aFileOfNoKnownKindDoesNothing()
    {
        Rig rig;
        auto screen = rig.root(StorageLocation::local);
        // setListing bypasses the filesystem, so the row can have a type no listing would give it.
        screen->rows()->setListing({FSFile{QStringLiteral("odd"), QString(), QStringLiteral("/x/odd"), FileType::notSet, {}}});
        QSignalSpy extraction(screen.get(), &FolderScreen::extractionRequested);
        screen->activate(0);
        screen->playNext(0);
        QCOMPARE(rig.navigation.filesTabPath()->count(), 0);
        QVERIFY(rig.player.queue().isEmpty());
        QCOMPARE(extraction.count(), 0);
        // Row 7 does not exist; the test only checks that the call returns without a crash.
        screen->activate(7); // a row that is not there
    }

    // A tap plays a; play-last appends b after it; play-next puts c right after the current entry,
    // ahead of b.
    void swipesQueueNextAndLast()
    {
        Rig rig;
        auto screen = rig.listedRoot({"a.mp3", "b.mp3", "c.mp3"});
        screen->activate(rowOf(*screen, QStringLiteral("a"))); // plays a
        screen->playLast(rowOf(*screen, QStringLiteral("b")));
        screen->playNext(rowOf(*screen, QStringLiteral("c")));
        QCOMPARE(queueNames(rig.player), (QStringList{"a", "c", "b"}));
        QCOMPARE(currentName(rig.player), QStringLiteral("a"));
        // Queueing b again adds a second entry rather than moving the first one.
        screen->playLast(rowOf(*screen, QStringLiteral("b")));
        QCOMPARE(queueNames(rig.player), (QStringList{"a", "c", "b", "b"}));
        // The two b entries must have distinct queue IDs, so the player can tell them apart as
        // current.
        QVERIFY(rig.player.queue()[2].playbackQueueID != rig.player.queue()[3].playbackQueueID);
    }

    // Where a swipe let go leaves an audio row, on a row 400 wide with a 150-wide button.
    void aSwipeLetGoOpensClosesOrActs_data()
    {
        // With a 150-wide button the open threshold is 75, and with a 400-wide row the full-swipe
        // threshold is 200. An offset under 75 either way closes the row. From 75 up to 200 the
        // row stays open on the offset's side. Over 200, positive offsets queue the file next and
        // negative ones queue it last.
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<int>("openEdge");
        QTest::addColumn<QStringList>("queue");
        const QStringList unchanged{"a", "b"};
        QTest::newRow("short of half the button: closes") << 74.0 << int(FBSwipeActions::NoEdge) << unchanged;
        QTest::newRow("short from the trailing side") << -74.0 << int(FBSwipeActions::NoEdge) << unchanged;
        QTest::newRow("half the button: stays open, leading") << 75.0 << int(FBSwipeActions::Leading) << unchanged;
        QTest::newRow("stays open, trailing") << -199.0 << int(FBSwipeActions::Trailing) << unchanged;
        // 200 is not past half the row, so the row only opens; 201 in the next row is past it and
        // acts.
        QTest::newRow("exactly half the row is no full swipe") << 200.0 << int(FBSwipeActions::Leading) << unchanged;
        QTest::newRow("full from the leading side: next") << 201.0 << int(FBSwipeActions::NoEdge) << QStringList{"a", "c", "b"};
        QTest::newRow("full from the trailing side: last") << -390.0 << int(FBSwipeActions::NoEdge) << QStringList{"a", "b", "c"};
    }
    // Before the swipe, a is playing and b is queued last, so play-next on c gives a, c, b and
    // play-last gives a, b, c.
    void aSwipeLetGoOpensClosesOrActs()
    {
        QFETCH(qreal, offset);
        QFETCH(int, openEdge);
        QFETCH(QStringList, queue);
        Rig rig;
        auto screen = rig.listedRoot({"a.mp3", "b.mp3", "c.mp3"});
        screen->activate(rowOf(*screen, QStringLiteral("a")));
        screen->playLast(rowOf(*screen, QStringLiteral("b")));
        FBSwipeActions &swipe = *screen->swipe();
        const int c = rowOf(*screen, QStringLiteral("c"));
        // Arguments: the row, how far it was dragged when let go, the row's width and the button's
        // width.
        swipe.release(c, offset, 400, 150);
        QCOMPARE(int(swipe.openEdge()), openEdge);
        // The check treats any edge other than NoEdge as open, and then expects c to be the open
        // row.
        QCOMPARE(swipe.openRow(), openEdge ? c : -1);
        QCOMPARE(queueNames(rig.player), queue);
        QCOMPARE(currentName(rig.player), QStringLiteral("a")); // a swipe never plays
    }

    // An open row's button acts once and closes the row; anything else only closes it.
    void anOpenRowsButtonActsAndEverythingElseClosesIt()
    {
        // Two parts: an open row's button acts once and closes it, and anything else only closes
        // the open row. Opening another row, close(), and a new listing all count as something
        // else.
        Rig rig;
        auto screen = rig.listedRoot({"a.mp3", "b.mp3", "c.mp3"});
        FBSwipeActions &swipe = *screen->swipe();
        QSignalSpy changes(&swipe, &FBSwipeActions::openRowChanged);
        const int b = rowOf(*screen, QStringLiteral("b")), c = rowOf(*screen, QStringLiteral("c"));

        // -100 lies between 75 and 200 on the trailing side, so b opens trailing; its button
        // queues b last on the still-empty queue.
        swipe.release(b, -100, 400, 150);
        swipe.performOpenAction();
        QCOMPARE(queueNames(rig.player), QStringList{"b"});
        QCOMPARE(swipe.openRow(), -1);
        // The row closed after acting, so a second press finds nothing open.
        swipe.performOpenAction(); // nothing open: nothing queued
        QCOMPARE(queueNames(rig.player), QStringList{"b"});

        // One row at a time: opening another closes the first.
        swipe.release(b, 100, 400, 150);
        // Row b was opened leading on the line before; opening c trailing closes b, so only c is
        // open.
        swipe.release(c, -100, 400, 150);
        QCOMPARE(swipe.openRow(), c);
        QCOMPARE(swipe.openEdge(), FBSwipeActions::Trailing);
        // close() shuts the row without acting, so the queue is still just b.
        swipe.close();
        QCOMPARE(swipe.openRow(), -1);
        QCOMPARE(queueNames(rig.player), QStringList{"b"});

        // A new listing may number the rows anew: none stays open.
        swipe.release(c, 100, 400, 150);
        // c is open here; clearing the spy lets the refresh's own close be counted on its own.
        changes.clear();
        // "0" comes before the others, so after the refresh every row number moves down by one and
        // the open row index would point at the wrong file.
        file(rig.documents, "0.mp3");
        screen->refreshFiles();
        // The refresh closes the open row and reports it with one openRowChanged, so the later
        // button press queues nothing.
        QCOMPARE(swipe.openRow(), -1);
        QCOMPARE(changes.count(), 1);
        swipe.performOpenAction();
        QCOMPARE(queueNames(rig.player), QStringList{"b"});
    }

    // Closed once, the no-files tip stays closed, also for screens made later and
    // after a restart (it is kept in the settings under the tip's identifier).
    void theNoFilesTipStaysClosed()
    {
        (void)TipStore::configure(TipStore::DisplayFrequency::Immediate);
        // Tips are set to show at once before the rig, so the no-files tip is shown on the first
        // screen without waiting.
        Rig rig;
        auto screen = rig.root(StorageLocation::local);
        // A root shows the tip before any listing too, as its empty state starts as the no-files
        // tip.
        QVERIFY(screen->showsNoFilesTip()); // before the first listing too
        QCOMPARE(screen->noFilesTip()->title(), QStringLiteral("Nothing Here Yet"));
        QCOMPARE(screen->noFilesTip()->image(), QStringLiteral("questionmark.folder.fill"));
        auto sub = rig.sub(BrowserFixture::folder(rig.documents, "Empty"));
        sub->onAppear();
        // The sub-folder screen uses the hint, so it never shows the tip.
        QVERIFY(!sub->showsNoFilesTip()); // a sub-folder has the hint

        QSignalSpy shows(screen.get(), &FolderScreen::showsNoFilesTipChanged);
        // invalidate is the tip being closed; the screen reports the change once, and its empty
        // state stays the tip's, with no hint put in.
        screen->noFilesTip()->invalidate();
        QVERIFY(!screen->showsNoFilesTip());
        QCOMPARE(shows.count(), 1);
        QCOMPARE(screen->emptyState(), FolderScreen::NoFilesTip); // and no hint in its place
        screen->onAppear();
        QVERIFY(!screen->showsNoFilesTip());
        // A screen made after the close also hides the tip, because the closed flag is read from
        // the settings.
        QVERIFY(!rig.root(StorageLocation::local)->showsNoFilesTip());
        const QSettings stored(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sonvale"),
                               QStringLiteral("Sonvale"));
        // The flag is read back from the user settings in INI format under the tip's key, as a
        // later run would read it.
        QVERIFY(stored.value(QStringLiteral("Tips/FBNoFilesTip/invalidated")).toBool());

        // A root that holds a file shows no tip; emptied, it shows it again.
        UserDefaults::standard().remove(QStringLiteral("Tips/FBNoFilesTip/invalidated"));
        // The key is removed so the tip can show again, and the Empty folder goes so the root
        // holds only what the next steps add.
        BrowserFixture::remove(rig.documents + QStringLiteral("/Empty"));
        auto fresh = rig.root(StorageLocation::local);
        QSignalSpy freshShows(fresh.get(), &FolderScreen::showsNoFilesTipChanged);
        // The file is written after the screen exists but before it lists, so the first listing
        // hides the tip.
        file(rig.documents, "a.mp3");
        fresh->onAppear();
        QVERIFY(!fresh->showsNoFilesTip());
        BrowserFixture::remove(rig.documents + QStringLiteral("/a.mp3"));
        fresh->refreshFiles();
        QVERIFY(fresh->showsNoFilesTip());
        // Two changes: hidden when the listing finds a.mp3, shown again when a refresh finds the
        // root empty.
        QCOMPARE(freshShows.count(), 2);
    }

    // A deletion request on one screen's state must not show up in the state of a screen made
    // after it.
    void aFreshStateHasEveryFieldAtItsStart()
    {
        Rig rig;
        auto first = rig.root(StorageLocation::local);
        // Raises the deletion flag and item on the first screen's state only; every check below
        // reads the second screen's state.
        first->state()->requestDeletion(FSFile{QStringLiteral("x"), QStringLiteral("mp3"), QStringLiteral("/x.mp3"), FileType::audio, {}});
        auto second = rig.root(StorageLocation::local);
        const FBState &state = *second->state();
        QVERIFY(!state.isInitialLoadCompleted() && !state.isRenamingFile() && !state.isRenamingDirectory());
        QVERIFY(!state.isDeletingFileOrDirectory() && !state.isExtractingZIP() && !state.isExtractionCancelling());
        QVERIFY(!state.isErrorAlertPresenting());
        QVERIFY(!state.fileBeingRenamed() && !state.directoryBeingRenamed() && !state.fileOrDirectoryBeingDeleted());
        QVERIFY(state.newFileName().isEmpty() && state.newDirectoryName().isEmpty() && state.errorText().isEmpty());
        QCOMPARE(state.extractionPercentage(), 0);
    }

    // A rename request sets the item and fills the name field before raising its flag, so a prompt
    // that opens on the flag already shows both.
    void renameRequestsPutTheItemFirstAndFillTheField()
    {
        Rig rig;
        auto screen = rig.listedRoot({"Band/x.mp3", "song.mp3", "tune.m4a"});
        FBState &state = *screen->state();

        // What the prompt would see the moment its flag rises.
        QStringList seen;
        // Records the item's name and the field text at the moment the flag rises, or "-" for a
        // missing item.
        connect(&state, &FBState::isRenamingFileChanged, this, [&] {
            if (state.isRenamingFile())
                seen << (state.fileBeingRenamed() ? state.fileBeingRenamed()->name : QStringLiteral("-")) + QLatin1Char('|') + state.newFileName();
        });
        connect(&state, &FBState::isRenamingDirectoryChanged, this, [&] {
            if (state.isRenamingDirectory())
                seen << (state.directoryBeingRenamed() ? state.directoryBeingRenamed()->name : QStringLiteral("-")) + QLatin1Char('|') + state.newDirectoryName();
        });

        // The field is filled with the row's name without its extension.
        screen->requestRename(rowOf(*screen, QStringLiteral("song")));
        QCOMPARE(seen, QStringList{"song|song"});
        QVERIFY(!state.isRenamingDirectory() && !state.isDeletingFileOrDirectory());

        // The prompt closes and the user typed; the same file again keeps the text.
        state.setIsRenamingFile(false);
        // Stands for text the user typed into the closed prompt; a new request for the same file
        // keeps it instead of refilling.
        state.setNewFileName(QStringLiteral("typed"));
        screen->requestRename(rowOf(*screen, QStringLiteral("song")));
        QCOMPARE(seen.last(), QStringLiteral("song|typed"));

        // Another file replaces the stored one; after Cancel (none) the same file fills again.
        state.setIsRenamingFile(false);
        // A different file replaces the stored one and refills the field with its own name.
        screen->requestRename(rowOf(*screen, QStringLiteral("tune")));
        QCOMPARE(seen.last(), QStringLiteral("tune|tune"));
        state.setIsRenamingFile(false);
        // Clearing the stored file, as Cancel does, also clears the field, so the next request for
        // the same file fills it afresh.
        state.setFileBeingRenamed(std::nullopt);
        QCOMPARE(state.newFileName(), QString());
        screen->requestRename(rowOf(*screen, QStringLiteral("tune")));
        QCOMPARE(seen.last(), QStringLiteral("tune|tune"));

        // Band is a folder row, so the request raises the directory flag with Band in the
        // directory field.
        screen->requestRename(rowOf(*screen, QStringLiteral("Band")));
        QCOMPARE(seen.last(), QStringLiteral("Band|Band"));
        // The file flag was left up after the tune request; the directory request raises its own
        // flag and does not lower that one.
        QVERIFY(state.isRenamingFile()); // another prompt's flag is left as it was
    }

    // The listed root has one row, the Band folder; when the deletion flag rises, the item is
    // already set, is a directory, and gives its name.
    void deleteRequestsPutTheItemFirst()
    {
        Rig rig;
        auto screen = rig.listedRoot({"Band/x.mp3"});
        FBState &state = *screen->state();
        QString seen;
        connect(&state, &FBState::isDeletingFileOrDirectoryChanged, this, [&] {
            seen = state.fileOrDirectoryBeingDeleted() && state.fileOrDirectoryBeingDeleted()->isDirectory()
                ? state.nameOfItemBeingDeleted() : QStringLiteral("-");
        });
        // Row 0 is Band, the only row.
        screen->requestDelete(0);
        QCOMPARE(seen, QStringLiteral("Band"));
        QVERIFY(state.isDeletingFileOrDirectory());
    }

    // The second trackScrollOffset argument is the title row's height, 41. The compact title shows
    // once top + 41 is 0 or less: 0 and -20 leave 41 and 21, while -41 and -500 leave 0 and -459.
    void theCompactTitleShowsOnceTheTitleRowHasPassedUnderTheHeader_data()
    {
        QTest::addColumn<qreal>("top");
        QTest::addColumn<bool>("compact");
        QTest::newRow("at rest") << qreal(0) << false;
        QTest::newRow("half under") << qreal(-20) << false;
        QTest::newRow("bottom at the line") << qreal(-41) << true;
        QTest::newRow("far above") << qreal(-500) << true;
    }
    // Before any offset is reported, the large title shows.
    void theCompactTitleShowsOnceTheTitleRowHasPassedUnderTheHeader()
    {
        QFETCH(qreal, top);
        QFETCH(bool, compact);
        Rig rig;
        auto screen = rig.root(StorageLocation::local);
        QVERIFY(screen->isLargeTitleVisible()); // before the first measurement
        QSignalSpy visibility(screen.get(), &FolderScreen::titleVisibilityChanged);
        // The title rows go from large to compact in one step, so the spy counts one change for a
        // compact row and none otherwise.
        screen->trackScrollOffset(top, 41);
        QCOMPARE(screen->isCompactTitleVisible(), compact);
        QCOMPARE(screen->isLargeTitleVisible(), !compact);
        // Reporting the same offset again must not signal again: the signal comes only when
        // visibility changes.
        QCOMPARE(visibility.count(), compact ? 1 : 0);
        screen->trackScrollOffset(top, 41);
        QCOMPARE(visibility.count(), compact ? 1 : 0);
    }

    // Past the bound the folder is listed on a thread of its own: the screen shows
    // what it shows before a listing meanwhile, then the rows come in one insertion,
    // in listing order, and each folder's line is printed once.
    void aBigFolderIsListedOffTheInterfaceThread()
    {
        // Five entries, four at the top plus Sub's c.txt, against a bound of 2, so the folder is
        // listed on a thread and the gate can hold it.
        Rig rig;
        for (const char *name : {"b.mp3", "a.mp3", "Sub/c.txt", "d.jpg", "e.docx"})
            file(rig.documents, name);
        // A bound of 2 is under the five entries, so the listing goes off the interface thread.
        rig.files->setListedAtOnce(2);
        // The gate stops the thread after it has read the documents folder's entries.
        WorkerGate gate(*rig.files, rig.documents);
        auto screen = rig.root(StorageLocation::local);
        // The model tester checks every change the rows report against the model's contract as it
        // happens.
        QAbstractItemModelTester tester(screen->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(screen->rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy listingChanged(screen.get(), &FolderScreen::listingChanged);
        screen->onAppear();
        QVERIFY(gate.waitForWorker());
        // While the thread is held, the screen says it is listing, has no rows, shows the tip as
        // before any listing, and has not finished its first load.
        QVERIFY(screen->isListing());
        QCOMPARE(screen->rows()->rowCount(), 0);
        QCOMPARE(screen->emptyState(), FolderScreen::NoFilesTip);
        QVERIFY(!screen->state()->isInitialLoadCompleted());
        gate.open();
        QTRY_VERIFY(screen->state()->isInitialLoadCompleted());
        QVERIFY(!screen->isListing());
        QCOMPARE(rowNames(*screen), (QStringList{"Sub", "a", "b", "d"}));
        // All rows arrive in one rowsInserted and listingChanged fires once; e.docx is not among
        // the rows.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(listingChanged.count(), 1);
        QVERIFY(screen->containsAudio());
        QCOMPARE(screen->emptyState(), FolderScreen::NoEmptyState);
        // One line for the documents folder and one for Sub, so Sub was enumerated once, on the
        // thread.
        QCOMPARE(enumeratingLines(rig.console), 2); // the folder and Sub
    }

    // At the bound, the folder is listed before onAppear returns, with no listing state in
    // between.
    void aFolderWithinTheBoundIsListedAtOnce()
    {
        Rig rig;
        for (const char *name : {"b.mp3", "a.mp3", "Sub/c.txt"})
            file(rig.documents, name);
        // The bound counts every entry in the tree, Sub's file included, and four at the bound is
        // still listed at once.
        rig.files->setListedAtOnce(4); // the four entries, Sub's one included
        auto screen = rig.root(StorageLocation::local);
        screen->onAppear();
        QVERIFY(!screen->isListing());
        QCOMPARE(rowNames(*screen), (QStringList{"Sub", "a", "b"}));
        QCOMPARE(enumeratingLines(rig.console), 2);
    }

    // The listing's thread has read the folder's entries when the folder goes.
    void aFolderRemovedWhileItIsListedEndsEmpty()
    {
        // A bound of 1 sends the listing to a thread; the gate holds it after the entries were
        // read, and the folder is removed before it goes on.
        Rig rig;
        const QString sub = folder(rig.documents, "Going");
        for (const char *name : {"a.mp3", "b.mp3", "Inner/c.mp3"})
            file(sub, name);
        // Four entries, a.mp3, b.mp3, Inner and Inner's c.mp3, against a bound of 1.
        rig.files->setListedAtOnce(1);
        WorkerGate gate(*rig.files, sub);
        auto screen = rig.sub(sub);
        screen->onAppear();
        QVERIFY(gate.waitForWorker());
        // The removal happens after the thread has read the entries but before it ends.
        BrowserFixture::remove(sub);
        gate.open();
        QTRY_VERIFY(screen->state()->isInitialLoadCompleted());
        // Though the entries were read before the removal, the finished listing is empty, with the
        // hint and no audio.
        QCOMPARE(rowNames(*screen), QStringList());
        QCOMPARE(screen->emptyState(), FolderScreen::Hint);
        QVERIFY(!screen->containsAudio());
    }

    // A big folder shown moments ago shows again at once, as it was, while it is listed
    // again; then what it holds now. Not after a write through the manager, nor once
    // it is no longer recent.
    void aBigFolderShownMomentsAgoShowsAtOnce_data()
    {
        // "nothing" lists again right away and expects the kept a and b at once; "write" creates a
        // folder through the manager first; "minutes" makes nothing count as recent.
        QTest::addColumn<QString>("between");
        QTest::addColumn<QStringList>("atOnce");
        QTest::newRow("nothing") << "" << QStringList{"a", "b"};
        QTest::newRow("a write") << "write" << QStringList();
        QTest::newRow("minutes") << "minutes" << QStringList();
    }
    // After a first threaded listing is kept, c.mp3 is added and a second screen's listing is held
    // at the gate. The rows at that moment show whether the kept listing was used.
    void aBigFolderShownMomentsAgoShowsAtOnce()
    {
        QFETCH(QString, between);
        QFETCH(QStringList, atOnce);
        Rig rig;
        file(rig.documents, "a.mp3");
        file(rig.documents, "b.mp3");
        // A bound of 1 with two files sends both listings to a thread.
        rig.files->setListedAtOnce(1);
        {
            auto first = rig.root(StorageLocation::local);
            first->onAppear();
            QTRY_VERIFY(first->state()->isInitialLoadCompleted());
        }
        // The first screen is gone by now; the events the thread posted still reach the manager,
        // which keeps the listing.
        QCoreApplication::processEvents(); // what the thread left for the manager
        file(rig.documents, "c.mp3");
        // A directory created through the manager must keep the folder's kept listing from being
        // shown.
        if (between == QLatin1String("write"))
            rig.files->createDirectory(rig.documents + QStringLiteral("/New"));
        // A recent window of 0 ms makes the kept listing too old to show.
        if (between == QLatin1String("minutes"))
            rig.files->setRecentForMs(0);

        WorkerGate gate(*rig.files, rig.documents);
        rig.console.clear();
        auto again = rig.root(StorageLocation::local);
        again->onAppear();
        QVERIFY(gate.waitForWorker());
        // In the "nothing" case the kept a and b show at once, without c yet; in the others the
        // screen has no rows while listing.
        QCOMPARE(rowNames(*again), atOnce);
        QVERIFY(again->isListing());
        // Showing a kept listing counts as the first load done; with no rows shown it is not done
        // yet.
        QCOMPARE(again->state()->isInitialLoadCompleted(), !atOnce.isEmpty());
        gate.open();
        QTRY_VERIFY(!again->isListing());
        QStringList now{"a", "b", "c"};
        if (between == QLatin1String("write"))
            now.prepend(QStringLiteral("New"));
        QCOMPARE(rowNames(*again), now);
        // One enumeration for the documents folder, plus one for New where it was created.
        QCOMPARE(enumeratingLines(rig.console), between == QLatin1String("write") ? 2 : 1);
    }

    // What the kept listings hold is bounded by the entries of their whole trees, not
    // by their top rows: a tree over the bound is not kept, and the oldest go to make
    // room. Each folder here has one row and three entries: Sub and its two files.
    void keptListingsAreBoundedByTheirTrees_data()
    {
        // The bound counts entries across each folder's whole tree, and each folder here holds Sub
        // and its two files, so each tree is three entries.
        QTest::addColumn<qsizetype>("bound");
        QTest::addColumn<QStringList>("listed"); // in this order
        QTest::addColumn<QStringList>("kept");
        // Three entries fit a bound of 3; with 2 the tree is not kept at all.
        QTest::newRow("a tree within the bound") << qsizetype(3) << QStringList{"A"} << QStringList{"A"};
        QTest::newRow("a tree over the bound") << qsizetype(2) << QStringList{"A"} << QStringList();
        // A and B together come to six entries; with a bound of 5 the older A is dropped to make
        // room for B, while 6 keeps both.
        QTest::newRow("two trees over the bound") << qsizetype(5) << QStringList{"A", "B"} << QStringList{"B"};
        QTest::newRow("two trees within the bound") << qsizetype(6) << QStringList{"A", "B"} << QStringList{"A", "B"};
    }
    void keptListingsAreBoundedByTheirTrees()
    {
        QFETCH(qsizetype, bound);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, kept);
        Rig rig;
        rig.files->setListedAtOnce(1);
        // setListedAtOnce(1) forces every listing here onto a thread, and the recent-entries bound
        // is the bound under test.
        rig.files->setRecentEntries(bound);
        for (const QString &name : listed) {
            file(rig.documents, (name + QStringLiteral("/Sub/1.mp3")).toUtf8());
            file(rig.documents, (name + QStringLiteral("/Sub/2.mp3")).toUtf8());
            auto screen = rig.sub(rig.documents + QLatin1Char('/') + name);
            screen->onAppear();
            QTRY_VERIFY(screen->state()->isInitialLoadCompleted());
        }
        // The newest first: showing one lists it again, and keeps it anew.
        for (auto name = listed.crbegin(); name != listed.crend(); ++name) {
            // The gate holds the new listing so the rows can be read while only a kept listing
            // could fill them.
            const QString path = rig.documents + QLatin1Char('/') + *name;
            WorkerGate gate(*rig.files, path);
            auto again = rig.sub(path);
            again->onAppear();
            QVERIFY(gate.waitForWorker());
            // A kept folder shows its one row, Sub, at once; a folder not kept shows nothing until
            // the thread finishes.
            QCOMPARE(rowNames(*again), kept.contains(*name) ? QStringList{"Sub"} : QStringList());
            gate.open();
            QTRY_VERIFY(!again->isListing());
        }
    }

    // A kept listing is handed over, not copied: a second screen of the folder shows
    // the very listing the first one shows.
    void aKeptListingIsSharedNotCopied()
    {
        // A threaded listing of Big is kept; a second screen of Big, held at the gate, must show
        // that same listing object at once.
        Rig rig;
        for (const char *name : {"Big/a.mp3", "Big/b.mp3", "Big/Sub/c.mp3"})
            file(rig.documents, name);
        const QString big = rig.documents + QStringLiteral("/Big");
        // Big has four entries (a.mp3, b.mp3, Sub and Sub's c.mp3) against a bound of 1, so it is
        // listed on a thread and kept.
        rig.files->setListedAtOnce(1);
        auto first = rig.sub(big);
        first->onAppear();
        QTRY_VERIFY(first->state()->isInitialLoadCompleted());

        WorkerGate gate(*rig.files, big);
        auto second = rig.sub(big);
        second->onAppear();
        QVERIFY(gate.waitForWorker());
        QCOMPARE(rowNames(*second), (QStringList{"Sub", "a", "b"}));
        // Same address: both screens hold one listing, not two copies.
        QCOMPARE(&second->files(), &first->files());
        gate.open();
        QTRY_VERIFY(!second->isListing());
        QCOMPARE(rowNames(*second), (QStringList{"Sub", "a", "b"}));
    }

    // A listing under way is never shown once the screen has listed again, or gone.
    void aListingOvertakenOrLeftIsDropped_data()
    {
        // A listing held at the gate is either overtaken by a newer refresh or outlived by its
        // screen; its result must never be shown.
        QTest::addColumn<bool>("screenGoes");
        QTest::newRow("a newer refresh") << false;
        QTest::newRow("the screen goes") << true;
    }
    void aListingOvertakenOrLeftIsDropped()
    {
        QFETCH(bool, screenGoes);
        Rig rig;
        file(rig.documents, "a.mp3");
        file(rig.documents, "b.mp3");
        rig.files->setListedAtOnce(1);
        // A bound of 1 sends each listing to a thread, where the gate holds it.
        WorkerGate gate(*rig.files, rig.documents);
        auto screen = rig.root(StorageLocation::local);
        QSignalSpy inserted(screen->rows(), &QAbstractItemModel::rowsInserted);
        screen->onAppear();
        QVERIFY(gate.waitForWorker());
        // Destroying the screen while its listing is held: whatever the thread produces later has
        // no screen to land on.
        if (screenGoes) {
            screen.reset();
        } else {
            // The newer listing sees c.mp3; the older one was held before c existed.
            file(rig.documents, "c.mp3");
            screen->refreshFiles();
            // The second listing is held too; when the gate opens, both threads go on together.
            QVERIFY(gate.waitForWorker());
        }
        gate.open();
        if (!screenGoes)
            QTRY_VERIFY(screen->state()->isInitialLoadCompleted());
        // Joins the listing threads: what they made has arrived by now, or never will.
        rig.files.reset();
        QCoreApplication::processEvents();
        if (screenGoes)
            return;
        // The overtaken listing inserted nothing: one insertion, from the newer listing, with all
        // three files.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(rowNames(*screen), (QStringList{"a", "b", "c"}));
    }

    // A refresh applies its changes row by row, as insertions and removals, and never resets the
    // model; a refresh that finds no change reports nothing.
    void rowsReportTheirChanges()
    {
        Rig rig;
        file(rig.documents, "b.mp3");
        file(rig.documents, "d.mp3");
        auto screen = rig.root(StorageLocation::local);
        QAbstractItemModelTester tester(screen->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Spies for each kind of change; the tester checks each one as it happens.
        QSignalSpy resets(screen->rows(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(screen->rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(screen->rows(), &QAbstractItemModel::rowsRemoved);
        screen->onAppear();
        // The first listing brings in b and d in one insertion.
        QCOMPARE(inserted.count(), 1);
        file(rig.documents, "a.mp3");
        file(rig.documents, "c.mp3");
        // a comes before b and c lands between b and d, while d itself goes, so the refresh must
        // produce two insertions and one removal.
        BrowserFixture::remove(rig.documents + QStringLiteral("/d.mp3"));
        screen->refreshFiles();
        QCOMPARE(rowNames(*screen), (QStringList{"a", "b", "c"}));
        QCOMPARE(inserted.count(), 3);
        // The second argument of rowsInserted is the first row inserted: a at row 0, then c at row
        // 2 once a is in.
        QCOMPARE(inserted.at(1).at(1).toInt(), 0);
        QCOMPARE(inserted.at(2).at(1).toInt(), 2);
        QCOMPARE(removed.count(), 1);
        // Nothing changed on disk, so the second refresh must emit no insertion or removal.
        screen->refreshFiles();
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(removed.count(), 1);
        // No change in this test goes through a model reset.
        QCOMPARE(resets.count(), 0);
    }
};

SONVALE_TEST_MAIN(TestFolderScreen, QCoreApplication)
#include "tst_folder_screen.moc"
