#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/qt/QtImageCodec.h"
#include "tags/Id3v23Serializer.h"
#include "tags/TagFileReader.h"
#include "tags/TagSaveJob.h"
#include "tags/TagSaver.h"

#include <QtTest>

using namespace Id3Fixture;

namespace {

// A snapshot's ten fields on one line, so a table row can say all of them.
QString fields(const TagSnapshot &s)
{
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("-"); };
    const auto number = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    const auto position = [](const std::optional<TagPosition> &p) {
        return p ? QString::number(p->part) + (p->total ? QStringLiteral("/%1").arg(*p->total) : QString()) : QStringLiteral("-");
    };
    return QStringList{text(s.title), text(s.artist), text(s.album), text(s.albumArtist), text(s.composer),
                       s.genre ? Id3v23Serializer::genreText(*s.genre) : QStringLiteral("-"), number(s.year),
                       position(s.track), position(s.disc), QString::number(s.pictures.size())}
        .join(QLatin1Char('|'));
}

// Every field, as a tag of that version holds it; `replace` swaps single frames.
QByteArray everyField(int version, const QHash<QByteArray, QByteArray> &replace = {})
{
    const QList<std::pair<QByteArray, QByteArray>> frames{
        {"TIT2", latin1("One")},          {"TPE1", latin1("Artist")},  {"TALB", latin1("Album")},
        {"TPE2", latin1("Band")},         {"TCOM", latin1("Comp")},    {"TCON", latin1("(17)Rock")},
        {version == 4 ? "TDRC" : "TYER", latin1("2001")}, {"TRCK", latin1("3/12")}, {"TPOS", latin1("1/2")},
        {"APIC", picture(version, 3, png(2, 2, 0xff0000))},
    };
    static const QHash<QByteArray, QByteArray> v22{{"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TPE2", "TP2"},
                                                   {"TCOM", "TCM"}, {"TCON", "TCO"}, {"TYER", "TYE"}, {"TRCK", "TRK"},
                                                   {"TPOS", "TPA"}, {"APIC", "PIC"}};
    QByteArray out;
    for (const auto &[id, content] : frames) {
        if (replace.contains(id) && replace.value(id).isNull())
            continue;
        out += frame(version, version == 2 ? v22.value(id) : id, replace.value(id, content));
    }
    return out;
}
const QString kEveryField = QStringLiteral("One|Artist|Album|Band|Comp|(17)Rock|2001|3/12|1/2|1");

// UTF-16 without a byte-order mark, little-endian as the writers that leave it out
// make it.
QByteArray utf16WithoutMark(const QString &text)
{
    return utf16(text).remove(1, 2);
}

QByteArray unsynchronised(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        if (quint8(data[i]) == 0xFF && (i + 1 == data.size() || quint8(data[i + 1]) >= 0xE0 || data[i + 1] == 0))
            out.append('\0');
    }
    return out;
}

// A version 2.3 frame header (plain size) with flags, around content already prepared.
QByteArray flagged(const QByteArray &id, const QByteArray &content, quint16 flags)
{
    return frame(3, id, content, flags);
}

} // namespace

// Tags as real files hold them, each written in a way that a reader can stumble over:
// every value the tag holds is read, and a save of another field keeps every one.
class TestTagFidelity : public QObject
{
    Q_OBJECT

    Mp3Folder m_folder;

