#include "common/SpecialFiles.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/PlaylistManager.h"
#include "model/PlaylistsFile.h"
#include "platform/PosixFiles.h"
#include "platform/UserDefaults.h"
#include "playlists_helpers.h"

#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace PlaylistsTest;

namespace {
const QString kKey = QStringLiteral("CloudStoresPlaylists");
const QByteArray kNoFile = "<no file>";
const QByteArray kOne = R"([{"id":"A","name":"One","items":[{"order":0,"path":"/m/a.mp3"}]}])";
const QByteArray kCloudOne = R"([{"id":"C","name":"Cloud"}])";

const QString kScratch = QStringLiteral("Could not load playlists JSON, starting from scratch");
const QString kFromDevice = QStringLiteral("Loading playlists JSON from On My Device");
const QString kFromCloud = QStringLiteral("Loading playlists JSON from iCloud");
const QString kCloudMissing = QStringLiteral("Could not load playlists JSON from iCloud, trying On My Device");
const QString kSavingDevice = QStringLiteral("Saving playlists to On My Device");
const QString kSavedDevice = QStringLiteral("Saved playlists to On My Device");
const QString kDeviceError = QStringLiteral("Error while saving playlists");
const QString kSavingCloud = QStringLiteral("Saving playlists to iCloud");
const QString kSavedCloud = QStringLiteral("Saved playlists to iCloud");
const QString kCloudError = QStringLiteral("Error while saving playlists to iCloud");
const QString kFallback = QStringLiteral("Error while saving playlists to iCloud, falling back to On My Device");
const QString kKept = QStringLiteral("Kept the unreadable playlists file as ");
} // namespace

class TestPlaylistManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryFolder> m_cloud;

    static QString documents()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Documents");
    }
    static QString deviceFile() { return documents() + QStringLiteral("/Playlists.json"); }
    QString cloudDocuments() const { return m_cloud->path() + QStringLiteral("/Documents"); }
    QString cloudFile() const { return cloudDocuments() + QStringLiteral("/Playlists.json"); }
    // The folder of the test's XDG folders (settings included).
    static QString sandbox() { return QFileInfo(qEnvironmentVariable("XDG_DATA_HOME")).absolutePath(); }

    static void setKey(bool on) { UserDefaults::standard().setValue(kKey, on); }
    static bool key() { return UserDefaults::standard().boolValue(kKey); }
    void signIn(bool yes)
    {
        if (yes)
            qputenv("SONVALE_CLOUD_CONTAINER", QFile::encodeName(m_cloud->path()));
        else
            qunsetenv("SONVALE_CLOUD_CONTAINER");
    }
    struct Location
    {
        QString folder;
        QString file;
    };
    // Key and account set so that the store loads from and saves to the device or the cloud.
    Location useLocation(bool cloud)
    {
        setKey(cloud);
        signIn(cloud);
        return cloud ? Location{cloudDocuments(), cloudFile()} : Location{documents(), deviceFile()};
    }
    static void place(const QString &path, const QByteArray &content)
    {
        if (content != kNoFile)
            writeAll(path, content);
    }
    static QStringList asideFiles(const QString &folder)
    {
        return entries(folder).filter(QRegularExpression(QStringLiteral("^Playlists\\.json\\.unreadable-")));
    }
    static QString decodedFile(const QString &path)
    {
        const auto playlists = PlaylistsFile::decode(readAll(path));
        return playlists ? describe(*playlists) : QStringLiteral("<not readable>");
    }

