#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/qt/QtImageCodec.h"
#include "tageditor/TagEditorModel.h"
#include "tageditor/TagFileReader.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>
#include <sys/stat.h>

using namespace Id3Fixture;

// The editor's load and save as the screen drives them.
class TestTagEditorModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    FSFile mp3(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name + QStringLiteral(".mp3"));
        write(path, bytes);
        return FSFile{name, QStringLiteral("mp3"), path, FileType::audio, {}};
    }
    FSFile tagged(const QString &name, const QByteArray &title, const QByteArray &artist = "Artist")
    {
        return mp3(name, tag(3, frame(3, "TIT2", latin1(title)) + frame(3, "TPE1", latin1(artist))) + mpegAudio());
    }
    static TagSnapshot reread(const FSFile &file) { return TagFileReader::read(file.path).snapshot; }

    // Waits for the model's signals rather than polling, which keeps the test quick.
    static bool waitFor(TagEditorModel &model, SaveState state)
    {
        QSignalSpy changed(&model, &TagEditorModel::saveStateChanged);
        while (model.saveState() != state) {
            if (!changed.wait(5000))
                return false;
        }
        return true;
    }
    static void load(TagEditorModel &model)
    {
        QSignalSpy loaded(&model, &TagEditorModel::isInitialLoadCompletedChanged);
        model.initialLoad();
        QVERIFY(model.isInitialLoadCompleted() || loaded.wait(5000));
    }

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void untaggedFileGetsAnEmptyTag()
    {
        const FSFile bare = mp3(QStringLiteral("Bare"), mpegAudio());
        TagEditorModel model({bare});
        ConsoleCapture console;
        load(model);
        QCOMPARE(model.initialLoadPercentage(), 100);
        QVERIFY(!model.title().isValid() && !model.artist().isValid() && !model.albumArt().isValid());
        QCOMPARE(console.lines(), (QStringList{QStringLiteral("Attempting to read tag data for 1 files..."),
                                               QStringLiteral("Attempting to read tag data for file Bare..."),
                                               QStringLiteral("No tag data found for file Bare, adding empty tag"),
                                               QStringLiteral("Attempting to create new tag...")}));
        QCOMPARE(reread(bare).title, QString());
        QVERIFY(model.tags().contains(bare.path));
    }

    void percentageAfterEachFile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("three") << 3 << QList<int>{33, 66, 100};
        QTest::newRow("seven") << 7 << QList<int>{14, 28, 42, 57, 71, 85, 100};
    }
    void percentageAfterEachFile()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        QList<FSFile> files;
        for (int i = 0; i < count; ++i)
            files << tagged(QStringLiteral("f%1").arg(i), "T");
        TagEditorModel model(files);
        QList<int> seen;
        connect(&model, &TagEditorModel::initialLoadPercentageChanged, this, [&] { seen << model.initialLoadPercentage(); });
        load(model);
        QCOMPARE(seen, expected);
    }

    void manyFilesMoveThePercentage()
    {
        QList<FSFile> files;
        const QByteArray bytes = tag(3, frame(3, "TIT2", latin1("T"))) + mpegAudio(1);
        for (int i = 0; i < 150; ++i)
            files << mp3(QStringLiteral("m%1").arg(i), bytes);
        TagEditorModel model(files);
        QList<int> seen;
        connect(&model, &TagEditorModel::initialLoadPercentageChanged, this, [&] { seen << model.initialLoadPercentage(); });
        load(model);
        QCOMPARE(seen.size(), 100); // every whole percent from 1 to 100
        QCOMPARE(seen.last(), 100);
        QCOMPARE(model.title(), QVariant(QStringLiteral("T")));
    }

    void shownValuesComeFromTaggedFilesOnly()
    {
        const FSFile broken = mp3(QStringLiteral("Broken"), QByteArray("not audio at all").repeated(50));
        const FSFile first = tagged(QStringLiteral("First"), "Same", "One");
        const FSFile bare = mp3(QStringLiteral("Bare"), mpegAudio());
        const FSFile second = tagged(QStringLiteral("Second"), "Same", "Two");
        TagEditorModel model({broken, first, bare, second});
        ConsoleCapture console;
        load(model);
        QCOMPARE(model.title(), QVariant(QStringLiteral("Same")));
        QVERIFY(!model.artist().isValid()); // the files disagree
        QCOMPARE(model.album(), QVariant(QString())); // all lack it: empty, not none
        QVERIFY(!model.tags().contains(broken.path));
        QCOMPARE(model.tags().size(), 3);
        QVERIFY(console.lines().contains(QStringLiteral("Saving tag data")));
        QVERIFY(std::any_of(console.lines().cbegin(), console.lines().cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Error occurred while reading tags: \n"))
                && line.contains(QStringLiteral("“Broken.mp3”"));
        }));
        QCOMPARE(read(broken.path), QByteArray("not audio at all").repeated(50)); // untouched
    }

    void initialLoadReadsOnce()
    {
        TagEditorModel model({tagged(QStringLiteral("A"), "T")});
        ConsoleCapture console;
        QSignalSpy loaded(&model, &TagEditorModel::isInitialLoadCompletedChanged);
        model.initialLoad();
        model.initialLoad(); // while the first read runs
        // On a busy or single-core machine the read may be done before we wait.
        QVERIFY(model.isInitialLoadCompleted() || loaded.wait(5000));
        model.initialLoad();
        QTest::qWait(20);
        QCOMPARE(console.lines().count(QStringLiteral("Attempting to read tag data for 1 files...")), 1);
    }

    void fieldsKeepNoneApartFromEmptyText()
    {
        TagEditorModel model;
        QSignalSpy changed(&model, &TagEditorModel::tagDataChanged);
        QVERIFY(!model.title().isValid());
        model.setTitle(QString());
        QCOMPARE(model.tagData().title, QString());
        QCOMPARE(model.title(), QVariant(QString()));
        model.setTitle(QVariant());
        QVERIFY(!model.tagData().title);
        model.setAlbumArt(QByteArray("x"));
        QCOMPARE(model.tagData().albumArt, QByteArray("x"));
        QCOMPARE(changed.size(), 3);
    }

    void saveWritesEveryFileAndReadsThemAgain()
    {
        const QList<FSFile> files{tagged(QStringLiteral("01 One"), "A"), tagged(QStringLiteral("02 Two"), "B"),
                                  tagged(QStringLiteral("03 Three"), "C")};
        TagEditorModel model(files);
        load(model);
        QVERIFY(!model.title().isValid());
        model.setArtist(QStringLiteral("New Artist"));
        model.setTrack(QStringLiteral("%TRACKNUMBER%"));
        QList<SaveState> states;
        QList<int> progress;
        connect(&model, &TagEditorModel::saveStateChanged, this, [&] { states << model.saveState(); });
        connect(&model, &TagEditorModel::savePercentageChanged, this, [&] { progress << model.savePercentage(); });
        ConsoleCapture console;

        model.save();
        QCOMPARE(model.saveState(), SaveState::saving); // at once
        model.save();                                   // a second press does nothing
        QVERIFY(waitFor(model, SaveState::saved));
        QElapsedTimer sinceSaved;
        sinceSaved.start();
        model.save(); // nor does a press while saved
        QCOMPARE(console.lines().count(QStringLiteral("Attempting to save tag data...")), 3);

        for (int i = 0; i < files.size(); ++i) {
            const TagSnapshot now = reread(files[i]);
            QCOMPARE(now.artist, QStringLiteral("New Artist"));
            QCOMPARE(now.track, (TagPosition{i + 1, std::nullopt}));
            QCOMPARE(now.title, QString(QChar(u'A' + i)));
        }
        QCOMPARE(model.artist(), QVariant(QStringLiteral("New Artist")));
        QVERIFY(!model.track().isValid()); // read again: the files now differ
        QCOMPARE(progress, (QList<int>{33, 66, 100}));
        QVERIFY(model.failedFiles().isEmpty());

        QVERIFY(waitFor(model, SaveState::notSaved));
        QVERIFY(sinceSaved.elapsed() >= 900);
        QCOMPARE(states, (QList<SaveState>{SaveState::saving, SaveState::saved, SaveState::notSaved}));
    }

    void tokenTitlesDifferAfterTheSave()
    {
        const QList<FSFile> files{tagged(QStringLiteral("Alpha"), "Same"), tagged(QStringLiteral("Beta"), "Same")};
        TagEditorModel model(files);
        load(model);
        QCOMPARE(model.title(), QVariant(QStringLiteral("Same")));
        model.setTitle(QStringLiteral("%fileName%"));
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        QVERIFY(!model.title().isValid());
        QCOMPARE(reread(files[0]).title, QStringLiteral("Alpha"));
        QCOMPARE(reread(files[1]).title, QStringLiteral("Beta"));
    }

    // The save ends as usual, the others are written, and the model names the files
    // it could not write.
    void filesThatWereNotWritten()
    {
        const FSFile good = tagged(QStringLiteral("Good"), "T");
        const FSFile readOnly = tagged(QStringLiteral("ReadOnly"), "T");
        const FSFile removed = tagged(QStringLiteral("Removed"), "T");
        const FSFile notMp3 = mp3(QStringLiteral("Text"), QByteArray("plain text\n").repeated(40));
        ::chmod(QFile::encodeName(readOnly.path).constData(), 0444);
        const QByteArray readOnlyBytes = read(readOnly.path);
        TagEditorModel model({good, readOnly, removed, notMp3});
        load(model);
        QVERIFY(QFile::remove(removed.path));
        model.setAlbum(QStringLiteral("Album"));
        QSignalSpy failed(&model, &TagEditorModel::failedFilesChanged);
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        QCOMPARE(model.savePercentage(), 100);
        QCOMPARE(reread(good).album, QStringLiteral("Album"));
        QCOMPARE(read(readOnly.path), readOnlyBytes);
        QVERIFY(!QFile::exists(removed.path));
        QCOMPARE(read(notMp3.path), QByteArray("plain text\n").repeated(40));
        QSet<QString> names;
        for (const FSFile &f : model.failedFiles())
            names << f.name;
        QCOMPARE(names, (QSet<QString>{QStringLiteral("ReadOnly"), QStringLiteral("Removed"), QStringLiteral("Text")}));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(model.failedFilesVariant().size(), 3);
    }

    // The screen, and with it the model, may go while the files are written.
    void saveEndsWithoutTheModel()
    {
        QList<FSFile> files;
        for (int i = 0; i < 12; ++i)
            files << tagged(QStringLiteral("s%1").arg(i), "Old");
        auto model = std::make_unique<TagEditorModel>(files);
        load(*model);
        model->setTitle(QStringLiteral("Gone"));
        model->setAlbumArt(jpeg(64, 64, 0x336699));
        model->save();
        model.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        for (const FSFile &file : files) {
            const TagSnapshot now = reread(file);
            QCOMPARE(now.title, QStringLiteral("Gone"));
            QCOMPARE(now.pictures.value(0).mimeType, QStringLiteral("image/png"));
        }
    }

    void nothingToSave()
    {
        const FSFile broken = mp3(QStringLiteral("Broken"), QByteArray("nope").repeated(100));
        TagEditorModel model({broken});
        load(model);
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        QCOMPARE(model.failedFiles().size(), 1);
    }

    void filesAreFixedOnceTheLoadStarted()
    {
        TagEditorModel model;
        const FSFile a = tagged(QStringLiteral("A"), "T");
        model.setFilesVariant({QVariant::fromValue(a)});
        QCOMPARE(model.files(), QList<FSFile>{a});
        load(model);
        model.setFiles({});
        QCOMPARE(model.files().size(), 1);
    }
};

SONVALE_TEST_MAIN(TestTagEditorModel, QGuiApplication)
#include "tst_tag_editor_model.moc"
