/*
 * Checks the model's value types: FSFile, FSDirectory, FilesystemObject, ViewPath, PlaylistItem,
 * the Text comparisons and the file-type raw values. A file's equality compares every field, but
 * its hash uses only the path. Names compare by canonical equivalence, while paths compare
 * exactly, byte for byte, in every keyed container and view path. Text orders strings by scalar
 * value after composition. The remaining tests cover which fields ViewPath equality depends on,
 * the file-type round trips, and how containingFolderName treats the documents directory and the
 * display name.
 */
#include "common/TestSandbox.h"
#include "model/FSFile.h"
#include "model/FilesystemObject.h"
#include "model/Text.h"
#include "model/ViewPath.h"
#include "platform/AppInfo.h"
#include "platform/PosixFiles.h"

#include <QHash>
#include <QSet>
#include <QtTest>

// QtTest runs each private slot as a test, and it feeds each `_data` slot's rows to the slot of
// the same name without the suffix.
class TestModelTypes : public QObject
{
    Q_OBJECT

    static FSFile file(const QString &path, const QString &queueId = {})
    {
        // Every test file shares the name, extension and type, so only the path and the queue id
        // vary between the files a test compares.
        return FSFile{QStringLiteral("Song"), QStringLiteral("mp3"), path, FileType::audio, queueId};
    }

private Q_SLOTS:
    void fileEqualityUsesAllFieldsHashUsesPath()
    {
        // These two files differ only in queue id, so they are unequal yet must hash alike, since
        // the hash is derived from the path alone.
        const FSFile a = file(QStringLiteral("/m/Song.mp3"), QStringLiteral("A"));
        const FSFile b = file(QStringLiteral("/m/Song.mp3"), QStringLiteral("B"));
        QVERIFY(a != b);
        QCOMPARE(qHash(a), qHash(b));
        // A shared hash is only a collision: QSet falls back to ==, so both entries survive and
        // the size is 2.
        QSet<FSFile> set{a, b};
        QCOMPARE(set.size(), 2);

        // Changing the type alone, or the name alone, breaks equality; the name change still
        // leaves the hash untouched.
        FSFile c = a;
        c.type = FileType::text;
        QVERIFY(a != c);
        c = a;
        c.name = QStringLiteral("Other");
        QVERIFY(a != c);
        QCOMPARE(qHash(a), qHash(c));
    }

    // Names follow the canonical rules: two spellings of one name are one name.
    void textsAreEqualWhenCanonicallyEquivalent()
    {
        // U+00E9 against "e" plus U+0301 is one name spelled two ways; the hash must agree with
        // equal, or a QHash keyed by names would split them.
        const QString composed = QStringLiteral("Caf\u00e9");
        const QString decomposed = QStringLiteral("Cafe\u0301");
        QVERIFY(Text::equal(composed, decomposed));
        QCOMPARE(Text::hash(composed), Text::hash(decomposed));
        QCOMPARE(Text::compare(composed, decomposed), 0);
        FSFile a = file(QStringLiteral("/m/Song.mp3"));
        FSFile b = a;
        a.name = composed;
        b.name = decomposed;
        // FSFile compares names with Text::equal, so these two files are equal even though their
        // name fields hold different code units.
        QVERIFY(a == b);
    }

    // A path names one file as the file system does, byte for byte: paths that look
    // alike, or are canonically equivalent, are two files everywhere a file is a key
    // (the tag editor's map, the queue, the navigation stack, playlists).
    void pathsAreExact_data()
    {
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("other");
        QTest::newRow("NFC and NFD") << QStringLiteral("/m/caf\u00e9.mp3") << QStringLiteral("/m/cafe\u0301.mp3");
        // The raw byte 0xFF read through pathFromNative must stay distinct from a path that really
        // contains U+FFFD.
        QTest::newRow("byte that is not UTF-8, real U+FFFD")
            << PosixFiles::pathFromNative(QByteArray("/m/a\xff.mp3")) << QStringLiteral("/m/a\ufffd.mp3");
        // Two different unreadable bytes must not collapse into one path.
        QTest::newRow("two bytes that are not UTF-8")
            << PosixFiles::pathFromNative(QByteArray("/m/\xff.mp3")) << PosixFiles::pathFromNative(QByteArray("/m/\xfe.mp3"));
        // A leading U+FEFF is kept as part of the path, not stripped.
        QTest::newRow("leading U+FEFF") << QStringLiteral("/m/\ufeffbom first.mp3") << QStringLiteral("/m/bom first.mp3");
    }
    void pathsAreExact()
    {
        QFETCH(QString, one);
        QFETCH(QString, other);
        QVERIFY(file(one) != file(other));
        // Unlike the name case, the hashes must differ as well, not merely the equality.
        QVERIFY(qHash(file(one)) != qHash(file(other)));
        // Both keys stay in the QHash, and each lookup returns its own value.
        QHash<FSFile, QString> tags{{file(one), QStringLiteral("first")}, {file(other), QStringLiteral("second")}};
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags.value(file(one)), QStringLiteral("first"));
        QCOMPARE(tags.value(file(other)), QStringLiteral("second"));