private Q_SLOTS:
    void init()
    {
        UserDefaults::standard().remove(kKey);
        UserDefaults::standard().remove(QStringLiteral("CloudContainerPath"));
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        m_cloud = std::make_unique<TemporaryFolder>();
        QVERIFY(m_cloud->isValid());
        signIn(false);
    }

    void loadsFromTheChosenPlace_data()
    {
        QTest::addColumn<bool>("keyOn");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QByteArray>("cloud");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no file") << false << false << kNoFile << kNoFile << "" << QStringList{kScratch};
        QTest::newRow("device file") << false << false << kOne << kNoFile << "A/One/[0:/m/a.mp3]" << QStringList{kFromDevice};
        QTest::newRow("device not JSON") << false << false << QByteArray("{oops") << kNoFile << "" << QStringList{kScratch};
        QTest::newRow("device wrong member type")
            << false << false << QByteArray(R"([{"id":"A","name":"N"},{"id":"B","name":"N","items":[{"order":"0","path":"p"}]}])")
            << kNoFile << "" << QStringList{kScratch};
        QTest::newRow("key off: cloud not read") << false << true << kOne << kCloudOne << "A/One/[0:/m/a.mp3]"
                                                 << QStringList{kFromDevice};
        QTest::newRow("key on, signed out: device only") << true << false << kOne << kCloudOne << "A/One/[0:/m/a.mp3]"
                                                         << QStringList{kFromDevice};
        QTest::newRow("key on, signed in") << true << true << kOne << kCloudOne << "C/Cloud/-" << QStringList{kFromCloud};
        QTest::newRow("key on, no cloud file") << true << true << kOne << kNoFile << "" << QStringList{kFromCloud};
        QTest::newRow("key on, cloud file broken") << true << true << kOne << QByteArray("[1]") << "" << QStringList{kFromCloud};
    }
    void loadsFromTheChosenPlace()
    {
        QFETCH(bool, keyOn);
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, device);
        QFETCH(QByteArray, cloud);
        QFETCH(QString, expected);
        QFETCH(QStringList, lines);
        setKey(keyOn);
        signIn(signedIn);
        place(deviceFile(), device);
        place(cloudFile(), cloud);

        ConsoleCapture console;
        PlaylistManager store;
        QCOMPARE(describe(store.playlists()), expected);
        QCOMPARE(console.lines(), lines);
        // Loading writes nothing, also over a file it could not read.
        QCOMPARE(QFile::exists(deviceFile()) ? readAll(deviceFile()) : kNoFile, device);
        QCOMPARE(QFile::exists(cloudFile()) ? readAll(cloudFile()) : kNoFile, cloud);
        QCOMPARE(key(), keyOn);
    }

    void loadsWithoutAStore_data()
    {
        QTest::addColumn<StorageLocation>("location");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("local") << StorageLocation::local << "A/One/[0:/m/a.mp3]" << QStringList{kFromDevice};
        QTest::newRow("cloud") << StorageLocation::cloud << "C/Cloud/-" << QStringList{kFromCloud};
        QTest::newRow("external") << StorageLocation::external << "" << QStringList{QStringLiteral("Not implemented")};
    }
    void loadsWithoutAStore()
    {
        QFETCH(StorageLocation, location);
        QFETCH(QString, expected);
        QFETCH(QStringList, lines);
        signIn(true);
        place(deviceFile(), kOne);
        place(cloudFile(), kCloudOne);
        ConsoleCapture console;
        QCOMPARE(describe(PlaylistManager::loadPlaylists(location)), expected);
        QCOMPARE(console.lines(), lines);
    }

    void cloudContainerGoneAtLoadFallsBackToDevice()
    {
        place(deviceFile(), kOne);
        signIn(true);
        m_cloud->remove();
        ConsoleCapture console;
        QCOMPARE(describe(PlaylistManager::loadPlaylists(StorageLocation::cloud)), QStringLiteral("A/One/[0:/m/a.mp3]"));
        QCOMPARE(console.lines(), (QStringList{kCloudMissing, kFromDevice}));
    }

    void createPlaylistAppendsAndSaves()
    {
        ConsoleCapture console;
        PlaylistManager store;
        QSignalSpy changed(&store, &PlaylistManager::playlistsChanged);
        store.createPlaylist(QStringLiteral("Road trip"));
        store.createPlaylist(QString());
        store.createPlaylist(QString()); // names are neither checked nor unique
        QCOMPARE(changed.count(), 3);
        QCOMPARE(console.lines(), (QStringList{kScratch, kSavingDevice, kSavedDevice, kSavingDevice, kSavedDevice,
                                               kSavingDevice, kSavedDevice}));

        const QList<Playlist> &playlists = store.playlists();
        QCOMPARE(playlists.size(), 3);
        const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        for (const Playlist &p : playlists)
            QVERIFY2(uuid.match(p.id).hasMatch(), qPrintable(p.id));
        QVERIFY(playlists[1].id != playlists[2].id);
        const QByteArray expected = QStringLiteral(R"([{"id":"%1","name":"Road trip","items":[]},)"
                                                   R"({"id":"%2","name":"","items":[]},{"id":"%3","name":"","items":[]}])")
                                        .arg(playlists[0].id, playlists[1].id, playlists[2].id)
                                        .toUtf8();
        QCOMPARE(readAll(deviceFile()), expected);
    }

    void addItem_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString untouched = QStringLiteral("A/Two/[5:/x,9:/y] ; B/None/- ; A/Dup/-");
        QTest::newRow("order is the count, not the stored orders") << "A" << "/z" << "A/Two/[5:/x,9:/y,2:/z] ; B/None/- ; A/Dup/-";
        QTest::newRow("playlist read without a list") << "B" << "/z" << "A/Two/[5:/x,9:/y] ; B/None/[0:/z] ; A/Dup/-";
        QTest::newRow("same path again") << "A" << "/x" << "A/Two/[5:/x,9:/y,2:/x] ; B/None/- ; A/Dup/-";
        QTest::newRow("unknown id") << "C" << "/z" << untouched;
        QTest::newRow("id compared exactly") << "a" << "/z" << untouched;
    }
    void addItem()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // Two playlists share an id (written elsewhere): the first one takes the entry.
        const QByteArray file = R"([{"id":"A","name":"Two","items":[{"order":5,"path":"/x"},{"order":9,"path":"/y"}]},)"
                                R"({"id":"B","name":"None"},{"id":"A","name":"Dup"}])";
        place(deviceFile(), file);
        PlaylistManager store;
        const QString before = describe(store.playlists());
        const bool changes = expected != before;

        ConsoleCapture console;
        QSignalSpy changed(&store, &PlaylistManager::playlistsChanged);
        store.addItem(path, id);
        QCOMPARE(describe(store.playlists()), expected);
        QCOMPARE(changed.count(), changes ? 1 : 0);
        QCOMPARE(console.lines(), changes ? (QStringList{kSavingDevice, kSavedDevice}) : QStringList{});
        if (changes)
            QCOMPARE(decodedFile(deviceFile()), expected);
        else
            QCOMPARE(readAll(deviceFile()), file);
    }

    void directWriteNotifiesWithoutSaving()
    {
        place(deviceFile(), kOne);
        PlaylistManager store;
        ConsoleCapture console;
        QSignalSpy changed(&store, &PlaylistManager::playlistsChanged);
        store.setPlaylists({});
        QCOMPARE(changed.count(), 1);
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(readAll(deviceFile()), kOne);
    }

    // What the playlist screen reads through the property.
    void qmlSeesPlaylistsAndEntries()
    {
        place(deviceFile(), kOne);
        PlaylistManager store;
        const QMetaProperty property = store.metaObject()->property(store.metaObject()->indexOfProperty("playlists"));
        QVERIFY(property.hasNotifySignal());
        QCOMPARE(property.notifySignal().name(), QByteArray("playlistsChanged"));
        const QVariantList playlists = property.read(&store).toList();
        QCOMPARE(playlists.size(), 1);
        const auto read = [](const QVariant &gadget, const char *name) {
            const QMetaObject *mo = gadget.metaType().metaObject();
            return mo ? mo->property(mo->indexOfProperty(name)).readOnGadget(gadget.constData()) : QVariant();
        };
        QCOMPARE(read(playlists[0], "name").toString(), QStringLiteral("One"));
        const QVariantList items = read(playlists[0], "items").toList();
        QCOMPARE(items.size(), 1);
        QCOMPARE(read(items[0], "path").toString(), QStringLiteral("/m/a.mp3"));
        QCOMPARE(read(items[0], "id").toString(), QStringLiteral("0"));
    }

    void savesToThePlaceTheKeyChooses_data()
    {
        QTest::addColumn<bool>("keyOn");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("containerGoneBeforeSave");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("toCloud");
        QTest::newRow("key off") << false << true << false << QStringList{kSavingDevice, kSavedDevice} << false;
        QTest::newRow("key on, signed in") << true << true << false << QStringList{kSavingCloud, kSavedCloud} << true;
        QTest::newRow("key on, signed out")
            << true << false << false << QStringList{kSavingCloud, kFallback, kSavingDevice, kSavedDevice} << false;
        QTest::newRow("cloud folder gone after the load")
            << true << true << true << QStringList{kSavingCloud, kFallback, kSavingDevice, kSavedDevice} << false;
    }
    void savesToThePlaceTheKeyChooses()
    {
        QFETCH(bool, keyOn);
        QFETCH(bool, signedIn);
        QFETCH(bool, containerGoneBeforeSave);
        QFETCH(QStringList, lines);
        QFETCH(bool, toCloud);
        setKey(keyOn);
        signIn(signedIn);
        PlaylistManager store;
        if (containerGoneBeforeSave)
            m_cloud->remove();

        ConsoleCapture console;
        store.createPlaylist(QStringLiteral("P"));
        QCOMPARE(console.lines(), lines);
        const QString saved = QStringLiteral("%1/P/[]").arg(store.playlists().value(0).id);
        QCOMPARE(decodedFile(toCloud ? cloudFile() : deviceFile()), saved);
        QVERIFY(!QFile::exists(toCloud ? deviceFile() : cloudFile()));
        // The fallback switches the key off for good; the next save goes straight to the device.
        QCOMPARE(key(), toCloud);
        console.clear();
        store.savePlaylists();
        QCOMPARE(console.lines(), toCloud ? (QStringList{kSavingCloud, kSavedCloud}) : (QStringList{kSavingDevice, kSavedDevice}));
    }

    void documentsFolderProblems()
    {
        // A file where the folder should be: the folder cannot be made.
        writeAll(documents(), "not a folder");
        ConsoleCapture console;
        PlaylistManager store;
        QCOMPARE(console.lines(), QStringList{kScratch});
        console.clear();
        store.createPlaylist(QStringLiteral("P"));
        QCOMPARE(console.lines(), (QStringList{kSavingDevice, kDeviceError}));
        QCOMPARE(store.playlists().size(), 1); // kept in memory
        QCOMPARE(readAll(documents()), QByteArray("not a folder"));

        // A folder removed while running is made again by the next save.
        QVERIFY(QFile::remove(documents()));
        console.clear();
        store.savePlaylists();
        QCOMPARE(console.lines(), (QStringList{kSavingDevice, kSavedDevice}));
        QCOMPARE(decodedFile(deviceFile()), describe(store.playlists()));
    }

    void readOnlyFolderKeepsTheFile_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("device, readable file") << false << kOne;
        QTest::newRow("device, unreadable file") << false << QByteArray("garbage");
        QTest::newRow("cloud, readable file") << true << kOne;
        QTest::newRow("cloud, unreadable file") << true << QByteArray("garbage");
    }
    void readOnlyFolderKeepsTheFile()
    {
        QFETCH(bool, cloud);
        QFETCH(QByteArray, content);
        const auto [folder, file] = useLocation(cloud);
        place(file, content);
        PlaylistManager store;

        ConsoleCapture console;
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        withoutRootRights({sandbox(), m_cloud->path()}, [&] { store.createPlaylist(QStringLiteral("New")); });
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(console.lines(), cloud ? (QStringList{kSavingCloud, kCloudError}) : (QStringList{kSavingDevice, kDeviceError}));
        QCOMPARE(readAll(file), content);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("Playlists.json")});
        QCOMPARE(key(), cloud);

        // Writable again: the next save writes what was kept in memory.
        console.clear();
        store.savePlaylists();
        QCOMPARE(console.lines().last(), cloud ? kSavedCloud : kSavedDevice);
        QCOMPARE(decodedFile(file), describe(store.playlists()));
    }

    // A cloud file that cannot even be opened cannot be coordinated: the load neither
    // waits nor prints, and the save writes nothing.
    void uncoordinatedCloudFile()
    {
        setKey(true);
        signIn(true);
        place(cloudFile(), kCloudOne);
        QVERIFY(QFile::setPermissions(cloudFile(), {}));
        ConsoleCapture console;
        withoutRootRights({sandbox(), m_cloud->path()}, [&] {
            PlaylistManager store;
            QVERIFY(store.playlists().isEmpty());
            QVERIFY(console.lines().isEmpty());
            store.createPlaylist(QStringLiteral("P"));
            QCOMPARE(console.lines(), QStringList{kSavingCloud});
        });
        QVERIFY(QFile::setPermissions(cloudFile(), QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readAll(cloudFile()), kCloudOne);
    }

    // A reader that opened the file before a save still reads the whole earlier file:
    // the save never rewrites the file in place.
    void saveReplacesTheFileWhole()
    {
        place(deviceFile(), kOne);
        PlaylistManager store;
        QFile reader(deviceFile());
        QVERIFY(reader.open(QIODevice::ReadOnly));
        store.createPlaylist(QStringLiteral("Second"));
        QCOMPARE(reader.readAll(), kOne);
        QCOMPARE(decodedFile(deviceFile()), describe(store.playlists()));
        QCOMPARE(entries(documents()), QStringList{QStringLiteral("Playlists.json")});
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("device, not JSON") << false << QByteArray("my playlists {");
        QTest::newRow("device, wrong member type") << false << QByteArray(R"([{"id":"A","name":7}])");
        QTest::newRow("device, empty file") << false << QByteArray("");
        QTest::newRow("cloud, not an array") << true << QByteArray(R"({"id":"A","name":"N"})");
        // Read whole: nothing before a NUL or before trailing bytes is taken for the file.
        QTest::newRow("device, NUL then more") << false << kOne + QByteArray(1, '\0') + kCloudOne;
        QTest::newRow("cloud, NUL then more") << true << kOne + QByteArray(1, '\0') + kCloudOne;
        QTest::newRow("device, bytes after the array") << false << kOne + " and more";
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(bool, cloud);
        QFETCH(QByteArray, content);
        const auto [folder, file] = useLocation(cloud);
        place(file, content);

        ConsoleCapture console;
        PlaylistManager store;
        store.createPlaylist(QStringLiteral("P"));
        const QStringList aside = asideFiles(folder);
        QCOMPARE(aside.size(), 1);
        const QString keptPath = folder + QLatin1Char('/') + aside.first();
        QCOMPARE(readAll(keptPath), content);
        QCOMPARE(console.lines(), cloud ? (QStringList{kFromCloud, kSavingCloud, kKept + keptPath, kSavedCloud})
                                        : (QStringList{kScratch, kSavingDevice, kKept + keptPath, kSavedDevice}));
        QCOMPARE(decodedFile(file), describe(store.playlists()));

        // Only the first save: the file now there is the store's own.
        console.clear();
        store.createPlaylist(QStringLiteral("Q"));
        QCOMPARE(console.lines().size(), 2);
        QCOMPARE(asideFiles(folder), aside);
    }

    // A "Playlists.json" that is no regular file is never waited on, read or
    // replaced: the store starts empty and each save fails with its usual line.
    void specialPlaylistsFileIsLeftAlone_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<SpecialFiles::Kind>("kind");
        using SpecialFiles::Kind;
        for (const bool cloud : {false, true})
            for (const Kind kind : {Kind::fifo, Kind::socket, Kind::deviceNode, Kind::deviceLink, Kind::linkLoop})
                QTest::addRow("%s, %s", cloud ? "cloud" : "device", SpecialFiles::name(kind)) << cloud << kind;
    }
    void specialPlaylistsFileIsLeftAlone()
    {
        QFETCH(bool, cloud);
        QFETCH(SpecialFiles::Kind, kind);
        const auto [folder, file] = useLocation(cloud);
        QDir().mkpath(folder);
        const QByteArray native = QFile::encodeName(file);
        if (const QString why = SpecialFiles::make(kind, native); !why.isEmpty())
            QSKIP(qPrintable(why));
        const mode_t type = SpecialFiles::typeAt(native);

        ConsoleCapture console;
        PlaylistManager store; // a FIFO would block here, /dev/zero would fill the memory
        QVERIFY(store.playlists().isEmpty());
        QCOMPARE(console.lines(), QStringList{cloud ? kFromCloud : kScratch});
        console.clear();
        store.createPlaylist(QStringLiteral("P"));
        QCOMPARE(console.lines(), cloud ? (QStringList{kSavingCloud, kCloudError}) : (QStringList{kSavingDevice, kDeviceError}));
        QCOMPARE(SpecialFiles::typeAt(native), type);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("Playlists.json")});
        QCOMPARE(store.playlists().size(), 1); // kept for a later save
    }

    // A link to a regular file is read and written through: the link stays.
    void linkedFileIsReadAndWrittenThrough()
    {
        const QString elsewhere = m_cloud->path() + QStringLiteral("/kept/mine.json");
        writeAll(elsewhere, kOne);
        QDir().mkpath(documents());
        QVERIFY(QFile::link(elsewhere, deviceFile()));
        ConsoleCapture console;
        PlaylistManager store;
        QCOMPARE(describe(store.playlists()), QStringLiteral("A/One/[0:/m/a.mp3]"));
        store.createPlaylist(QStringLiteral("P"));
        QCOMPARE(console.lines(), (QStringList{kFromDevice, kSavingDevice, kSavedDevice}));
        QCOMPARE(QFileInfo(deviceFile()).symLinkTarget(), elsewhere);
        QCOMPARE(decodedFile(elsewhere), describe(store.playlists()));
        QCOMPARE(entries(QFileInfo(elsewhere).absolutePath()), QStringList{QStringLiteral("mine.json")});
    }

    // A link to a file that does not exist yet: the save makes the file where the link
    // leads (through a chain of links too) and the link stays; where that folder is
    // missing, the save fails and the link is left as it is.
    void linkToAFileNotMadeYet_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("linkText"); // relative to the documents folder
        QTest::addColumn<QString>("made");     // relative to the temporary folder; "" when the save fails
        for (const bool cloud : {false, true}) {
            const char *where = cloud ? "cloud" : "device";
            QTest::addRow("%s, absolute", where) << cloud << QStringLiteral("@/kept/mine.json") << QStringLiteral("kept/mine.json");
            QTest::addRow("%s, relative", where) << cloud << QStringLiteral("sub/mine.json") << QStringLiteral("docs/sub/mine.json");
            QTest::addRow("%s, chain", where) << cloud << QStringLiteral("next.json") << QStringLiteral("kept/last.json");
            QTest::addRow("%s, missing folder", where) << cloud << QStringLiteral("@/absent/mine.json") << QString();
        }
    }
    void linkToAFileNotMadeYet()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, linkText);
        QFETCH(QString, made);
        TemporaryFolder base;
        const QString docs = base.filePath(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(docs + QStringLiteral("/sub")) && QDir().mkpath(base.filePath(QStringLiteral("kept"))));
        // The documents folder itself reached through a link, as a chain's first hop.
        const auto [folder, file] = useLocation(cloud);
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QDir(folder).removeRecursively();
        QVERIFY(QFile::link(docs, folder));
        const QString text = linkText.startsWith(u'@') ? base.path() + linkText.mid(1) : linkText;
        QVERIFY(QFile::link(text, docs + QStringLiteral("/Playlists.json")));
        QVERIFY(QFile::link(base.filePath(QStringLiteral("kept/last.json")), docs + QStringLiteral("/next.json")));

        ConsoleCapture console;
        PlaylistManager store;
        store.createPlaylist(QStringLiteral("P"));
        const QStringList saved = cloud ? QStringList{kSavingCloud, kSavedCloud} : QStringList{kSavingDevice, kSavedDevice};
        const QStringList failed = cloud ? QStringList{kSavingCloud, kCloudError} : QStringList{kSavingDevice, kDeviceError};
        QCOMPARE(console.lines().mid(1), made.isEmpty() ? failed : saved);
        QVERIFY(QFileInfo(docs + QStringLiteral("/Playlists.json")).isSymLink());
        if (made.isEmpty()) {
            QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("absent"))));
            QCOMPARE(entries(docs), (QStringList{QStringLiteral("Playlists.json"), QStringLiteral("next.json"), QStringLiteral("sub")}));
            return;
        }
        QCOMPARE(decodedFile(base.filePath(made)), describe(store.playlists()));
        // The next save goes through the link to the file now there; nothing else is left.
        store.createPlaylist(QStringLiteral("Q"));
        QCOMPARE(decodedFile(base.filePath(made)), describe(store.playlists()));
        QCOMPARE(entries(QFileInfo(base.filePath(made)).absolutePath()).filter(QStringLiteral(".tmp-")), QStringList());
    }

    // A path that UTF-8 cannot hold (a name that was not UTF-8) fails the save; the
    // file keeps what it had, nothing is turned into "?".
    void textUtf8CannotHoldFailsTheSave()
    {
        place(deviceFile(), kOne);
        PlaylistManager store;
        ConsoleCapture console;
        store.addItem(PosixFiles::pathFromNative(QByteArray("/m/caf\xe9.mp3")), QStringLiteral("A"));
        QCOMPARE(console.lines(), QStringList{QStringLiteral("Error while encoding playlists")});
        QCOMPARE(readAll(deviceFile()), kOne);
        QCOMPARE(store.playlists().first().items->size(), 2);
    }

    void keptFilesNeverReplaceEachOther()
    {
        place(deviceFile(), "first");
        PlaylistManager(nullptr).savePlaylists();
        place(deviceFile(), "second"); // within the same second, most likely
        PlaylistManager(nullptr).savePlaylists();
        QByteArrayList kept;
        for (const QString &name : asideFiles(documents()))
            kept << readAll(documents() + QLatin1Char('/') + name);
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept, (QByteArrayList{"first", "second"}));
    }

    // Only a save that would replace the unreadable file moves it.
    void unreadableFileStaysWhileSavesGoElsewhere()
    {
        place(deviceFile(), "garbage");
        PlaylistManager store;
        setKey(true);
        signIn(true);
        ConsoleCapture console;
        store.createPlaylist(QStringLiteral("P"));
        QCOMPARE(console.lines(), (QStringList{kSavingCloud, kSavedCloud}));
        QCOMPARE(readAll(deviceFile()), QByteArray("garbage"));

        setKey(false);
        console.clear();
        store.savePlaylists();
        QCOMPARE(console.lines().size(), 3);
        QVERIFY(console.lines().at(1).startsWith(kKept));
        QCOMPARE(asideFiles(documents()).size(), 1);
    }

    void fileReadsBackByteForByte_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("device") << false;
        QTest::newRow("cloud") << true;
    }
    void fileReadsBackByteForByte()
    {
        QFETCH(bool, cloud);
        const QString file = useLocation(cloud).file;
        QString written;
        {
            PlaylistManager store;
            store.createPlaylist(QString::fromUtf8("Road \"trip\" \\ caf\u00e9 \U0001F3B5\t"));
            store.createPlaylist(QString());
            store.createPlaylist(QStringLiteral("\ufeffstarts with a byte order mark"));
            const QString id = store.playlists().first().id;
            store.addItem(QStringLiteral("\ufeff/m/bom.mp3"), id);
            store.addItem(QString::fromUtf8("/m/\u65e5\u672c/a #?%.mp3"), id);
            store.addItem(QString::fromUtf8("/m/\u65e5\u672c/a #?%.mp3"), id);
            QList<Playlist> more = store.playlists();
            more << Playlist{QStringLiteral("X"), QStringLiteral("no list"), std::nullopt}
                 << Playlist{QStringLiteral("Y"), QStringLiteral("odd orders"),
                             QList<PlaylistItem>{{-3, QStringLiteral("/n")}, {std::numeric_limits<qint64>::max(), QStringLiteral("/b")}}};
            store.setPlaylists(more);
            store.savePlaylists();
            written = describe(store.playlists());
        }
        const QByteArray before = readAll(file);
        QVERIFY(!before.isEmpty());

        ConsoleCapture console;
        PlaylistManager again;
        QCOMPARE(describe(again.playlists()), written);
        again.savePlaylists();
        QCOMPARE(console.lines(), cloud ? (QStringList{kFromCloud, kSavingCloud, kSavedCloud})
                                        : (QStringList{kFromDevice, kSavingDevice, kSavedDevice}));
        QCOMPARE(readAll(file), before);
    }
};

SONVALE_TEST_MAIN(TestPlaylistManager, QCoreApplication)
#include "tst_playlist_manager.moc"
