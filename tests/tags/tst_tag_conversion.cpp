#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/qt/QtImageCodec.h"
#include "tags/Id3v2Parser.h"
#include "tags/TagFileReader.h"
#include "tags/TagSaveBatch.h"
#include "tags/TagSaveJob.h"
#include "tags/TagSaver.h"

#include <QtTest>
#include <future>

using namespace Id3Fixture;

namespace {

QString joined(const QList<QByteArray> &lines)
{
    return QString::fromLatin1(lines.join('\n'));
}

// A chapter: its element id, start and end times (0 and 1000 ms), no byte offsets,
// then the frames it holds.
QByteArray chapter(const QByteArray &element, const QByteArray &frames)
{
    return element + '\0' + QByteArray::fromHex("00000000000003e8ffffffffffffffff") + frames;
}

// A table of contents: element id, flags (top level, ordered), its children, frames.
QByteArray tableOfContents(const QByteArray &element, const QList<QByteArray> &children, const QByteArray &frames)
{
    QByteArray out = element + '\0' + char(0x03) + char(children.size());
    for (const QByteArray &child : children)
        out += child + '\0';
    return out + frames;
}

// A v2.4 frame compressed, with the data length its flags ask for.
QByteArray compressed(const QByteArray &content)
{
    return synchsafe(quint32(content.size())) + qCompress(content).mid(4);
}

const QByteArray &cover()
{
    static const QByteArray bytes = png(4, 4, 0x336699);
    return bytes;
}
// A front cover with a description, as v2.4 (UTF-8) and v2.3 (UTF-16) hold it.
QByteArray frontCover24()
{
    return "\x03image/png\0\x03"_b + u8(QStringLiteral("Front")) + cover();
}
QByteArray frontCover23()
{
    return "\x01image/png\0\x03"_b + u16(QStringLiteral("Front")) + cover();
}

// A v2.3 tag of one duplicated title and text frame: two frames are left out.
QByteArray withSecondCopies()
{
    return tag(3, frame(3, "TIT2", latin1("One")) + frame(3, "TIT2", latin1("Two")) + frame(3, "TBPM", latin1("120"))
                      + frame(3, "TBPM", latin1("121")));
}

// A v2.4 chapter holding a title, which is kept, and three frames that are left out.
QByteArray chapterWithLosses()
{
    return tag(4, frame(4, "CHAP", chapter("ch2", frame(4, "TIT2", compressed(utf8(QStringLiteral("Two"))), 0x0009)
                                                  + frame(4, "RVA2", "x\0\x01\0\0\0"_b)
                                                  + frame(4, "PRIV", "\x80o\0x"_b, 0x0004) + frame(4, "TIT3", {}))));
}

QString leftOutLine(int count, const FSFile &file)
{
    return QStringLiteral("Frames an ID3v2.3 tag cannot hold are left out: %1 (“%2.mp3”)").arg(count).arg(file.name);
}

QStringList leftOutLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("Frames an ID3v2.3 tag cannot hold")))
            out << line;
    }
    out.sort();
    return out;
}

Tag albumX()
{
    Tag tag;
    tag.album = QStringLiteral("X");
    return tag;
}

} // namespace

// A tag of another version becomes a v2.3 tag that holds everything v2.3 can hold:
// frames inside frames converted like the others, flags v2.3 has no form for undone,
// the ids other taggers use mapped; what is left out is counted, file by file.
class TestTagConversion : public QObject
{
    Q_OBJECT

