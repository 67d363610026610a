#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "tags/Id3v23Serializer.h"
#include "tags/Id3v2Header.h"
#include "tags/TagFileReader.h"

#include <QtTest>

Q_DECLARE_METATYPE(Id3v23Frames)

// The exact bytes of the tags the editor writes.
class TestTagSerializer : public QObject
{
    Q_OBJECT

    static QByteArray padded(const char *hex) { return QByteArray::fromHex(hex) + QByteArray(2048, '\0'); }

private Q_SLOTS:
    void exactBytes_data()
    {
        QTest::addColumn<Id3v23Frames>("frames");
        QTest::addColumn<QByteArray>("bytes");

        Id3v23Frames f;
        f.title = QString();
        // An empty UTF-16 text keeps its byte-order mark before the terminator.
        QTest::newRow("empty title") << f << padded("494433030000 0000100F  54495432 00000005 0000 01FFFE0000");

        f = {};
        f.composer = QStringLiteral("E");
        f.title = QStringLiteral("D");
        f.artist = QStringLiteral("C");
        f.albumArtist = QStringLiteral("B");
        f.album = QStringLiteral("A");
        QTest::newRow("text frames in order") << f
                                              << padded("494433030000 00001055"
                                                        "54414C42 00000007 0000 01FFFE41000000"
                                                        "54504532 00000007 0000 01FFFE42000000"
                                                        "54504531 00000007 0000 01FFFE43000000"
                                                        "54495432 00000007 0000 01FFFE44000000"
                                                        "54434F4D 00000007 0000 01FFFE45000000");

        f = {};
        f.year = 2024;
        f.disc = TagPosition{1, std::nullopt};
        f.track = TagPosition{3, 12};
        QTest::newRow("numbers in ISO-8859-1") << f
                                               << padded("494433030000 0000102D"
                                                         "5452434B 00000006 0000 00332F313200"
                                                         "54504F53 00000003 0000 003100"
                                                         "54594552 00000006 0000 003230323400");

        f = {};
        f.year = -5;
        QTest::newRow("negative year") << f << padded("494433030000 0000100E  54594552 00000004 0000 002D3500");

        f = {};
        f.genre = QStringLiteral("(17)Rock");
        QTest::newRow("genre with number") << f << padded("494433030000 00001014  54434F4E 0000000A 0000 0028313729526F636B00");

        f = {};
        f.genre = QStringLiteral("\u03a1\u03bf\u03ba");
        QTest::newRow("genre outside ISO-8859-1 as UTF-16")
            << f << padded("494433030000 00001015  54434F4E 0000000B 0000 01FFFEA103BF03BA030000");

        f = {};
        f.frontCover = EncodedPicture{QStringLiteral("image/png"), QByteArray("PIX")};
        QTest::newRow("picture") << f << padded("494433030000 0000101A  41504943 00000010 0000 00696D6167652F706E67 00 03 00 504958");

        f = {};
        f.title = QString::fromUcs4(U"\U0001D11E");
        QTest::newRow("surrogate pair") << f << padded("494433030000 00001013  54495432 00000009 0000 01FFFE34D81EDD0000");

        f = {};
        f.title = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("no NUL inside a text") << f << padded("494433030000 00001013  54495432 00000009 0000 01FFFE610062000000");

        // A byte of a file name that is not UTF-8, carried as a lone surrogate.
        f = {};
        f.title = QStringLiteral("a") + QChar(0xDCE9);
        QTest::newRow("no lone surrogate") << f << padded("494433030000 00001013  54495432 00000009 0000 01FFFE6100FDFF0000");
    }
    void exactBytes()
    {
        QFETCH(Id3v23Frames, frames);
        QFETCH(QByteArray, bytes);
        const auto result = Id3v23Serializer::render(frames);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.bytes.toHex(' '), bytes.toHex(' '));
    }

    void allFramesComeInTheFixedOrder()
    {
        Id3v23Frames f;
        f.year = 1;
        f.disc = TagPosition{1, std::nullopt};
        f.composer = QStringLiteral("c");
        f.frontCover = EncodedPicture{QStringLiteral("image/jpeg"), QByteArray("x")};
        f.track = TagPosition{1, std::nullopt};
        f.genre = QStringLiteral("g");
        f.title = QStringLiteral("t");
        f.artist = QStringLiteral("a");
        f.albumArtist = QStringLiteral("aa");
        f.album = QStringLiteral("al");
        const QByteArray bytes = Id3v23Serializer::render(f).bytes;
        qsizetype previous = 0;
        for (const char *id : {"TALB", "TPE2", "TPE1", "TIT2", "TCON", "TRCK", "APIC", "TCOM", "TPOS", "TYER"}) {
            const qsizetype at = bytes.indexOf(id);
            QVERIFY2(at > previous, id);
            previous = at;
        }
        QVERIFY(bytes.endsWith(QByteArray(2048, '\0')));
    }

    void refusesTagsItCannotWrite()
    {
        auto result = Id3v23Serializer::render({});
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.bytes.isEmpty());

        // 2^28 bytes or more, header, frames and padding included.
        Id3v23Frames big;
        const qint64 apicOverhead = 10 + 1 + 9 + 1 + 1 + 1; // frame header, encoding, MIME, type, description
        big.frontCover = EncodedPicture{QStringLiteral("image/png"),
                                        QByteArray((qint64(1) << 28) - 10 - 2048 - apicOverhead, 'p')};
        result = Id3v23Serializer::render(big);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.bytes.isEmpty());
        big.frontCover->data.chop(1);
        result = Id3v23Serializer::render(big);
        QVERIFY2(result.error.isEmpty(), "one byte below the limit is written");
        QCOMPARE(result.bytes.size(), (qint64(1) << 28) - 1);
        QCOMPARE(result.bytes.mid(6, 4).toHex(), QByteArray("7f7f7f75")); // 2^28 - 11 after the header
    }

    void headerExtentOfExistingTags_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("size");
        QTest::newRow("no tag") << QByteArray::fromHex("FFFB900000000000000000") << int(Id3v2Header::Kind::none) << qint64(0);
        QTest::newRow("2.3") << QByteArray::fromHex("49443303000000000201") << int(Id3v2Header::Kind::tag) << qint64(10 + 257);
        QTest::newRow("2.4 with footer") << QByteArray::fromHex("49443304001000000010") << int(Id3v2Header::Kind::tag)
                                         << qint64(10 + 16 + 10);
        QTest::newRow("footer flag means nothing in 2.3")
            << QByteArray::fromHex("49443303001000000010") << int(Id3v2Header::Kind::tag) << qint64(26);
        QTest::newRow("size byte with high bit") << QByteArray::fromHex("49443303000000000080") << int(Id3v2Header::Kind::damaged)
                                                 << qint64(0);
        QTest::newRow("version FF") << QByteArray::fromHex("494433FF000000000000") << int(Id3v2Header::Kind::damaged) << qint64(0);
        QTest::newRow("cut short") << QByteArray("ID3\x03") << int(Id3v2Header::Kind::damaged) << qint64(0);
    }
    void headerExtentOfExistingTags()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, kind);
        QFETCH(qint64, size);
        const Id3v2Header header = Id3v2Header::parse(head);
        QCOMPARE(int(header.kind), kind);
        QCOMPARE(header.completeSize, size);
    }

    // What the serialiser writes reads back through the ID3v2 reader with the same values.
    void readsBackThroughTheReader()
    {
        Id3v23Frames f;
        f.album = QStringLiteral("Alb\u00fcm \u65e5\u672c");
        f.albumArtist = QString();
        f.artist = QStringLiteral("Art \U0001F3B5");
        f.title = QStringLiteral("Title");
        f.genre = QStringLiteral("(17)Metal");
        f.track = TagPosition{3, 12};
        f.frontCover = EncodedPicture{QStringLiteral("image/png"), Id3Fixture::png(4, 4, 0xff0000)};
        f.composer = QStringLiteral("Comp");
        f.disc = TagPosition{2, std::nullopt};
        f.year = 2024;
        TemporaryFolder dir;
        const QString path = dir.filePath(QStringLiteral("a.mp3"));
        QVERIFY(Id3Fixture::write(path, Id3v23Serializer::render(f).bytes + Id3Fixture::mpegAudio()));

        const auto read = TagFileReader::read(path);
        QCOMPARE(read.kind, TagFileReader::Result::Kind::tagged);
        const TagSnapshot &s = read.snapshot;
        QCOMPARE(s.album, f.album);
        QCOMPARE(s.albumArtist, QString());
        QCOMPARE(s.artist, f.artist);
        QCOMPARE(s.title, f.title);
        QCOMPARE(s.genre, (TagGenre{17, QStringLiteral("Metal")}));
        QCOMPARE(s.track, f.track);
        QCOMPARE(s.composer, f.composer);
        QCOMPARE(s.disc, f.disc);
        QCOMPARE(s.year, f.year);
        QCOMPARE(s.pictures.size(), 1);
        QCOMPARE(s.pictures[0].type, 3);
        QCOMPARE(s.pictures[0].mimeType, QStringLiteral("image/png"));
        QCOMPARE(s.pictures[0].data, f.frontCover->data);
    }
};

SONVALE_TEST_MAIN(TestTagSerializer, QGuiApplication)
#include "tst_tag_serializer.moc"
