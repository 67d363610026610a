#include "common/TestSandbox.h"
#include "managers/DocumentPickerCoordinator.h"
#include "managers/PickerFolderModel.h"
#include "platform/PosixFiles.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList rowNames(const PickerFolderModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row), PickerFolderModel::NameRole).toString();
    return names;
}

} // namespace

class TestDocumentPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pickHandsOnTheFirstItemInPlace()
    {
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({QStringLiteral("public.folder")});
        QVERIFY(picker.picksFolder());
        QSignalSpy spy(&picker, &DocumentPickerCoordinator::documentPicked);
        picker.didPickDocuments({QUrl::fromLocalFile(QStringLiteral("/music/My #1 Album")),
                                 QUrl::fromLocalFile(QStringLiteral("/music/other"))});
        QCOMPARE(spy.count(), 1);
        // The item itself, by its plain path: "#" is part of the name, not a fragment.
        QCOMPARE(spy.first().first().toString(), QStringLiteral("/music/My #1 Album"));
    }

    // A file URL carries a name's bytes percent-encoded; those that are not UTF-8 reach
    // the app as themselves.
    void pickHandsOnTheNamesExactBytes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("native");
        QTest::newRow("Latin-1 folder") << "file:///music/caf%E9" << QByteArray("/music/caf\xe9");
        QTest::newRow("UTF-8 file") << "file:///music/caf%C3%A9.mp3" << QByteArray("/music/caf\xc3\xa9.mp3");
        QTest::newRow("escapes in the name") << "file:///m/100%2541%20%23%3F.png" << QByteArray("/m/100%41 #?.png");
        QTest::newRow("an undecodable byte among others") << "file:///m/%FF%C3%A9%80" << QByteArray("/m/\xff\xc3\xa9\x80");
    }
    void pickHandsOnTheNamesExactBytes()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, native);
        DocumentPickerCoordinator picker;
        QSignalSpy spy(&picker, &DocumentPickerCoordinator::documentPicked);
        picker.didPickDocuments({QUrl(url)});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(PosixFiles::nativePath(spy.first().first().toString()), native);
    }

    void emptyPickCallsNothing()
    {
        DocumentPickerCoordinator picker;
        QSignalSpy spy(&picker, &DocumentPickerCoordinator::documentPicked);
        picker.didPickDocuments({});
        QCOMPARE(spy.count(), 0);
    }

    void contentTypesAreFixedOnceShown()
    {
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({QStringLiteral("public.audio")});
        QVERIFY(!picker.picksFolder());
        QVERIFY(picker.nameFilters().first().contains(QStringLiteral("*.[mM][pP]3")));
        picker.freeze();
        picker.setAllowedUTIs({QStringLiteral("public.image")});
        QCOMPARE(picker.allowedUTIs(), QStringList{QStringLiteral("public.audio")});
    }

    // Names on disk come in any letter case; the image picker offers every format the
    // image decoder reads.
    void filtersMatchAnyLetterCase_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        const QString audio = QStringLiteral("public.audio"), image = QStringLiteral("public.image");
        QTest::newRow("mp3") << audio << "a.mp3" << true;
        QTest::newRow("Mp3") << audio << "a.Mp3" << true;
        QTest::newRow("M4A") << audio << "a.M4A" << true;
        QTest::newRow("audio is not text") << audio << "a.txt" << false;
        QTest::newRow("mp3 inside the name") << audio << "a.mp3.txt" << false;
        QTest::newRow("JPG") << image << "b.JPG" << true;
        QTest::newRow("jPeG") << image << "b.jPeG" << true;
        QTest::newRow("gif") << image << "c.gif" << true;
        QTest::newRow("Bmp") << image << "c.Bmp" << true;
        QTest::newRow("WEBP") << image << "c.WEBP" << true;
        QTest::newRow("heic") << image << "c.heic" << true;
        QTest::newRow("heif") << image << "c.HEIF" << true;
        QTest::newRow("tiff") << image << "c.TiFf" << true;
        QTest::newRow("image is not audio") << image << "c.mp3" << false;
    }
    void filtersMatchAnyLetterCase()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(bool, offered);
        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs({type});
        const QString filter = picker.nameFilters().value(0);
        const QStringList patterns = filter.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
        bool matched = false;
        for (const QString &pattern : patterns) {
            // Matched the way dialogs match: letter case counts.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
            matched = matched || re.match(name).hasMatch();
        }
        QCOMPARE(matched, offered);
    }

    // The app's own picker lists folders first, then what may be picked, as people sort
    // names; hidden items, other kinds and what is neither a file nor a folder are
    // left out, and a link counts as what it points to.
    void ownPickerListsWhatMayBePicked_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("folders") << QStringList{QStringLiteral("public.folder")}
                                 << QStringList{"Album 2", "Album 10", "linked", "zeta"};
        QTest::newRow("images") << QStringList{QStringLiteral("public.image")}
                                << QStringList{"Album 2", "Album 10", "linked", "zeta", "a.PNG", "b.jpeg", "Cover.Jpg"};
        QTest::newRow("audio") << QStringList{QStringLiteral("public.audio")}
                               << QStringList{"Album 2", "Album 10", "linked", "zeta", "song.MP3"};
    }
    void ownPickerListsWhatMayBePicked()
    {
        QFETCH(QStringList, types);
        QFETCH(QStringList, rows);
        TemporaryFolder folder;
        const QString root = folder.path();
        for (const char *name : {"Album 10", "Album 2", "zeta", ".hidden folder"})
            QVERIFY(QDir(root).mkdir(QString::fromLatin1(name)));
        for (const char *name : {"a.PNG", "Cover.Jpg", "b.jpeg", "song.MP3", "notes.txt", ".secret.png", "png", "noextension"})
            touch(root + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(QFile::link(root + QStringLiteral("/zeta"), root + QStringLiteral("/linked")));
        QVERIFY(QFile::link(root + QStringLiteral("/gone.png"), root + QStringLiteral("/dangling.png")));
        QCOMPARE(mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.png")).constData(), 0600), 0);

        DocumentPickerCoordinator picker;
        picker.setAllowedUTIs(types);
        PickerFolderModel model;
        QAbstractItemModelTester tester(&model);
        model.setFoldersOnly(picker.picksFolder());
        model.setExtensions(picker.extensions());
        model.open(root);
        QVERIFY(model.loading());
        QTRY_VERIFY(!model.loading());
        QVERIFY(!model.unreadable());
        QCOMPARE(rowNames(model), rows);
        QVERIFY(model.isFolderAt(2));
        QCOMPARE(model.pathAt(2), root + QStringLiteral("/linked"));
        QCOMPARE(model.folderName(), QFileInfo(root).fileName());
        QVERIFY(model.canGoUp());
    }

    // Walking: into a folder and up again, to the root and no further; a folder
    // opened while another is still being read replaces it; one that cannot be read
    // says so; a name that is not UTF-8 keeps its bytes in the path handed on.
    void ownPickerWalksFolders()
    {
        TemporaryFolder folder;
        const QString root = folder.path();
        QVERIFY(QDir(root).mkpath(QStringLiteral("Outer/Inner")));
        touch(root + QStringLiteral("/Outer/x.png"));
        const QString latin1 = PosixFiles::pathFromNative(QFile::encodeName(root) + "/Outer/caf\xe9.png");
        QVERIFY(::close(::open(PosixFiles::nativePath(latin1).constData(), O_CREAT | O_WRONLY, 0600)) == 0);

        PickerFolderModel model;
        QAbstractItemModelTester tester(&model);
        model.setExtensions({QStringLiteral("png")});
        model.open(root);
        model.open(root + QStringLiteral("/Outer/"));
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.folder(), root + QStringLiteral("/Outer"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(0), PickerFolderModel::NameRole).toString(), QStringLiteral("Inner"));
        QStringList paths{model.pathAt(1), model.pathAt(2)};
        QVERIFY(paths.contains(latin1));
        QCOMPARE(model.parentName(), QFileInfo(root).fileName());

        model.goUp();
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.folder(), root);
        QCOMPARE(rowNames(model), QStringList{QStringLiteral("Outer")});

        model.open(root + QStringLiteral("/missing"));
        QTRY_VERIFY(!model.loading());
        QVERIFY(model.unreadable());
        QCOMPARE(model.rowCount(), 0);

        model.open(QStringLiteral("/"));
        QVERIFY(!model.canGoUp());
        QCOMPARE(model.folderName(), QStringLiteral("/"));
        model.goUp();
        QCOMPARE(model.folder(), QStringLiteral("/"));
        QTRY_VERIFY(!model.loading());
        QVERIFY(!model.unreadable());
    }
};

SONVALE_TEST_MAIN(TestDocumentPicker, QCoreApplication)
#include "tst_document_picker.moc"