    Mp3Folder m_folder;

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    // Single frames as the reader keeps them for a save: "ID flags content" each, and
    // how many of the old tag's frames a save leaves out.
    void framesInVersion23Form_data()
    {
        QTest::addColumn<QByteArray>("tagBytes");
        QTest::addColumn<QList<QByteArray>>("kept");
        QTest::addColumn<int>("dropped");
        const QByteArray title = frame(4, "TIT2", latin1("T"));
        using L = QList<QByteArray>;

        // Ids, encodings and flags.
        QTest::newRow("2.4 people lists into one IPLS")
            << tag(4, frame(4, "TIPL", utf8(QStringLiteral("producer")) + "\0A"_b) + frame(4, "TMCL", "\0guitar\0B"_b))
            << L{describeFrame("IPLS", 0, "\0producer\0A\0guitar\0B\0"_b)} << 0;
        QTest::newRow("2.4 UTF-16 big-endian to UTF-16 with mark")
            << tag(4, frame(4, "TXXX", "\x02\0k\0\0\0v"_b))
            << L{describeFrame("TXXX", 0, "\x01"_b + u16(QStringLiteral("k")) + u16(QStringLiteral("v"), false))} << 0;
        QTest::newRow("2.4 sort orders kept")
            << tag(4, frame(4, "TSOP", latin1("P")) + frame(4, "TSOA", latin1("A")) + frame(4, "TSOT", latin1("T")))
            << L{describeFrame("TSOP", 0, latin1("P")), describeFrame("TSOA", 0, latin1("A")),
                 describeFrame("TSOT", 0, latin1("T"))}
            << 0;
        QTest::newRow("2.4 frames v2.3 has no place for")
            << tag(4, title + frame(4, "RVA2", "x\0\x01\0\0\0"_b) + frame(4, "EQU2", "\0x\0"_b) + frame(4, "ASPI", "abcd"_b)
                          + frame(4, "SEEK", "\0\0\x01\0"_b) + frame(4, "SIGN", "\x01sig"_b))
            << L{} << 5;
        QTest::newRow("2.4 compressed or grouped frames written plain, encrypted left out")
            << tag(4, frame(4, "COMM", compressed("\0eng\0c"_b), 0x0009) + frame(4, "PRIV", "\x80o\0x"_b, 0x0004)
                          + frame(4, "PRIV", "\x01o\0y"_b, 0x1040)
                          + frame(4, "PRIV", "\x02"_b + compressed("o\0z"_b), 0x0049))
            << L{describeFrame("COMM", 0, "\0eng\0c"_b), describeFrame("PRIV", 0x2000, "o\0y"_b),
                 describeFrame("PRIV", 0, "o\0z"_b)}
            << 1;
        QTest::newRow("2.4 status flags one bit higher, unsynchronisation undone")
            << tag(4, frame(4, "PRIV", "o\0\xFF\0\xE0"_b, 0x2002)) << L{describeFrame("PRIV", 0x4000, "o\0\xFF\xE0"_b)} << 0;
        QTest::newRow("2.3 compressed frame copied with its flags")
            << tag(3, frame(3, "COMM", "\0\0\0\x06"_b + qCompress("\0eng\0c"_b).mid(4), 0x0080))
            << L{describeFrame("COMM", 0x0080, "\0\0\0\x06"_b + qCompress("\0eng\0c"_b).mid(4))} << 0;
        QTest::newRow("2.3 unknown frame that asks to go when the tag changes")
            << tag(3, frame(3, "XQZW", "a", 0x8000) + frame(3, "PRIV", "o\0b"_b, 0x8000))
            << L{describeFrame("PRIV", 0x8000, "o\0b"_b)} << 1;
        QTest::newRow("2.3 lower-case id") << tag(3, frame(3, "priv", "o\0b"_b)) << L{} << 1;
        QTest::newRow("2.2 ids and picture")
            << tag(2, frame(2, "COM", "\0eng\0c"_b) + frame(2, "TXX", "\0k\0v"_b) + frame(2, "CRM", "x\0y"_b)
                          + frame(2, "PIC", "\0PNG\x04" "d\0"_b + cover()))
            << L{describeFrame("COMM", 0, "\0eng\0c"_b), describeFrame("TXXX", 0, "\0k\0v"_b),
                 describeFrame("APIC", 0, "\0image/png\0\x04" "d\0"_b + cover())}
            << 1;
        {
            const QList<std::pair<QByteArray, QByteArray>> itunes{{"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"},
                {"TSC", "TSOC"}, {"TSP", "TSOP"}, {"TST", "TSOT"}, {"GP1", "GRP1"}, {"MVN", "MVNM"}, {"MVI", "MVIN"}};
            QByteArray frames;
            L kept;
            for (const auto &[old, now] : itunes) {
                frames += frame(2, old, latin1(old.toLower()));
                kept << describeFrame(now, 0, latin1(old.toLower()));
            }
            QTest::newRow("2.2 iTunes ids") << tag(2, frames) << kept << 0;
        }

        // Dates: what TYER, TDAT and TIME cannot say stays in TRDA; an original date's
        // day in a TXXX beside its TORY.
        QTest::newRow("2.4 recording time with seconds")
            << tag(4, frame(4, "TDRC", latin1("2001-05-04T10:30:15")))
            << L{describeFrame("TDAT", 0, "\0" "0405\0"_b), describeFrame("TIME", 0, "\0" "1030\0"_b),
                 describeFrame("TRDA", 0, "\0" "2001-05-04T10:30:15\0"_b)}
            << 0;
        QTest::newRow("2.4 recording month") << tag(4, frame(4, "TDRC", latin1("2001-05")))
                                             << L{describeFrame("TRDA", 0, "\0" "2001-05\0"_b)} << 0;
        QTest::newRow("2.4 recording time to the minute")
            << tag(4, frame(4, "TDRC", latin1("2001-05-04T10:30")))
            << L{describeFrame("TDAT", 0, "\0" "0405\0"_b), describeFrame("TIME", 0, "\0" "1030\0"_b)} << 0;
        QTest::newRow("2.4 original date")
            << tag(4, title + frame(4, "TDOR", utf8(QStringLiteral("1999-02-03"))))
            << L{describeFrame("TORY", 0, "\0" "1999\0"_b), describeFrame("TXXX", 0, "\0ORIGINALDATE\0" "1999-02-03\0"_b)}
            << 0;
        QTest::newRow("2.4 original year") << tag(4, frame(4, "TDOR", latin1("1999")))
                                           << L{describeFrame("TORY", 0, "\0" "1999\0"_b)} << 0;

        // Frames inside frames, converted like those of the tag.
        const QString longTitle = QStringLiteral("Chapter one — ") + QStringLiteral("a long title ").repeated(10);
        QTest::newRow("2.4 chapter: a long title and a picture")
            << tag(4, frame(4, "CHAP", chapter("ch1", frame(4, "TIT2", utf8(longTitle)) + frame(4, "APIC", frontCover24()))))
            << L{describeFrame("CHAP", 0, chapter("ch1", frame(3, "TIT2", utf16(longTitle)) + frame(3, "APIC", frontCover23())))}
            << 0;
        QTest::newRow("2.4 chapter with plain sub-frame sizes")
            << tag(4, frame(4, "CHAP", chapter("ch1", frame(3, "TIT2", utf8(longTitle)) + frame(3, "TIT3", latin1("s")))))
            << L{describeFrame("CHAP", 0, chapter("ch1", frame(3, "TIT2", utf16(longTitle)) + frame(3, "TIT3", latin1("s"))))}
            << 0;
        QTest::newRow("2.4 table of contents")
            << tag(4, frame(4, "CTOC", tableOfContents("toc", {"ch1", "ch2"}, frame(4, "TIT2", utf8(QStringLiteral("All"))))))
            << L{describeFrame("CTOC", 0, tableOfContents("toc", {"ch1", "ch2"}, frame(3, "TIT2", utf16(QStringLiteral("All")))))}
            << 0;
        QTest::newRow("2.4 chapter: frames v2.3 cannot hold left out of it")
            << chapterWithLosses()
            << L{describeFrame("CHAP", 0, chapter("ch2", frame(3, "TIT2", utf16(QStringLiteral("Two")))))} << 3;
        QTest::newRow("2.4 chapter and table of contents cut short")
            << tag(4, frame(4, "CHAP", "ch1"_b) + frame(4, "CTOC", "toc\0\x03\x02" "ch1\0"_b)) << L{} << 2;
        QTest::newRow("2.3 chapter as it is")
            << tag(3, frame(3, "CHAP", chapter("ch1", frame(3, "TIT2", latin1("One")))))
            << L{describeFrame("CHAP", 0, chapter("ch1", frame(3, "TIT2", latin1("One"))))} << 0;
        // A v2.3 LINK names the linked frame in three bytes: its v2.2 name.
        QTest::newRow("2.4 links")
            << tag(4, frame(4, "LINK", "COMM" "http://example.org/c\0" "eng"_b) + frame(4, "LINK", "PRIV" "http://example.org/p\0"_b))
            << L{describeFrame("LINK", 0, "COM" "http://example.org/c\0" "eng"_b)} << 1;
        QTest::newRow("2.2 link") << tag(2, frame(2, "LNK", "COM" "http://example.org/c\0" "eng"_b))
                                  << L{describeFrame("LINK", 0, "COM" "http://example.org/c\0" "eng"_b)} << 0;

        // The front cover, which the save writes with its description.
        QTest::newRow("2.4 compressed front cover")
            << tag(4, frame(4, "APIC", compressed(frontCover24()), 0x0009)) << L{describeFrame("APIC", 0, frontCover23())} << 0;
        QTest::newRow("2.4 grouped front cover")
            << tag(4, frame(4, "APIC", "\x07"_b + frontCover24(), 0x0040)) << L{describeFrame("APIC", 0, frontCover23())} << 0;

        // Frames that are not written, and so are counted.
        QTest::newRow("second copies of text frames")
            << withSecondCopies() << L{describeFrame("TBPM", 0, latin1("120"))} << 2;
        QTest::newRow("frames of size 0") << tag(3, frame(3, "MCDI", {}) + frame(3, "TIT2", latin1("One")) + frame(3, "TENC", {}))
                                          << L{} << 2;
        QTest::newRow("frames too short for their flags")
            << tag(4, frame(4, "PRIV", "x"_b, 0x0001) + frame(4, "TIT2", "x"_b, 0x0041)) << L{} << 2;
        QTest::newRow("2.3 second copy of the artist")
            << tag(3, frame(3, "TPE1", latin1("piman")) + frame(3, "TPE1", latin1("jzig"))) << L{} << 1;
        QTest::newRow("2.4 second copy of the artist")
            << tag(4, frame(4, "TPE1", utf8(QStringLiteral("piman"))) + frame(4, "TPE1", utf8(QStringLiteral("jzig"))))
            << L{} << 1;
        QTest::newRow("2.2 second copy of the artist")
            << tag(2, frame(2, "TP1", latin1("piman")) + frame(2, "TP1", latin1("jzig"))) << L{} << 1;
        QTest::newRow("2.3 second copy of the artist, under its 2.2 name")
            << tag(3, frame(3, "TPE1", latin1("piman")) + frame(3, QByteArray("TP1\0", 4), latin1("jzig"))) << L{} << 1;
        QTest::newRow("text without a known encoding") << tag(3, frame(3, "TIT2", "\x07One"_b)) << L{} << 1;
        QTest::newRow("2.4 year beside the recording time")
            << tag(4, frame(4, "TYER", latin1("2001")) + frame(4, "TDRC", latin1("2001"))) << L{} << 1;
        QTest::newRow("2.3 recording time beside the year, giving a date")
            << tag(3, frame(3, "TYER", latin1("2001")) + frame(3, "TDRC", latin1("2001-05-04")))
            << L{describeFrame("TDAT", 0, "\0" "0405\0"_b)} << 0;
        QTest::newRow("other frame cut off at the end")
            << tag(3, frame(3, "TIT2", latin1("One")) + frame(3, "PRIV", QByteArray(100, 'p')).left(60), 0, 0) << L{} << 1;
    }
    void framesInVersion23Form()
    {
        QFETCH(QByteArray, tagBytes);
        QFETCH(QList<QByteArray>, kept);
        QFETCH(int, dropped);
        const TagSnapshot snapshot = Id3v2Parser::parse(tagBytes);
        QVERIFY(snapshot.complete);
        QList<QByteArray> frames;
        for (const TagFrame &f : snapshot.otherFrames)
            frames << describeFrame(f.id, f.flags, f.content + f.tail);
        QCOMPARE(joined(frames), joined(kept));
        QCOMPARE(snapshot.droppedFrames, dropped);
    }

