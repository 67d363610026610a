/*
 * Tests FolderRows, a list model fed whole listings through setListing. Small helpers turn compact
 * string specs (a leading slash marks a directory, anything else an audio file) into listings, and
 * turn the model's listing back into the same form so results can be compared directly. Each test
 * feeds one or more listings, usually with QAbstractItemModelTester attached, then checks the
 * rows, the role values and which model signals were emitted. Some tests build real files and
 * symlinks in a temporary folder and list them with FolderListing::list.
 */
#include "browser/FileRow.h"
#include "browser/FolderRows.h"
#include "browser_helpers.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FolderListing.h"
#include "platform/ImageSource.h"
#include "platform/PictureVersions.h"
#include "platform/PosixFiles.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <unistd.h>

namespace {

// Builds a file entry whose path is folder/name.extension, so ("a", "mp3") gives "/m/a.mp3" under
// the default folder.
FSFile fileValue(const QString &name, const QString &extension, FileType type, const QString &folder = QStringLiteral("/m"))
{
    return FSFile{name, extension, folder + QLatin1Char('/') + name + QLatin1Char('.') + extension, type, {}};
}

// Directory entries share the fixed "/m" parent used by fileValue.
FilesystemObject dir(const QString &name)
{
    return FSDirectory{name, QStringLiteral("/m/") + name, {}};
}

// Inverse of listingOf: directories get their leading slash back, so the result compares equal to
// the spec that built the listing.
QStringList names(const FolderRows &rows)
{
    QStringList out;
    for (const FilesystemObject &item : rows.listing())
        out << (item.isDirectory() ? QStringLiteral("/") : QString()) + item.name();
    return out;
}

Listing listingOf(const QStringList &spec)
{
    Listing out;
    for (const QString &s : spec)
        out.push_back(s.startsWith(QLatin1Char('/')) ? dir(s.mid(1)) : FilesystemObject(fileValue(s, QStringLiteral("mp3"), FileType::audio)));
    return out;
}

QVariant role(const FolderRows &rows, int row, FolderRows::Role r)
{
    // Reads one role from column 0 of the given row.
    return rows.data(rows.index(row), r);
}

} // namespace

class TestFolderRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The counts are signals, not rows: in "first listing" three rows arrive in one rowsInserted,
    // while "two went apart" needs two rowsRemoved because a and c are not adjacent. "renamed" is
    // b removed plus d inserted, and "moved" brings c to the front with a single rowsMoved.
    void aNewListingArrivesAsTheRowsThatChanged_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");
        QTest::newRow("first listing") << QStringList() << QStringList{"/A", "a", "b"} << 1 << 0 << 0;
        QTest::newRow("same again") << QStringList{"/A", "a"} << QStringList{"/A", "a"} << 0 << 0 << 0;
        QTest::newRow("one came") << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << 1 << 0 << 0;
        QTest::newRow("two went apart") << QStringList{"a", "b", "c", "d"} << QStringList{"b", "d"} << 0 << 2 << 0;
        QTest::newRow("renamed") << QStringList{"a", "b", "c"} << QStringList{"a", "c", "d"} << 1 << 1 << 0;
        QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList() << 0 << 1 << 0;
        QTest::newRow("moved") << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"} << 0 << 0 << 1;
        // A directory and a file with the same name are different items, so the change is one
        // removal and one insertion, not an update.
        QTest::newRow("a file became a folder") << QStringList{"/x", "y"} << QStringList{"x", "y"} << 1 << 1 << 0;
    }
    void aNewListingArrivesAsTheRowsThatChanged()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        FolderRows rows;
        // The tester checks model consistency around every signal and fails the test through
        // QtTest if it breaks.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setListing(listingOf(before));
        // Spies are attached only after the first listing, so they count just the change from
        // before to after.
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&rows, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        rows.setListing(listingOf(after));
        QStringList expected = after;
        QCOMPARE(names(rows), expected);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(removed.count(), removes);
        QCOMPARE(moved.count(), moves);
        // The update must go through the row-level signals alone, with no reset and no in-place
        // data change.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 0);
    }

    // A file and its cloud placeholder list under one path: rows follow the listing
    // through every refresh, however many copies come or go.
    void aListingMayNameOnePathMoreThanOnce_data()
    {
        // Each step is a whole listing applied in turn to the same model, so every step is diffed
        // against the one before it.
        QTest::addColumn<QList<QStringList>>("steps");
        using L = QStringList;
        QTest::newRow("one, two, one, around another") << QList<L>{{"A"}, {"A", "A"}, {"A"}, {"A", "B", "A"}};
        QTest::newRow("copies move and go") << QList<L>{{"A", "B", "A"}, {"B", "A", "A"}, {"A", "B"}, {"B"}};
        QTest::newRow("three then others") << QList<L>{{"A", "A", "A"}, {"B", "A", "C", "A"}, {"/A", "A"}, {"A", "/A", "A"}};
        QTest::newRow("emptied and back") << QList<L>{{"A", "A"}, {}, {"A", "A", "B", "B"}, {"B", "A", "B", "A"}};
    }
    void aListingMayNameOnePathMoreThanOnce()
    {
        QFETCH(QList<QStringList>, steps);
        FolderRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counted(&rows, &FolderRows::countChanged);
        for (const QStringList &step : steps) {
            const int before = rows.rowCount();
            // Cleared per step so each step's countChanged is judged on its own.
            counted.clear();
            rows.setListing(listingOf(step));
            QCOMPARE(names(rows), step);
            // countChanged fires once exactly when the row count differs; {"A","A"} to {"A"} goes
            // from 2 to 1 and expects one signal, {"A"} to {"A","A"} likewise, equal counts expect
            // none.
            QCOMPARE(counted.count(), before == rows.rowCount() ? 0 : 1);
        }
    }

    // After a tag save, the rows of the files it wrote name a new picture; no other
    // row changes.
    void rowsOfASavedFileAskForTheirPictureAgain()
    {
        FolderRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setListing(listingOf({"/Sub", "saved", "other"}));
        const QString saved = rows.item(1)->file().path;
        const QString before = role(rows, 1, FolderRows::ThumbnailSourceRole).toString();
        const QString other = role(rows, 2, FolderRows::ThumbnailSourceRole).toString();
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // The second path is not in the listing, so it must produce no signal for any row.
        PictureVersions::bump({saved, QStringLiteral("/m/not listed.mp3")});
        // The change arrives later rather than inside bump, so the test waits for it, up to five
        // seconds.
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.count(), 1);
        // Argument 0 is the top-left index and argument 2 the role list: only row 1 and only the
        // thumbnail role.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{FolderRows::ThumbnailSourceRole});
        QVERIFY(role(rows, 1, FolderRows::ThumbnailSourceRole).toString() != before);
        QCOMPARE(role(rows, 2, FolderRows::ThumbnailSourceRole).toString(), other);
    }

    void theRowsShowTheirKind_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("thumbnail"); // -1 none, else ImageSource::Kind
        // mp3 audio gets an artwork thumbnail while m4a, though audio, gets none; heic images use
        // the file itself.
        QTest::newRow("mp3") << "mp3" << int(FileType::audio) << int(FolderRows::Audio) << "File.Audio" << int(ImageSource::Kind::artwork);
        QTest::newRow("m4a") << "m4a" << int(FileType::audio) << int(FolderRows::Audio) << "File.Audio" << -1;
        QTest::newRow("heic") << "heic" << int(FileType::image) << int(FolderRows::Image) << "File.Image" << int(ImageSource::Kind::file);
        QTest::newRow("text") << "txt" << int(FileType::text) << int(FolderRows::Text) << "File.Generic" << -1;
        QTest::newRow("pdf") << "pdf" << int(FileType::pdf) << int(FolderRows::Pdf) << "File.PDF" << -1;
        QTest::newRow("zip") << "zip" << int(FileType::zip) << int(FolderRows::Zip) << "File.Archive" << -1;
        QTest::newRow("other") << "bin" << int(FileType::notSet) << int(FolderRows::Other) << "File.Generic" << -1;
        // Only exactly "mp3" counts; listings give extensions in lower case.
        QTest::newRow("MP3 as typed") << "MP3" << int(FileType::audio) << int(FolderRows::Audio) << "File.Audio" << -1;
    }
    void theRowsShowTheirKind()
    {
        QFETCH(QString, extension);
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(QString, icon);
        QFETCH(int, thumbnail);
        const FSFile file = fileValue(QStringLiteral("x"), extension, FileType(type));
        FolderRows rows;
        // The directory at row 1 checks the folder-specific roles against the same model.
        rows.setListing({file, dir(QStringLiteral("Folder"))});
        QCOMPARE(role(rows, 0, FolderRows::KindRole).toInt(), kind);
        QCOMPARE(role(rows, 0, FolderRows::IconRole).toString(), icon);
        QCOMPARE(FileRow::qualifiesForThumbnail(file), thumbnail >= 0);
        const QString source = role(rows, 0, FolderRows::ThumbnailSourceRole).toString();
        // A file that does not qualify has an empty source; one that does gets the ImageSource URL
        // for its kind and path.
        QCOMPARE(source, thumbnail < 0 ? QString() : ImageSource::url(ImageSource::Kind(thumbnail), file.path));
        QVERIFY(role(rows, 0, FolderRows::FileRole).value<FSFile>() == file);
        QCOMPARE(role(rows, 1, FolderRows::KindRole).toInt(), int(FolderRows::Directory));
        QCOMPARE(role(rows, 1, FolderRows::IconRole).toString(), QStringLiteral("Folder"));
        // Directories carry no file value and no size text.
        QVERIFY(!role(rows, 1, FolderRows::FileRole).isValid());
        QCOMPARE(role(rows, 1, FolderRows::SizeTextRole).toString(), QString());
    }

    void aPlaylistEntryShowsItsWholePathAndItsArtwork()
    {
        const QString path = QStringLiteral("/music/Band/Album/01 Song.mp3");
        // The entry's name is its whole path, as a playlist lists it, so the name role shows the
        // full path.
        const FSFile entry{path, QStringLiteral("mp3"), path, FileType::audio, {}};
        FolderRows rows;
        rows.setListing({entry});
        QCOMPARE(role(rows, 0, FolderRows::NameRole).toString(), path);
        QCOMPARE(FileRow::thumbnailSource(entry), ImageSource::artwork(path));
    }

    // File names with characters that are special in URLs, a control character and bytes that are
    // not valid UTF-8; the shown name drops the extension, and the last two rows show U+FFFD in
    // place of the bad characters.
    void namesAreShownAndPathsKeptByte_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QString>("shown");
        QTest::newRow("#") << QByteArray("Disc #2.mp3") << "Disc #2";
        QTest::newRow("?") << QByteArray("Best ?.mp3") << "Best ?";
        QTest::newRow("%41") << QByteArray("100%41.png") << "100%41";
        QTest::newRow("line break") << QByteArray("two\nlines.mp3") << "two\uFFFDlines";
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9.png") << "caf\uFFFD";
    }
    void namesAreShownAndPathsKeptByte()
    {
        QFETCH(QByteArray, native);
        QFETCH(QString, shown);
        TemporaryFolder tmp;
        ConsoleCapture console;
        // Four bytes of content, so the size line must read as formattedByteCount(4).
        const QString path = BrowserFixture::file(tmp.path(), native, "1234");
        FolderRows rows;
        rows.setListing(FolderListing::list(tmp.path()));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(role(rows, 0, FolderRows::NameRole).toString(), shown);
        // The file value keeps the path exactly as the fixture created it, not the displayed name.
        QCOMPARE(role(rows, 0, FolderRows::FileRole).value<FSFile>().path, path);
        // The thumbnail source is parsed back after its first 16 characters are dropped, checking
        // that the path survives the round trip through the URL.
        const auto request = ImageSource::parse(role(rows, 0, FolderRows::ThumbnailSourceRole).toString().mid(16));
        QVERIFY(request.has_value());
        QCOMPARE(request->path, path);
        QCOMPARE(role(rows, 0, FolderRows::SizeTextRole).toString(), FileRow::formattedByteCount(4));
        BrowserFixture::remove(path);
    }

    void theSizeLineIsReadEachTime()
    {
        TemporaryFolder tmp;
        // 2500 bytes formats as "2.5 kB", as checked below.
        const QString path = BrowserFixture::file(tmp.path(), "song.mp3", QByteArray(2500, 'x'));
        ConsoleCapture console;
        FolderRows rows;
        rows.setListing(FolderListing::list(tmp.path()));
        // Cleared after listing so the check that follows sees only what reading the size prints.
        console.clear();
        QCOMPARE(role(rows, 0, FolderRows::SizeTextRole).toString(), FileRow::formattedByteCount(2500));
        QCOMPARE(FileRow::formattedByteCount(2500), QStringLiteral("2.5 kB"));
        // A successful size read prints nothing.
        QVERIFY(console.lines().isEmpty());

        // Removed after it was listed: 0 bytes, and the failure printed every time.
        QVERIFY(QFile::remove(path));
        // Two reads print two lines, which shows the size is read from disk on each request rather
        // than kept from the listing.
        QCOMPARE(role(rows, 0, FolderRows::SizeTextRole).toString(), FileRow::formattedByteCount(0));
        QCOMPARE(role(rows, 0, FolderRows::SizeTextRole).toString(), FileRow::formattedByteCount(0));
        QCOMPARE(console.lines().size(), 2);
        QVERIFY(console.lines().first().contains(QStringLiteral("song.mp3")));
    }

    void aLinkToAFolderIsNotAFolderRow()
    {
        TemporaryFolder tmp;
        ConsoleCapture console;
        BrowserFixture::folder(tmp.path(), "real");
        BrowserFixture::file(tmp.path(), "real/in.mp3");
        // Both links point at the real folder; one is plainly named and one looks like an mp3
        // file.
        QVERIFY(::symlink("real", PosixFiles::nativePath(tmp.path() + QStringLiteral("/link")).constData()) == 0);
        QVERIFY(::symlink("real", PosixFiles::nativePath(tmp.path() + QStringLiteral("/looks like.mp3")).constData()) == 0);
        FolderRows rows;
        rows.setListing(FolderListing::list(tmp.path()));
        int folders = 0;
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (role(rows, i, FolderRows::KindRole).toInt() == FolderRows::Directory) {
                ++folders;
                // The only directory row is the real folder; neither link may appear as a
                // directory.
                QCOMPARE(role(rows, i, FolderRows::NameRole).toString(), QStringLiteral("real"));
            }
        }
        QCOMPARE(folders, 1);
    }
};

// Runs the test class under a QCoreApplication.
SONVALE_TEST_MAIN(TestFolderRows, QCoreApplication)
#include "tst_folder_rows.moc"
