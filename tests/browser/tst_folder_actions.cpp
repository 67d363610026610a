#include "browser/ExtractionJob.h"
#include "browser/FBContextMenuModel.h"
#include "browser/FolderScreen.h"
#include "browser_helpers.h"
#include "common/ExtractionGate.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "platform/DelayedCall.h"
#include "platform/IdleInhibitor.h"
#include "platform/PictureLibrary.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"
#include "platform/qt/QtImageCodec.h"
#include "zip_helpers.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <memory>
#include <unistd.h>

using BrowserFixture::file;
using BrowserFixture::folder;

namespace {

const QString kUtf8Line = QStringLiteral("Attempting extraction with UTF-8...");

// Counts what is held; every inhibition must be released exactly once.
class FakeInhibitor : public IdleInhibitor
{
public:
    quint64 inhibit(const QString &) override
    {
        held.insert(++last);
        return last;
    }
    void release(quint64 handle) override
    {
        if (!held.remove(handle))
            ++strayReleases;
    }
    QSet<quint64> held;
    quint64 last = 0;
    int strayReleases = 0;
};

// A clock the test turns: delayed calls wait until run.
struct FakeClock {
    FakeClock()
    {
        previous = DelayedCall::install([this](int ms, QObject *context, std::function<void()> fn) {
            pending.append({ms, QPointer<QObject>(context), std::move(fn)});
        });
    }
    ~FakeClock() { DelayedCall::install(std::move(previous)); }
    void runAll()
    {
        const auto due = std::exchange(pending, {});
        for (const auto &call : due)
            if (call.context)
                call.fn();
    }
    struct Call {
        int ms;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    QList<Call> pending;
    DelayedCall::Scheduler previous;
};

struct Rig {
    Rig()
    {
        previousInhibitor = IdleInhibitor::install(inhibitor);
        files = std::make_unique<FilesystemManager>();
        documents = *files->documentsDirectoryURL();
        BrowserFixture::remove(documents);
        folder(documents, "");
    }
    ~Rig()
    {
        files.reset(); // waits for the extraction threads
        for (int round = 0; round < 3; ++round) {
            WorkThreads::pool()->waitForDone();
            QCoreApplication::processEvents();
        }
        IdleInhibitor::install(previousInhibitor);
    }
    std::unique_ptr<FolderScreen> listedRoot()
    {
        auto screen = std::make_unique<FolderScreen>(files.get(), &player, &navigation,
                                                     ViewPath::fileBrowser(std::nullopt, StorageLocation::local));
        screen->onAppear();
        return screen;
    }
    int rowOf(FolderScreen &screen, const QString &name) const
    {
        for (int i = 0; i < int(screen.files().size()); ++i)
            if (screen.files()[size_t(i)].name() == name)
                return i;
        return -1;
    }
    QStringList names(FolderScreen &screen) const
    {
        QStringList out;
        for (const FilesystemObject &item : screen.files())
            out << item.name();
        return out;
    }
    QStringList queueNames() const
    {
        QStringList out;
        for (const FSFile &entry : player.queue())
            out << entry.name;
        return out;
    }
    QString currentName() const
    {
        for (const FSFile &entry : player.queue())
            if (entry.playbackQueueID == player.currentlyPlayingID())
                return entry.name;
        return {};
    }
    // The labels of the row's menu, dividers as "-".
    QStringList menuOf(FolderScreen &screen, const QString &name, FBContextMenuModel *menu = nullptr)
    {
        FBContextMenuModel local;
        FBContextMenuModel &model = menu ? *menu : local;
        model.setScreen(&screen);
        model.build(rowOf(screen, name));
        QStringList out;
        for (const auto &entry : model.entries())
            out << (entry.action == FBContextMenuModel::Divider ? QStringLiteral("-") : entry.key);
        return out;
    }
    void trigger(FolderScreen &screen, const QString &name, const QString &key)
    {
        FBContextMenuModel menu;
        menuOf(screen, name, &menu);
        for (int i = 0; i < menu.entries().size(); ++i)
            if (menu.entries().at(i).key == key)
                return menu.trigger(i);
        QFAIL(qPrintable(QStringLiteral("no entry ") + key + QStringLiteral(" for ") + name));
    }

