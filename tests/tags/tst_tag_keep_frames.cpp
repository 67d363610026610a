#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/qt/QtImageCodec.h"
#include "tags/TagFileReader.h"
#include "tags/TagMerge.h"
#include "tags/TagSaveBatch.h"
#include "tags/TagSaveJob.h"
#include "tags/TagSaver.h"

#include <QImage>
#include <QtTest>
#include <future>

using namespace Id3Fixture;

namespace {

// One frame of the fixtures: its content as a v2.3 writer stores it (and as every
// save must write it), and as a v2.4 writer stores it, UTF-8 where text allows.
struct Kept
{
    QByteArray id;
    QByteArray v23;
    QByteArray v24;
};

const QByteArray &frontJpeg()
{
    static const QByteArray bytes = jpeg(24, 24, 0x3366cc);
    return bytes;
}

Kept frontCover()
{
    return {"APIC", "\x01image/jpeg\0\x03"_b + u16(QStringLiteral("Front")) + frontJpeg(),
            "\x03image/jpeg\0\x03"_b + u8(QStringLiteral("Front")) + frontJpeg()};
}

// The frames a save does not set, in the order the fixtures hold them.
QList<Kept> otherFrames()
{
    const QByteArray back = png(6, 6, 0x00ff00);
    const QByteArray priv = "com.example.player\0"_b + QByteArray::fromHex("00ff00ffe01234");
    return {
        {"COMM", "\x01" "eng"_b + u16({}) + u16(QStringLiteral("A comment"), false),
         "\x03" "eng"_b + u8({}) + u8(QStringLiteral("A comment"), false)},
        {"USLT", "\x01" "eng"_b + u16({}) + u16(QStringLiteral("Line one\nLine two"), false),
         "\x03" "eng"_b + u8({}) + u8(QStringLiteral("Line one\nLine two"), false)},
        {"TXXX", "\0REPLAYGAIN_TRACK_GAIN\0-6.50 dB"_b, "\0REPLAYGAIN_TRACK_GAIN\0-6.50 dB"_b},
        {"TXXX", "\x01"_b + u16(QStringLiteral("MusicBrainz Album Id")) + u16(QStringLiteral("9e8f-77"), false),
         "\x03"_b + u8(QStringLiteral("MusicBrainz Album Id")) + u8(QStringLiteral("9e8f-77"), false)},
        {"UFID", "http://musicbrainz.org\0" "5f2a-11"_b, "http://musicbrainz.org\0" "5f2a-11"_b},
        {"POPM", "rater@example.org\0\xC4\0\0\0\x2A"_b, "rater@example.org\0\xC4\0\0\0\x2A"_b},
        {"PCNT", "\0\0\0\x07"_b, "\0\0\0\x07"_b},
        {"PRIV", priv, priv},
        {"APIC", "\0image/png\0\x04" "Back\0"_b + back, "\0image/png\0\x04" "Back\0"_b + back},
        {"WXXX", "\x01"_b + u16(QStringLiteral("Shop")) + "http://example.org/buy",
         "\x03"_b + u8(QStringLiteral("Shop")) + "http://example.org/buy"},
        {"XQZW", "opaque\x01\x02"_b, "opaque\x01\x02"_b}, // known to no one
    };
}

// A tag that holds the ten fields' frames between the others, two of them with
// several values. Version 2.4 gives the year as a recording time with date and time,
// and adds a sort order (kept) and a frame v2.3 cannot hold (RVA2).
QByteArray fixtureTag(int version)
{
    const bool v4 = version == 4;
    const auto text = [&](const char *id, const QString &value) {
        return frame(version, id, v4 ? "\x03"_b + u8(value, false) : "\x01"_b + u16(value));
    };
    const QList<Kept> others = otherFrames();
    const auto other = [&](int i) { return frame(version, others[i].id, v4 ? others[i].v24 : others[i].v23); };
    QByteArray frames = text("TIT2", QStringLiteral("Song")) + other(0)
        + frame(version, "TPE1", "\x01"_b + u16(QStringLiteral("One")) + u16(QStringLiteral("Two"))) + other(1)
        + frame(version, "APIC", v4 ? frontCover().v24 : frontCover().v23) + other(2) + other(3)
        + text("TALB", QStringLiteral("Old album"))
        + frame(version, "TCON", "\x01"_b + u16(QStringLiteral("Electronic")) + u16(QStringLiteral("Pop-Folk")))
        + other(4) + other(5) + frame(version, "TRCK", latin1("3/12")) + other(6) + other(7) + other(8);
    frames += v4 ? text("TDRC", QStringLiteral("2001-05-04T10:30")) + text("TSOP", QStringLiteral("Sort"))
            + frame(4, "RVA2", "x\0\x01\0\0\0"_b)
                 : frame(3, "TYER", latin1("2001"));
    frames += other(9) + other(10);
    return tag(version, frames, 0, 64);
}

// What every save of album "X" writes into a fixture: the ten fields in their order,
// each field left as it was in its old frame (TPE1 and TCON with both values, the
// track with its total, the front cover), converted where the tag was v2.4; then the
// rest. From the editor, the fields the file lacks come as the empty text they show.
QList<QByteArray> expectedFrames(int version, bool fromEditor)
{
    const bool v4 = version == 4;
    QList<QByteArray> out{describeFrame("TALB", 0, "\x01"_b + u16(QStringLiteral("X")))};
    if (fromEditor)
        out << describeFrame("TPE2", 0, "\x01"_b + u16({}));
    out << describeFrame("TPE1", 0, "\x01"_b + u16(QStringLiteral("One")) + u16(QStringLiteral("Two")))
        << describeFrame("TIT2", 0, "\x01"_b + u16(QStringLiteral("Song"), !v4))
        << describeFrame("TCON", 0, "\x01"_b + u16(QStringLiteral("Electronic")) + u16(QStringLiteral("Pop-Folk")))
        << describeFrame("TRCK", 0, latin1("3/12"))
        << describeFrame("APIC", 0, frontCover().v23);
    if (fromEditor)
        out << describeFrame("TCOM", 0, "\x01"_b + u16({}));
    out << describeFrame("TYER", 0, v4 ? "\0" "2001\0"_b : latin1("2001"));
    const QList<Kept> others = otherFrames();
    for (int i = 0; i < others.size(); ++i) {
        if (v4 && i == 9) { // where the recording time stood
            out << describeFrame("TDAT", 0, "\0" "0405\0"_b) << describeFrame("TIME", 0, "\0" "1030\0"_b)
                << describeFrame("TSOP", 0, "\x01"_b + u16(QStringLiteral("Sort"), false));
        }
        out << describeFrame(others[i].id, 0, others[i].v23);
    }
    return out;
}

QString joined(const QList<QByteArray> &lines)
{
    return QString::fromLatin1(lines.join('\n'));
}

} // namespace

