/*
 * Checks LiveTextSelection on its own: how recognized lines are split into words, how a press, a
 * drag and the two handles choose whole words in reading order, whole-line and select-all,
 * clearing, and empty input. Boxes and points are fractions of the picture, from 0 to 1 on each
 * axis; the picture size turns them into pixels, which is where the wide and tall cases differ.
 * Fixture sets the size and then the lines, and reads a word back by selecting it alone, so
 * reading changes the selection.
 */
#include "viewers/LiveTextSelection.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A word of a line at [left, right) of the picture's width, as tall as the line.
RecognizedWord word(const QString &text, qreal left, qreal right, const QRectF &line)
{
    // For example, "Live" from 0.10 to 0.22 gets a box 0.12 wide with the line's y and height.
    return {text, QRectF(left, line.y(), right - left, line.height())};
}

// Three lines of a 1000 × 500 picture, one under the other, the last in Japanese:
//   "Live Text reads"     y 0.10 .. 0.18
//   "words in order"      y 0.30 .. 0.38
//   "日本語のテキスト"      y 0.50 .. 0.58 (two words, no space between them)
QList<RecognizedLine> threeLines()
{
    // Rectangles are x, y, width and height, so the lines end at 0.70, 0.70 and 0.50.
    const QRectF first(0.10, 0.10, 0.60, 0.08), second(0.10, 0.30, 0.60, 0.08), third(0.10, 0.50, 0.40, 0.08);
    return {
        {QStringLiteral("Live Text reads"), first,
         {word(QStringLiteral("Live"), 0.10, 0.22, first), word(QStringLiteral("Text"), 0.25, 0.37, first),
          word(QStringLiteral("reads"), 0.40, 0.70, first)}},
        {QStringLiteral("words in order"), second,
         {word(QStringLiteral("words"), 0.10, 0.30, second), word(QStringLiteral("in"), 0.33, 0.38, second),
          word(QStringLiteral("order"), 0.42, 0.70, second)}},
        {QStringLiteral("日本語のテキスト"), third,
         {word(QStringLiteral("日本語の"), 0.10, 0.30, third), word(QStringLiteral("テキスト"), 0.30, 0.50, third)}},
    };
}

// The middle of each word of the fixture, by its text.
QPointF on(const QString &text)
{
    // Builds the fixture afresh on each call and takes the first word with that text; a missing
    // text gives (-1, -1).
    for (const RecognizedLine &line : threeLines())
        for (const RecognizedWord &w : line.words)
            if (w.text == text)
                return w.rect.center();
    return {-1, -1};
}

struct Fixture {
    LiveTextSelection selection;
    Fixture(QList<RecognizedLine> lines = threeLines(), QSizeF picture = {1000, 500})
    {
        selection.setPictureSize(picture);
        selection.setLines(lines);
    }
    // Leaves that one word selected.
    QString wordText(int index)
    {
        selection.selectWords(index, index);
        return selection.selectedText();
    }
    QStringList wordTexts()
    {
        QStringList texts;
        for (int i = 0; i < selection.wordCount(); ++i)
            texts.append(wordText(i));
        return texts;
    }
};

} // namespace

// Lets RecognizedLine be a test data column.
Q_DECLARE_METATYPE(RecognizedLine)

class TestLiveTextSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWordsOfALine_data()
    {
        QTest::addColumn<RecognizedLine>("line");
        QTest::addColumn<QStringList>("words");
        const QRectF r(0.1, 0.1, 0.65, 0.1);
        // Boxes are used when their texts match the line; the Japanese line has no spaces, so only
        // its boxes divide it.
        QTest::newRow("boxes given") << threeLines().at(0) << QStringList{"Live", "Text", "reads"};
        QTest::newRow("wide characters without spaces") << threeLines().at(2) << QStringList{"日本語の", "テキスト"};
        // Leading, trailing, doubled and tab whitespace is dropped, leaving two words.
        QTest::newRow("no boxes: split at the spaces")
            << RecognizedLine{QStringLiteral("  two  words\t"), r, {}} << QStringList{"two", "words"};
        // A box reading "Lve" does not match the text, so the boxes are set aside and the text is
        // split.
        QTest::newRow("boxes that disagree with the text: split")
            << RecognizedLine{QStringLiteral("Live Text"), r, {word(QStringLiteral("Lve"), 0.1, 0.3, r)}}
            << QStringList{"Live", "Text"};
        // A repeated word keeps both copies, each with its own box.
        QTest::newRow("a word twice") << RecognizedLine{QStringLiteral("la la land"), r,
                                                       {word(QStringLiteral("la"), 0.1, 0.2, r), word(QStringLiteral("la"), 0.25, 0.35, r),
                                                        word(QStringLiteral("land"), 0.4, 0.75, r)}}
                                      << QStringList{"la", "la", "land"};
    }
    void theWordsOfALine()
    {
        QFETCH(RecognizedLine, line);
        QFETCH(QStringList, words);
        Fixture f({line});
        QCOMPARE(f.wordTexts(), words);
        // Each word where it was found, or at its share of the line.
        for (int i = 0; i < f.selection.wordCount(); ++i) {
            const QRectF rect = f.selection.words().at(i).rect;
            // Boxes must be kept when they were used; every word box must lie within the line,
            // allowing for rounding.
            if (!line.words.isEmpty() && line.words.size() == words.size())
                QCOMPARE(rect, line.words.at(i).rect);
            QVERIFY(line.rect.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(rect));
        }
        if (line.words.isEmpty()) {
            // "  two  words\t": "two" is characters 2 to 5 of 13.
            QCOMPARE(f.selection.words().at(0).rect.left(), line.rect.left() + line.rect.width() * 2 / 13);
            QCOMPARE(f.selection.words().at(0).rect.right(), line.rect.left() + line.rect.width() * 5 / 13);
        }
    }

    // A long press on a word, then the finger moved through the points.
    void aDragSelectsWholeWordsInReadingOrder_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        // Selected text follows each line's own text, so the two Japanese words join with no
        // space, and lines are joined with newlines.
        QTest::newRow("no move") << on("Text") << QList<QPointF>{} << "Text" << 1;
        QTest::newRow("on along the line") << on("Text") << QList<QPointF>{on("reads")} << "Text reads" << 1;
        QTest::newRow("back along the line") << on("reads") << QList<QPointF>{on("Text"), on("Live")} << "Live Text reads" << 1;
        QTest::newRow("down a line") << on("Text") << QList<QPointF>{on("in")} << "Text reads\nwords in" << 2;
        QTest::newRow("up over two lines") << on("テキスト") << QList<QPointF>{on("order"), on("reads")}
                                           << "reads\nwords in order\n日本語のテキスト" << 3;
        // A point past a line's end takes its last word; a point before its start takes its first.
        QTest::newRow("past the end of a line") << on("words") << QList<QPointF>{{0.95, 0.34}} << "words in order" << 1;
        QTest::newRow("before the start of a line") << on("order") << QList<QPointF>{{0.02, 0.34}} << "words in order" << 1;
        // y 0.27 is 0.03 above the second line and 0.09 below the first, so the second line is
        // taken; x 0.5 falls on "order".
        QTest::newRow("between lines, nearer the lower") << on("Live") << QList<QPointF>{{0.5, 0.27}}
                                                         << "Live Text reads\nwords in order" << 2;
        // y 0.21 is 0.03 below the first line and 0.09 above the second, so the first line is
        // taken; x 0.3 falls on "Text".
        QTest::newRow("between lines, nearer the upper") << on("in") << QList<QPointF>{{0.3, 0.21}}
                                                         << "Text reads\nwords in" << 2;
        // Below every line, the last line is taken, and x 0.05 is before its start, so its first
        // word.
        QTest::newRow("below all the text") << on("Live") << QList<QPointF>{{0.05, 0.95}}
                                            << "Live Text reads\nwords in order\n日本語の" << 3;
        // Only the last point counts: the selection shrinks back to the pressed word.
        QTest::newRow("out and back onto the first word") << on("Text") << QList<QPointF>{on("order"), on("Text")} << "Text" << 1;
    }
    void aDragSelectsWholeWordsInReadingOrder()
    {
        QFETCH(QPointF, press);
        QFETCH(QList<QPointF>, moves);
        QFETCH(QString, text);
        QFETCH(int, lines);
        Fixture f;
        QVERIFY(f.selection.selectWordAt(press));
        for (const QPointF &point : moves)
            f.selection.extendTo(point);
        QCOMPARE(f.selection.selectedText(), text);
        const QVariantList highlights = f.selection.highlights();
        QCOMPARE(highlights.size(), lines);
        // Each line's highlight runs from its first selected word to its last.
        const QRectF bounds = f.selection.bounds();
        // The outer ends of the highlights must match the first and last selected word boxes.
        QCOMPARE(highlights.first().toRectF().left(), f.selection.firstRect().left());
        QCOMPARE(highlights.last().toRectF().right(), f.selection.lastRect().right());
        for (const QVariant &h : highlights)
            QVERIFY(bounds.contains(h.toRectF()));
    }

    // What a press (not a drag) takes: only a word it is on or near enough to.
    void aPressTakesTheWordUnderIt_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QString>("word");
        const QSizeF picture(1000, 500);
        QTest::newRow("on a word") << on("order") << picture << "order";
        // The gap runs from 0.38 ("in" ends) to 0.42 ("order" starts); 0.385 is nearer "in" and
        // 0.415 nearer "order".
        QTest::newRow("in the gap, nearer the left") << QPointF(0.385, 0.34) << picture << "in";
        QTest::newRow("in the gap, nearer the right") << QPointF(0.415, 0.34) << picture << "order";
        // 0.02 above the second line, over "order".
        QTest::newRow("just above a line") << QPointF(0.5, 0.28) << picture << "order";
        // 0.24 is 0.06 from both lines, and no word is taken.
        QTest::newRow("halfway between lines") << QPointF(0.5, 0.24) << picture << "";
        QTest::newRow("far right of a line") << QPointF(0.9, 0.14) << picture << "";
        // The same 0.015 past the end of "reads" is 60 px in the wide picture and 7.5 px in the
        // tall one, where the line is 160 px high; only the tall one takes the word.
        QTest::newRow("beside a line's end, in a wide picture") << QPointF(0.715, 0.14) << QSizeF(4000, 500) << "";
        QTest::newRow("beside a line's end, in a tall picture") << QPointF(0.715, 0.14) << QSizeF(500, 2000) << "reads";
        QTest::newRow("outside the picture") << QPointF(-3, 9) << picture << "";
    }
    void aPressTakesTheWordUnderIt()
    {
        QFETCH(QPointF, point);
        QFETCH(QSizeF, picture);
        QFETCH(QString, word);
        Fixture f(threeLines(), picture);
        // "Live Text" is selected first, so a miss can be seen to leave it, while a hit replaces
        // it and emits changed once.
        f.selection.selectWords(0, 1);
        QSignalSpy changed(&f.selection, &LiveTextSelection::changed);
        QCOMPARE(f.selection.selectWordAt(point), !word.isEmpty());
        // A miss leaves the selection as it was.
        QCOMPARE(f.selection.selectedText(), word.isEmpty() ? QStringLiteral("Live Text") : word);
        QCOMPARE(changed.size(), word.isEmpty() ? 0 : 1);
    }

    void aHandleMovesItsOwnEnd()
    {
        Fixture f;
        QVERIFY(f.selection.selectWordAt(on("Text")));
        f.selection.extendTo(on("in"));
        QCOMPARE(f.selection.selectedText(), QStringLiteral("Text reads\nwords in"));
        // true takes the start handle: extending now moves the start and keeps "in" as the end.
        f.selection.takeEnd(true);
        f.selection.extendTo(on("Live"));
        QCOMPARE(f.selection.selectedText(), QStringLiteral("Live Text reads\nwords in"));
        f.selection.takeEnd(false);
        f.selection.extendTo(on("order"));
        QCOMPARE(f.selection.selectedText(), QStringLiteral("Live Text reads\nwords in order"));
        // The start dragged past the end: the end stays, the order stays that of reading.
        f.selection.takeEnd(true);
        f.selection.extendTo(on("日本語の"));
        QCOMPARE(f.selection.selectedText(), QStringLiteral("order\n日本語の"));
        QVERIFY(f.selection.contains(on("order")));
        QVERIFY(!f.selection.contains(on("in")));
    }

    void selectAllLinesAndClearing()
    {
        Fixture f;
        QVERIFY(!f.selection.contains(on("Live")));
        f.selection.selectAll();
        QCOMPARE(f.selection.selectedText(), QStringLiteral("Live Text reads\nwords in order\n日本語のテキスト"));
        QCOMPARE(f.selection.highlights().size(), 3);
        // Line indexes count from 0, so 1 is the second line; 3 and -1 are out of range and leave
        // it selected.
        f.selection.selectLine(1);
        QCOMPARE(f.selection.selectedText(), QStringLiteral("words in order"));
        f.selection.selectLine(3);
        f.selection.selectLine(-1);
        QCOMPARE(f.selection.selectedText(), QStringLiteral("words in order"));
        f.selection.clear();
        QVERIFY(!f.selection.hasSelection());
        QCOMPARE(f.selection.selectedText(), QString());
        QVERIFY(f.selection.highlights().isEmpty());
        // extendTo does nothing without a selection to start from.
        f.selection.extendTo(on("order")); // no selection to extend
        QVERIFY(!f.selection.hasSelection());

        // A new analysis drops the selection.
        f.selection.selectAll();
        // New lines drop the selection and replace the words: the one line left has 3.
        f.selection.setLines({threeLines().at(1)});
        QVERIFY(!f.selection.hasSelection());
        QCOMPARE(f.selection.wordCount(), 3);
    }

    void withoutTextNothingIsSelected()
    {
        // With no lines, every query gives -1 and no call can make a selection, even with indexes
        // given.
        Fixture f(QList<RecognizedLine>{});
        f.selection.selectAll();
        QVERIFY(!f.selection.hasSelection());
        QCOMPARE(f.selection.wordAt({0.5, 0.5}), -1);
        QCOMPARE(f.selection.nearestWord({0.5, 0.5}), -1);
        QVERIFY(!f.selection.selectWordAt({0.5, 0.5}));
        f.selection.selectWords(0, 2);
        QVERIFY(!f.selection.hasSelection());
        QCOMPARE(f.selection.selectedText(), QString());
    }
};

// Runs with only a QCoreApplication, since selection needs no GUI.
QTEST_GUILESS_MAIN(TestLiveTextSelection)
#include "tst_live_text_selection.moc"