        // The folders share a name and an empty file list, so the path is the only thing that
        // tells them apart.
        const FSDirectory folder{QStringLiteral("x"), one, {}};
        const FSDirectory otherFolder{QStringLiteral("x"), other, {}};
        QVERIFY(folder != otherFolder);
        // Wrapping the folders in FilesystemObject keeps them apart in a set.
        QCOMPARE(QSet<FilesystemObject>({FilesystemObject(folder), FilesystemObject(otherFolder)}).size(), 2);
        QVERIFY(ViewPath::fileBrowser(folder, StorageLocation::local) != ViewPath::fileBrowser(otherFolder, StorageLocation::local));
        QVERIFY(ViewPath::tagEditorSingle(file(one)) != ViewPath::tagEditorSingle(file(other)));
        QVERIFY((PlaylistItem{0, one}) != (PlaylistItem{0, other}));
    }

    void textOrder_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        // 'Z' (U+005A) is below 'a' (U+0061), so the order is by code point, with no case folding.
        QTest::newRow("upper before lower") << "Zebra" << "apple";
        // Digits are compared one character at a time: '1' < '2' puts "Track 10" first.
        QTest::newRow("digits one at a time") << "Track 10" << "Track 2";
        QTest::newRow("prefix first") << "Song" << "Song 1";
        // U+FFFD is below U+1F600 as scalars, though its UTF-16 unit is above the surrogates.
        QTest::newRow("scalar not UTF-16 order") << QStringLiteral("\uFFFD") << QString::fromUcs4(U"\U0001F600");
        // Composed, e + U+0301 is U+00E9, above "z"; uncomposed it would sort below.
        QTest::newRow("after composition") << QStringLiteral("z") << QStringLiteral("e\u0301");
    }
    void textOrder()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        // Checking both directions proves that less is strict and consistent; a pair that compared
        // equal would fail the first check.
        QVERIFY(Text::less(lower, higher));
        QVERIFY(!Text::less(higher, lower));
    }

    void directoryEqualityByPath()
    {
        // These folders differ in name and in contents but share a path, and the test expects them
        // to be equal and hash alike.
        FSDirectory a{QStringLiteral("A"), QStringLiteral("/m/A"), {}};
        FSDirectory b{QStringLiteral("B"), QStringLiteral("/m/A"), {}};
        b.files.push_back(FilesystemObject(file(QStringLiteral("/m/A/x.mp3"))));
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(ViewPath::fileBrowser(a, StorageLocation::local), ViewPath::fileBrowser(b, StorageLocation::local));
        // The storage location is part of a file-browser ViewPath, so the same folder under local
        // and cloud gives two paths.
        QVERIFY(ViewPath::fileBrowser(a, StorageLocation::local) != ViewPath::fileBrowser(b, StorageLocation::cloud));
    }

    void filesystemObjectKinds()
    {
        FilesystemObject f(file(QStringLiteral("/m/x")));
        FilesystemObject d(FSDirectory{QStringLiteral("x"), QStringLiteral("/m/x"), {}});
        QVERIFY(f.isFile() && d.isDirectory());
        // The same path held as a file and as a folder gives unequal objects, so the kind takes
        // part in equality.
        QVERIFY(f != d); // same path, different kinds
        // The setters write through to whichever alternative the object holds.
        f.setName(QStringLiteral("Renamed"));
        QCOMPARE(f.file().name, QStringLiteral("Renamed"));
        d.setPath(QStringLiteral("/m/y"));
        QCOMPARE(d.directory().path, QStringLiteral("/m/y"));
    }

    void viewPathCases_data()
    {
        QTest::addColumn<ViewPath>("a");
        QTest::addColumn<ViewPath>("b");
        QTest::addColumn<bool>("equal");
        const FSFile x = file(QStringLiteral("/m/x.mp3"));
        const FSFile y = file(QStringLiteral("/m/y.mp3"));
        // p1 has no item list and p1renamed has an empty one and another name; the "playlist by
        // id" row still expects them to be equal.
        Playlist p1{QStringLiteral("ID1"), QStringLiteral("One"), std::nullopt};
        Playlist p1renamed{QStringLiteral("ID1"), QStringLiteral("Renamed"), QList<PlaylistItem>{}};
        QTest::newRow("local vs cloud") << ViewPath::fileBrowser(std::nullopt, StorageLocation::local)
                                        << ViewPath::fileBrowser(std::nullopt, StorageLocation::cloud) << false;
        // A missing location is a value of its own: it is unequal to local but equal to itself.
        QTest::newRow("local vs none") << ViewPath::fileBrowser(std::nullopt, StorageLocation::local)
                                       << ViewPath::fileBrowser(std::nullopt, std::nullopt) << false;
        QTest::newRow("none vs none") << ViewPath::fileBrowser(std::nullopt, std::nullopt)
                                      << ViewPath::fileBrowser(std::nullopt, std::nullopt) << true;
        QTest::newRow("image vs pdf same file") << ViewPath::imageViewer(x) << ViewPath::pdfViewer(x) << false;
        QTest::newRow("text same file") << ViewPath::textViewer(x) << ViewPath::textViewer(x) << true;
        QTest::newRow("multiple same order") << ViewPath::tagEditorMultiple({x, y}) << ViewPath::tagEditorMultiple({x, y}) << true;
        // The multiple-file tag editor compares its files in order, so {x, y} and {y, x} differ.
        QTest::newRow("multiple other order") << ViewPath::tagEditorMultiple({x, y}) << ViewPath::tagEditorMultiple({y, x}) << false;
        QTest::newRow("multiple vs single") << ViewPath::tagEditorMultiple({x}) << ViewPath::tagEditorSingle(x) << false;
        QTest::newRow("empty multiple") << ViewPath::tagEditorMultiple({}) << ViewPath::tagEditorMultiple({}) << true;
        QTest::newRow("playlist by id") << ViewPath::playlist(p1) << ViewPath::playlist(p1renamed) << true;
        QTest::newRow("attributions") << ViewPath::moreAttributions() << ViewPath::moreAttributions() << true;
    }
    void viewPathCases()
    {
        QFETCH(ViewPath, a);
        QFETCH(ViewPath, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Hashes are compared only for equal pairs, because unequal values may collide.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    void fileTypeRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("icon");
        QTest::newRow("audio") << "audio" << true << "File.Audio";
        QTest::newRow("image") << "image" << true << "File.Image";
        // text and notSet both map to the generic icon.
        QTest::newRow("text") << "text" << true << "File.Generic";
        QTest::newRow("pdf") << "pdf" << true << "File.PDF";
        QTest::newRow("zip") << "zip" << true << "File.Archive";
        QTest::newRow("notSet") << "notSet" << true << "File.Generic";
        // Raw values are case-sensitive, and the empty string is rejected.
        QTest::newRow("case counts") << "Audio" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void fileTypeRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(bool, valid);
        QFETCH(QString, icon);
        const auto type = fileTypeFromRawValue(raw);
        QCOMPARE(type.has_value(), valid);
        // decodeFileType reports a value plus an error string; the error is empty exactly when the
        // raw value is valid.
        const auto decoded = decodeFileType(raw);
        QCOMPARE(decoded.value.has_value(), valid);
        QCOMPARE(decoded.error.isEmpty(), valid);
        if (valid) {
            // Valid types round-trip: rawValue and encodeFileType both give back the original
            // string.
            QCOMPARE(rawValue(*type), raw);
            QCOMPARE(fileTypeIcon(*type), icon);
            QCOMPARE(encodeFileType(*type), raw);
        }
    }

    void containingFolderName()
    {
        const auto documents = AppInfo::documentsDirectory();
        QVERIFY(documents);
        // The same song is placed at the documents root, in a subfolder named Documents, and in an
        // Album folder.
        const QString inDocuments = *documents + QStringLiteral("/Song.mp3");
        const QString inSubDocuments = *documents + QStringLiteral("/Documents/Song.mp3");
        const QString inAlbum = *documents + QStringLiteral("/Album/Song.mp3");

        // A file at the documents root reports the app's display name rather than the folder's own
        // name, and an empty display name gives an empty result.
        AppInfo::setDisplayName(QString());
        QCOMPARE(file(inDocuments).containingFolderName(), QString());
        AppInfo::setDisplayName(QStringLiteral("Sonvale"));
        QCOMPARE(file(inDocuments).containingFolderName(), QStringLiteral("Sonvale"));
        // Only the documents root itself is renamed; a subfolder that happens to be called
        // Documents keeps its name.
        QCOMPARE(file(inSubDocuments).containingFolderName(), QStringLiteral("Documents"));
        QCOMPARE(file(inAlbum).containingFolderName(), QStringLiteral("Album"));
        QCOMPARE(file(QStringLiteral("/cloud/Documents/Song.mp3")).containingFolderName(), QStringLiteral("Documents"));
        // The byte that pathFromNative could not read as UTF-8 shows as U+FFFD here, since this
        // result is a displayed name rather than a key.
        QCOMPARE(file(PosixFiles::pathFromNative(QByteArray("/m/Caf\xe9/Song.mp3"))).containingFolderName(),
                 QStringLiteral("Caf\ufffd"));
        // A path ending in "/" names a folder; its parent is the folder above.
        QCOMPARE(file(*documents + QStringLiteral("/Album/Disc 1/")).containingFolderName(), QStringLiteral("Album"));
    }
};

// The moc output included below is needed because Q_OBJECT is declared in this .cpp file.
SONVALE_TEST_MAIN(TestModelTypes, QCoreApplication)
#include "tst_model_types.moc"
