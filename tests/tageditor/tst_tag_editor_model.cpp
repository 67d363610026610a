/*
 * Drives TagEditorModel through its load and save on MP3 files built in a fresh temporary folder
 * for each test, checking what the model shows, what lands on disk and what it logs. Each test
 * builds files with the Id3Fixture helpers and constructs a model over them. It loads through
 * load(), which calls initialLoad, and saves by calling save() and then waitFor() on
 * saveStateChanged. Files are read back with TagFileReader to compare what the model claims with
 * what was written. Several tests destroy the model in the middle of a save, then drain
 * WorkThreads::pool() and the event queue. The TagFileWriter step hook is static, so the test that
 * sets it clears it again.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/WorkThreads.h"
#include "platform/qt/QtImageCodec.h"
#include "tageditor/TagEditorModel.h"
#include "tags/TagFileReader.h"
#include "tags/TagFileWriter.h"

#include "platform/PictureVersions.h"
#include "platform/PosixFiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Id3Fixture;

// The editor's load and save as the screen drives them.
class TestTagEditorModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryFolder> m_dir;

    // Writes the given bytes to <name>.mp3 in the test's folder and returns an audio FSFile whose
    // name is the given name, without the extension.
    FSFile mp3(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name + QStringLiteral(".mp3"));
        write(path, bytes);
        return FSFile{name, QStringLiteral("mp3"), path, FileType::audio, {}};
    }
    // A tag holding a title and an artist, followed by audio; tests make files agree or differ by
    // picking these two values.
    FSFile tagged(const QString &name, const QByteArray &title, const QByteArray &artist = "Artist")
    {
        return mp3(name, tag(3, frame(3, "TIT2", latin1(title)) + frame(3, "TPE1", latin1(artist))) + mpegAudio());
    }
    // Reads the tag from disk rather than from the model, so assertions see what a save actually
    // wrote.
    static TagSnapshot reread(const FSFile &file) { return TagFileReader::read(file.path).snapshot; }

    // Waits for the model's signals rather than polling, which keeps the test quick.
    static bool waitFor(TagEditorModel &model, SaveState state)
    {
        // The spy exists before the first state check, so a change emitted between the check and
        // wait() is still recorded. If the state already matches, this returns true at once.
        // Otherwise each wait allows 5 s for the next change, and the loop runs past other states,
        // such as saving before saved.
        QSignalSpy changed(&model, &TagEditorModel::saveStateChanged);
        while (model.saveState() != state) {
            if (!changed.wait(5000))
                return false;
        }
        return true;
    }
    static void load(TagEditorModel &model)
    {
        // QSignalSpy::wait only reports emissions made during the wait, so a load that completes
        // before the wait starts is caught by the isInitialLoadCompleted check instead.
        QSignalSpy loaded(&model, &TagEditorModel::isInitialLoadCompletedChanged);
        model.initialLoad();
        QVERIFY(model.isInitialLoadCompleted() || loaded.wait(5000));
    }

private Q_SLOTS:
    // Installs the Qt image codec once for the whole run, before any test decodes album art.
    void initTestCase() { QtImageCodec::install(); }
    // A new folder for each test function keeps files from earlier tests, read-only ones included,
    // out of the next.
    void init() { m_dir = std::make_unique<TemporaryFolder>(); }

    void untaggedFileGetsAnEmptyTag()
    {
        // Audio with no tag: reading gives an empty tag, so every field is none, and the log
        // records the count, the file, the missing tag and the new tag.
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
        // Loading alone puts no title into the file; it still reads back without one.
        QCOMPARE(reread(bare).title, QString());
        // The empty tag is kept under the file's path, so a later save has a tag to write to it.
        QVERIFY(model.tags().contains(bare.path));
    }

    void percentageAfterEachFile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        // The expected values are files done × 100 / count, truncated: for three files 100/3 = 33,
        // 200/3 = 66, 300/3 = 100; for seven, 100/7 = 14, 200/7 = 28 and so on up to 700/7 = 100.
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
        // Records the percentage at each change signal, so seen holds every value a screen would
        // see, in order.
        connect(&model, &TagEditorModel::initialLoadPercentageChanged, this, [&] { seen << model.initialLoadPercentage(); });
        load(model);
        QCOMPARE(seen, expected);
    }

    void manyFilesMoveThePercentage()
    {
        QList<FSFile> files;
        // With 150 files, each file adds two thirds of a percent: after file 1 the value is still
        // 0, file 2 gives 1 and file 150 gives 100. Exactly 100 values are seen, which holds only
        // if the signal fires when the whole percent changes, not once per file.
        const QByteArray bytes = tag(3, frame(3, "TIT2", latin1("T"))) + mpegAudio(1);
        for (int i = 0; i < 150; ++i)
            files << mp3(QStringLiteral("m%1").arg(i), bytes);
        TagEditorModel model(files);
        QList<int> seen;
        connect(&model, &TagEditorModel::initialLoadPercentageChanged, this, [&] { seen << model.initialLoadPercentage(); });
        load(model);
        QCOMPARE(seen.size(), 100); // every whole percent from 1 to 100
        QCOMPARE(seen.last(), 100);
        // All 150 files share one title, so that title is shown.
        QCOMPARE(model.title(), QVariant(QStringLiteral("T")));
    }

    void shownValuesComeFromTaggedFilesOnly()
    {
        // Bytes that are not audio cannot be read as a tag file, so this file must be reported and
        // skipped.
        const FSFile broken = mp3(QStringLiteral("Broken"), QByteArray("not audio at all").repeated(50));
        const FSFile first = tagged(QStringLiteral("First"), "Same", "One");
        const FSFile bare = mp3(QStringLiteral("Bare"), mpegAudio());
        const FSFile second = tagged(QStringLiteral("Second"), "Same", "Two");
        TagEditorModel model({broken, first, bare, second});
        ConsoleCapture console;
        load(model);
        // The bare file's empty tag does not count against agreement: First and Second both hold
        // "Same", so it is shown.
        QCOMPARE(model.title(), QVariant(QStringLiteral("Same")));
        QVERIFY(!model.artist().isValid()); // the files disagree
        QCOMPARE(model.album(), QVariant(QString())); // all lack it: empty, not none
        QVERIFY(!model.tags().contains(broken.path));
        // First, Bare and Second are kept; only the broken file has no tag in the model.
        QCOMPARE(model.tags().size(), 3);
        QVERIFY(console.lines().contains(QStringLiteral("Saving tag data")));
        // The read error is logged as one line that starts with the fixed prefix and names the
        // file in curly quotes.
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
        // A second call while the first read runs must not start another read.
        model.initialLoad(); // while the first read runs
        // On a busy or single-core machine the read may be done before we wait.
        QVERIFY(model.isInitialLoadCompleted() || loaded.wait(5000));
        // A call after completion must not read again either; qWait gives any stray read time to
        // log before the count is taken.
        model.initialLoad();
        QTest::qWait(20);
        // The count line is logged once per read, so a single line means one read across the three
        // calls.
        QCOMPARE(console.lines().count(QStringLiteral("Attempting to read tag data for 1 files...")), 1);
    }

    void fieldsKeepNoneApartFromEmptyText()
    {
        // A model with no files: every field starts as none.
        TagEditorModel model;
        QSignalSpy changed(&model, &TagEditorModel::tagDataChanged);
        QVERIFY(!model.title().isValid());
        // The empty string turns none into empty text, which is a value, so this set emits a
        // change.
        model.setTitle(QString());
        QCOMPARE(model.tagData().title, QString());
        QCOMPARE(model.title(), QVariant(QString()));
        // An invalid QVariant sets the field back to none, which is an optional without a value in
        // tagData.
        model.setTitle(QVariant());
        QVERIFY(!model.tagData().title);
        model.setAlbumArt(QByteArray("x"));
        QCOMPARE(model.tagData().albumArt, QByteArray("x"));
        // Each of the three sets changed the data, so there is one signal for each.
        QCOMPARE(changed.size(), 3);
    }

    void saveWritesEveryFileAndReadsThemAgain()
    {
        // The leading number in each name is what the %TRACKNUMBER% token turns into: "01 One"
        // gets track 1, "02 Two" track 2, "03 Three" track 3.
        const QList<FSFile> files{tagged(QStringLiteral("01 One"), "A"), tagged(QStringLiteral("02 Two"), "B"),
                                  tagged(QStringLiteral("03 Three"), "C")};
        TagEditorModel model(files);
        load(model);
        // The titles A, B and C differ, so title shows none, and the save leaves each file's title
        // as it was.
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
        // The timer starts once saved is reached, to measure how long that state lasts.
        QElapsedTimer sinceSaved;
        sinceSaved.start();
        model.save(); // nor does a press while saved
        // One "Attempting to save" line per file, three in all, so neither the second press nor
        // the press while saved started another save.
        QCOMPARE(console.lines().count(QStringLiteral("Attempting to save tag data...")), 3);

        for (int i = 0; i < files.size(); ++i) {
            const TagSnapshot now = reread(files[i]);
            QCOMPARE(now.artist, QStringLiteral("New Artist"));
            // The token is resolved for each file from its name, with no total.
            QCOMPARE(now.track, (TagPosition{i + 1, std::nullopt}));
            QCOMPARE(now.title, QString(QChar(u'A' + i)));
        }
        QCOMPARE(model.artist(), QVariant(QStringLiteral("New Artist")));
        // The tracks now read back as 1, 2 and 3.
        QVERIFY(!model.track().isValid()); // read again: the files now differ
        // The same truncated percentages as the load: 33, 66, then 100.
        QCOMPARE(progress, (QList<int>{33, 66, 100}));
        QVERIFY(model.failedFiles().isEmpty());

        QVERIFY(waitFor(model, SaveState::notSaved));
        // Saved is held for at least about 900 ms before the state returns to notSaved.
        QVERIFY(sinceSaved.elapsed() >= 900);
        // Each state change is signalled once, in the order saving, saved, notSaved.
        QCOMPARE(states, (QList<SaveState>{SaveState::saving, SaveState::saved, SaveState::notSaved}));
    }

    void tokenTitlesDifferAfterTheSave()
    {
        const QList<FSFile> files{tagged(QStringLiteral("Alpha"), "Same"), tagged(QStringLiteral("Beta"), "Same")};
        TagEditorModel model(files);
        load(model);
        QCOMPARE(model.title(), QVariant(QStringLiteral("Same")));
        // %fileName% writes each file's own name, so after the save reads them again the titles
        // differ and title shows none.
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
        // The chmod before this line makes ReadOnly mode 0444; its bytes are kept to prove the
        // save left them alone.
        const QByteArray readOnlyBytes = read(readOnly.path);
        const QList<FSFile> all{good, readOnly, removed, notMp3};
        QList<quint64> versions;
        // Each path's picture version is taken before the save, to see which ones the save raises.
        for (const FSFile &f : all)
            versions << PictureVersions::of(f.path);
        TagEditorModel model(all);
        load(model);
        // The file is deleted after the load, so the model still holds its tag when the save
        // starts.
        QVERIFY(QFile::remove(removed.path));
        model.setAlbum(QStringLiteral("Album"));
        QSignalSpy failed(&model, &TagEditorModel::failedFilesChanged);
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        // The save finishes at 100 percent even though three of the four files failed.
        QCOMPARE(model.savePercentage(), 100);
        QCOMPARE(reread(good).album, QStringLiteral("Album"));
        QCOMPARE(read(readOnly.path), readOnlyBytes);
        QVERIFY(!QFile::exists(removed.path));
        QCOMPARE(read(notMp3.path), QByteArray("plain text\n").repeated(40));
        QSet<QString> names;
        for (const FSFile &f : model.failedFiles())
            names << f.name;
        QCOMPARE(names, (QSet<QString>{QStringLiteral("ReadOnly"), QStringLiteral("Removed"), QStringLiteral("Text")}));
        // The failed list is announced once, at the end, not once per file.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(model.failedFilesVariant().size(), 3);
        // Only the picture of the file written is out of date.
        QCOMPARE(PictureVersions::of(good.path), versions[0] + 1);
        // The three failed files keep their old picture version; only Good, which was written,
        // went up by one.
        for (int i = 1; i < all.size(); ++i)
            QCOMPARE(PictureVersions::of(all[i].path), versions[i]);
    }

    // The screen, and with it the model, may go while the files are written.
    void saveEndsWithoutTheModel()
    {
        QList<FSFile> files;
        for (int i = 0; i < 12; ++i)
            files << tagged(QStringLiteral("s%1").arg(i), "Old");
        // Held on the heap so it can be destroyed while its save runs.
        auto model = std::make_unique<TagEditorModel>(files);
        load(*model);
        model->setTitle(QStringLiteral("Gone"));
        // A new JPEG cover, so every file's pictures change and the save has pictures to announce.
        model->setAlbumArt(jpeg(64, 64, 0x336699));
        QSignalSpy pictures(&PictureVersions::instance(), &PictureVersions::changed);
        model->save();
        // The model goes right after save() returns, while workers may still be writing.
        model.reset();
        // Waiting on the pool lets every write finish; processEvents then delivers what the
        // workers queued, which must reach no model.
        WorkThreads::pool()->waitForDone();
        QCoreApplication::processEvents();
        for (const FSFile &file : files) {
            const TagSnapshot now = reread(file);
            QCOMPARE(now.title, QStringLiteral("Gone"));
            QCOMPARE(now.pictures.value(0).mimeType, QStringLiteral("image/jpeg"));
        }
        // The new covers are shown wherever the files are, the editor gone or not.
        QVERIFY(pictures.count() == 1 || pictures.wait(5000));
        // A single changed signal whose first argument lists all twelve paths: one batch for the
        // whole save.
        QCOMPARE(pictures.first().first().toStringList().size(), files.size());
    }

    void nothingToSave()
    {
        // Not audio, so the load keeps no tag and the save writes nothing, yet the state still
        // reaches saved and the file is listed as failed.
        const FSFile broken = mp3(QStringLiteral("Broken"), QByteArray("nope").repeated(100));
        TagEditorModel model({broken});
        load(model);
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        QCOMPARE(model.failedFiles().size(), 1);
    }

    // A batch whose files hold different pictures shows none; saving another field
    // keeps each file's pictures as they were, of every type, and adds none.
    void batchKeepsEachFilesOwnPicture()
    {
        // A tagged file whose frames are a title plus the given picture frames.
        const auto withPictures = [&](const QString &name, const QByteArray &pictures) {
            return mp3(name, tag(3, frame(3, "TIT2", latin1("T")) + pictures) + mpegAudio());
        };
        const FSFile front = withPictures(QStringLiteral("Front"), frame(3, "APIC", picture(3, 4, png(4, 4, 0x0000ff)))
                                                                         + frame(3, "APIC", picture(3, 3, png(4, 4, 0xff0000))));
        const FSFile other = withPictures(QStringLiteral("Other"), frame(3, "APIC", picture(3, 0, jpeg(4, 4, 0x00ff00), "image/jpeg")));
        const FSFile none = withPictures(QStringLiteral("None"), {});
        // Reduces each picture to its type, MIME type and hex bytes, so the lists compare order
        // and content exactly.
        const auto pictures = [](const FSFile &file) {
            QStringList out;
            for (const TagPicture &p : reread(file).pictures)
                out << QStringLiteral("%1 %2 %3").arg(p.type).arg(p.mimeType, QString::fromLatin1(p.data.toHex()));
            return out;
        };
        const QStringList frontBefore = pictures(front), otherBefore = pictures(other);
        TagEditorModel model({front, other, none});
        load(model);
        // The three files hold different pictures, so album art shows none.
        QVERIFY(!model.albumArt().isValid());
        model.setAlbum(QStringLiteral("X"));
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));

        // Checks the setup: Front really holds two pictures before the save, so equal lists prove
        // both were kept.
        QCOMPARE(frontBefore.size(), 2);
        QCOMPARE(pictures(front), frontBefore);
        QCOMPARE(pictures(other), otherBefore);
        // The file without pictures gets none added, though its album is written.
        QVERIFY(reread(none).pictures.isEmpty());
        QCOMPARE(reread(none).album, QStringLiteral("X"));
    }

    // A tag that could be read only in part is left as it is, and the model says so.
    void partlyReadTagIsNotSaved()
    {
        const FSFile good = tagged(QStringLiteral("Good"), "T");
        // Besides the readable artist frame, the tag holds this frame, which is what leaves the
        // tag read only in part.
        QByteArray encrypted = frame(3, "TIT2", "\x80" + latin1("Secret"), 0x0040);
        const QByteArray bytes = tag(3, encrypted + frame(3, "TPE1", latin1("Artist"))) + mpegAudio();
        const FSFile partly = mp3(QStringLiteral("Partly"), bytes);
        TagEditorModel model({good, partly});
        load(model);
        model.setAlbum(QStringLiteral("X"));
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        QCOMPARE(reread(good).album, QStringLiteral("X"));
        // Every byte of the partly read file stays as it was, while the good file in the same
        // batch is written.
        QCOMPARE(read(partly.path), bytes);
        QCOMPARE(model.failedFiles(), QList<FSFile>{partly});
    }

    // Two editor screens on one file: the save of the second one opened does not undo
    // the first one's, and names the file; read again, it saves as usual.
    void saveDoesNotUndoAnotherEditorsSave()
    {
        const FSFile file = tagged(QStringLiteral("Shared"), "Old");
        TagEditorModel first({file});
        // Both models read the file before either one saves, so after the first save the second
        // holds a tag older than the file.
        TagEditorModel second({file});
        load(first);
        load(second);
        first.setTitle(QStringLiteral("First"));
        first.save();
        QVERIFY(waitFor(first, SaveState::saved));
        second.setAlbum(QStringLiteral("Second"));
        // The file has changed on disk since the second model read it, so this save is refused for
        // it and the file is listed as failed.
        second.save();
        QVERIFY(waitFor(second, SaveState::saved));
        QCOMPARE(second.failedFiles(), QList<FSFile>{file});
        QCOMPARE(reread(file).title, QStringLiteral("First"));
        // The first save left the album empty; the second model's album never reached the file.
        QCOMPARE(reread(file).album, QString()); // as the first one wrote it

        // The refused save read the file again, so the next one starts from it.
        QCOMPARE(second.title(), QVariant(QStringLiteral("First")));
        // save() does nothing while the state is saved, so the test waits for notSaved before
        // editing and saving again.
        QVERIFY(waitFor(second, SaveState::notSaved));
        second.setAlbum(QStringLiteral("Second"));
        second.save();
        QVERIFY(waitFor(second, SaveState::saved));
        QVERIFY(second.failedFiles().isEmpty());
        QCOMPARE(reread(file).title, QStringLiteral("First"));
        // Both values are now on disk: the second save started from the re-read tag, which holds
        // the first model's title.
        QCOMPARE(reread(file).album, QStringLiteral("Second"));
    }

    // A file that cannot be read after a save is not saved again from what it held
    // before: here another program put a text file in its place as the save ended.
    void fileUnreadableAfterASaveIsNotSavedFromItsOldTag()
    {
        const FSFile file = mp3(QStringLiteral("Swapped"), tag(3, frame(3, "TIT2", latin1("T")), 0, 4096) + mpegAudio());
        // The text that will replace the MP3 is written beside it, under another name.
        const QByteArray text = QByteArray("plain text\n").repeated(40);
        const QString other = file.path + QStringLiteral(".other");
        write(other, text);
        // The hook runs at each writer step. At the flushed step it renames the text file over the
        // MP3's path, as another program would, and it always returns 0.
        TagFileWriter::setStepHook([&](TagFileWriter::Step step, const QString &) {
            if (step == TagFileWriter::Step::flushed)
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(file.path).constData());
            return 0;
        });
        TagEditorModel model({file});
        load(model);
        model.setAlbum(QStringLiteral("X"));
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        // The hook is static, so it is cleared before any later test saves.
        TagFileWriter::setStepHook(nullptr);
        QCOMPARE(read(file.path), text);
        // After the save the model reads the file again, finds text and drops its tag.
        QVERIFY(!model.tags().contains(file.path));

        QVERIFY(waitFor(model, SaveState::notSaved));
        model.setTitle(QStringLiteral("Again"));
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        // With no tag left for the file, the second save writes nothing to it and lists it as
        // failed; the text stays in place.
        QCOMPARE(model.failedFiles(), QList<FSFile>{file});
        QCOMPARE(read(file.path), text);
    }

    // Paths compare exactly: "café" composed and decomposed are two files, each read,
    // saved and reported on its own.
    void namesThatOnlyLookAlikeAreTwoFiles()
    {
        // U+00E9 is é as one code point, while e followed by U+0301 looks the same with two, and
        // gives a different path.
        const FSFile composed = tagged(QStringLiteral("caf\u00e9"), "Composed");
        const FSFile decomposed = tagged(QStringLiteral("cafe\u0301"), "Decomposed");
        QVERIFY(composed.path != decomposed.path);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2); // two files on disk
        ::chmod(QFile::encodeName(decomposed.path).constData(), 0444);
        // The chmod before this line makes only the decomposed file read-only, so a failure
        // reported on the wrong path would show.
        const QByteArray decomposedBytes = read(decomposed.path);
        TagEditorModel model({composed, decomposed});
        load(model);
        QCOMPARE(model.tags().size(), 2);
        // The titles Composed and Decomposed differ, so title shows none.
        QVERIFY(!model.title().isValid()); // they differ
        model.setArtist(QStringLiteral("X"));
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        QCOMPARE(reread(composed).artist, QStringLiteral("X"));
        QCOMPARE(reread(composed).title, QStringLiteral("Composed"));
        QCOMPARE(read(decomposed.path), decomposedBytes);
        QCOMPARE(model.failedFiles().size(), 1);
        // The failure names the exact decomposed path, not the composed one.
        QCOMPARE(model.failedFiles().first().path, decomposed.path);
    }

    // A name whose bytes are not UTF-8 is read and written like any other; a FIFO named
    // like an MP3 file is refused at once, never waited on.
    void unusualFiles()
    {
        // The byte 0xE9 on its own is not valid UTF-8; pathFromNative keeps it as the lone
        // surrogate U+DCE9, so nativePath can give back the same bytes.
        const QString latin1Name = m_dir->path() + QLatin1Char('/') + PosixFiles::pathFromNative(QByteArray("caf\xe9.mp3"));
        QVERIFY(latin1Name.contains(QChar(0xDCE9)));
        const QByteArray bytes = tag(3, frame(3, "TIT2", latin1("Latin"))) + mpegAudio();
        // Created through the native byte path with POSIX open; O_EXCL makes the call fail if a
        // file is already there.
        const int fd = ::open(PosixFiles::nativePath(latin1Name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        // chopped(4) removes ".mp3" from the display name to form the FSFile name.
        const FSFile odd{PosixFiles::displayName(latin1Name).chopped(4), QStringLiteral("mp3"), latin1Name, FileType::audio, {}};
        const QString fifoPath = m_dir->filePath(QStringLiteral("pipe.mp3"));
        // Opening a FIFO for reading blocks until a writer appears, so the model must refuse it by
        // its file type before it reads.
        QVERIFY(::mkfifo(QFile::encodeName(fifoPath).constData(), 0644) == 0);
        const FSFile fifo{QStringLiteral("pipe"), QStringLiteral("mp3"), fifoPath, FileType::audio, {}};

        TagEditorModel model({odd, fifo});
        ConsoleCapture console;
        load(model);
        QCOMPARE(model.title(), QVariant(QStringLiteral("Latin")));
        // Joining all console lines into one string means the check does not depend on how the
        // message is split across lines.
        QVERIFY(console.lines().join(u'\n').contains(QStringLiteral("“pipe.mp3” couldn’t be opened because it isn’t a regular file")));
        model.setAlbum(QStringLiteral("X"));
        model.save();
        QVERIFY(waitFor(model, SaveState::saved));
        QCOMPARE(TagFileReader::read(latin1Name).snapshot.album, QStringLiteral("X"));
        // The FIFO is the only failure; the file with the odd name was written.
        QCOMPARE(model.failedFiles(), QList<FSFile>{fifo});
    }

    // Many rounds of: load four files, save, wait a random 0 to 3 ms, delete the model.
    // Nothing reaches the deleted model, and every save still writes every file.
    void saveEndsWhenTheModelGoesAtAnyMoment()
    {
        // On a RAM file system: the flushes of a durable save are not what is tested.
        TemporaryFolder shm(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/sonvale-XXXXXX") : QString());
        // Four files, each titled "Old", in the folder made above; the template is empty when
        // /dev/shm is absent.
        QList<FSFile> files;
        for (int i = 0; i < 4; ++i) {
            const QString path = shm.filePath(QStringLiteral("s%1.mp3").arg(i));
            write(path, tag(3, frame(3, "TIT2", latin1("Old"))) + mpegAudio(2));
            files << FSFile{QStringLiteral("s%1").arg(i), QStringLiteral("mp3"), path, FileType::audio, {}};
        }
        // A fixed seed gives the same waits on every run, so a failure can be repeated.
        QRandomGenerator random(17);
        for (int round = 0; round < 200; ++round) {
            auto model = std::make_unique<TagEditorModel>(files);
            load(*model);
            const QString title = QStringLiteral("Round %1").arg(round);
            model->setTitle(title);
            model->save();
            // A wait of 0 to 3999 microseconds.
            const int wait = random.bounded(4000); // µs
            // On odd rounds qWait runs the event loop, so results can reach the model before it
            // goes; on even rounds the thread sleeps without handling events, so results stay
            // queued until after the reset. wait / 1000 gives whole milliseconds, 0 to 3.
            if (round % 2)
                QTest::qWait(wait / 1000); // results may arrive before the model goes
            else
                std::this_thread::sleep_for(std::chrono::microseconds(wait));
            model.reset();
            WorkThreads::pool()->waitForDone();
            QCoreApplication::processEvents(); // what the workers posted meets no model
            for (const FSFile &file : std::as_const(files))
                QCOMPARE(reread(file).title, title);
        }
    }

    // Saves of several screens at once on few threads: each batch waits for its own
    // files to go in place, and none waits on threads the others hold.
    void manySavesAtOnceOnFewThreads()
    {
        TemporaryFolder shm(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/sonvale-XXXXXX") : QString());
        // The current thread cap is kept so it can be restored afterwards.
        const int threads = WorkThreads::pool()->maxThreadCount();
        // Two threads for six batches of three files: a batch that held a thread while waiting on
        // another batch's work would stall the rest.
        WorkThreads::pool()->setMaxThreadCount(2);
        std::vector<std::unique_ptr<TagEditorModel>> models;
        for (int m = 0; m < 6; ++m) {
            QList<FSFile> files;
            for (int i = 0; i < 3; ++i) {
                const QString name = QStringLiteral("m%1-%2").arg(m).arg(i);
                write(shm.filePath(name + QStringLiteral(".mp3")), tag(3, frame(3, "TIT2", latin1("Old"))) + mpegAudio(2));
                files << FSFile{name, QStringLiteral("mp3"), shm.filePath(name + QStringLiteral(".mp3")), FileType::audio, {}};
            }
            models.push_back(std::make_unique<TagEditorModel>(files));
            load(*models.back());
            models.back()->setTitle(QStringLiteral("New"));
        }
        for (const auto &model : models)
            model->save();
        bool allSaved = true;
        for (const auto &model : models)
            allSaved = allSaved && waitFor(*model, SaveState::saved);
        // Restored before QVERIFY, which returns on failure and would otherwise leave the shared
        // pool capped for later tests.
        WorkThreads::pool()->setMaxThreadCount(threads);
        QVERIFY(allSaved);
        for (const auto &model : models) {
            // files() gives each model's own list, so each model checks the three files it saved.
            for (const FSFile &file : model->files())
                QCOMPARE(reread(file).title, QStringLiteral("New"));
        }
    }

    void filesAreFixedOnceTheLoadStarted()
    {
        TagEditorModel model;
        const FSFile a = tagged(QStringLiteral("A"), "T");
        // Before the load the file list can still be set, here through its QVariant list form.
        model.setFilesVariant({QVariant::fromValue(a)});
        QCOMPARE(model.files(), QList<FSFile>{a});
        load(model);
        // Once the load has started, setting files is ignored, and the list keeps its one file.
        model.setFiles({});
        QCOMPARE(model.files().size(), 1);
    }
};

SONVALE_TEST_MAIN(TestTagEditorModel, QGuiApplication)
#include "tst_tag_editor_model.moc"