    // A compressed or grouped v2.4 front cover is written with its description, and
    // nothing is said to be left out.
    void compressedOrGroupedFrontCover_data()
    {
        QTest::addColumn<QByteArray>("apic"); // the v2.4 frame
        QTest::newRow("compressed") << frame(4, "APIC", compressed(frontCover24()), 0x0009);
        QTest::newRow("grouped") << frame(4, "APIC", "\x07"_b + frontCover24(), 0x0040);
        QTest::newRow("grouped and compressed") << frame(4, "APIC", "\x07"_b + compressed(frontCover24()), 0x0049);
    }
    void compressedOrGroupedFrontCover()
    {
        QFETCH(QByteArray, apic);
        const FSFile file = m_folder.add(tag(4, frame(4, "TIT2", latin1("T")) + apic) + mpegAudio());
        const TagSnapshot old = TagFileReader::read(file.path).snapshot;
        ConsoleCapture console;
        QVERIFY(TagSaveJob::saveTag(file, albumX(), true, old));
        QCOMPARE(leftOutLines(console.lines()), QStringList());
        const QList<QByteArray> frames = framesOf(read(file.path));
        QVERIFY2(frames.contains(describeFrame("APIC", 0, frontCover23())), qPrintable(joined(frames)));
        QCOMPARE(TagFileReader::read(file.path).snapshot.picture(kFrontCoverPictureType)->data, cover());
    }

