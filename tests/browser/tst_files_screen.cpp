#include "browser/Destinations.h"
#include "browser/FilesScreen.h"
#include "browser_helpers.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "managers/NavigationManager.h"
#include "managers/PlaylistManager.h"
#include "platform/Bundle.h"
#include "platform/Desktop.h"
#include "platform/FolderOpener.h"
#include "platform/PosixFiles.h"
#include "tags/TagRecoveryNotices.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <sys/stat.h>

namespace {

struct Rig {
    ConsoleCapture console;
    FilesystemManager files;
    NavigationManager navigation;
    PlaylistManager playlists;
    FilesScreen screen{&files, &navigation, &playlists};
};

} // namespace

class TestFilesScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCloudRowIsOfferedWhileSignedIn()
    {
        TemporaryFolder cloud;
        Rig rig;
        QVERIFY(!rig.screen.showsCloudRow());
        QSignalSpy rows(&rig.screen, &FilesScreen::showsCloudRowChanged);

        // Asked each time the rows are built, never watched.
        qputenv("SONVALE_CLOUD_CONTAINER", PosixFiles::nativePath(cloud.path()));
        QVERIFY(!rig.screen.showsCloudRow());
        rig.screen.refresh();
        QVERIFY(rig.screen.showsCloudRow());
        QCOMPARE(rows.count(), 1);
        rig.screen.refresh(); // nothing changed: no row changes
        QCOMPARE(rows.count(), 1);
        QVERIFY(!rig.screen.forceRefreshFlag());

        qunsetenv("SONVALE_CLOUD_CONTAINER");
        rig.screen.reloadRows();
        QVERIFY(!rig.screen.showsCloudRow());
    }

    void locationRowsOpenTheirRoot_data()
    {
        QTest::addColumn<int>("location");
        QTest::newRow("device") << int(StorageLocation::local);
        QTest::newRow("cloud") << int(StorageLocation::cloud);
    }
    void locationRowsOpenTheirRoot()
    {
        QFETCH(int, location);
        Rig rig;
        const auto open = location == int(StorageLocation::cloud) ? &FilesScreen::openCloudDrive : &FilesScreen::openOnMyDevice;
        (rig.screen.*open)();
        (rig.screen.*open)();
        const NavigationPath &path = *rig.navigation.filesTabPath();
        QCOMPARE(path.count(), 2);
        QVERIFY(path.at(1) == ViewPath::fileBrowser(std::nullopt, StorageLocation(location)));
        QVERIFY(!path.at(1).directory());
    }

    void aPickedFolderIsOpenedWhenItCanBeRead_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("readable") << true;
        QTest::newRow("gone") << false;
    }
    void aPickedFolderIsOpenedWhenItCanBeRead()
    {
        QFETCH(bool, readable);
        TemporaryFolder where;
        const QString picked = readable ? BrowserFixture::folder(where.path(), "Disc #2 100%41 caf\xe9")
                                        : where.path() + QStringLiteral("/gone");
        Rig rig;
        rig.screen.openOnMyDevice();
        QSignalSpy location(&rig.files, &FilesystemManager::storageLocationChanged);
        // The directory is in place by the time the location's change is told.
        std::optional<QString> directoryWhenTold;
        connect(&rig.files, &FilesystemManager::storageLocationChanged, this,
                [&] { directoryWhenTold = rig.files.directory(); });

        rig.screen.didPickExternalFolder(picked);
        QCOMPARE(rig.files.directory(), std::optional(picked));
        QCOMPARE(directoryWhenTold, std::optional(picked));
        QCOMPARE(rig.files.storageLocation(), StorageLocation::external);
        QCOMPARE(location.count(), 1);
        const NavigationPath &path = *rig.navigation.filesTabPath();
        QCOMPARE(path.count(), readable ? 2 : 1);
        if (readable)
            QVERIFY(path.at(1) == ViewPath::fileBrowser(std::nullopt, StorageLocation::external));
        BrowserFixture::remove(picked); // QTemporaryDir cannot remove a name that is not UTF-8
    }

    void theCreatePlaylistAlert()
    {
        Rig rig;
        FilesScreen &screen = rig.screen;
        QVERIFY(!screen.canCreatePlaylist());
        screen.setNewPlaylistName(QStringLiteral(" "));
        QVERIFY(screen.canCreatePlaylist());

        // Opening creates nothing; Create (the alert closes with a name) creates one,
        // with the name as typed.
        screen.setNewPlaylistName(QStringLiteral("  Road Trip "));
        screen.setIsCreatingPlaylist(true);
        QCOMPARE(rig.playlists.playlists().size(), 0);
        screen.setIsCreatingPlaylist(false);
        QCOMPARE(rig.playlists.playlists().size(), 1);
        QCOMPARE(rig.playlists.playlists().first().name, QStringLiteral("  Road Trip "));
        QCOMPARE(screen.newPlaylistName(), QString());

        // Cancel clears the name before the alert closes.
        screen.setIsCreatingPlaylist(true);
        screen.setNewPlaylistName(QStringLiteral("Other"));
        screen.setNewPlaylistName(QString());
        screen.setIsCreatingPlaylist(false);
        QCOMPARE(rig.playlists.playlists().size(), 1);

        // Only a closing counts.
        screen.setNewPlaylistName(QStringLiteral("Stray"));
        screen.createPlaylistIfNamed(false, false);
        screen.createPlaylistIfNamed(false, true);
        QCOMPARE(rig.playlists.playlists().size(), 1);
    }

    void theDocumentsFolderOpensInTheFileManager()
    {
        Rig rig;
        QList<QUrl> opened;
        bool canOpen = true;
        const Desktop::Implementation previous = Desktop::install({
            [&](const QUrl &url) {
                opened << url;
                return canOpen;
            },
            [](const QString &) {},
        });
        QVERIFY(rig.screen.openFilesApp());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toEncoded(), FolderOpener::fileUrl(*rig.files.documentsDirectoryURL()));
        QVERIFY(opened.first().isLocalFile());

        // A desktop that cannot open it: nothing else happens.
        canOpen = false;
        QVERIFY(!rig.screen.openFilesApp());
        Desktop::install(previous);
    }

    void folderUrlsKeepEveryByteOfTheName_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("plain") << QByteArray("/home/me/Documents") << QByteArray("file:///home/me/Documents");
        QTest::newRow("url characters") << QByteArray("/m/Disc #2/Best ?/100%41")
                                        << QByteArray("file:///m/Disc%20%232/Best%20%3F/100%2541");
        QTest::newRow("not UTF-8") << QByteArray("/m/caf\xe9") << QByteArray("file:///m/caf%E9");
        QTest::newRow("relative") << QByteArray("m/x") << QByteArray();
    }
    void folderUrlsKeepEveryByteOfTheName()
    {
        QFETCH(QByteArray, native);
        QFETCH(QByteArray, url);
        QCOMPARE(FolderOpener::fileUrl(PosixFiles::pathFromNative(native)), url);
    }

    // What the recovery of interrupted tag saves did reaches the Files screen once: also
    // what was posted before the screen existed, and what a worker posts while it is up.
    void recoveryNoticesReachTheScreenOnce()
    {
        using Kind = TagJournal::Notice::Kind;
        const auto text = [](const char *key, const QString &name) {
            return Bundle::main().localizedString(QLatin1String(key)).replace(QStringLiteral("%1"), name);
        };
        TagRecoveryNotices::instance()->take();
        TagRecoveryNotices::instance()->post({{Kind::restored, QStringLiteral("a.mp3")}, {Kind::notFound, QStringLiteral("b.mp3")}});
        auto rig = std::make_unique<Rig>();
        QVERIFY(rig->screen.isPresentingRecoveryNotice());
        QCOMPARE(rig->screen.recoveryNotice(), text("Alert.TagRecovery.Restored", QStringLiteral("a.mp3")) + u'\n'
                                                   + text("Alert.TagRecovery.Damaged", QStringLiteral("b.mp3")));
        QVERIFY(text("Alert.TagRecovery.Restored", QStringLiteral("a.mp3")).contains(QStringLiteral("a.mp3")));

        // From a worker, while the alert is up: added to what it says.
        QSignalSpy changed(&rig->screen, &FilesScreen::recoveryNoticeChanged);
        std::unique_ptr<QThread> worker(QThread::create([] {
            TagRecoveryNotices::instance()->post({{Kind::unreadable, QStringLiteral("XYZ.damaged")}});
        }));
        worker->start();
        QVERIFY(changed.wait());
        worker->wait();
        QVERIFY(rig->screen.recoveryNotice().endsWith(u'\n' + text("Alert.TagRecovery.Unreadable", QStringLiteral("XYZ.damaged"))));
        QCOMPARE(rig->screen.recoveryNotice().count(u'\n'), 2);

        // Past a few files, how many more.
        QList<TagJournal::Notice> many;
        for (int i = 0; i < 10; ++i)
            many.append({Kind::restored, QStringLiteral("%1.mp3").arg(i)});
        TagRecoveryNotices::instance()->post(many);
        QVERIFY(changed.wait());
        QCOMPARE(rig->screen.recoveryNotice().count(u'\n'), 5);
        QVERIFY(rig->screen.recoveryNotice().endsWith(text("Alert.TagRecovery.More", QStringLiteral("8"))));

        // Dismissed, it is told no more, on this screen or another.
        rig->screen.setIsPresentingRecoveryNotice(false);
        QCOMPARE(rig->screen.recoveryNotice(), QString());
        QCoreApplication::processEvents();
        QVERIFY(!rig->screen.isPresentingRecoveryNotice());
        rig.reset();
        Rig again;
        QVERIFY(!again.screen.isPresentingRecoveryNotice());
        QCOMPARE(again.screen.recoveryNotice(), QString());
    }

    void theFolderScreenIsTheDestinationOfFileBrowserValues()
    {
        const ViewPath value = ViewPath::fileBrowser(FSDirectory{QStringLiteral("Sub"), QStringLiteral("/m/Sub"), {}}, std::nullopt);
        const QVariantMap screen = Destinations::filesDestination(value);
        QCOMPARE(screen.value(QStringLiteral("source")).toString(), QStringLiteral("browser/FolderView.qml"));
        QVERIFY(screen.value(QStringLiteral("properties")).toMap().value(QStringLiteral("viewPath")).value<ViewPath>() == value);
        // Never on this stack: an empty, untitled page.
        QCOMPARE(Destinations::filesDestination(ViewPath::moreAttributions()), Destinations::emptyPage());
    }
};

SONVALE_TEST_MAIN(TestFilesScreen, QCoreApplication)
#include "tst_files_screen.moc"
