#include "common/TestSandbox.h"
#include "tageditor/FocusedField.h"
#include "tags/Tag.h"
#include "tags/TagMerge.h"

#include <QtTest>

Q_DECLARE_METATYPE(TagSnapshot)
Q_DECLARE_METATYPE(std::optional<FocusedField>)

namespace {

FSFile file(const QString &name)
{
    return FSFile{name, QStringLiteral("mp3"), QStringLiteral("/nowhere/") + name + QStringLiteral(".mp3"), FileType::audio, {}};
}

TagSnapshot titled(const QString &title)
{
    TagSnapshot s;
    s.title = title;
    return s;
}

TagSnapshot withPictures(QList<TagPicture> pictures)
{
    TagSnapshot s;
    s.pictures = std::move(pictures);
    return s;
}

TagTyped merged(const QList<TagSnapshot> &tags)
{
    std::optional<TagTyped> accumulator;
    for (const TagSnapshot &tag : tags) {
        const TagTyped values = TagMerge::loadTagTyped(tag, file(QStringLiteral("f")));
        if (!accumulator)
            accumulator = values;
        else
            TagMerge::mergeTagValues(*accumulator, values);
    }
    return *accumulator;
}

} // namespace

// Reducing several files' tags to the values the editor shows, and those values as text.
class TestTagMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneFile()
    {
        TagSnapshot s = titled(QStringLiteral("A"));
        s.track = TagPosition{3, 12};
        s.genre = TagGenre{17, std::nullopt};
        const TagTyped t = merged({s});
        QCOMPARE(t.title, QStringLiteral("A"));
        // What the file lacks is empty text, not none; numbers it lacks are none.
        QCOMPARE(t.artist, QString());
        QCOMPARE(t.composer, QString());
        QCOMPARE(t.genre, QString()); // a genre without description
        QCOMPARE(t.track, qint64(3));
        QVERIFY(!t.year && !t.discNumber);
        QVERIFY(!t.albumArt); // no picture in the tag, none in the file's metadata
    }

    void twoFiles_data()
    {
        QTest::addColumn<TagSnapshot>("first");
        QTest::addColumn<TagSnapshot>("second");
        QTest::addColumn<bool>("titleKept");
        QTest::newRow("same title") << titled(QStringLiteral("A")) << titled(QStringLiteral("A")) << true;
        QTest::newRow("case counts") << titled(QStringLiteral("A")) << titled(QStringLiteral("a")) << false;
        QTest::newRow("canonically equal") << titled(QStringLiteral("Caf\u00e9")) << titled(QStringLiteral("Cafe\u0301")) << true;
        QTest::newRow("both without title") << TagSnapshot() << TagSnapshot() << true;
        QTest::newRow("one without title") << titled(QStringLiteral("A")) << TagSnapshot() << false;
        QTest::newRow("empty and missing are alike") << titled(QString()) << TagSnapshot() << true;
    }
    void twoFiles()
    {
        QFETCH(TagSnapshot, first);
        QFETCH(TagSnapshot, second);
        QFETCH(bool, titleKept);
        QCOMPARE(merged({first, second}).title.has_value(), titleKept);
        QCOMPARE(merged({second, first}).title.has_value(), titleKept);
    }

    void numbersComparePartsOnly()
    {
        TagSnapshot a, b, c;
        a.track = TagPosition{3, 12};
        b.track = TagPosition{3, 10};
        a.year = b.year = 2020;
        a.disc = TagPosition{1, std::nullopt};
        b.disc = TagPosition{1, std::nullopt};
        c = b;
        c.year.reset();
        TagTyped t = merged({a, b});
        QCOMPARE(t.track, qint64(3));
        QCOMPARE(t.year, qint64(2020));
        QCOMPARE(t.discNumber, qint64(1));
        t = merged({a, b, c});
        QVERIFY(!t.year); // lacking and differing are both none
        QCOMPARE(t.track, qint64(3));
    }

    void aFieldOnceNoneStaysNone()
    {
        const TagTyped t = merged({titled(QStringLiteral("A")), titled(QStringLiteral("B")), titled(QStringLiteral("A"))});
        QVERIFY(!t.title);
    }

    void albumArtOfOneFile_data()
    {
        QTest::addColumn<TagSnapshot>("tag");
        QTest::addColumn<QByteArray>("art");
        const TagPicture other{0, QStringLiteral("image/png"), "other"};
        const TagPicture front{3, QStringLiteral("image/png"), "front"};
        const TagPicture back{4, QStringLiteral("image/png"), "back"};
        const TagPicture artist{8, QStringLiteral("image/png"), "artist"};
        QTest::newRow("front over back") << withPictures({front, back}) << QByteArray("front");
        QTest::newRow("lowest type without front") << withPictures({back, artist}) << QByteArray("back");
        QTest::newRow("type other") << withPictures({other}) << QByteArray("other");
    }
    void albumArtOfOneFile()
    {
        QFETCH(TagSnapshot, tag);
        QFETCH(QByteArray, art);
        QCOMPARE(TagMerge::albumArt(tag, file(QStringLiteral("f"))), std::optional(art));
    }

    void picturesCompareByteForByte()
    {
        const auto front = [](const QByteArray &data) { return withPictures({{3, QStringLiteral("image/png"), data}}); };
        QCOMPARE(merged({front("abc"), front("abc")}).albumArt, std::optional(QByteArray("abc")));
        QVERIFY(!merged({front("abc"), front("abd")}).albumArt);
        QVERIFY(!merged({front("abc"), TagSnapshot()}).albumArt);
        QVERIFY(!merged({TagSnapshot(), TagSnapshot()}).albumArt);
    }

    void tagFromMergedValues()
    {
        TagTyped typed;
        typed.albumArt = QByteArray("art");
        typed.title = QString();
        typed.genre = QStringLiteral("Rock");
        typed.year = 2024;
        typed.track = 3;
        typed.discNumber = -1;
        const Tag tag = Tag::from(typed);
        QCOMPARE(tag.albumArt, typed.albumArt);
        QCOMPARE(tag.title, QString());
        QVERIFY(!tag.artist);
        QCOMPARE(tag.genre, QStringLiteral("Rock"));
        QCOMPARE(tag.year, QStringLiteral("2024"));
        QCOMPARE(tag.track, QStringLiteral("3"));
        QCOMPARE(tag.discNumber, QStringLiteral("-1"));

        const Tag none = Tag::from(TagTyped());
        QVERIFY(!none.albumArt && !none.title && !none.year && !none.track && !none.discNumber && !none.genre);
    }

    void focusedFieldFromRawValue_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<std::optional<FocusedField>>("field");
        QTest::newRow("0") << 0 << std::optional(FocusedField::title);
        QTest::newRow("5") << 5 << std::optional(FocusedField::trackNumber);
        QTest::newRow("8") << 8 << std::optional(FocusedField::discNumber);
        QTest::newRow("9") << 9 << std::optional<FocusedField>();
        QTest::newRow("-1") << -1 << std::optional<FocusedField>();
    }
    void focusedFieldFromRawValue()
    {
        QFETCH(int, raw);
        QFETCH(std::optional<FocusedField>, field);
        QCOMPARE(::focusedFieldFromRawValue(raw), field);
        if (field)
            QCOMPARE(rawValue(*field), raw);
    }
};

SONVALE_TEST_MAIN(TestTagMerge, QCoreApplication)
#include "tst_tag_merge.moc"
