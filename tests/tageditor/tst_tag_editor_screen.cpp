/*
 * Exercises TagEditorScreen with no window. open() sets a view path for one or several files,
 * which shows the reading card, then appear() starts the read, and the test polls until the card
 * is gone. Edits go through editField, with a field's raw value as its index, and saves through
 * saveAndWait, which follows the editor model's save state. Rows are checked by role on
 * screen.rows(), typed-text filtering on TagFieldFilter::apply, the keyboard flag on a
 * NowPlayingBarManager and cover choices on the editor's album art and on PictureMemory. cleanup()
 * drains the worker pool and the event queue, so work from one test reaches no later one.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "managers/NowPlayingBarManager.h"
#include "platform/PictureMemory.h"
#include "platform/WorkThreads.h"
#include "platform/qt/QtImageCodec.h"
#include "tageditor/TagEditorScreen.h"
#include "tageditor/TagFieldFilter.h"
#include "tags/TagFileReader.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>
#include <sys/stat.h>

using namespace Id3Fixture;
using Kind = TagFieldFilter::Kind;

// The tag editor screen without a window: what it shows in each phase of reading and
// saving, the form's rows, focus and filters, the keyboard flag and the pictures.
class TestTagEditorScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryFolder> m_dir;

    FSFile mp3(const QString &name, const QByteArray &frames)
    {
        const QString path = m_dir->filePath(name + QStringLiteral(".mp3"));
        // With no frames the file gets no tag at all, only audio.
        write(path, (frames.isEmpty() ? QByteArray() : tag(3, frames)) + mpegAudio());
        return FSFile{name, QStringLiteral("mp3"), path, FileType::audio, {}};
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        // Writes arbitrary bytes under the given file name, for the picture files.
        const QString path = m_dir->filePath(name);
        write(path, bytes);
        return path;
    }
    static TagSnapshot reread(const FSFile &file) { return TagFileReader::read(file.path).snapshot; }

    static void open(TagEditorScreen &screen, const QList<FSFile> &files)
    {
        // One file takes the single-file path and more take the multiple-files path; the reading
        // card shows as soon as the path is set, before appear().
        screen.setViewPath(files.size() == 1 ? ViewPath::tagEditorSingle(files.first()) : ViewPath::tagEditorMultiple(files));
        QVERIFY(screen.showsReadingCard());
        screen.appear();
        // Polls for up to 10 s until reading ends.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.showsReadingCard(), 10000);
    }
    static bool saveAndWait(TagEditorScreen &screen)
    {
        screen.save();
        // The spy is made after save(), but the loop checks the state first, so a save that has
        // already finished still counts.
        QSignalSpy changed(screen.editor(), &TagEditorModel::saveStateChanged);
        while (screen.editor()->saveState() != SaveState::saved) {
            if (!changed.wait(60000)) // a ceiling: the save is waited for, never timed
                return false;
        }
        return true;
    }
    static QVariant rowData(TagEditorScreen &screen, FocusedField field, int role)
    {
        // A field's row is its raw value, as rowsInDisplayOrder checks.
        return screen.rows()->index(rawValue(field)).data(role);
    }
    // The album art as raw bytes, for comparing with the picture files.
    static QByteArray art(TagEditorScreen &screen) { return screen.editor()->albumArt().toByteArray(); }

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }
    void init() { m_dir = std::make_unique<TemporaryFolder>(); }
    void cleanup()
    {
        // Waits for every queued worker and delivers their results, so nothing from this test
        // arrives during the next.
        WorkThreads::pool()->waitForDone();
        QCoreApplication::processEvents();
    }

    void filters_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // A year keeps at most four digits: the fifth digit of 20245 is dropped.
        QTest::newRow("year five digits") << Kind::year << u"20245"_qs << u"2024"_qs;
        // Letters are removed, so the O goes and 224 is left.
        QTest::newRow("year letter O") << Kind::year << u"2O24"_qs << u"224"_qs;
        // Digits from other scripts count as digits; in the next row the trailing x goes.
        QTest::newRow("year full-width") << Kind::year << u"２０２４"_qs << u"２０２４"_qs;
        QTest::newRow("year Arabic-Indic") << Kind::year << u"٢٠٢٤x"_qs << u"٢٠٢٤"_qs;
        // Each mathematical bold digit is two UTF-16 code units, so a limit counted in code units
        // would keep two; four characters are kept.
        QTest::newRow("year counts characters, not code units") << Kind::year << u"𝟐𝟎𝟐𝟒𝟓"_qs << u"𝟐𝟎𝟐𝟒"_qs;
        QTest::newRow("track token") << Kind::trackNumber << u"%TRACKNUMBER%"_qs << u"%TRACKNUMBER%"_qs;
        // The token passes only in upper case; in lower case its letters and percent signs are all
        // removed, leaving nothing.
        QTest::newRow("track token lower case") << Kind::trackNumber << u"%tracknumber%"_qs << QString();
        // The slash is dropped, so 3/12 becomes 312.
        QTest::newRow("track of total") << Kind::trackNumber << u"3/12"_qs << u"312"_qs;
        // Circled one and one half are numbers and stay; the hyphen goes.
        QTest::newRow("track circled and fraction") << Kind::trackNumber << u"①½-"_qs << u"①½"_qs;
        // Genre drops punctuation such as the hyphen and ampersand, and digits, but keeps letters
        // of any script, spaces and tabs.
        QTest::newRow("genre hyphen") << Kind::genre << u"Hip-Hop"_qs << u"HipHop"_qs;
        QTest::newRow("genre ampersand") << Kind::genre << u"R&B"_qs << u"RB"_qs;
        QTest::newRow("genre digits") << Kind::genre << u"80s Pop"_qs << u"s Pop"_qs;
        QTest::newRow("genre accents and scripts") << Kind::genre << u"Música 民謡\tЁ"_qs << u"Música 民謡\tЁ"_qs;
        // A letter with a combining mark is one character, kept whole.
        QTest::newRow("genre combining mark") << Kind::genre << u"Me\u0301tal!"_qs << u"Me\u0301tal"_qs;
        // The emoji goes; the space before it stays.
        QTest::newRow("genre emoji") << Kind::genre << u"Rock 🎸"_qs << u"Rock "_qs;
        QTest::newRow("disc of total") << Kind::discNumber << u"1/2"_qs << u"12"_qs;
        // Kind none gives the text back unchanged.
        QTest::newRow("title untouched") << Kind::none << u"R&B 80s"_qs << u"R&B 80s"_qs;
    }
    void filters()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(TagFieldFilter::apply(kind, typed), kept);
        QCOMPARE(TagFieldFilter::apply(kind, kept), kept); // idempotent
    }

    // Values read from the files are shown and saved as read; only what the user
    // types into a field goes through its filter.
    void filtersCleanOnlyWhatTheUserEnters()
    {
        // A genre read from the file with an ampersand, which the genre filter would remove from
        // typed text.
        const FSFile a = mp3(u"A"_qs, frame(3, "TCON", latin1("R&B")) + frame(3, "TALB", latin1("Old")));
        TagEditorScreen screen;
        open(screen, {a});
        // Shown as read, ampersand kept.
        QCOMPARE(rowData(screen, FocusedField::genre, TagFormRows::TextRole).toString(), u"R&B"_qs);

        screen.editField(rawValue(FocusedField::album), u"New"_qs);
        QVERIFY(saveAndWait(screen));
        QCOMPARE(reread(a).album, u"New"_qs);
        // The genre is written back unchanged, though only the album was edited.
        QCOMPARE(reread(a).genre->description, u"R&B"_qs);

        screen.editField(rawValue(FocusedField::genre), u"80s Pop"_qs);
        // Typed text goes through the genre filter, so the digits are dropped.
        QCOMPARE(screen.editor()->genre().toString(), u"s Pop"_qs);
    }

    void fieldWithoutValueKeepsEachFilesValue()
    {
        const FSFile a = mp3(u"A"_qs, frame(3, "TPE1", latin1("One")) + frame(3, "TIT2", latin1("Same")));
        const FSFile b = mp3(u"B"_qs, frame(3, "TPE1", latin1("Two")) + frame(3, "TIT2", latin1("Same")));
        TagEditorScreen screen;
        // The tester checks the rows model's consistency at every change for the whole test.
        QAbstractItemModelTester tester(screen.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(screen.rows(), &QAbstractItemModel::dataChanged);
        open(screen, {a, b});
        QVERIFY(!screen.isSingleFile());
        QCOMPARE(screen.title(), u"Multiple Files"_qs);

        const auto artist = FocusedField::artist;
        // The artists One and Two differ, so the row has no value, shows empty text and the
        // placeholder Keep.
        QCOMPARE(rowData(screen, artist, TagFormRows::HasValueRole).toBool(), false);
        QCOMPARE(rowData(screen, artist, TagFormRows::TextRole).toString(), QString());
        QCOMPARE(rowData(screen, artist, TagFormRows::PlaceholderRole).toString(), u"Keep"_qs);
        QCOMPARE(rowData(screen, FocusedField::title, TagFormRows::TextRole).toString(), u"Same"_qs);
        // A field with a value uses its label as its placeholder.
        QCOMPARE(rowData(screen, FocusedField::title, TagFormRows::PlaceholderRole).toString(), u"Title"_qs);

        // Other fields change; this one stays without value.
        screen.editField(rawValue(FocusedField::year), u"1999"_qs);
        // Editing year and genre must not give artist a value.
        screen.editField(rawValue(FocusedField::genre), u"Jazz"_qs);
        QVERIFY(!screen.editor()->artist().isValid());

        // Typed into and emptied again: a value, the empty text.
        changed.clear();
        screen.editField(rawValue(artist), u"x"_qs);
        screen.editField(rawValue(artist), QString());
        // One dataChanged per edit, the first on the artist row.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), rawValue(artist));
        // Empty text is a value, so the placeholder goes back to the label.
        QCOMPARE(rowData(screen, artist, TagFormRows::HasValueRole).toBool(), true);
        QCOMPARE(rowData(screen, artist, TagFormRows::PlaceholderRole).toString(), u"Artist"_qs);
        QVERIFY(saveAndWait(screen));
        // Both files now hold an empty artist, and each keeps its title.
        QVERIFY(reread(a).artist.value_or(QString()).isEmpty());
        QVERIFY(reread(b).artist.value_or(QString()).isEmpty());
        QCOMPARE(reread(b).title, u"Same"_qs);
    }

    void rowsInDisplayOrder()
    {
        TagEditorScreen screen;
        const QStringList labels{u"Title"_qs, u"Artist"_qs, u"Album"_qs, u"Album Artist"_qs, u"Year"_qs,
                                 u"Track Number"_qs, u"Genre"_qs, u"Composer"_qs, u"Disc Number"_qs};
        // Nine rows in the order of the labels, each row's field equal to its index.
        QCOMPARE(screen.rows()->rowCount(), 9);
        for (int i = 0; i < 9; ++i) {
            const QModelIndex row = screen.rows()->index(i);
            QCOMPARE(row.data(TagFormRows::LabelRole).toString(), labels[i]);
            QCOMPARE(row.data(TagFormRows::FieldRole).toInt(), i);
            // Year, Track Number and Disc Number ask for a digits-only keyboard.
            const bool numberPad = i == 4 || i == 5 || i == 8;
            QCOMPARE(bool(row.data(TagFormRows::InputMethodHintsRole).toInt() & Qt::ImhDigitsOnly), numberPad);
        }
        // Genre asks for Latin-only input.
        QVERIFY(screen.rows()->index(6).data(TagFormRows::InputMethodHintsRole).toInt() & Qt::ImhLatinOnly);
    }

    void focusChain_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Each of rows 0 to 7 moves to the next one.
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%d to next", i) << i << i + 1;
        // Disc number is the last row, so focus stays on it.
        QTest::newRow("disc number stays") << rawValue(FocusedField::discNumber) << rawValue(FocusedField::discNumber);
        // With no field focused (-1), focusing the next field does nothing.
        QTest::newRow("none stays none") << -1 << -1;
    }
    void focusChain()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        TagEditorScreen screen;
        screen.setFocusedField(from);
        screen.focusNextField();
        QCOMPARE(screen.focusedField(), to);
    }

    void tokenButtonOnlyInTheTrackField()
    {
        const FSFile a = mp3(u"07 Song"_qs, frame(3, "TRCK", latin1("7")) + frame(3, "TIT2", latin1("Song")));
        TagEditorScreen screen;
        open(screen, {a});
        QVERIFY(screen.isSingleFile());
        // A single-file screen takes the file's name as its title.
        QCOMPARE(screen.title(), u"07 Song"_qs);
        // The keyboard bar shows only while a field has focus, and the token button only in the
        // track field.
        QVERIFY(!screen.showsKeyboardBar());
        screen.setFocusedField(rawValue(FocusedField::title));
        QVERIFY(screen.showsKeyboardBar() && !screen.showsTrackNumberToken());
        QSignalSpy focus(&screen, &TagEditorScreen::focusedFieldChanged);
        screen.setFocusedField(rawValue(FocusedField::trackNumber));
        QVERIFY(screen.showsTrackNumberToken());
        QCOMPARE(screen.editor()->track().toString(), u"7"_qs);

        // The token replaces the track value 7 rather than adding to it, and leaves focus and
        // other fields alone.
        screen.insertTrackNumberToken();
        QCOMPARE(screen.editor()->track().toString(), u"%TRACKNUMBER%"_qs);
        QCOMPARE(screen.editor()->title().toString(), u"Song"_qs);
        QCOMPARE(screen.focusedField(), rawValue(FocusedField::trackNumber));

        // Dismissing sets focus to -1 and hides both the bar and the token button.
        screen.dismissKeyboard();
        QCOMPARE(screen.focusedField(), -1);
        QVERIFY(!screen.showsKeyboardBar() && !screen.showsTrackNumberToken());
        // Two focus changes: to the track field, then to none.
        QCOMPARE(focus.size(), 2);

        QVERIFY(saveAndWait(screen));
        QCOMPARE(reread(a).track->part, 7); // the number at the start of the name
    }

    void keyboardFlag()
    {
        NowPlayingBarManager bar;
        auto screen = std::make_unique<TagEditorScreen>();
        screen->setNowPlayingBarManager(&bar);
        // With the keyboard hidden the bottom spacer is 56; while the keyboard shows it is 0.
        QCOMPARE(screen->bottomSpacerHeight(), 56);
        QSignalSpy spacer(screen.get(), &TagEditorScreen::bottomSpacerHeightChanged);
        screen->keyboardWillShow();
        QVERIFY(bar.isKeyboardShowing());
        QCOMPARE(screen->bottomSpacerHeight(), 0);
        screen->keyboardWillHide();
        QVERIFY(!bar.isKeyboardShowing());
        QCOMPARE(screen->bottomSpacerHeight(), 56);
        // One spacer signal for each of the two changes.
        QCOMPARE(spacer.size(), 2);

        // Leaving with the keyboard up clears the flag; going away does too.
        screen->keyboardWillShow();
        screen->screenDisappeared();
        QVERIFY(!bar.isKeyboardShowing());
        screen->keyboardWillShow();
        // Destroying the screen while its flag is set clears it as well.
        screen.reset();
        QVERIFY(!bar.isKeyboardShowing());
        // A flag another screen set is not this one's to clear.
        bar.setKeyboardShowing(true);
        TagEditorScreen other;
        other.setNowPlayingBarManager(&bar);
        other.screenDisappeared();
        // This screen never set the flag, so leaving does not clear it.
        QVERIFY(bar.isKeyboardShowing());
    }

    void statesWhileReadingAndSaving()
    {
        QList<FSFile> files;
        for (int i = 0; i < 6; ++i)
            files << mp3(u"f%1"_qs.arg(i), frame(3, "TIT2", latin1("T")));
        TagEditorScreen screen;
        QSignalSpy cards(&screen, &TagEditorScreen::cardsChanged);
        open(screen, files);
        QVERIFY(!screen.showsSavingCard());
        // Before any save the label is notSaved.
        QCOMPARE(screen.saveLabel(), u"notSaved"_qs);

        QStringList labels;
        connect(&screen, &TagEditorScreen::saveLabelChanged, this, [&] { labels << screen.saveLabel(); });
        screen.editField(rawValue(FocusedField::album), u"A"_qs);
        screen.save();
        // The saving card shows as soon as save() returns.
        QVERIFY(screen.showsSavingCard());
        QTRY_COMPARE_WITH_TIMEOUT(screen.saveLabel(), u"saved"_qs, 10000);
        QVERIFY(!screen.showsSavingCard());
        QCOMPARE(screen.editor()->savePercentage(), 100);
        QVERIFY(screen.failureMessage().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(screen.saveLabel(), u"notSaved"_qs, 5000);
        // The label changes three times, once per state, in order.
        QCOMPARE(labels, (QStringList{u"saving"_qs, u"saved"_qs, u"notSaved"_qs}));
        for (const FSFile &f : files)
            QCOMPARE(reread(f).album, u"A"_qs);
    }

    // A read-only file and one removed after reading: the others are saved, and the
    // screen names the two instead of reporting success.
    void namesTheFilesNotWritten()
    {
        const FSFile good = mp3(u"Good"_qs, frame(3, "TIT2", latin1("T")));
        const FSFile locked = mp3(u"Locked"_qs, frame(3, "TIT2", latin1("T")));
        const FSFile gone = mp3(u"Gone"_qs, frame(3, "TIT2", latin1("T")));
        TagEditorScreen screen;
        open(screen, {good, locked, gone});
        // Removed here, and made read-only below, after the read, so the load saw both as normal
        // files.
        QVERIFY(QFile::remove(gone.path));
        const QByteArray lockedBytes = read(locked.path);
        ::chmod(QFile::encodeName(locked.path).constData(), 0444);
        screen.editField(rawValue(FocusedField::album), u"New"_qs);
        QVERIFY(saveAndWait(screen));
        // The model reaches saved, but the screen's label says failed because two files were not
        // written.
        QCOMPARE(screen.saveLabel(), u"failed"_qs);
        QCOMPARE(reread(good).album, u"New"_qs);
        // The message names the failed files with their extension, and not the written one.
        QVERIFY(screen.failureMessage().contains(u"Locked.mp3"_qs));
        QVERIFY(screen.failureMessage().contains(u"Gone.mp3"_qs));
        QVERIFY(!screen.failureMessage().contains(u"Good"_qs));
        QVERIFY(!QFile::exists(gone.path));
        QCOMPARE(read(locked.path), lockedBytes);

        // Shown until closed; a save that writes everything clears it.
        QTRY_COMPARE_WITH_TIMEOUT(screen.saveLabel(), u"notSaved"_qs, 5000);
        // The message outlasts the label's return to notSaved, until dismissFailure clears it.
        QVERIFY(!screen.failureMessage().isEmpty());
        screen.dismissFailure();
        QVERIFY(screen.failureMessage().isEmpty());
    }

    void pictures()
    {
        const FSFile a = mp3(u"A"_qs, frame(3, "TIT2", latin1("T")));
        const QByteArray red = png(8, 8, 0xff0000), blue = png(8, 8, 0x0000ff);
        // blue.PNG has an upper-case extension.
        const QString redPath = file(u"red.png"_qs, red), bluePath = file(u"blue.PNG"_qs, blue);
        TagEditorScreen screen;
        open(screen, {a});
        QVERIFY(screen.albumArtSource().isEmpty());

        // photoPicked records the path at once; the picture is read on a worker, so the art is
        // polled.
        screen.photoPicked(redPath);
        QCOMPARE(screen.selectedPhoto(), redPath);
        QTRY_COMPARE(art(screen), red);
        // The art is shown through an image URL whose last part is the key of the bytes in
        // PictureMemory.
        const QString shown = screen.albumArtSource();
        QVERIFY(shown.startsWith(u"image://sonvale/memory/"_qs));
        QCOMPARE(PictureMemory::find(shown.section(QLatin1Char('/'), -1)), std::optional(red));

        // A file: the photo choice is cleared, so the same photo again loads again.
        screen.showFilePicker();
        // showFilePicker sets the selecting flag until filePickerClosed clears it.
        QVERIFY(screen.isSelectingFile());
        screen.albumArtFilePicked(bluePath);
        QVERIFY(screen.selectedPhoto().isEmpty());
        QTRY_COMPARE(art(screen), blue);
        QVERIFY(screen.albumArtSource() != shown);
        // Replacing the art releases the old memory entry, so its key finds nothing.
        QVERIFY(!PictureMemory::find(shown.section(QLatin1Char('/'), -1))); // released
        screen.filePickerClosed();
        QVERIFY(!screen.isSelectingFile());
        // The file pick cleared the photo selection, so picking red again reads it again.
        screen.photoPicked(redPath);
        QTRY_COMPARE(art(screen), red);

        // The newest choice wins whatever order the reads end in.
        for (int i = 0; i < 20; ++i) {
            screen.photoPicked(i % 2 ? redPath : bluePath);
            screen.albumArtFilePicked(i % 2 ? bluePath : redPath);
        }
        // Lets every pending read end before the final art is checked.
        WorkThreads::pool()->waitForDone();
        QTRY_COMPARE(art(screen), red);

        // A picture that cannot be read: from Pictures it changes nothing; from a file it
        // takes the picture away; a file that does not exist is never opened.
        const QString folder = m_dir->filePath(u"folder.png"_qs);
        // A folder named like a PNG cannot be read as a picture.
        QVERIFY(QDir().mkdir(folder));
        screen.photoPicked(folder);
        WorkThreads::pool()->waitForDone();
        // The short wait lets any queued result arrive, so unchanged art is not just a result
        // still pending.
        QTest::qWait(20);
        QCOMPARE(art(screen), red);
        // A file that does not exist, picked from files, changes nothing.
        screen.albumArtFilePicked(m_dir->filePath(u"missing.png"_qs));
        WorkThreads::pool()->waitForDone();
        QTest::qWait(20);
        QCOMPARE(art(screen), red);
        // An unreadable choice from the file picker clears the art and its source.
        screen.albumArtFilePicked(folder);
        QTRY_VERIFY(!screen.editor()->albumArt().isValid());
        QVERIFY(screen.albumArtSource().isEmpty());
    }

    // A picture that does not decode keeps the file's cover; a large one is written at
    // its own size.
    void savedPictures()
    {
        const QByteArray cover = png(4, 4, 0x00ff00);
        // The file starts with a small PNG cover.
        const FSFile a = mp3(u"A"_qs, frame(3, "APIC", picture(3, 3, cover)));
        TagEditorScreen screen;
        open(screen, {a});
        QCOMPARE(art(screen), cover);
        // Bytes that do not decode still become the editor's art, but the save keeps the file's
        // cover.
        screen.photoPicked(QStringLiteral(SONVALE_TEST_DATA "/not-a-picture.jpg"));
        QTRY_VERIFY(art(screen) != cover);
        QVERIFY(saveAndWait(screen));
        QCOMPARE(reread(a).albumArt()->data, cover);

        // A 6000×5000 JPEG made in memory at quality 80.
        QImage big(6000, 5000, QImage::Format_RGB32);
        big.fill(0x336699);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(big.save(&buffer, "JPEG", 80));
        // save() does nothing while saved, so the test waits for notSaved before the next pick.
        QTRY_COMPARE_WITH_TIMEOUT(screen.saveLabel(), u"notSaved"_qs, 5000);
        screen.photoPicked(file(u"big.jpg"_qs, bytes));
        QTRY_COMPARE(art(screen), bytes);
        QVERIFY(saveAndWait(screen));
        const TagSnapshot after = reread(a);
        const TagPicture *saved = after.albumArt();
        QVERIFY(saved);
        // A JPEG goes in as the file's own bytes, however large.
        QCOMPARE(saved->mimeType, u"image/jpeg"_qs);
        QCOMPARE(saved->data, bytes);
    }

    void longTitleAndEmptiedField()
    {
        const FSFile a = mp3(u"A"_qs, frame(3, "TIT2", latin1("T")) + frame(3, "TCOM", latin1("Composer")));
        TagEditorScreen screen;
        open(screen, {a});
        // 10000 copies of ü: a long non-ASCII title, written and read back whole.
        const QString title = QString(u"ü"_qs).repeated(10000);
        screen.editField(rawValue(FocusedField::title), title);
        // The emptied composer is saved as empty text, not left as it was.
        screen.editField(rawValue(FocusedField::composer), QString());
        QVERIFY(saveAndWait(screen));
        QCOMPARE(reread(a).title, title);
        QVERIFY(reread(a).composer.value_or(QString()).isEmpty());
        // The model shows the full title after it reads the files again.
        QCOMPARE(screen.editor()->title().toString(), title);
    }

    // The screen leaves the stack in the middle of a save: every file is written whole.
    void screenLeftWhileSaving()
    {
        NowPlayingBarManager bar;
        QList<FSFile> files;
        for (int i = 0; i < 16; ++i)
            files << mp3(u"s%1"_qs.arg(i), frame(3, "TIT2", latin1("Old")));
        auto screen = std::make_unique<TagEditorScreen>();
        screen->setNowPlayingBarManager(&bar);
        open(*screen, files);
        // The keyboard is up when the screen goes, to check that destruction clears the flag.
        screen->keyboardWillShow();
        screen->editField(rawValue(FocusedField::title), u"New"_qs);
        screen->save();
        // Destroyed right after save(); the save goes on without it.
        screen.reset();
        QVERIFY(!bar.isKeyboardShowing());
        WorkThreads::pool()->waitForDone();
        QCoreApplication::processEvents();
        for (const FSFile &f : files) {
            const TagFileReader::Result result = TagFileReader::read(f.path);
            QCOMPARE(result.snapshot.title, u"New"_qs);
            // Each file still ends with the same audio bytes, so writing the tag left the audio
            // after it intact.
            QCOMPARE(read(f.path).right(mpegAudio().size()), mpegAudio());
        }
    }
};

SONVALE_TEST_MAIN(TestTagEditorScreen, QGuiApplication)
#include "tst_tag_editor_screen.moc"