// A save changes only what the user changed: every frame it does not set stays,
// value for value, in its old order, converted where the old tag was not v2.3.
class TestTagKeepFrames : public QObject
{
    Q_OBJECT

    Mp3Folder m_folder;

    FSFile fileWith(const QByteArray &bytes) { return m_folder.add(bytes); }
    static TagSnapshot snapshotOf(const FSFile &file)
    {
        const TagFileReader::Result read = TagFileReader::read(file.path);
        return read.snapshot;
    }
    // What the editor holds for one file after reading it: every field set.
    static Tag editorTag(const FSFile &file, const TagSnapshot &snapshot)
    {
        return Tag::from(TagMerge::loadTagTyped(snapshot, file));
    }

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void everyOtherFrameSurvivesASave_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("fromEditor"); // every field set, as the editor saves
        QTest::newRow("2.3, album alone") << 3 << false;
        QTest::newRow("2.3, from the editor") << 3 << true;
        QTest::newRow("2.4, album alone") << 4 << false;
        QTest::newRow("2.4, from the editor") << 4 << true;
    }
    void everyOtherFrameSurvivesASave()
    {
        QFETCH(int, version);
        QFETCH(bool, fromEditor);
        const FSFile file = fileWith(fixtureTag(version) + mpegAudio());
        const TagSnapshot old = snapshotOf(file);
        QVERIFY(old.complete);
        QCOMPARE(old.artist, QStringLiteral("One / Two"));
        QCOMPARE(old.genre->description, QStringLiteral("Electronic / Pop-Folk"));

        Tag edited = fromEditor ? editorTag(file, old) : Tag();
        edited.album = QStringLiteral("X");
        ConsoleCapture console;
        QVERIFY(TagSaveJob::saveTag(file, edited, true, old));
        const QByteArray bytes = read(file.path);
        QCOMPARE(joined(framesOf(bytes)), joined(expectedFrames(version, fromEditor)));
        QVERIFY(bytes.endsWith(mpegAudio()));
        if (version == 4) {
            QVERIFY(console.lines().contains(QStringLiteral("Frames an ID3v2.3 tag cannot hold are left out: 1 (“%1.mp3”)")
                                                 .arg(file.name)));
        } else {
            QCOMPARE(console.lines(), QStringList{QStringLiteral("Attempting to save tag data...")});
        }

        // A second save of the same file changes nothing more.
        const TagSnapshot again = snapshotOf(file);
        QCOMPARE(again.droppedFrames, 0);
        QVERIFY(TagSaveJob::saveTag(file, edited, true, again));
        QCOMPARE(read(file.path), bytes);
    }

    void everyOtherFrameSurvivesABatch()
    {
        QList<std::pair<FSFile, TagSnapshot>> entries;
        QList<int> versions{3, 4, 3, 4};
        for (const int version : versions) {
            const FSFile file = fileWith(fixtureTag(version) + mpegAudio());
            entries.append({file, snapshotOf(file)});
        }
        Tag edited = editorTag(entries[0].first, entries[0].second);
        edited.album = QStringLiteral("X");
        std::promise<QList<FSFile>> done;
        TagSaveBatch::start(entries, edited,
                            {[] {}, [&done](QList<FSFile> notWritten) { done.set_value(std::move(notWritten)); }});
        QVERIFY(done.get_future().get().isEmpty());
        for (int i = 0; i < entries.size(); ++i) {
            const QByteArray bytes = read(entries[i].first.path);
            QCOMPARE(joined(framesOf(bytes)), joined(expectedFrames(versions[i], true)));
            QVERIFY(bytes.endsWith(mpegAudio()));
        }
    }

    // Several values of a text frame are shown joined by " / "; a save that leaves the
    // field as shown keeps the list, an edit is written as typed.
    void severalValues_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("typed"); // none: left as shown
        QTest::addColumn<QByteArray>("written");
        const QByteArray two = "\x01"_b + u16(QStringLiteral("Electronic")) + u16(QStringLiteral("Pop-Folk"));
        for (const int version : {3, 4}) {
            for (const char *id : {"TIT2", "TPE1", "TALB", "TPE2", "TCOM"})
                QTest::addRow("%s in %d, left", id, version) << version << QByteArray(id) << QString() << two;
            QTest::addRow("TCON in %d, left", version) << version << QByteArray("TCON") << QString() << two;
            // An edited genre in ISO-8859-1, as it is always written where it can be.
            QTest::addRow("TCON in %d, edited", version)
                << version << QByteArray("TCON") << QStringLiteral("Electronic / Pop")
                << "\0Electronic / Pop\0"_b;
            QTest::addRow("TPE1 in %d, edited", version)
                << version << QByteArray("TPE1") << QStringLiteral("Electronic")
                << "\x01"_b + u16(QStringLiteral("Electronic"));
        }
        // v2.4 genre numbers go into brackets as v2.3 has them.
        QTest::newRow("TCON numbers in 2.4") << 4 << QByteArray("TCON") << QString() << "\0(17)\0Pop-Folk\0"_b;
    }
    void severalValues()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, id);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        const bool numbers = QByteArray(QTest::currentDataTag()).contains("numbers");
        const QByteArray values = numbers ? "\x03" "17\0Pop-Folk"_b
                                          : "\x01"_b + u16(QStringLiteral("Electronic")) + u16(QStringLiteral("Pop-Folk"));
        const FSFile file = fileWith(tag(version, frame(version, id, values)) + mpegAudio());
        const TagSnapshot old = snapshotOf(file);
        Tag edited = editorTag(file, old);
        const QString shown = id == "TCON" ? *edited.genre : *edited.title + *edited.artist + *edited.album
                                                               + *edited.albumArtist + *edited.composer;
        QCOMPARE(shown, numbers ? QStringLiteral("Pop-Folk") : QStringLiteral("Electronic / Pop-Folk"));
        if (!typed.isNull()) {
            std::optional<QString> &field = id == "TCON" ? edited.genre
                : id == "TPE1"                           ? edited.artist
                                                         : edited.title;
            field = typed;
        }
        QVERIFY(TagSaveJob::saveTag(file, edited, true, old));
        const QList<QByteArray> frames = framesOf(read(file.path));
        const auto found = std::find_if(frames.begin(), frames.end(), [&](const QByteArray &f) { return f.startsWith(id); });
        QVERIFY(found != frames.end());
        QCOMPARE(*found, describeFrame(id, 0, written));
    }

    // The front cover: the old one stays byte for byte unless a new one is chosen; a
    // chosen JPEG or PNG goes in as it is, another format as PNG.
    void chosenPicture_data()
    {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<bool>("asChosen");
        QTest::newRow("JPEG") << jpeg(8, 8, 0xff0000) << QStringLiteral("image/jpeg") << true;
        QTest::newRow("PNG") << png(8, 8, 0xff0000) << QStringLiteral("image/png") << true;
        QTest::newRow("BMP") << image(8, 8, 0xff0000, "BMP") << QStringLiteral("image/png") << false;
    }
    void chosenPicture()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(QString, mimeType);
        QFETCH(bool, asChosen);
        const FSFile file = fileWith(fixtureTag(3) + mpegAudio());
        const TagSnapshot old = snapshotOf(file);
        Tag edited;
        edited.albumArt = chosen;
        QVERIFY(TagSaveJob::saveTag(file, edited, true, old));
        const TagSnapshot now = snapshotOf(file);
        const TagPicture *front = now.picture(kFrontCoverPictureType);
        QVERIFY(front);
        QCOMPARE(front->mimeType, mimeType);
        if (asChosen)
            QCOMPARE(front->data, chosen);
        else
            QCOMPARE(QImage::fromData(front->data).pixelColor(4, 4).red(), 255);
        QCOMPARE(now.picture(4)->data, old.picture(4)->data); // the back cover stays

        // The picture the file now shows, as the editor holds it after the save, is no
        // new choice: the file stays byte for byte.
        const QByteArray before = read(file.path);
        Tag shown;
        shown.albumArt = editorTag(file, now).albumArt;
        QVERIFY(TagSaveJob::saveTag(file, shown, true, now));
        QCOMPARE(read(file.path), before);
    }
};

SONVALE_TEST_MAIN(TestTagKeepFrames, QGuiApplication)
#include "tst_tag_keep_frames.moc"