    ConsoleCapture console;
    std::shared_ptr<FakeInhibitor> inhibitor = std::make_shared<FakeInhibitor>();
    std::shared_ptr<IdleInhibitor> previousInhibitor;
    std::unique_ptr<FilesystemManager> files;
    MediaPlayerManager player;
    NavigationManager navigation;
    QString documents;
};

QByteArray picture()
{
    QFile f(QStringLiteral(SONVALE_TEST_DATA "/red-8x4.png"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive of parts of two reports each, so that a worker held after its first
// report is in the middle (the gate holds it there, not the size).
void writeBigArchive(const QString &path, int parts = 4)
{
    static const QByteArray part = textBytes(2 * 1024 * 1024, 7);
    QList<ZipEntrySpec> entries;
    for (int i = 0; i < parts; ++i)
        entries.append({QByteArray("part") + QByteArray::number(i), part});
    writeFile(path, buildZip(entries));
}

FSFile archiveRow(Rig &rig, FolderScreen &screen, const QString &name)
{
    return screen.files()[size_t(rig.rowOf(screen, name))].file();
}

// Holds the removal of a big tree on its work thread, before anything is removed,
// until the test opens the gate: the test decides what happens while it runs.
class RemovalGate
{
public:
    explicit RemovalGate(FilesystemManager &manager)
    {
        manager.setRemovalGate([state = m_state](const QString &) {
            ++state->holding;
            state->arrived.release();
            // Bounded, so that a removal that came to the main thread shows as a failure.
            state->open.tryAcquire(1, 5000);
            --state->holding;
        });
    }
    // A test that fails half-way must not leave the thread waiting.
    ~RemovalGate() { open(); }
    bool waitForWorker() { return m_state->arrived.tryAcquire(1, 10000); }
    int waiting() const { return m_state->arrived.available(); }
    bool isHolding() const { return m_state->holding > 0; }
    void open() { m_state->open.release(1000); }

private:
    struct State {
        QSemaphore arrived;
        QSemaphore open;
        std::atomic<int> holding{0};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

class TestFolderActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void menuEntriesPerKind_data()
    {
        QTest::addColumn<QByteArrayList>("fixture"); // files under the documents folder; "dir/" makes a folder
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("entries");
        const QString play = "Shared.Play", next = "Shared.Play.Next", last = "Shared.Play.Last",
                      tag = "Shared.EditTag.Single", rename = "Shared.Rename", del = "Shared.Delete",
                      folder = "Shared.Play.Folder", recursive = "Shared.Play.Folder.Recursive", div = "-";
        QTest::newRow("mp3") << QByteArrayList{"a.mp3"} << "a" << QStringList{play, next, last, div, tag, div, rename, del};
        QTest::newRow("upper-case MP3 lists as mp3") << QByteArrayList{"a.MP3"} << "a"
                                                     << QStringList{play, next, last, div, tag, div, rename, del};
        QTest::newRow("m4a") << QByteArrayList{"a.m4a"} << "a" << QStringList{play, next, last, div, rename, del};
        QTest::newRow("wav") << QByteArrayList{"a.wav"} << "a" << QStringList{play, next, last, div, rename, del};
        QTest::newRow("image that decodes") << QByteArrayList{"p.png=picture"} << "p"
                                            << QStringList{"Shared.SaveToPhotos", div, rename, del};
        QTest::newRow("image that does not") << QByteArrayList{"p.jpg"} << "p" << QStringList{div, rename, del};
        QTest::newRow("zip") << QByteArrayList{"z.zip"} << "z" << QStringList{"Shared.Extract", div, rename, del};
        QTest::newRow("text") << QByteArrayList{"t.txt"} << "t" << QStringList{rename, del};
        QTest::newRow("pdf") << QByteArrayList{"d.pdf"} << "d" << QStringList{rename, del};
        QTest::newRow("folder with its own audio") << QByteArrayList{"F/a.mp3", "F/Sub/x.txt"} << "F"
                                                   << QStringList{folder, div, rename, del};
        QTest::newRow("audio two levels down") << QByteArrayList{"F/x.txt", "F/A/B/deep.wav"} << "F"
                                               << QStringList{recursive, div, rename, del};
        QTest::newRow("audio in and below") << QByteArrayList{"F/a.mp3", "F/A/b.m4a"} << "F"
                                            << QStringList{folder, recursive, div, rename, del};
        QTest::newRow("no audio anywhere") << QByteArrayList{"F/x.txt", "F/A/p.pdf", "F/E/"} << "F" << QStringList{rename, del};
        // A link to a folder is not a folder: what it points at does not count.
        QTest::newRow("audio only behind a link") << QByteArrayList{"Music/a.mp3", "F/x.txt", "F/L->../Music"} << "F"
                                                  << QStringList{rename, del};
    }
    void menuEntriesPerKind()
    {
        QFETCH(QByteArrayList, fixture);
        QFETCH(QString, row);
        QFETCH(QStringList, entries);
        Rig rig;
        for (const QByteArray &item : fixture) {
            if (item.endsWith('/')) {
                folder(rig.documents, item.chopped(1));
            } else if (item.contains("->")) {
                const QList<QByteArray> parts = item.split('>');
                const QByteArray link = PosixFiles::nativePath(rig.documents) + '/' + parts[0].chopped(1);
                QCOMPARE(::symlink(parts[1].constData(), link.constData()), 0);
            } else if (item.endsWith("=picture")) {
                file(rig.documents, item.chopped(8), picture());
            } else {
                file(rig.documents, item, "not really");
            }
        }
        auto screen = rig.listedRoot();
        QCOMPARE(rig.menuOf(*screen, row), entries);
    }

    void menuShowsLabelsAndSymbols()
    {
        Rig rig;
        file(rig.documents, "a.mp3");
        auto screen = rig.listedRoot();
        FBContextMenuModel menu;
        QAbstractItemModelTester tester(&menu, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rig.menuOf(*screen, "a", &menu);
        QStringList symbols;
        for (int i = 0; i < menu.rowCount(); ++i)
            symbols << menu.at(i).value("symbol").toString();
        QCOMPARE(symbols, (QStringList{"play", "text.line.first.and.arrowtriangle.forward",
                                       "text.line.last.and.arrowtriangle.forward", "", "tag", "", "pencil", "trash"}));
        QCOMPARE(menu.at(0).value("title").toString(), QStringLiteral("Play"));
        QCOMPARE(menu.at(7).value("isDestructive").toBool(), true);
        QCOMPARE(menu.at(6).value("isDestructive").toBool(), false);
        // A row that is not there has no menu.
        menu.build(42);
        QCOMPARE(menu.rowCount(), 0);
    }

    // The folder tests read the disk when the menu is built, not the listing the row
    // came with; the actions use the item as it was built.
    void folderMenuReadsTheDiskWhenBuilt()
    {
        Rig rig;
        file(rig.documents, "F/x.txt");
        auto screen = rig.listedRoot();
        QCOMPARE(rig.menuOf(*screen, "F"), (QStringList{"Shared.Rename", "Shared.Delete"}));
        file(rig.documents, "F/G/new.mp3");
        QCOMPARE(rig.menuOf(*screen, "F").first(), QStringLiteral("Shared.Play.Folder.Recursive"));
    }

    void playFolderOrder_data()
    {
        QTest::addColumn<QByteArrayList>("fixture");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("queue");
        const QByteArrayList tree{"F/b.mp3", "F/a.mp3", "F/notes.txt", "F/Z/z1.mp3", "F/Y/y1.mp3", "F/Y/Deep/d.wav", "F/Y/y2.m4a"};
        QTest::newRow("recursive, depth first") << tree << "Shared.Play.Folder.Recursive"
                                                << QStringList{"a", "b", "y1", "y2", "d", "z1"};
        QTest::newRow("folder alone") << tree << "Shared.Play.Folder" << QStringList{"a", "b"};
        QTest::newRow("names by code point") << QByteArrayList{"F/a.mp3", "F/B.mp3", "F/10.mp3", "F/2.mp3"}
                                             << "Shared.Play.Folder" << QStringList{"10", "2", "B", "a"};
        // By name alone, across kinds: the listing puts m4a before mp3, the queue does not.
        QTest::newRow("across kinds") << QByteArrayList{"F/b.m4a", "F/a.mp3", "F/c.wav"} << "Shared.Play.Folder"
                                      << QStringList{"a", "b", "c"};
    }
    void playFolderOrder()
    {
        QFETCH(QByteArrayList, fixture);
        QFETCH(QString, entry);
        QFETCH(QStringList, queue);
        Rig rig;
        for (const QByteArray &item : fixture)
            file(rig.documents, item);
        file(rig.documents, "old.mp3");
        auto screen = rig.listedRoot();
        screen->activate(rig.rowOf(*screen, "old")); // a queue to be replaced
        QCOMPARE(rig.queueNames(), QStringList{"old"});
        rig.trigger(*screen, "F", entry);
        QCOMPARE(rig.queueNames(), queue);
        QCOMPARE(rig.currentName(), queue.first());
    }

    void fileEntriesAct()
    {
        Rig rig;
        file(rig.documents, "a.mp3");
        file(rig.documents, "b.mp3");
        file(rig.documents, "c.wav");
        auto screen = rig.listedRoot();
        rig.trigger(*screen, "a", "Shared.Play");
        rig.trigger(*screen, "b", "Shared.Play.Last");
        rig.trigger(*screen, "c", "Shared.Play.Next");
        QCOMPARE(rig.queueNames(), (QStringList{"a", "c", "b"}));
        QCOMPARE(rig.currentName(), QStringLiteral("a"));

        rig.trigger(*screen, "b", "Shared.EditTag.Single");
        const NavigationPath &path = *rig.navigation.filesTabPath();
        QCOMPARE(path.count(), 1);
        QCOMPARE(path.at(0).kind(), ViewPath::Kind::tagEditorSingle);
        QCOMPARE(path.at(0).file().path, rig.documents + "/b.mp3");

        // Item first, then the flag: the prompt's field is filled when the flag rises.
        FBState &state = *screen->state();
        QStringList order;
        connect(&state, &FBState::newFileNameChanged, this, [&] { order << "prefill:" + state.newFileName(); });
        connect(&state, &FBState::isRenamingFileChanged, this, [&] { order << "flag"; });
        rig.trigger(*screen, "c", "Shared.Rename");
        QCOMPARE(order, (QStringList{"prefill:c", "flag"}));
        QVERIFY(state.isRenamingFile());
    }

    void tagSectionCollectsTheListingsMP3Files()
    {
        Rig rig;
        auto empty = rig.listedRoot();
        QVERIFY(!empty->containsMP3());
        file(rig.documents, "x.mp3");
        file(rig.documents, "y.wav");
        file(rig.documents, "z.mp3");
        file(rig.documents, "Sub/inner.mp3");
        auto screen = rig.listedRoot();
        QVERIFY(screen->containsMP3());
        screen->editAllTags();
        const NavigationPath &path = *rig.navigation.filesTabPath();
        QCOMPARE(path.count(), 1);
        const ViewPath opened = path.at(0);
        QCOMPARE(opened.kind(), ViewPath::Kind::tagEditorMultiple);
        QStringList names;
        for (const FSFile &f : opened.files())
            names << f.name;
        QCOMPARE(names, (QStringList{"x", "z"}));

        BrowserFixture::remove(rig.documents + "/x.mp3");
        BrowserFixture::remove(rig.documents + "/z.mp3");
        QSignalSpy changed(screen.get(), &FolderScreen::listingChanged);
        screen->refreshFiles();
        QVERIFY(!screen->containsMP3()); // only sub-folders' MP3 files are left
        QCOMPARE(changed.count(), 1);
    }

    void renameFilePrompt()
    {
        Rig rig;
        file(rig.documents, "song.mp3", "tune");
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        rig.trigger(*screen, "song", "Shared.Rename");
        QCOMPARE(state.newFileName(), QStringLiteral("song"));
        QVERIFY(state.canRenameFile());

        screen->cancelFileRename();
        state.setIsRenamingFile(false);
        QVERIFY(!state.fileBeingRenamed());
        rig.trigger(*screen, "song", "Shared.Rename");
        QCOMPARE(state.newFileName(), QStringLiteral("song")); // filled again

        state.setNewFileName(QString());
        QVERIFY(!state.canRenameFile());
        state.setNewFileName(QStringLiteral(" "));
        QVERIFY(state.canRenameFile());

        // Passed on as typed, spaces kept; the extension stays.
        state.setNewFileName(QStringLiteral(" Tune "));
        screen->renameFile();
        QCOMPARE(rig.names(*screen), QStringList{" Tune "});
        QCOMPARE(readFile(rig.documents + "/ Tune .mp3"), QByteArray("tune"));
        QVERIFY(state.fileBeingRenamed()); // kept after Change
    }

    void renameThatFails_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("removedMeanwhile");
        QTest::addColumn<QString>("line");
        QTest::newRow("name taken") << "other" << false << "Error occurred while renaming file: ";
        QTest::newRow("slash") << "a/b" << false << "isn’t a valid name";
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false << "isn’t a valid name";
        QTest::newRow("dot") << "." << false << "isn’t a valid name";
        QTest::newRow("dot dot") << ".." << false << "isn’t a valid name";
        QTest::newRow("removed meanwhile") << "fresh" << true << "Error occurred while renaming file: ";
    }
    void renameThatFails()
    {
        QFETCH(QString, newName);
        QFETCH(bool, removedMeanwhile);
        QFETCH(QString, line);
        Rig rig;
        file(rig.documents, "song.mp3", "mine");
        file(rig.documents, "other.mp3", "theirs");
        folder(rig.documents, "a");
        auto screen = rig.listedRoot();
        const QStringList before = rig.names(*screen);
        rig.trigger(*screen, "song", "Shared.Rename");
        if (removedMeanwhile)
            BrowserFixture::remove(rig.documents + "/song.mp3");
        screen->state()->setNewFileName(newName);
        rig.console.clear();
        screen->renameFile();
        QVERIFY2(!rig.console.lines().filter(line).isEmpty(), qPrintable(rig.console.lines().join('\n')));
        // Nothing moved, nothing replaced, the listing as it was.
        QCOMPARE(readFile(rig.documents + "/other.mp3"), QByteArray("theirs"));
        if (!removedMeanwhile) {
            QCOMPARE(readFile(rig.documents + "/song.mp3"), QByteArray("mine"));
            QCOMPARE(rig.names(*screen), before);
        } else {
            QVERIFY(!PosixFiles::itemExists(rig.documents + "/fresh.mp3"));
        }
        QCOMPARE(tree(rig.documents + "/a"), QStringList());
        // The item did not change, so the field keeps what was typed last.
        screen->state()->setIsRenamingFile(false);
        rig.trigger(*screen, removedMeanwhile ? "other" : "song", "Shared.Rename");
        if (!removedMeanwhile)
            QCOMPARE(screen->state()->newFileName(), newName);
    }

    void renameFolder()
    {
        Rig rig;
        file(rig.documents, "Old/inside.mp3");
        auto screen = rig.listedRoot();
        rig.trigger(*screen, "Old", "Shared.Rename");
        FBState &state = *screen->state();
        QVERIFY(state.isRenamingDirectory());
        QCOMPARE(state.newDirectoryName(), QStringLiteral("Old"));
        state.setNewDirectoryName(QString());
        QVERIFY(!state.canRenameDirectory());
        state.setNewDirectoryName(QStringLiteral("New"));
        screen->renameDirectory();
        QCOMPARE(rig.names(*screen), QStringList{"New"});
        QVERIFY(PosixFiles::itemExists(rig.documents + "/New/inside.mp3"));
    }

    void deletePrompt()
    {
        Rig rig;
        file(rig.documents, "Box/a.txt");
        file(rig.documents, "Box/Inner/b.txt");
        file(rig.documents, "Outside/keep.mp3", "keep");
        QCOMPARE(::symlink("../Outside", PosixFiles::nativePath(rig.documents + "/Box/Link").constData()), 0);
        auto screen = rig.listedRoot();
        QSignalSpy message(screen.get(), &FolderScreen::deleteMessageChanged);
        rig.trigger(*screen, "Box", "Shared.Delete");
        QVERIFY(screen->state()->isDeletingFileOrDirectory());
        QCOMPARE(message.count(), 1);
        QCOMPARE(screen->deleteMessage(), QStringLiteral("“Box” will be deleted. This can't be undone."));

        // No deletes nothing and forgets the item.
        screen->cancelDeletion();
        QVERIFY(!screen->state()->fileOrDirectoryBeingDeleted());
        QVERIFY(!screen->deleteMessage().contains("%1"));
        screen->deleteItem();
        QCOMPARE(rig.names(*screen), (QStringList{"Box", "Outside"}));

        // Yes takes the folder with everything in it; the link goes, never its target.
        rig.trigger(*screen, "Box", "Shared.Delete");
        screen->deleteItem();
        QCOMPARE(rig.names(*screen), QStringList{"Outside"});
        QCOMPARE(readFile(rig.documents + "/Outside/keep.mp3"), QByteArray("keep"));
    }

    // A tree too big to remove at once goes off the interface thread: the main thread
    // answers meanwhile, the screen is busy and refuses every other action; then the
    // row goes, the folder is listed again, and a failure is printed and shown as for
    // a small delete.
    void aBigDeleteLeavesTheInterfaceThreadFree_data()
    {
        QTest::addColumn<bool>("goneMeanwhile"); // another program removes the tree first
        QTest::newRow("removed") << false;
        QTest::newRow("fails") << true;
    }
    void aBigDeleteLeavesTheInterfaceThreadFree()
    {
        QFETCH(bool, goneMeanwhile);
        Rig rig;
        FakeClock clock;
        for (const char *name : {"Box/a.txt", "Box/b.txt", "Box/Inner/c.txt"})
            file(rig.documents, name);
        file(rig.documents, "song.mp3");
        writeFile(rig.documents + "/Live.zip", buildZip({{"one.txt", "1"}}));
        rig.files->setRemovedAtOnce(4); // Box holds five entries, itself counted
        RemovalGate gate(*rig.files);
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        QSignalSpy busy(screen.get(), &FolderScreen::isDeletingChanged);
        rig.trigger(*screen, "Box", "Shared.Delete");
        screen->deleteItem();
        state.setIsDeletingFileOrDirectory(false); // the prompt closes
        QVERIFY(gate.waitForWorker());
        QVERIFY(screen->isDeleting());
        QCOMPARE(busy.count(), 1);
        if (goneMeanwhile)
            BrowserFixture::remove(rig.documents + "/Box");

        // The main thread answers while the removal is held.
        bool answered = false;
        QTimer::singleShot(0, screen.get(), [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        QVERIFY(gate.isHolding());
        QVERIFY(screen->isDeleting());
        QCOMPARE(PosixFiles::itemExists(rig.documents + "/Box"), !goneMeanwhile);

        // Nothing else starts on the folder: not by a tap, a swipe, a menu or a key.
        const QStringList before{"Box", "song", "Live"};
        QCOMPARE(rig.names(*screen), before);
        const int song = rig.rowOf(*screen, "song");
        screen->activate(song);
        screen->playNext(song);
        screen->playAll();
        QVERIFY(rig.player.queue().isEmpty());
        screen->activate(rig.rowOf(*screen, "Live"));
        screen->extractZIP(archiveRow(rig, *screen, "Live"));
        QVERIFY(!state.isExtractingZIP());
        QVERIFY(!PosixFiles::itemExists(rig.documents + "/Live"));
        screen->requestRename(song);
        QVERIFY(!state.isRenamingFile());
        QCOMPARE(rig.menuOf(*screen, "song"), QStringList());
        screen->requestDelete(song);
        QVERIFY(!state.isDeletingFileOrDirectory());
        screen->deleteItem(); // the prompt's Yes again
        QCOMPARE(gate.waiting(), 0);
        QVERIFY(PosixFiles::itemExists(rig.documents + "/song.mp3"));
        screen->activate(rig.rowOf(*screen, "Box"));
        QCOMPARE(rig.navigation.filesTabPath()->count(), 0);
        QCOMPARE(rig.names(*screen), before);
        QVERIFY(rig.console.lines().filter("Error occurred").isEmpty());
        QVERIFY(gate.isHolding());

        gate.open();
        QTRY_VERIFY(!screen->isDeleting());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(rig.names(*screen), (QStringList{"song", "Live"}));
        QVERIFY(!PosixFiles::itemExists(rig.documents + "/Box"));
        const QStringList errors = rig.console.lines().filter("Error occurred");
        const QString reason = "“Box” couldn’t be removed because it doesn’t exist.";
        QCOMPARE(errors, goneMeanwhile ? QStringList{"Error occurred while deleting file: " + reason} : QStringList());
        clock.runAll();
        QCOMPARE(state.isErrorAlertPresenting(), goneMeanwhile);
        if (goneMeanwhile) {
            QCOMPARE(state.errorTitle(), QStringLiteral("Alert.DeleteFile.Error.Title"));
            QCOMPARE(state.errorText(), reason);
        }
        // The screen acts again.
        screen->requestRename(rig.rowOf(*screen, "song"));
        QVERIFY(state.isRenamingFile());
    }

    // The user left the screen while a delete ran and came back, or went into the
    // folder being deleted: those screens wait for it too, and then show what is left.
    // The screen that started it hears nothing more.
    void screensOpenedMeanwhileWaitForTheDelete()
    {
        Rig rig;
        for (const char *name : {"Box/a.txt", "Box/Inner/b.txt", "Box/Inner/c.txt"})
            file(rig.documents, name);
        file(rig.documents, "song.mp3");
        rig.files->setRemovedAtOnce(1);
        RemovalGate gate(*rig.files);
        auto first = rig.listedRoot();
        rig.trigger(*first, "Box", "Shared.Delete");
        first->deleteItem();
        QVERIFY(gate.waitForWorker());
        first.reset();

        auto again = rig.listedRoot();
        QVERIFY(again->isDeleting());
        QCOMPARE(rig.names(*again), (QStringList{"Box", "song"}));
        FolderScreen inside(rig.files.get(), &rig.player, &rig.navigation,
                            ViewPath::fileBrowser(FSDirectory{"Inner", rig.documents + "/Box/Inner", {}}, std::nullopt));
        inside.onAppear();
        QVERIFY(inside.isDeleting());
        file(rig.documents, "Other/d.txt");
        FolderScreen elsewhere(rig.files.get(), &rig.player, &rig.navigation,
                               ViewPath::fileBrowser(FSDirectory{"Other", rig.documents + "/Other", {}}, std::nullopt));
        QVERIFY(!elsewhere.isDeleting());

        gate.open();
        QTRY_VERIFY(!again->isDeleting());
        QCOMPARE(rig.names(*again), (QStringList{"Other", "song"}));
        QVERIFY(!inside.isDeleting());
        QCOMPARE(rig.names(inside), QStringList());
        QVERIFY(!PosixFiles::itemExists(rig.documents + "/Box"));
    }

    void extractionCompletes()
    {
        Rig rig;
        writeFile(rig.documents + "/Live.zip", buildZip({{"one.txt", "1"}, {"two.txt", "2"}}));
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        rig.trigger(*screen, "Live", "Shared.Extract");
        QVERIFY(state.isExtractingZIP());
        QCOMPARE(rig.inhibitor->held.size(), 1);
        QTRY_VERIFY(!state.isExtractingZIP());
        QVERIFY(rig.inhibitor->held.isEmpty());
        QCOMPARE(state.extractionPercentage(), qint64(100));
        QVERIFY(!state.isErrorAlertPresenting());
        QCOMPARE(rig.names(*screen), (QStringList{"Live", "Live"})); // the new folder, then the archive
        QTRY_VERIFY(!ExtractionJob::isRunningFor(rig.documents + "/Live.zip"));

        // The next extraction shows the last percentage until its first report.
        writeBigArchive(rig.documents + "/Big.zip", 2);
        screen->refreshFiles();
        screen->extractZIP(archiveRow(rig, *screen, "Big"));
        QCOMPARE(state.extractionPercentage(), qint64(100));
        QTRY_VERIFY_WITH_TIMEOUT(!state.isExtractingZIP(), 30000);
        QCOMPARE(rig.inhibitor->strayReleases, 0);
        QVERIFY(rig.inhibitor->held.isEmpty());
    }

    void damagedArchiveShowsTheErrorAfterTheCard()
    {
        Rig rig;
        FakeClock clock;
        writeFile(rig.documents + "/Bad.zip",
                  buildZip({{"a.txt", "fine"}, {"b.txt", textBytes(4000, 1), true, false, 0100644, true}}));
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        screen->extractZIP(archiveRow(rig, *screen, "Bad"));
        QTRY_VERIFY(!state.isExtractingZIP());
        QVERIFY(rig.inhibitor->held.isEmpty());
        QCOMPARE(state.errorText(),
                 QStringLiteral("“Bad.zip” couldn’t be extracted because the entry “b.txt” is damaged (its checksum doesn’t match)."));
        QCOMPARE(rig.console.lines().count(kUtf8Line), 1); // the message is the second attempt's
        // The alert waits for the card to go.
        QVERIFY(!state.isErrorAlertPresenting());
        QCOMPARE(clock.pending.size(), 1);
        QCOMPARE(clock.pending.first().ms, 100);
        clock.runAll();
        QVERIFY(state.isErrorAlertPresenting());
        // Nothing half-written, and the folder was not listed again.
        QCOMPARE(tree(rig.documents + "/Bad"), QStringList());
        QCOMPARE(rig.names(*screen), QStringList{"Bad"});
    }

    void errorAlertNeverReachesAScreenThatWentAway()
    {
        Rig rig;
        FakeClock clock;
        writeFile(rig.documents + "/Bad.zip", "not an archive");
        auto screen = rig.listedRoot();
        screen->extractZIP(archiveRow(rig, *screen, "Bad"));
        QTRY_COMPARE(clock.pending.size(), 1);
        screen.reset();
        clock.runAll(); // must not touch the screen
        QVERIFY(rig.inhibitor->held.isEmpty());
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("waitForProgress");
        QTest::newRow("at 0 %") << false;
        QTest::newRow("mid-way") << true;
    }
    void cancel()
    {
        QFETCH(bool, waitForProgress);
        Rig rig;
        FakeClock clock;
        writeBigArchive(rig.documents + "/Big.zip");
        ExtractionGate gate(waitForProgress ? ExtractionGate::midWay() : ExtractionGate::atStart());
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        state.setExtractionPercentage(100); // left by an earlier extraction
        screen->extractZIP(archiveRow(rig, *screen, "Big"));
        QVERIFY(gate.waitUntilHeld());
        if (waitForProgress)
            QTRY_VERIFY(state.extractionPercentage() > 0 && state.extractionPercentage() < 100);
        screen->cancelExtraction(); // the held worker sees it and stops
        QVERIFY(!state.isExtractingZIP());
        QCOMPARE(state.extractionPercentage(), qint64(0));
        QVERIFY(rig.inhibitor->held.isEmpty());
        // Reports already on their way change nothing; no alert, ever.
        QTRY_VERIFY_WITH_TIMEOUT(!ExtractionJob::isRunningFor(rig.documents + "/Big.zip"), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(state.extractionPercentage(), qint64(0));
        QVERIFY(clock.pending.isEmpty());
        QVERIFY(!state.isErrorAlertPresenting());
        QVERIFY(rig.console.lines().contains("ZIP extraction cancelled!"));
        QVERIFY(rig.inhibitor->held.isEmpty());
        QCOMPARE(rig.inhibitor->strayReleases, 0);
    }

    // An archive of many small files: the card follows the files as they are
    // written. Held once half the work is reported, it shows 50 (51 at most, what
    // the other workers report meanwhile), and half the files are there.
    void cardFollowsTheFilesWritten()
    {
        constexpr int kFiles = 3000;
        Rig rig;
        QList<ZipEntrySpec> entries;
        for (int i = 0; i < kFiles; ++i)
            entries.append({QByteArray("n") + QByteArray::number(i) + ".txt", textBytes(30, unsigned(i))});
        writeFile(rig.documents + "/Many.zip", buildZip(entries));
        ExtractionGate gate([](const ExtractionProgress &p) {
            return p.totalUnitCount() > 0 && p.completedUnitCount() * 2 >= p.totalUnitCount();
        });
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        screen->extractZIP(archiveRow(rig, *screen, "Many"));
        QVERIFY(gate.waitUntilHeld());
        QTRY_VERIFY(state.extractionPercentage() >= 50);
        QVERIFY2(state.extractionPercentage() <= 51, qPrintable(QString::number(state.extractionPercentage())));
        // Reported files are whole; each worker may be inside one more.
        const qsizetype written = tree(rig.documents + "/Many").size();
        QVERIFY2(written >= kFiles / 2 && written <= kFiles * 51 / 100 + QThread::idealThreadCount(),
                 qPrintable(QString::number(written)));
        gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isExtractingZIP(), 30000);
        QCOMPARE(state.extractionPercentage(), qint64(100));
        QCOMPARE(tree(rig.documents + "/Many").size(), qsizetype(kFiles));
    }

    // The Shift JIS attempt failed and the UTF-8 attempt is queued: a cancel now ends
    // the job, with no second attempt and no alert.
    void cancelBetweenTheAttempts()
    {
        Rig rig;
        FakeClock clock;
        ThreadSafeConsole console;
        writeFile(rig.documents + "/u.zip", buildZip({{"\x80\xff.txt", "a"}})); // a name in neither encoding
        auto screen = rig.listedRoot();
        screen->extractZIP(archiveRow(rig, *screen, "u"));
        QVERIFY(console.waitFor(kUtf8Line, 10000, false));
        screen->cancelExtraction();
        QTRY_VERIFY(!ExtractionJob::isRunningFor(rig.documents + "/u.zip"));
        QCOMPARE(console.lines().filter("Attempting to extract ZIP").size(), 1);
        QCOMPARE(tree(rig.documents + "/u"), QStringList());
        QVERIFY(clock.pending.isEmpty());
        QVERIFY(!screen->state()->isErrorAlertPresenting());
        QVERIFY(rig.inhibitor->held.isEmpty());
    }

    void leavingTheScreenMidExtraction()
    {
        Rig rig;
        writeBigArchive(rig.documents + "/Big.zip");
        ExtractionGate gate(ExtractionGate::midWay());
        auto screen = rig.listedRoot();
        screen->extractZIP(archiveRow(rig, *screen, "Big"));
        QVERIFY(gate.waitUntilHeld());
        QTRY_VERIFY(screen->state()->extractionPercentage() > 0);
        screen.reset();
        QVERIFY(!rig.inhibitor->held.isEmpty());
        gate.open();
        // The extraction runs to its end without the screen, then lets the device
        // sleep: one inhibition, released.
        QCOMPARE(rig.inhibitor->last, quint64(1));
        QTRY_VERIFY_WITH_TIMEOUT(rig.inhibitor->held.isEmpty(), 30000);
        QTRY_VERIFY(!ExtractionJob::isRunningFor(rig.documents + "/Big.zip"));
        QCOMPARE(tree(rig.documents + "/Big").size(), 4);
    }

    void secondTapStartsNoSecondExtraction()
    {
        Rig rig;
        writeBigArchive(rig.documents + "/Big.zip");
        ExtractionGate gate(ExtractionGate::atStart());
        auto screen = rig.listedRoot();
        const FSFile archive = archiveRow(rig, *screen, "Big");
        screen->extractZIP(archive);
        QVERIFY(gate.waitUntilHeld());
        screen->extractZIP(archive);
        // A second screen of the same folder, the first one left.
        auto again = rig.listedRoot();
        again->extractZIP(archive);
        QVERIFY(again->state()->isExtractingZIP()); // that extraction's card, not a new one
        QCOMPARE(rig.inhibitor->held.size(), 1);
        gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!again->state()->isExtractingZIP(), 30000);
        QCOMPARE(rig.console.lines().filter("Attempting to extract ZIP").size(), 1);
        // Once it has ended, the archive can be extracted again.
        QTRY_VERIFY(!ExtractionJob::isRunningFor(archive.path));
        again->extractZIP(archive);
        QVERIFY(again->state()->isExtractingZIP());
        again->cancelExtraction();
    }

    // A rename or delete that fails says why in the error alert, with the console
    // line's reason, once its prompt has closed; one that works says nothing.
    void aFailedChangeSaysWhyOnceThePromptCloses_data()
    {
        QTest::addColumn<QString>("action"); // "file", "folder" or "delete"
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("title"); // "" when it works
        QTest::addColumn<QString>("reason");
        const QString file = "Alert.RenameFile.Error.Title", folder = "Alert.RenameDirectory.Error.Title";
        QTest::newRow("file name taken") << "file" << "other" << file
                                         << "“song.mp3” couldn’t be moved because an item with the same name already exists.";
        QTest::newRow("file name not allowed") << "file" << "a/b" << file
                                               << "“song.mp3” couldn’t be renamed because “a/b” isn’t a valid name.";
        QTest::newRow("folder name taken") << "folder" << "Other" << folder
                                           << "“Box” couldn’t be moved because an item with the same name already exists.";
        QTest::newRow("folder name not allowed") << "folder" << ".." << folder
                                                 << "“Box” couldn’t be renamed because “..” isn’t a valid name.";
        QTest::newRow("item gone before the delete") << "delete" << "" << "Alert.DeleteFile.Error.Title"
                                                     << "“song.mp3” couldn’t be removed because it doesn’t exist.";
        QTest::newRow("file renamed") << "file" << "fresh" << "" << "";
        QTest::newRow("folder deleted") << "folder delete" << "" << "" << "";
    }
    void aFailedChangeSaysWhyOnceThePromptCloses()
    {
        QFETCH(QString, action);
        QFETCH(QString, newName);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        Rig rig;
        FakeClock clock;
        file(rig.documents, "song.mp3", "mine");
        file(rig.documents, "other.mp3", "theirs");
        folder(rig.documents, "Box");
        folder(rig.documents, "Other");
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        rig.console.clear();
        if (action == "file") {
            rig.trigger(*screen, "song", "Shared.Rename");
            state.setNewFileName(newName);
            screen->renameFile();
        } else if (action == "folder") {
            rig.trigger(*screen, "Box", "Shared.Rename");
            state.setNewDirectoryName(newName);
            screen->renameDirectory();
        } else {
            rig.trigger(*screen, action == "delete" ? "song" : "Box", "Shared.Delete");
            if (action == "delete")
                BrowserFixture::remove(rig.documents + "/song.mp3");
            screen->deleteItem();
        }
        // The console line stays, with the same reason.
        const QStringList errors = rig.console.lines().filter("Error occurred");
        QCOMPARE(errors.size(), reason.isEmpty() ? 0 : 1);
        QVERIFY2(reason.isEmpty() || errors.first().endsWith(": " + reason), qPrintable(errors.join('\n')));
        // Not over the prompt that is still closing.
        clock.runAll();
        QVERIFY(!state.isErrorAlertPresenting());
        state.setIsRenamingFile(false);
        state.setIsRenamingDirectory(false);
        state.setIsDeletingFileOrDirectory(false);
        if (reason.isEmpty()) {
            QVERIFY(clock.pending.isEmpty());
            return;
        }
        QCOMPARE(state.errorTitle(), title);
        QCOMPARE(state.errorText(), reason);
        QCOMPARE(clock.pending.size(), 1);
        QCOMPARE(clock.pending.first().ms, 100);
        QVERIFY(!state.isErrorAlertPresenting());
        clock.runAll();
        QVERIFY(state.isErrorAlertPresenting());
        // Closing and opening prompts again brings no second alert.
        state.setIsErrorAlertPresenting(false);
        state.setIsRenamingFile(true);
        state.setIsRenamingFile(false);
        QVERIFY(clock.pending.isEmpty());
    }

    // A failure shown after a rename leaves the extraction's own title to its error.
    void anExtractionErrorAfterAFailedRenameHasItsOwnTitle()
    {
        Rig rig;
        FakeClock clock;
        file(rig.documents, "song.mp3");
        file(rig.documents, "other.mp3");
        writeFile(rig.documents + "/Bad.zip", "not an archive");
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        rig.trigger(*screen, "song", "Shared.Rename");
        state.setNewFileName("other");
        screen->renameFile();
        QCOMPARE(state.errorTitle(), QStringLiteral("Alert.RenameFile.Error.Title"));
        screen->extractZIP(archiveRow(rig, *screen, "Bad"));
        QTRY_VERIFY(!state.isExtractingZIP());
        QCOMPARE(state.errorTitle(), QStringLiteral("Alert.ExtractingZIP.Error.Title"));
    }

    // A tap on an archive while an extraction into its folder still runs shows that
    // extraction's card again and starts nothing: from a screen of the folder opened
    // anew, and right after Cancel while the work stops. No event is handled between
    // the taps, so the extraction is still running whatever the machine's pace.
    void aTapMidExtractionShowsThatExtractionsCard()
    {
        Rig rig;
        writeFile(rig.documents + "/Live.zip", buildZip({{"one.txt", "1"}}));
        auto screen = rig.listedRoot();
        const FSFile archive = archiveRow(rig, *screen, "Live");
        screen->extractZIP(archive);
        ExtractionJob *job = screen->extractionJob();
        QVERIFY(job);
        screen.reset();
        auto again = rig.listedRoot();
        FBState &state = *again->state();
        again->extractZIP(archive);
        QVERIFY(state.isExtractingZIP());
        QCOMPARE(again->extractionJob(), job);
        QCOMPARE(rig.inhibitor->last, quint64(1));
        // Its end reaches the screen that shows it now.
        QTRY_VERIFY(!state.isExtractingZIP());
        QCOMPARE(rig.names(*again), (QStringList{"Live", "Live"}));
        QVERIFY(rig.inhibitor->held.isEmpty());
        QCOMPARE(rig.console.lines().filter("Attempting to extract ZIP").size(), 1);
    }
    void aTapRightAfterCancelShowsTheCardUntilTheWorkStops()
    {
        Rig rig;
        FakeClock clock;
        writeFile(rig.documents + "/Live.zip", buildZip({{"one.txt", "1"}}));
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        const FSFile archive = archiveRow(rig, *screen, "Live");
        screen->extractZIP(archive);
        screen->cancelExtraction();
        QVERIFY(!state.isExtractingZIP());
        screen->extractZIP(archive);
        QVERIFY(state.isExtractingZIP());
        QCOMPARE(rig.inhibitor->last, quint64(1)); // nothing new started
        QVERIFY(rig.inhibitor->held.isEmpty());    // the cancel let the device sleep
        // The card goes by itself once the work has stopped, with no alert.
        QTRY_VERIFY(!ExtractionJob::isRunningFor(archive.path));
        QVERIFY(!state.isExtractingZIP());
        QVERIFY(clock.pending.isEmpty());
        QVERIFY(!state.isErrorAlertPresenting());
        QCOMPARE(rig.console.lines().filter("Attempting to extract ZIP").size(), 1);
        // Now a tap starts a new extraction.
        screen->extractZIP(archive);
        QVERIFY(state.isExtractingZIP());
        QCOMPARE(rig.inhibitor->last, quint64(2));
        QTRY_VERIFY(!state.isExtractingZIP());
        QVERIFY(rig.inhibitor->held.isEmpty());
    }

    // A second screen of the folder shows the extraction while the first is still
    // there: the first lets its card go and hears nothing more, the end reaches the
    // second alone. No event is handled between the taps.
    void aSecondScreenTakesTheCardFromTheFirst_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("completes") << false;
        QTest::newRow("fails") << true;
    }
    void aSecondScreenTakesTheCardFromTheFirst()
    {
        QFETCH(bool, fails);
        Rig rig;
        FakeClock clock;
        const QString name = fails ? "Bad" : "Live";
        writeFile(rig.documents + "/" + name + ".zip", fails ? QByteArray("not an archive") : buildZip({{"one.txt", "1"}}));
        auto first = rig.listedRoot();
        auto second = rig.listedRoot();
        const FSFile archive = archiveRow(rig, *first, name);
        first->extractZIP(archive);
        ExtractionJob *job = first->extractionJob();
        QVERIFY(job);
        second->extractZIP(archive);
        QVERIFY(!first->state()->isExtractingZIP());
        QCOMPARE(first->extractionJob(), nullptr);
        QVERIFY(second->state()->isExtractingZIP());
        QCOMPARE(second->extractionJob(), job);
        QTRY_VERIFY(!ExtractionJob::isRunningFor(archive.path));
        QVERIFY(!second->state()->isExtractingZIP());
        QCOMPARE(clock.pending.size(), fails ? 1 : 0);
        clock.runAll();
        QCOMPARE(second->state()->isErrorAlertPresenting(), fails);
        QCOMPARE(second->state()->errorText().isEmpty(), !fails);
        QCOMPARE(rig.names(*second), fails ? QStringList{name} : (QStringList{name, name}));
        // The first screen: no card again, no alert, no new listing.
        QVERIFY(!first->state()->isExtractingZIP());
        QVERIFY(!first->state()->isErrorAlertPresenting());
        QVERIFY(first->state()->errorText().isEmpty());
        QCOMPARE(rig.names(*first), QStringList{name});
        QCOMPARE(rig.inhibitor->last, quint64(1));
        QVERIFY(rig.inhibitor->held.isEmpty());
        QCOMPARE(rig.inhibitor->strayReleases, 0);
    }

    // The failure is already on its way when the user cancels (an archive whose name
    // gives no folder is refused at once): it shows nothing, and the job still ends.
    void aFailureAfterCancelShowsNothing()
    {
        Rig rig;
        FakeClock clock;
        writeFile(rig.documents + "/.zip", buildZip({{"a.txt", "a"}}));
        auto screen = rig.listedRoot();
        FBState &state = *screen->state();
        const FSFile archive = archiveRow(rig, *screen, "");
        screen->extractZIP(archive);
        QCOMPARE(rig.console.lines().filter("Error occurred while extracting ZIP").size(), 1);
        screen->cancelExtraction();
        QVERIFY(rig.inhibitor->held.isEmpty());
        QTRY_VERIFY(!ExtractionJob::isRunningFor(archive.path));
        QCoreApplication::processEvents();
        QVERIFY(!state.isExtractingZIP());
        QVERIFY(state.errorText().isEmpty());
        QVERIFY(clock.pending.isEmpty());
        QVERIFY(!state.isErrorAlertPresenting());
        QCOMPARE(rig.inhibitor->last, quint64(1));
        QCOMPARE(rig.inhibitor->strayReleases, 0);
        // Nothing holds the folder: the next tap starts again, and fails.
        screen->extractZIP(archive);
        QVERIFY(state.isExtractingZIP());
        QCOMPARE(rig.inhibitor->last, quint64(2));
        QTRY_VERIFY(!state.isExtractingZIP());
        QVERIFY(!state.errorText().isEmpty());
    }

    void programExitReleasesTheInhibition()
    {
        Rig rig;
        writeBigArchive(rig.documents + "/Big.zip");
        ExtractionGate gate(ExtractionGate::atStart());
        auto screen = rig.listedRoot();
        screen->extractZIP(archiveRow(rig, *screen, "Big"));
        QVERIFY(gate.waitUntilHeld());
        QCOMPARE(rig.inhibitor->held.size(), 1);
        rig.files.reset(); // what the application does at exit: cancels and waits
        QVERIFY(rig.inhibitor->held.isEmpty());
        QCOMPARE(rig.inhibitor->strayReleases, 0);
        screen->cancelExtraction(); // the screen outlived its job: nothing happens
    }

    void saveToPictures()
    {
        TemporaryFolder tmp;
        const QString source = file(tmp.path(), "Shots/red.png", picture());
        const QString pictures = tmp.path() + "/Pictures/Saved"; // missing: made
        const QString first = PictureLibrary::saveCopy(source, pictures);
        const QString second = PictureLibrary::saveCopy(source, pictures);
        QCOMPARE(first, pictures + "/red.png");
        QCOMPARE(second, pictures + "/red 2.png");
        QCOMPARE(readFile(second), picture());
        // Never replaces: a picture of that name stays as it was.
        writeFile(pictures + "/red 3.png", "mine");
        QCOMPARE(PictureLibrary::saveCopy(source, pictures), pictures + "/red 4.png");
        QCOMPARE(readFile(pictures + "/red 3.png"), QByteArray("mine"));

        // A folder that cannot be made (a file in the way) refuses, touching nothing.
        writeFile(tmp.path() + "/Blocked", "file");
        QCOMPARE(PictureLibrary::saveCopy(source, tmp.path() + "/Blocked/Pictures"), QString());
        QCOMPARE(readFile(tmp.path() + "/Blocked"), QByteArray("file"));
        // So does a source that is gone.
        QCOMPARE(PictureLibrary::saveCopy(tmp.path() + "/gone.png", pictures), QString());
        QCOMPARE(tree(pictures).size(), 4);
    }

    void saveToPicturesFromTheMenu()
    {
        Rig rig;
        TemporaryFolder tmp;
        const QString pictures = tmp.path() + "/Pics";
        writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs",
                  "XDG_PICTURES_DIR=\"" + PosixFiles::nativePath(pictures) + "\"\n");
        QCOMPARE(PictureLibrary::folder(), pictures);
        file(rig.documents, "red.png", picture());
        auto screen = rig.listedRoot();
        rig.trigger(*screen, "red", "Shared.SaveToPhotos");
        rig.trigger(*screen, "red", "Shared.SaveToPhotos");
        QTRY_COMPARE(tree(pictures), (QStringList{"red 2.png", "red.png"}));
        QVERIFY(rig.console.lines().filter("Error").isEmpty());
    }
};

SONVALE_TEST_MAIN(TestFolderActions, QGuiApplication)
#include "tst_folder_actions.moc"
