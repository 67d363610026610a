/*
 * Tests PlaylistScreen and its PlaylistEntries model against a PlaylistManager whose playlists the
 * tests set directly. init creates a new manager for each test and cleanup frees it. Songs are
 * real files of a chosen byte size in a TemporaryFolder, so size text and unreadable paths can be
 * checked. open places the playlist under test, "P", second behind an empty "Other". That lets
 * tests confirm that additions reach only index 1. A QAbstractItemModelTester watches the model,
 * failing the test on any inconsistent row or data signal during population, additions, reloads
 * and artwork refreshes.
 */
#include "browser/PlaylistEntries.h"
#include "browser/PlaylistScreen.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/PlaylistManager.h"
#include "model/ViewPath.h"
#include "platform/ImageSource.h"
#include "platform/PictureVersions.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

Playlist playlist(const QString &id, const QList<PlaylistItem> &items)
{
    Playlist p;
    p.id = id;
    p.name = QStringLiteral("Road Trip");
    p.items = items;
    return p;
}

// Collects each row's NameRole text; rowsShowEachEntryByPosition shows that this text is the full
// path.
QStringList paths(const PlaylistEntries &entries)
{
    QStringList list;
    for (int row = 0; row < entries.rowCount(); ++row)
        list.append(entries.data(entries.index(row), PlaylistEntries::NameRole).toString());
    return list;
}

} // namespace

class TestPlaylistScreen : public QObject
{
    Q_OBJECT

    TemporaryFolder m_music;
    std::unique_ptr<PlaylistManager> m_store;

