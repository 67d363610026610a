/*
 * Tests the text viewer from bytes on disk to what the screen shows and copies.
 * TextFileReading::read turns a file into decoded text or a failure message. TextViewerModel runs
 * that read on a worker thread after loadText, then reports text, loading state and console lines.
 * TextChunksModel::split cuts the text into pieces, and TextSelection addresses those pieces as
 * one offset space for cursor steps, selection and copying through the Desktop clipboard hook. The
 * last test ties the model's keyboard callbacks to the NowPlayingBarManager flag and the bottom
 * inset.
 */
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/NowPlayingBarManager.h"
#include "model/ViewPath.h"
#include "platform/Desktop.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"
#include "viewers/TextChunksModel.h"
#include "viewers/TextFileReading.h"
#include "viewers/TextSelection.h"
#include "viewers/TextViewerModel.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns an empty path when the file cannot be opened or the write comes up short, so the test
// fails on that rather than on stale contents. WriteOnly truncates an existing file, which lets
// theModelsPiecesFollowTheFile rewrite log.txt in place.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

// Builds UTF-16 code units by hand, one QChar at a time, so a lone surrogate passes through
// unchanged and the caller picks the byte order. No byte order mark is added; callers prepend one.
// Example: 'a' (0x0061) gives 61 00 little-endian and 00 61 big-endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (bigEndian)
            out.append(char(u >> 8)).append(char(u & 0xFF));
        else
            out.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return out;
}

// The name field takes completeBaseName, so Lyrics.txt gives Lyrics, which is the title the model
// test expects.
FSFile textFile(const QString &path)
{
    return FSFile{QFileInfo(path).completeBaseName(), QStringLiteral("txt"), path, FileType::text, {}};
}

} // namespace

class TestTextViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs raw file bytes with the expected decoding, and an invalid QVariant means the
    // read must refuse. Rows cover byte order marks for UTF-8, UTF-16 and UTF-32, unmarked text
    // that must be told apart as UTF-8 or Shift JIS, and input that no decoding accepts.
    void decodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected"); // a QString, or nothing when both decodings fail

        const QString japanese = QStringLiteral("日本語のテキスト");
        // Backslash and tilde must come back as the ASCII characters, and CRLF must be kept as it
        // is, not normalised.
        QTest::newRow("ASCII stays ASCII in Shift JIS") << QByteArray("C:\\music ~\r\nline 2") << QVariant(QStringLiteral("C:\\music ~\r\nline 2"));
        QTest::newRow("Shift JIS") << QByteArray("\x93\xfa\x96\x7b\x8c\xea") << QVariant(QStringLiteral("日本語"));
        QTest::newRow("Shift JIS, Japanese and ASCII") << QByteArray("\x93\xfa\x96\x7b\x8c\xea: C:\\a~\n") << QVariant(QStringLiteral("日本語: C:\\a~\n"));
        QTest::newRow("half-width katakana") << QByteArray("\xb6\xc0\xb6\xc5") << QVariant(QStringLiteral("ｶﾀｶﾅ"));
        QTest::newRow("UTF-8 that is not Shift JIS") << QStringLiteral("日本語").toUtf8() << QVariant(QStringLiteral("日本語"));
        // Valid Shift JIS as well ("cafﾃｩ"), but UTF-8 holding multi-byte sequences wins.
        QTest::newRow("UTF-8 Latin") << QStringLiteral("café\nMüller straße").toUtf8() << QVariant(QStringLiteral("café\nMüller straße"));
        QTest::newRow("UTF-8 Greek") << QStringLiteral("Καλημέρα").toUtf8() << QVariant(QStringLiteral("Καλημέρα"));
        QTest::newRow("UTF-8 Japanese and Latin") << (japanese + QStringLiteral(" naïve")).toUtf8() << QVariant(japanese + QStringLiteral(" naïve"));
        QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf") + japanese.toUtf8() << QVariant(japanese);
        QTest::newRow("UTF-16 little-endian") << QByteArray("\xff\xfe") + utf16(japanese, false) << QVariant(japanese);
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xfe\xff") + utf16(japanese, true) << QVariant(japanese);
        // The explicit lengths 12 and 8 are needed because these literals hold zero bytes, where
        // the char* constructor would stop.
        QTest::newRow("UTF-32 little-endian") << QByteArray("\xff\xfe\x00\x00" "A\x00\x00\x00" "\x2c\x67\x00\x00", 12)
                                              << QVariant(QStringLiteral("A本"));
        QTest::newRow("UTF-32 big-endian, beyond the BMP") << QByteArray("\x00\x00\xfe\xff" "\x00\x01\xf3\xb5", 8)
                                                          << QVariant(QString::fromUcs4(U"\U0001F3B5"));
        // Empty input decodes to an empty string, not to a failure.
        QTest::newRow("empty") << QByteArray() << QVariant(QString());
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xc0\x80\xfe", 6) << QVariant();
        // A high surrogate with no low one after it must fail the whole file, even though the code
        // units around it are valid.
        QTest::newRow("lone UTF-16 surrogate") << QByteArray("\xff\xfe") + utf16(QStringLiteral("ab"), false) + QByteArray("\x00\xd8", 2)
                                               + utf16(QStringLiteral("c"), false)
                                               << QVariant();
        // Five bytes leave an odd byte after the two-byte mark and two full units, so the UTF-16
        // read must fail.
        QTest::newRow("UTF-16 cut in the middle of a unit") << QByteArray("\xff\xfe" "a\x00" "b", 5) << QVariant();
        QTest::newRow("encoded surrogate in UTF-8") << QByteArray("ok \xed\xa0\x80\xfd") << QVariant();
    }
    // A failure must leave text unset and a message naming the file; a success must leave failure
    // empty, so callers can branch on either field.
    void decodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        TemporaryFolder dir;
        const QString path = writeFile(dir, QStringLiteral("notes.txt"), bytes);
        const TextFileReading::Result result = TextFileReading::read(path);
        if (expected.isValid()) {
            QVERIFY(result.text.has_value());
            QCOMPARE(*result.text, expected.toString());
            QVERIFY(result.failure.isEmpty());
        } else {
            QVERIFY(!result.text);
            QCOMPARE(result.failure, QStringLiteral("“notes.txt” couldn’t be opened because the text encoding of its contents can’t be determined."));
        }
    }

    // The name is not valid UTF-8, so the message is expected to show that byte escaped as written
    // in the check. Reading a folder must also fail, with some message.
    void aFileThatCannotBeReadIsDescribedByItsName()
    {
        TemporaryFolder dir;
        const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xe9.txt"; // not UTF-8
        const TextFileReading::Result missing = TextFileReading::read(PosixFiles::pathFromNative(native));
        QVERIFY(!missing.text);
        QVERIFY2(missing.failure.startsWith(QStringLiteral("“caf\\xe9.txt” couldn’t be opened")), qPrintable(missing.failure));
        const TextFileReading::Result folder = TextFileReading::read(dir.path());
        QVERIFY(!folder.text);
        QVERIFY(!folder.failure.isEmpty());
    }

    // loadText returns before the read finishes: isLoading is true right after it. The text,
    // exactly one textChanged and no console output appear only once the worker's result is back
    // on this thread.
    void theModelShowsTheTextWhenItIsReadAndPrintsNothing()
    {
        TemporaryFolder dir;
        const QString path = writeFile(dir, QStringLiteral("Lyrics.txt"), QByteArray("\x93\xfa\x96\x7b"));
        ConsoleCapture console;
        TextViewerModel model;
        model.setViewPath(ViewPath::textViewer(textFile(path)));
        QCOMPARE(model.title(), QStringLiteral("Lyrics"));
        QSignalSpy textChanged(&model, &TextViewerModel::textChanged);
        model.loadText();
        QVERIFY(model.isLoading()); // read off this thread
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.text(), QStringLiteral("日本"));
        QCOMPARE(textChanged.count(), 1);
        QVERIFY(console.lines().isEmpty());
    }

    // A read that fails after a good one leaves the previous text in place. It writes exactly one
    // console line, which starts with the file's quoted name.
    void aFailedReadKeepsTheTextAndPrintsOneLine()
    {
        TemporaryFolder dir;
        const QString path = writeFile(dir, QStringLiteral("a.txt"), QByteArray("first"));
        ConsoleCapture console;
        TextViewerModel model;
        model.setViewPath(ViewPath::textViewer(textFile(path)));
        model.loadText();
        QTRY_COMPARE(model.text(), QStringLiteral("first"));
        QVERIFY(QFile::remove(path));
        model.loadText(); // the screen appears again
        QTRY_VERIFY(!model.isLoading());
        QCOMPARE(model.text(), QStringLiteral("first"));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().first().startsWith(QStringLiteral("“a.txt” couldn’t be opened")));
    }

    // A file that was never read leaves the text empty, and its failure still goes to the console
    // exactly once.
    void aMissingFileGivesEmptyText()
    {
        ConsoleCapture console;
        TextViewerModel model;
        model.setViewPath(ViewPath::textViewer(textFile(QStringLiteral("/nonexistent/x.txt"))));
        model.loadText();
        QTRY_VERIFY(!model.isLoading());
        QVERIFY(model.text().isEmpty());
        QCOMPARE(console.lines().size(), 1);
    }

    // A file of 8 MiB makes it likely the read is still running when the model is deleted. Waiting
    // for the pool and then processing events delivers anything queued, and the empty console
    // shows no failure was reported for the gone model.
    void aResultForAGoneScreenIsDropped()
    {
        TemporaryFolder dir;
        const QString path = writeFile(dir, QStringLiteral("big.txt"), QByteArray(8 * 1024 * 1024, 'x'));
        ConsoleCapture console;
        auto *model = new TextViewerModel;
        model->setViewPath(ViewPath::textViewer(textFile(path)));
        model->loadText();
        delete model;
        // The worker ends and posts to nobody.
        WorkThreads::pool()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(console.lines().isEmpty());
    }

    // Rows of text to split, plus whether some piece may end mid-line. Every row holds at least
    // five chunk lengths of short lines, which the test's five-piece minimum relies on.
    void largeTextsAreShownInPiecesOfWholeLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut"); // an overlong line is cut

        const qsizetype k = TextChunksModel::kChunkLength;
        QString lines; // lines of 99 characters, LF and CRLF
        // Each line is 98 copies of one letter plus a break, alternating LF and CRLF, so both
        // kinds of break fall between pieces; i % 26 varies the letter so that a misplaced piece
        // shows up.
        for (int i = 0; lines.size() < 5 * k; ++i)
            lines += QString(98, QLatin1Char('a' + i % 26)) + (i % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        QTest::newRow("short lines, LF and CRLF") << lines << false;
        QTest::newRow("ends without a break") << lines + QStringLiteral("last") << false;
        // Longer than a piece, not overlong: one piece of its own, whole.
        const QString longLine = QString(3 * k, QLatin1Char('L'));
        QTest::newRow("a long line among short ones") << lines + longLine + QLatin1Char('\n') + lines << false;
        QTest::newRow("an empty line before a long one") << lines + QLatin1Char('\n') + longLine + QLatin1Char('\n') + lines << false;

        // Overlong: cut after a space, where wrapping breaks it anyway, or between characters.
        QString words;
        // Five-character words are added until the line reaches six times kLongestLine, so the
        // line must be cut, and each cut can fall right after a space.
        while (words.size() < 6 * TextChunksModel::kLongestLine)
            words += QStringLiteral("word ");
        QTest::newRow("an overlong line of words") << lines + words + QLatin1Char('\n') + lines << true;
        QString wide;
        // Each step adds a surrogate pair and an e with a combining accent, with no spaces, so a
        // cut must fall between characters without splitting a pair or parting a mark from its
        // base. The leading x shifts where the pairs fall.
        for (qsizetype i = 0; i < TextChunksModel::kLongestLine; ++i)
            wide += QString::fromUcs4(U"\U0001F3B5") + QStringLiteral("e\u0301");
        QTest::newRow("an overlong line without spaces") << QStringLiteral("x") + wide << true;
    }
    // Checks the piece invariants for every row: pieces start at 0 and end at the text's end, they
    // are separated only by LF, CRLF or nothing, and a cut (an empty gap) occurs only in the
    // overlong rows.
    void largeTextsAreShownInPiecesOfWholeLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QVERIFY(TextChunksModel::split(QString()).isEmpty());
        // Short text gives a single piece covering all 8 characters, final line break included.
        QCOMPARE(TextChunksModel::split(u"one\ntwo\n"), (QList<TextChunksModel::Piece>{{0, 8}}));

        const QList<TextChunksModel::Piece> pieces = TextChunksModel::split(text);
        QVERIFY(pieces.size() >= 5);
        // The pieces cover the text in order; between two lies the line break that ends
        // the first, or nothing at a cut.
        QCOMPARE(pieces.first().start, 0);
        QCOMPARE(pieces.last().end(), text.size());
        int cuts = 0;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QStringView between = QStringView(text).sliced(pieces[i - 1].end(), pieces[i].start - pieces[i - 1].end());
            QVERIFY2(between == u"\n" || between == u"\r\n" || between.isEmpty(), qPrintable(between.toString()));
            if (between.isEmpty()) {
                ++cuts;
                QVERIFY(cut);
                // At a cut, the next piece may start with a low surrogate or a combining mark only
                // if the cut follows a space, so no character is torn apart.
                const QChar before = text.at(pieces[i].start - 1), after = text.at(pieces[i].start);
                QVERIFY(before == QLatin1Char(' ') || !(after.isLowSurrogate() || after.isMark()));
                QVERIFY(pieces[i - 1].length >= TextChunksModel::kChunkLength / 2);
            }
            // A cut never leaves the earlier piece under half of kChunkLength, and no piece grows
            // past kChunkLength plus kLongestLine.
            QVERIFY(pieces[i].length <= TextChunksModel::kChunkLength + TextChunksModel::kLongestLine);
        }
        QCOMPARE(cuts > 0, cut);
    }

    // Lines "line N" fill three chunk lengths. Joining the pieces with LF must give the file back,
    // which holds only if every split falls on an LF that lies between pieces.
    void theModelsPiecesFollowTheFile()
    {
        TemporaryFolder dir;
        QByteArray big;
        for (int i = 0; big.size() < 3 * TextChunksModel::kChunkLength; ++i)
            big += "line " + QByteArray::number(i) + "\n";
        const QString path = writeFile(dir, QStringLiteral("log.txt"), big);
        TextViewerModel model;
        QAbstractItemModelTester tester(model.chunks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setViewPath(ViewPath::textViewer(textFile(path)));
        model.loadText();
        QTRY_VERIFY(!model.isLoading());
        QVERIFY(model.chunks()->count() >= 3);
        // Every line, in order: the pieces meet at line breaks.
        QCOMPARE(model.chunks()->chunks().join(QLatin1Char('\n')), QString::fromLatin1(big));
        // Shown again after the file grew at its end: the pieces before stay.
        const QString first = model.chunks()->chunk(0);
        // Rewriting the file with one line appended and loading again must keep piece 0 unchanged.
        writeFile(dir, QStringLiteral("log.txt"), big + "more\n");
        model.loadText();
        QTRY_VERIFY(model.text().endsWith(QStringLiteral("more\n")));
        QCOMPARE(model.chunks()->chunk(0), first);
    }

    // One selection over the whole text: Select All copies the file's text exactly, and a
    // selection across a piece border copies that span, the line break between included.
    void theSelectionRunsOverTheWholeText()
    {
        // About 1 MiB of lines with non-ASCII characters, using CRLF on every third line and LF
        // otherwise. This makes the text span more than ten pieces and exercises UTF-8 decoding.
        QByteArray bytes;
        for (int i = 0; bytes.size() < 1024 * 1024; ++i)
            bytes += "Zeile " + QByteArray::number(i) + " – Müller straße 日本" + (i % 3 ? "\n" : "\r\n");
        TemporaryFolder dir;
        const QString path = writeFile(dir, QStringLiteral("big.txt"), bytes);
        QStringList copied;
        // Desktop::install swaps the clipboard hook for one that records each copy. The scope
        // guard restores the previous implementation even when a failed check returns early.
        const Desktop::Implementation previous = Desktop::install({{}, [&copied](const QString &text) { copied.append(text); }});
        const auto restore = qScopeGuard([&] { Desktop::install(previous); });

        TextViewerModel model;
        model.setViewPath(ViewPath::textViewer(textFile(path)));
        model.loadText();
        QTRY_VERIFY(!model.isLoading());
        const QString text = QString::fromUtf8(bytes);
        QCOMPARE(model.text(), text);
        TextSelection *selection = model.selection();
        const TextChunksModel *chunks = model.chunks();
        QVERIFY(chunks->count() > 10);

        selection->copy(); // nothing selected: the clipboard keeps what it had
        QVERIFY(copied.isEmpty());
        selection->selectAll();
        QVERIFY(selection->hasSelection());
        selection->copy();
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied.last(), text);

        // From three characters before the end of a piece to the fifth of the one after,
        // forwards and backwards.
        const auto &pieces = chunks->pieces();
        // Checks borders 0 and 1 and the last one. offset(piece, index) maps a position inside a
        // piece to a whole-text offset, so from and to land on either side of the break between
        // the pieces.
        for (int border : {0, 1, chunks->count() - 2}) {
            const int from = selection->offset(border, int(pieces[border].length) - 3);
            const int to = selection->offset(border + 1, 5);
            const QString span = text.mid(from, to - from);
            QVERIFY(span.contains(QLatin1Char('\n')));
            selection->setCursor(from, false);
            selection->setCursor(to, true);
            // The cursor is the end set last, with the extend flag on. Going forward it ends in
            // piece border + 1, and going back it ends in piece border, while the selected span
            // stays the same.
            QCOMPARE(selection->cursorPiece(), border + 1);
            QCOMPARE(selection->selectedText(), span);
            selection->setCursor(to, false);
            selection->setCursor(from, true);
            QCOMPARE(selection->cursorPiece(), border);
            selection->copy();
            QCOMPARE(copied.last(), span);
        }
    }

    // Each line is kChunkLength + 10 long, so split must end a piece at each of the two breaks,
    // giving the three pieces checked below.
    void theCursorStepsAcrossPieces()
    {
        // Pieces of whole lines: the first ends in CRLF, the second in LF, the third
        // starts with a character beyond the BMP.
        const QString line(TextChunksModel::kChunkLength + 10, QLatin1Char('a'));
        const QString pair = QString::fromUcs4(U"\U0001F3B5");
        const QString text = line + QStringLiteral("\r\n") + line + QStringLiteral("\n") + pair + QStringLiteral(" two words");
        TextChunksModel chunks;
        chunks.setText(text, TextChunksModel::split(text));
        QCOMPARE(chunks.count(), 3);
        TextSelection selection(&chunks);
        // With a line length of L: end0 = L, start1 = L + 2 past the CRLF, end1 = 2L + 2, and
        // start2 = 2L + 3 past the LF.
        const int end0 = int(line.size()), start1 = end0 + 2, end1 = start1 + int(line.size()), start2 = end1 + 1;
        QCOMPARE(selection.offset(1, 0), start1);

        const auto character = TextSelection::Character, word = TextSelection::Word;
        QCOMPARE(selection.step(end0 - 1, character, true), end0);
        QCOMPARE(selection.step(end0, character, true), start1); // over CRLF in one step
        QCOMPARE(selection.step(start1, character, false), end0);
        QCOMPARE(selection.step(end1, character, true), start2);
        QCOMPARE(selection.step(start2, character, true), start2 + 2); // the pair is one character
        QCOMPARE(selection.step(start2 + 2, character, false), start2);
        // Character steps stop at 0 going back and at end() going forward, instead of running past
        // the text.
        QCOMPARE(selection.step(0, character, false), 0);
        QCOMPARE(selection.step(selection.end(), character, true), selection.end());
        // From the space after the pair, a forward word step lands on the start of the next word.
        QCOMPARE(selection.step(start2 + 2, word, true), start2 + 3); // "two"
        QCOMPARE(selection.step(start2 + 3, word, true), start2 + 7); // "words"
        QCOMPARE(selection.step(start2 + 5, word, false), start2 + 3);
        // Stepping back a word from the start of the last piece lands on end1, so word movement
        // also crosses piece borders.
        QCOMPARE(selection.step(start2, word, false), end1);

        // Never inside the line break between two pieces.
        selection.setCursor(end0 + 1, false);
        // Offset end0 + 1 lies between the CR and the LF, so the cursor is pulled back to end0,
        // which stays in piece 0.
        QCOMPARE(selection.cursor(), end0);
        QCOMPARE(selection.cursorPiece(), 0);

        selection.selectWord(start2 + 5);
        QCOMPARE(selection.selectedText(), QStringLiteral("two"));

        // A CRLF inside a piece is one shown position; the cursor never stands inside it.
        TextChunksModel crlf;
        // Shown text turns each CRLF into one "\n". The table maps each shown index to its offset:
        // shown 3 (the c after "ab\n") is offset 4, and the two CRLFs in a row move the offset by
        // 2 each, reaching 10 for e.
        const QString lines = QStringLiteral("ab\r\ncd\r\n\r\ne");
        crlf.setText(lines, TextChunksModel::split(lines));
        QCOMPARE(crlf.shownText(0), QStringLiteral("ab\ncd\n\ne"));
        const QList<int> offsets{0, 1, 2, 4, 5, 6, 8, 10};
        for (int shown = 0; shown < offsets.size(); ++shown) {
            QCOMPARE(crlf.offsetAt(0, shown), offsets[shown]);
            QCOMPARE(crlf.shownPosition(0, offsets[shown]), shown);
        }
        TextSelection crlfSelection(&crlf);
        // Offset 3 lies between a CR and its LF, so setCursor moves it to 2, and one forward step
        // from 2 passes both characters to reach 4.
        crlfSelection.setCursor(3, false);
        QCOMPARE(crlfSelection.cursor(), 2);
        QCOMPARE(crlfSelection.step(2, character, true), 4);

        // The text shrinks: the selection stays inside it.
        QSignalSpy changed(&selection, &TextSelection::changed);
        // After the text shrinks to "short", clamp must pull the whole selection inside it and
        // emit changed at least once more after selectAll.
        selection.selectAll();
        chunks.setText(QStringLiteral("short"), TextChunksModel::split(u"short"));
        selection.clamp();
        QVERIFY(changed.count() >= 2);
        QCOMPARE(selection.selectedText(), QStringLiteral("short"));
        QCOMPARE(selection.cursorPiece(), 0);
    }

    void theKeyboardFlag()
    {
        // bottomInset is 56 while the keyboard is hidden and 0 while it shows. The model clears a
        // flag it set itself on screenDisappeared and on destruction, but leaves alone a flag that
        // was already set when it was attached.
        NowPlayingBarManager bar;
        {
            TextViewerModel model;
            model.setNowPlayingBarManager(&bar);
            QCOMPARE(model.bottomInset(), 56);
            model.keyboardWillShow();
            QVERIFY(bar.isKeyboardShowing());
            QCOMPARE(model.bottomInset(), 0);
            model.keyboardWillHide();
            QVERIFY(!bar.isKeyboardShowing());
            QCOMPARE(model.bottomInset(), 56);
            model.keyboardWillShow();
            model.screenDisappeared(); // popped with the keyboard up
            QVERIFY(!bar.isKeyboardShowing());
            // Shows the keyboard again so that destroying the model is the only thing left to
            // clear it.
            model.keyboardWillShow();
        }
        // Destroyed with the keyboard up: the bar comes back.
        QVERIFY(!bar.isKeyboardShowing());

        // A flag another screen set is not this screen's to clear.
        bar.setKeyboardShowing(true);
        {
            TextViewerModel model;
            model.setNowPlayingBarManager(&bar);
            QCOMPARE(model.bottomInset(), 0);
            model.screenDisappeared();
        }
        QVERIFY(bar.isKeyboardShowing());
    }
};

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestTextViewer)
#include "tst_text_viewer.moc"