    // The line counts exactly the frames a save leaves out, and names the file, in a
    // batch as in a save of one file; a file that loses nothing has no line.
    void leftOutLineNamesItsFile()
    {
        const QList<std::pair<QByteArray, int>> layouts{
            {withSecondCopies(), 2},
            {chapterWithLosses(), 3},
            {tag(4, frame(4, "TIT2", latin1("T")) + frame(4, "APIC", "\x07"_b + frontCover24(), 0x0040)), 0},
            {tag(4, frame(4, "TIT2", latin1("T")) + frame(4, "TSOP", latin1("P"))), 0},
            {tag(3, frame(3, "TIT2", latin1("T")) + frame(3, "TPE1", latin1("piman")) + frame(3, "TPE1", latin1("jzig"))), 1},
            {tag(4, frame(4, "TPE1", latin1("piman")) + frame(4, "TPE1", latin1("jzig")) + frame(4, "TIT2", latin1("T"))), 1},
            {tag(2, frame(2, "TP1", latin1("piman")) + frame(2, "TP1", latin1("jzig")) + frame(2, "TT2", latin1("T"))), 1},
        };
        QList<std::pair<FSFile, TagSnapshot>> entries;
        QStringList expected;
        for (const auto &[bytes, count] : layouts) {
            const FSFile file = m_folder.add(bytes + mpegAudio());
            entries.append({file, TagFileReader::read(file.path).snapshot});
            if (count > 0)
                expected << leftOutLine(count, file);
        }
        expected.sort();
        ConsoleCapture console;
        std::promise<QList<FSFile>> done;
        TagSaveBatch::start(entries, albumX(),
                            {[] {}, [&done](QList<FSFile> notWritten) { done.set_value(std::move(notWritten)); }});
        QVERIFY(done.get_future().get().isEmpty());
        QCOMPARE(leftOutLines(console.lines()), expected);

        // Saved again, the files lose nothing more; one file saved alone says the same.
        console.clear();
        for (const auto &entry : std::as_const(entries)) {
            const FSFile &file = entry.first;
            QVERIFY(TagSaveJob::saveTag(file, albumX(), true, TagFileReader::read(file.path).snapshot));
        }
        QCOMPARE(leftOutLines(console.lines()), QStringList());
        const FSFile single = m_folder.add(withSecondCopies() + mpegAudio());
        QVERIFY(TagSaveJob::saveTag(single, albumX(), true, TagFileReader::read(single.path).snapshot));
        QCOMPARE(leftOutLines(console.lines()), QStringList{leftOutLine(2, single)});
    }
};

SONVALE_TEST_MAIN(TestTagConversion, QGuiApplication)
#include "tst_tag_conversion.moc"