    FSFile fileWith(const QByteArray &bytes) { return m_folder.add(bytes); }
    static Tag albumX()
    {
        Tag tag;
        tag.album = QStringLiteral("X");
        return tag;
    }

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void everyValueIsReadAndKept_data()
    {
        QTest::addColumn<QByteArray>("tagBytes");
        QTest::addColumn<QString>("values");
        const QString every = kEveryField;
        const QString everyButPicture = kEveryField.chopped(1) + QLatin1Char('0');

        // Frames the audio library of the first version stopped at.
        QTest::newRow("lower-case identifier") << tag(3, frame(3, "Date", latin1("0101")) + everyField(3)) << every;
        QTest::newRow("frames of size 0")
            << tag(3, frame(3, "MCDI", {}) + frame(3, "TIT2", latin1("One")) + frame(3, "TENC", {})
                          + everyField(3, {{"TIT2", QByteArray()}}))
            << every;
        QTest::newRow("size 1 with a data-length indicator")
            << tag(4, frame(4, "TXXX", QByteArray(1, '\0'), 0x0001) + everyField(4)) << every;
        QTest::newRow("UTF-16 without byte-order mark")
            << tag(3, everyField(3, {{"TIT2", utf16WithoutMark(QStringLiteral("One"))},
                                     {"TPE1", utf16WithoutMark(QStringLiteral("Artist"))}}))
            << every;
        QTest::newRow("UTF-16 big-endian mark") << tag(3, everyField(3, {{"TIT2", QByteArray("\x01\xFE\xFF\0O\0n\0e", 9)}}))
                                                << every;

        // Extended headers; version 2.4 frames that end at the tag's last byte.
        const QByteArray extended3("\0\0\0\x06\0\0\0\0\0\0", 10);
        const QByteArray extended4("\0\0\0\x06\x01\0", 6);
        QTest::newRow("2.4 extended header, frames to the last byte")
            << tag(4, extended4 + everyField(4, {{"TRCK", latin1("03")}}), 0x40, 0)
            << QString(kEveryField).replace(QStringLiteral("3/12"), QStringLiteral("3"));
        QTest::newRow("2.3 extended header") << tag(3, extended3 + everyField(3), 0x40, 0) << kEveryField;
        QTest::newRow("2.3 extended header, unsynchronised")
            << tag(3, unsynchronised(extended3 + everyField(3)), 0xC0) << kEveryField;
        QTest::newRow("extended-header flag without the header") << tag(4, everyField(4), 0x40) << kEveryField;

        // Unsynchronisation, compression, grouping and data lengths of single frames.
        QByteArray withFF = utf16(QStringLiteral("\u00ffne")); // FF FE FF 00 ...: needs unsynchronising
        QTest::newRow("2.4 unsynchronised frame")
            << tag(4, frame(4, "TIT2", unsynchronised(withFF), 0x0002) + everyField(4, {{"TIT2", QByteArray()}}))
            << QString(kEveryField).replace(QStringLiteral("One"), QStringLiteral("\u00ffne"));
        // (Every frame of such a tag is unsynchronised; the picture is left out here.)
        QTest::newRow("2.4 unsynchronised tag")
            << tag(4, frame(4, "TIT2", unsynchronised(withFF)) + everyField(4, {{"TIT2", QByteArray()}, {"APIC", QByteArray()}}), 0x80)
            << QString(everyButPicture).replace(QStringLiteral("One"), QStringLiteral("\u00ffne"));
        QTest::newRow("2.3 compressed frame")
            << tag(3, flagged("TIT2", qCompress(latin1("One")), 0x0080) + everyField(3, {{"TIT2", QByteArray()}}))
            << kEveryField;
        const QByteArray deflated = qCompress(latin1("One")).mid(4);
        QTest::newRow("2.4 compressed frame with its data length")
            << tag(4, frame(4, "TIT2", synchsafe(4) + deflated, 0x0009) + everyField(4, {{"TIT2", QByteArray()}}))
            << kEveryField;
        QTest::newRow("2.4 grouped frame with data length")
            << tag(4, frame(4, "TIT2", "\x07" + synchsafe(4) + latin1("One"), 0x0041) + everyField(4, {{"TIT2", QByteArray()}}))
            << kEveryField;

        // Version 2.4 frame sizes written as plain integers, a frame larger than 127.
        const QString longComposer = QStringLiteral("C").repeated(300);
        QByteArray plainSizes;
        for (const QByteArray &id : {"TIT2", "TPE1", "TALB", "TPE2", "TCON", "TDRC", "TRCK", "TPOS"}) {
            const QHash<QByteArray, QByteArray> contents{{"TIT2", "One"}, {"TPE1", "Artist"}, {"TALB", "Album"},
                {"TPE2", "Band"}, {"TCON", "(17)Rock"}, {"TDRC", "2001"}, {"TRCK", "3/12"}, {"TPOS", "1/2"}};
            plainSizes += frame(3, id, latin1(contents.value(id)));
        }
        plainSizes += frame(3, "TCOM", latin1(longComposer.toLatin1())) + frame(3, "APIC", picture(4, 3, png(2, 2, 0xff0000)));
        QTest::newRow("2.4 with plain frame sizes")
            << tag(4, plainSizes) << QString(kEveryField).replace(QStringLiteral("Comp"), longComposer);

        // Other ways of writing the same.
        QTest::newRow("2.2") << tag(2, everyField(2)) << kEveryField;
        QTest::newRow("2.2 names in a 2.3 tag")
            << tag(3, frame(3, QByteArray("TT2\0", 4), latin1("One")) + everyField(3, {{"TIT2", QByteArray()}})) << kEveryField;
        QTest::newRow("2.4 values of their own")
            << tag(4, everyField(4, {{"TPE1", utf8(QStringLiteral("One")) + '\0' + "Two"}, {"TCON", latin1("17")}}))
            << QString(kEveryField).replace(QStringLiteral("Artist"), QStringLiteral("One / Two"));
        QTest::newRow("UTF-8 with terminator") << tag(4, everyField(4, {{"TIT2", utf8(QStringLiteral("One")) + '\0'}}))
                                               << kEveryField;
        QTest::newRow("padding of another byte") << tag(3, everyField(3) + QByteArray(40, '\xFF'), 0, 0) << kEveryField;
        // What is lost with a frame cut off by the end of the tag is not ours to keep.
        QTest::newRow("other frame cut off at the end")
            << tag(3, everyField(3) + frame(3, "PRIV", QByteArray(100, 'p')).left(60), 0, 0) << kEveryField;
    }
    void everyValueIsReadAndKept()
    {
        QFETCH(QByteArray, tagBytes);
        QFETCH(QString, values);
        const FSFile file = fileWith(tagBytes + mpegAudio());
        const TagFileReader::Result reading = TagFileReader::read(file.path);
        QCOMPARE(reading.kind, TagFileReader::Result::Kind::tagged);
        QVERIFY(reading.snapshot.complete);
        QCOMPARE(fields(reading.snapshot), values);

        QVERIFY(TagSaveJob::saveTag(file, albumX(), true, reading.snapshot));
        const TagFileReader::Result saved = TagFileReader::read(file.path);
        QStringList expected = values.split(QLatin1Char('|'));
        expected[2] = QStringLiteral("X");
        QCOMPARE(fields(saved.snapshot), expected.join(QLatin1Char('|')));
        // The genre keeps its number as it was written, and the audio is untouched.
        const QByteArray bytes = read(file.path);
        const QList<QByteArray> frames = framesOf(bytes);
        QVERIFY(std::any_of(frames.begin(), frames.end(), [](const QByteArray &f) {
            return f.startsWith("TCON 0000 00") && f.contains(QByteArray("(17)").toHex());
        }));
        QVERIFY(bytes.endsWith(mpegAudio()));
    }

