#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "tags/TagFileReader.h"

#include <QtTest>

using namespace Id3Fixture;
using Kind = TagFileReader::Result::Kind;
Q_DECLARE_METATYPE(std::optional<TagPosition>)
Q_DECLARE_METATYPE(std::optional<TagGenre>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestTagReader : public QObject
{
    Q_OBJECT

    TemporaryFolder m_dir;
    int m_count = 0;

    QString fileWith(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.mp3").arg(++m_count));
        write(path, bytes);
        return path;
    }
    TagFileReader::Result readTag(int version, const QByteArray &frames, quint8 flags = 0)
    {
        return TagFileReader::read(fileWith(tag(version, frames, flags) + mpegAudio()));
    }

private Q_SLOTS:
    void readsEveryFieldOfEachVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("frames");
        const QString title = QStringLiteral("Tit\u00e9l \u65e5\u672c");
        QTest::newRow("2.2") << 2
                             << frame(2, "TT2", utf16(title)) + frame(2, "TP1", latin1("Art\xe9"))
                                    + frame(2, "TAL", latin1("Album")) + frame(2, "TP2", latin1("AA"))
                                    + frame(2, "TCM", latin1("Comp")) + frame(2, "TYE", latin1("1999"))
                                    + frame(2, "TRK", latin1("3/12")) + frame(2, "TPA", latin1("1/2"))
                                    + frame(2, "TCO", latin1("(17)Metal"));
        QTest::newRow("2.3") << 3
                             << frame(3, "TIT2", utf16(title)) + frame(3, "TPE1", latin1("Art\xe9"))
                                    + frame(3, "TALB", latin1("Album")) + frame(3, "TPE2", latin1("AA"))
                                    + frame(3, "TCOM", latin1("Comp")) + frame(3, "TYER", latin1("1999"))
                                    + frame(3, "TRCK", latin1("3/12")) + frame(3, "TPOS", latin1("1/2"))
                                    + frame(3, "TCON", latin1("(17)Metal"));
        QTest::newRow("2.4") << 4
                             << frame(4, "TIT2", utf8(title)) + frame(4, "TPE1", utf16(QStringLiteral("Art\u00e9")))
                                    + frame(4, "TALB", latin1("Album")) + frame(4, "TPE2", latin1("AA"))
                                    + frame(4, "TCOM", latin1("Comp")) + frame(4, "TDRC", latin1("1999-05-01"))
                                    + frame(4, "TRCK", latin1("3/12")) + frame(4, "TPOS", latin1("1/2"))
                                    + frame(4, "TCON", latin1(QByteArray("17\0Metal", 8)));
    }
    void readsEveryFieldOfEachVersion()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, frames);
        const auto result = readTag(version, frames);
        QCOMPARE(result.kind, Kind::tagged);
        const TagSnapshot &s = result.snapshot;
        QCOMPARE(s.title, QStringLiteral("Tit\u00e9l \u65e5\u672c"));
        QCOMPARE(s.artist, QStringLiteral("Art\u00e9"));
        QCOMPARE(s.album, QStringLiteral("Album"));
        QCOMPARE(s.albumArtist, QStringLiteral("AA"));
        QCOMPARE(s.composer, QStringLiteral("Comp"));
        QCOMPARE(s.year, qint64(1999));
        QCOMPARE(s.track, (TagPosition{3, 12}));
        QCOMPARE(s.disc, (TagPosition{1, 2}));
        QCOMPARE(s.genre, (TagGenre{17, QStringLiteral("Metal")}));
    }

    void missingFramesAreNone()
    {
        const auto result = readTag(3, frame(3, "TIT2", latin1("A")));
        QCOMPARE(result.kind, Kind::tagged);
        QCOMPARE(result.snapshot.title, QStringLiteral("A"));
        QVERIFY(!result.snapshot.artist && !result.snapshot.year && !result.snapshot.track && !result.snapshot.genre);
        QVERIFY(result.snapshot.pictures.isEmpty());
    }

    void genreSplitsIntoNumberAndDescription_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<TagGenre>>("genre");
        QTest::newRow("number and text") << 3 << QByteArray("(17)Metal") << std::optional(TagGenre{17, QStringLiteral("Metal")});
        // Kept as read, so an untouched "(17)Rock" is saved as "(17)Rock".
        QTest::newRow("number and its name") << 3 << QByteArray("(17)Rock") << std::optional(TagGenre{17, QStringLiteral("Rock")});
        QTest::newRow("several numbers") << 3 << QByteArray("(17)(9)Heavy") << std::optional(TagGenre{17, QStringLiteral("Heavy")});
        QTest::newRow("keywords stay text") << 3 << QByteArray("(RX)") << std::optional(TagGenre{std::nullopt, QStringLiteral("(RX)")});
        QTest::newRow("escaped bracket") << 3 << QByteArray("((Live)") << std::optional(TagGenre{std::nullopt, QStringLiteral("((Live)")});
        // The number alone is named from the ID3v1 list, so an untouched genre survives.
        QTest::newRow("number alone") << 3 << QByteArray("(17)") << std::optional(TagGenre{17, QStringLiteral("Rock")});
        QTest::newRow("bare number") << 4 << QByteArray("17") << std::optional(TagGenre{17, QStringLiteral("Rock")});
        QTest::newRow("text alone") << 3 << QByteArray("Synthwave") << std::optional(TagGenre{std::nullopt, QStringLiteral("Synthwave")});
        QTest::newRow("unknown number") << 4 << QByteArray("250") << std::optional(TagGenre{250, std::nullopt});
        QTest::newRow("empty") << 3 << QByteArray("") << std::optional(TagGenre{});
        QTest::newRow("several 2.4 texts") << 4 << QByteArray("Rock\0Pop", 8)
                                           << std::optional(TagGenre{std::nullopt, QStringLiteral("Rock / Pop")});
    }
    void genreSplitsIntoNumberAndDescription()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, text);
        QFETCH(std::optional<TagGenre>, genre);
        QCOMPARE(readTag(version, frame(version, "TCON", latin1(text))).snapshot.genre, genre);
    }

    void numbersAndPositions_data()
    {
        QTest::addColumn<QByteArray>("year");
        QTest::addColumn<QByteArray>("track");
        QTest::addColumn<std::optional<qint64>>("expectedYear");
        QTest::addColumn<std::optional<TagPosition>>("expectedTrack");
        QTest::newRow("plain") << QByteArray("2024") << QByteArray("7") << std::optional<qint64>(2024)
                               << std::optional(TagPosition{7, std::nullopt});
        QTest::newRow("not numbers") << QByteArray("abcd") << QByteArray("x/12") << std::optional<qint64>()
                                     << std::optional<TagPosition>();
        QTest::newRow("bad total") << QByteArray("0") << QByteArray("4/x") << std::optional<qint64>(0)
                                   << std::optional(TagPosition{4, std::nullopt});
        QTest::newRow("full-width digits") << QByteArray("\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94")
                                           << QByteArray("\xef\xbc\x93/12") << std::optional<qint64>(2024)
                                           << std::optional(TagPosition{3, 12});
    }
    void numbersAndPositions()
    {
        QFETCH(QByteArray, year);
        QFETCH(QByteArray, track);
        QFETCH(std::optional<qint64>, expectedYear);
        QFETCH(std::optional<TagPosition>, expectedTrack);
        const auto s = readTag(4, frame(4, "TDRC", utf8(QString::fromUtf8(year))) + frame(4, "TRCK", utf8(QString::fromUtf8(track))))
                           .snapshot;
        QCOMPARE(s.year, expectedYear);
        QCOMPARE(s.track, expectedTrack);
    }

    void picturesOnePerTypeInTypeOrder()
    {
        const QByteArray frames = frame(3, "APIC", picture(3, 4, "back-1")) + frame(3, "APIC", picture(3, 8, "artist"))
            + frame(3, "APIC", picture(3, 3, "front", "image/jpeg")) + frame(3, "APIC", picture(3, 4, "back-2"));
        const auto s = readTag(3, frames).snapshot;
        QCOMPARE(s.pictures.size(), 3);
        QCOMPARE(s.pictures[0].type, 3);
        QCOMPARE(s.pictures[0].data, QByteArray("front"));
        QCOMPARE(s.pictures[0].mimeType, QStringLiteral("image/jpeg"));
        QCOMPARE(s.pictures[1].data, QByteArray("back-1"));
        QCOMPARE(s.pictures[2].type, 8);

        const auto v22 = readTag(2, frame(2, "PIC", picture(2, 3, "old-front"))).snapshot;
        QCOMPARE(v22.pictures.size(), 1);
        QCOMPARE(v22.pictures[0].data, QByteArray("old-front"));
    }

    void unsynchronisedAndExtendedHeaders()
    {
        // A picture holding FF E0 must be stored as FF 00 E0 in an unsynchronised tag.
        const QByteArray art("\xFF\xE0\xFF\x00z", 5);
        QByteArray body = frame(3, "TIT2", latin1("Sync")) + frame(3, "APIC", picture(3, 3, art));
        QByteArray unsynchronised;
        for (qsizetype i = 0; i < body.size(); ++i) {
            unsynchronised.append(body[i]);
            if (quint8(body[i]) == 0xFF && (i + 1 == body.size() || quint8(body[i + 1]) >= 0xE0 || body[i + 1] == 0))
                unsynchronised.append('\0');
        }
        auto s = readTag(3, unsynchronised, 0x80).snapshot;
        QCOMPARE(s.title, QStringLiteral("Sync"));
        QCOMPARE(s.pictures.value(0).data, art);

        // Version 2.3 extended header: size 6, two flag bytes, four bytes of padding size.
        const QByteArray extended3 = QByteArray("\0\0\0\x06\0\0\0\0\0\0", 10);
        s = readTag(3, extended3 + frame(3, "TIT2", latin1("Ext3")), 0x40).snapshot;
        QCOMPARE(s.title, QStringLiteral("Ext3"));
        // Both: the extended header is unsynchronised with the frames.
        s = readTag(3, extended3 + unsynchronised, 0xC0).snapshot;
        QCOMPARE(s.title, QStringLiteral("Sync"));
        QCOMPARE(s.pictures.value(0).data, art);
        // Version 2.4: synchsafe size including itself, one flag byte count, no flags.
        const QByteArray extended4 = QByteArray("\0\0\0\x06\x01\0", 6);
        s = readTag(4, extended4 + frame(4, "TIT2", latin1("Ext4")), 0x40).snapshot;
        QCOMPARE(s.title, QStringLiteral("Ext4"));
    }

    void frameWithImpossibleSizeStopsTheFrames()
    {
        QByteArray bad = frame(3, "TPE1", latin1("Artist"));
        bad[4] = char(0x7F); // far beyond the tag
        const auto result = readTag(3, frame(3, "TIT2", latin1("Before")) + bad + frame(3, "TALB", latin1("After")));
        QCOMPARE(result.kind, Kind::tagged);
        QCOMPARE(result.snapshot.title, QStringLiteral("Before"));
        QVERIFY(!result.snapshot.artist);
    }

    void untaggedMp3()
    {
        const auto result = TagFileReader::read(fileWith(mpegAudio()));
        QCOMPARE(result.kind, Kind::untagged);
        // An ID3v1 tag at the end is not an ID3v2 tag and is never read.
        QByteArray v1("TAG");
        v1.append(QByteArray("V1 Title").leftJustified(30, '\0')).append(QByteArray(94, '\0'));
        const auto withV1 = TagFileReader::read(fileWith(mpegAudio() + v1));
        QCOMPARE(withV1.kind, Kind::untagged);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray title = frame(3, "TIT2", latin1("T"));
        QTest::newRow("text named .mp3") << QByteArray("just some text, not audio\n").repeated(100)
                                         << "isn’t an MP3 file";
        QTest::newRow("empty file") << QByteArray() << "isn’t an MP3 file";
        QTest::newRow("tag runs past the end") << tag(3, title, 0, 5000).left(200) << "ID3 tag is damaged";
        QTest::newRow("truncated header") << QByteArray("ID3\x03\x00") << "ID3 tag is damaged";
        QByteArray badSize = tag(3, title) + mpegAudio();
        badSize[7] = char(0x80);
        QTest::newRow("size not synchsafe") << badSize << "ID3 tag is damaged";
    }
    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const auto result = TagFileReader::read(fileWith(bytes));
        QCOMPARE(result.kind, Kind::failed);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
    }

    void missingFileAndFolder()
    {
        auto result = TagFileReader::read(m_dir.filePath(QStringLiteral("gone.mp3")));
        QCOMPARE(result.kind, Kind::failed);
        QVERIFY2(result.error.contains(QStringLiteral("“gone.mp3”")), qPrintable(result.error));
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.mp3"));
        result = TagFileReader::read(m_dir.filePath(QStringLiteral("folder.mp3")));
        QCOMPARE(result.kind, Kind::failed);
    }
};

SONVALE_TEST_MAIN(TestTagReader, QGuiApplication)
#include "tst_tag_reader.moc"