    // Writes bytes copies of 'x', so the size on disk is known exactly. If opening fails, no file
    // exists but the path is still returned.
    QString song(const QString &name, int bytes = 1500)
    {
        const QString path = m_music.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(bytes, 'x'));
        return path;
    }

    // A screen opened on the store's playlist "P", with its model checked throughout.
    std::unique_ptr<PlaylistScreen> open(const QList<PlaylistItem> &items)
    {
        // "Other" comes first so that "P" sits at index 1.
        m_store->setPlaylists({playlist(QStringLiteral("Other"), {}), playlist(QStringLiteral("P"), items)});
        auto screen = std::make_unique<PlaylistScreen>();
        // The tester is parented to the screen, so it dies with it. It is attached before the
        // manager and view path are set, so their population of the model is checked too.
        new QAbstractItemModelTester(screen->entries(), QAbstractItemModelTester::FailureReportingMode::QtTest, screen.get());
        screen->setPlaylistManager(m_store.get());
        // The view path is built from the store's own copy at index 1, not from the items
        // argument.
        screen->setViewPath(ViewPath::playlist(m_store->playlists().at(1)));
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        // Captures console output while the manager is created, keeping its messages out of the
        // test log.
        ConsoleCapture quiet;
        m_store = std::make_unique<PlaylistManager>();
    }
    void cleanup() { m_store.reset(); }

    // Each entry is a row of the file at its path, by position: orders that repeat
    // (the file is written by others) and files that are gone still show their own path.
    void rowsShowEachEntryByPosition()
    {
        const QString a = song(QStringLiteral("a.mp3"), 1500);
        const QString gone = m_music.filePath(QStringLiteral("gone.mp3"));
        const QString b = song(QStringLiteral("b.mp3"), 2500000);
        // Items are pairs of order and path: orders 0, 0, 1, 1 repeat, a appears twice, and
        // gone.mp3 is never created.
        auto screen = open({{0, a}, {0, gone}, {1, b}, {1, a}});
        QCOMPARE(screen->title(), QStringLiteral("Road Trip"));
        const PlaylistEntries &entries = *screen->entries();
        QCOMPARE(paths(entries), (QStringList{a, gone, b, a}));

        // Even for a missing file, FSFile takes its name, path and extension from the path, with
        // audio type and an empty queue id.
        const auto file = entries.data(entries.index(1), PlaylistEntries::FileRole).value<FSFile>();
        QCOMPARE(file.name, gone);
        QCOMPARE(file.path, gone);
        QCOMPARE(file.extension, QStringLiteral("mp3"));
        QCOMPARE(file.type, FileType::audio);
        QCOMPARE(file.playbackQueueID, QString());
        QCOMPARE(entries.data(entries.index(2), PlaylistEntries::OrderRole).toLongLong(), 1);

        ConsoleCapture console;
        // Sizes use 1000-based units: 1500 bytes gives "1.5 kB" and 2500000 gives "2.5 MB".
        QCOMPARE(entries.data(entries.index(0), PlaylistEntries::SizeTextRole).toString(), QStringLiteral("1.5 kB"));
        QCOMPARE(entries.data(entries.index(2), PlaylistEntries::SizeTextRole).toString(), QStringLiteral("2.5 MB"));
        // Existing files log nothing. The missing file reads as "0 bytes" and logs one line naming
        // it.
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(entries.data(entries.index(1), PlaylistEntries::SizeTextRole).toString(), QStringLiteral("0 bytes"));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY2(console.lines().first().contains(QLatin1String("gone.mp3")), qPrintable(console.lines().first()));
    }

    void playlistWithoutItems()
    {
        Playlist bare = playlist(QStringLiteral("P"), {});
        // reset leaves items with no list at all, which differs from an empty list; the screen
        // must still show zero rows.
        bare.items.reset();
        m_store->setPlaylists({bare});
        PlaylistScreen screen;
        screen.setPlaylistManager(m_store.get());
        screen.setViewPath(ViewPath::playlist(bare));
        QCOMPARE(screen.entries()->rowCount(), 0);
        QVERIFY(!screen.isSelectingFileToAdd());
        QCOMPARE(screen.playlistIDToAddFileTo(), QString());
    }

    void addedFileBecomesTheLastRow()
    {
        auto screen = open({{0, song(QStringLiteral("1.mp3"))}, {1, song(QStringLiteral("2.mp3"))}, {2, song(QStringLiteral("3.mp3"))}});
        // addFilesAction starts selection and records the id of "P" as the target.
        screen->addFilesAction();
        QVERIFY(screen->isSelectingFileToAdd());
        QCOMPARE(screen->playlistIDToAddFileTo(), QStringLiteral("P"));

        QSignalSpy inserted(screen->entries(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(screen->entries(), &QAbstractItemModel::modelReset);
        // The file name has spaces and a '#' to show that such paths pass through unchanged.
        const QString picked = song(QStringLiteral("new song #1.mp3"));
        ConsoleCapture console;
        screen->addPickedFile(picked);
        QVERIFY(!screen->isSelectingFileToAdd());
        QCOMPARE(screen->playlistIDToAddFileTo(), QString());
        QCOMPARE(screen->entries()->rowCount(), 4);
        // After orders 0, 1 and 2, the new entry gets order 3.
        QCOMPARE(screen->entries()->items().last().order, 3);
        QCOMPARE(screen->entries()->items().last().path, picked);
        QCOMPARE(inserted.count(), 1);
        // The row is appended with a single insertion, never by resetting the model.
        QCOMPARE(reset.count(), 0);
        // The store has it, saved, and the other playlist is untouched.
        QCOMPARE(m_store->playlists().at(1).items->size(), 4);
        QCOMPARE(m_store->playlists().at(0).items->size(), 0);
        // The store logs this line when it saves, which confirms the addition was written.
        QVERIFY(console.lines().contains(QStringLiteral("Saved playlists to On My Device")));
    }

    // Nothing is added for a pick that was cancelled or whose file cannot be read.
    void nothingAddedWithoutAReadablePick()
    {
        auto screen = open({{0, song(QStringLiteral("1.mp3"))}});
        screen->addFilesAction();
        // Cancelling ends selection but leaves the target id set.
        screen->pickerClosed();
        QVERIFY(!screen->isSelectingFileToAdd());
        QCOMPARE(screen->playlistIDToAddFileTo(), QStringLiteral("P"));
        QCOMPARE(m_store->playlists().at(1).items->size(), 1);

        screen->addFilesAction();
        // This file was never created, so nothing is added and the target stays "P".
        screen->addPickedFile(m_music.filePath(QStringLiteral("vanished.mp3")));
        QVERIFY(!screen->isSelectingFileToAdd());
        QCOMPARE(screen->playlistIDToAddFileTo(), QStringLiteral("P"));
        QCOMPARE(screen->entries()->rowCount(), 1);
        QCOMPARE(m_store->playlists().at(1).items->size(), 1);
    }

    void playlistGoneFromTheStoreKeepsTheCopy()
    {
        auto screen = open({{0, song(QStringLiteral("1.mp3"))}});
        // Replacing the store's playlists removes "P"; the pick is then added nowhere, and the
        // screen keeps its copy and title.
        m_store->setPlaylists({playlist(QStringLiteral("Other"), {})});
        screen->addFilesAction();
        screen->addPickedFile(song(QStringLiteral("2.mp3")));
        QCOMPARE(screen->entries()->rowCount(), 1);
        QCOMPARE(screen->title(), QStringLiteral("Road Trip"));
        QCOMPARE(m_store->playlists().size(), 1);
        QCOMPARE(m_store->playlists().at(0).items->size(), 0);
    }

    // A reload keeps the rows where they are: only what changed is reported.
    void reloadReportsOnlyChangedRows()
    {
        PlaylistEntries entries;
        QAbstractItemModelTester tester(&entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
        entries.setItems({{0, QStringLiteral("/a")}, {1, QStringLiteral("/b")}, {2, QStringLiteral("/c")}});
        QSignalSpy changed(&entries, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&entries, &QAbstractItemModel::rowsRemoved);
        // Row 0 is unchanged, row 1 gets a new path and row 2 goes, so there is exactly one
        // dataChanged and one removal.
        entries.setItems({{0, QStringLiteral("/a")}, {1, QStringLiteral("/x")}});
        QCOMPARE(paths(entries), (QStringList{QStringLiteral("/a"), QStringLiteral("/x")}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(removed.count(), 1);
    }

    // Entries show their file's artwork; a tag save that wrote the file (here twice
    // in the playlist) gives those rows a new picture URL.
    void entriesOfASavedFileAskForTheirArtworkAgain()
    {
        PlaylistEntries entries;
        QAbstractItemModelTester tester(&entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString saved = QStringLiteral("/music/saved.mp3");
        // The saved file sits at rows 0 and 2, with a different file between them.
        entries.setItems({{0, saved}, {1, QStringLiteral("/music/other.mp3")}, {2, saved}});
        const auto source = [&](int row) { return entries.data(entries.index(row), PlaylistEntries::ThumbnailSourceRole).toString(); };
        QCOMPARE(source(0), ImageSource::artwork(saved));
        const QString before = source(0);
        const QString other = source(1);
        QSignalSpy changed(&entries, &QAbstractItemModel::dataChanged);
        // The model learns of the bump asynchronously, so the spy waits up to 5000 ms.
        PictureVersions::bump({saved});
        QVERIFY(changed.wait(5000));
        // One dataChanged per affected row, in row order; row 1 has another file and gets none.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 2);
        QVERIFY(source(0) != before);
        // Both entries of the saved file share the new URL, and the other row keeps its old one.
        QCOMPARE(source(2), source(0));
        QCOMPARE(source(1), other);
    }
};

SONVALE_TEST_MAIN(TestPlaylistScreen, QCoreApplication)

#include "tst_playlist_screen.moc"