    // What cannot be read to its end is never saved: the rest of the tag would be lost.
    void tagReadInPartIsNotSaved_data()
    {
        QTest::addColumn<QByteArray>("tagBytes");
        QTest::addColumn<QString>("values"); // what could be read
        QByteArray pastTheEnd = frame(3, "TPE1", latin1("Artist"));
        pastTheEnd[4] = char(0x7F);
        QTest::newRow("artist past the end of the tag")
            << tag(3, frame(3, "TIT2", latin1("One")) + pastTheEnd) << QStringLiteral("One|-|-|-|-|-|-|-|-|0");
        QTest::newRow("bytes that are no frame")
            << tag(3, frame(3, "TIT2", latin1("One")) + mpegAudio(1) + frame(3, "TPE1", latin1("Artist")))
            << QStringLiteral("One|-|-|-|-|-|-|-|-|0");
        QTest::newRow("encrypted title")
            << tag(3, flagged("TIT2", "\x80" + latin1("One"), 0x0040) + frame(3, "TPE1", latin1("Artist")))
            << QStringLiteral("-|Artist|-|-|-|-|-|-|-|0");
        QTest::newRow("unknown version") << tag(5, frame(4, "TIT2", latin1("One"))) << QStringLiteral("-|-|-|-|-|-|-|-|-|0");
        QTest::newRow("damaged compressed frame")
            << tag(3, flagged("TIT2", QByteArray("\0\0\0\x04garbage", 11), 0x0080)) << QStringLiteral("-|-|-|-|-|-|-|-|-|0");
    }
    void tagReadInPartIsNotSaved()
    {
        QFETCH(QByteArray, tagBytes);
        QFETCH(QString, values);
        const QByteArray bytes = tagBytes + mpegAudio();
        const FSFile file = fileWith(bytes);
        const TagFileReader::Result reading = TagFileReader::read(file.path);
        QCOMPARE(reading.kind, TagFileReader::Result::Kind::tagged);
        QVERIFY(!reading.snapshot.complete);
        QCOMPARE(fields(reading.snapshot), values);

        ConsoleCapture console;
        QVERIFY(!TagSaveJob::saveTag(file, albumX(), true, reading.snapshot));
        QCOMPARE(console.lines().size(), 2); // no empty tag and no second attempt
        QVERIFY2(console.lines()[1].contains(QStringLiteral("couldn’t be read")), qPrintable(console.lines()[1]));
        QCOMPARE(read(file.path), bytes);
    }
};

SONVALE_TEST_MAIN(TestTagFidelity, QGuiApplication)
#include "tst_tag_fidelity.moc"
