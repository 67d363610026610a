#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/ImageCodec.h"
#include "platform/qt/QtImageCodec.h"
#include "tags/Id3v23Serializer.h"
#include "tags/TagFileReader.h"
#include "tags/TagSaveJob.h"
#include "tags/TagSaver.h"

#include <QImage>
#include <QtTest>

using namespace Id3Fixture;
Q_DECLARE_METATYPE(Tag)
Q_DECLARE_METATYPE(TagSnapshot)

namespace {

// The frames as one line: "TIT2=A;TRCK=3/12", in the order they are written.
QString describe(const Id3v23Frames &f)
{
    QStringList out;
    const auto add = [&](const char *id, const std::optional<TextValues> &value) {
        if (value)
            out << QLatin1String(id) + QLatin1Char('=') + value->values.join(QLatin1Char('|'));
    };
    const auto position = [](const std::optional<TagPosition> &p) -> std::optional<QString> {
        if (!p)
            return std::nullopt;
        return QString::number(p->part) + (p->total ? QStringLiteral("/%1").arg(*p->total) : QString());
    };
    add("TALB", f.album);
    add("TPE2", f.albumArtist);
    add("TPE1", f.artist);
    add("TIT2", f.title);
    add("TCON", f.genre);
    add("TRCK", position(f.track));
    add("APIC", f.frontCover ? std::optional(f.frontCover->mimeType) : std::nullopt);
    add("TCOM", f.composer);
    add("TPOS", position(f.disc));
    add("TYER", f.year ? std::optional(QString::number(*f.year)) : std::nullopt);
    return out.join(QLatin1Char(';'));
}

FSFile file(const QString &name, const QString &path = QStringLiteral("/music/Live/x.mp3"))
{
    return FSFile{name, QStringLiteral("mp3"), path, FileType::audio, {}};
}

TagSnapshot richOldTag()
{
    TagSnapshot old;
    old.title = QStringLiteral("A");
    old.artist = QStringLiteral("B");
    old.album = QStringLiteral("C");
    old.albumArtist = QStringLiteral("D");
    old.composer = QStringLiteral("E");
    old.genre = TagGenre{17, QStringLiteral("Rock")};
    old.year = 1999;
    old.track = TagPosition{3, 12};
    old.disc = TagPosition{1, 2};
    return old;
}

Tag cleared()
{
    Tag tag;
    tag.title = tag.artist = tag.album = tag.albumArtist = tag.composer = QString();
    tag.year = tag.track = tag.genre = tag.discNumber = QString();
    return tag;
}

} // namespace

class TestTagSaver : public QObject
{
    Q_OBJECT

    TemporaryFolder m_dir;

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void framesFromEditedAndOldValues_data()
    {
        QTest::addColumn<Tag>("edited");
        QTest::addColumn<TagSnapshot>("old");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frames");

        Tag t;
        TagSnapshot withBackCover;
        withBackCover.title = QStringLiteral("A");
        withBackCover.pictures = {{4, QStringLiteral("image/png"), png(2, 2, 0x00ff00)}};
        // A picture of another type is never made the front cover: it stays what it is,
        // among the old tag's other frames.
        QTest::newRow("nothing edited") << Tag() << withBackCover << "x" << "TIT2=A";
        t.genre = QStringLiteral("Rock");
        QTest::newRow("genre left as shown keeps its number")
            << t << richOldTag() << "x" << "TALB=C;TPE2=D;TPE1=B;TIT2=A;TCON=(17)Rock;TRCK=3/12;TCOM=E;TPOS=1/2;TYER=1999";
        t = {};
        QTest::newRow("nothing edited, every old value")
            << Tag() << richOldTag() << "x" << "TALB=C;TPE2=D;TPE1=B;TIT2=A;TCON=(17)Rock;TRCK=3/12;TCOM=E;TPOS=1/2;TYER=1999";
        // Cleared texts are written empty; cleared numbers remove the old values.
        QTest::newRow("every field cleared") << cleared() << richOldTag() << "x" << "TALB=;TPE2=;TPE1=;TIT2=;TCON=;TCOM=";

        t.track = QStringLiteral("5");
        QTest::newRow("edited track drops the total") << t << richOldTag() << "x"
                                                      << "TALB=C;TPE2=D;TPE1=B;TIT2=A;TCON=(17)Rock;TRCK=5;TCOM=E;TPOS=1/2;TYER=1999";
        t = {};
        t.track = QStringLiteral("%TRACKNUMBER%");
        QTest::newRow("track token 01") << t << TagSnapshot() << "01 Intro" << "TRCK=1";
        QTest::newRow("track token 02") << t << TagSnapshot() << "02 Song" << "TRCK=2";
        QTest::newRow("track token, no number") << t << richOldTag() << "Intro"
                                                << "TALB=C;TPE2=D;TPE1=B;TIT2=A;TCON=(17)Rock;TCOM=E;TPOS=1/2;TYER=1999";
        t = {};
        t.track = QStringLiteral("x");
        t.discNumber = QString();
        t.year = QStringLiteral("abc");
        QTest::newRow("numbers that are no numbers remove the old ones")
            << t << richOldTag() << "x" << "TALB=C;TPE2=D;TPE1=B;TIT2=A;TCON=(17)Rock;TCOM=E";
        t = {};
        t.year = QStringLiteral("\uff12\uff10\uff12\uff14");
        t.discNumber = QStringLiteral("\u0663");
        t.track = QStringLiteral("\u0967\u0968");
        QTest::newRow("digits of other scripts") << t << TagSnapshot() << "x" << "TRCK=12;TPOS=3;TYER=2024";

        t = {};
        t.title = QStringLiteral("%DASHBACK%");
        t.artist = QStringLiteral("%dashFront%");
        t.album = QStringLiteral("%folderName% (%fileName%)");
        QTest::newRow("tokens in edited texts") << t << TagSnapshot() << "Artist - Song"
                                                << "TALB=Live (Artist - Song);TPE1=Artist;TIT2=Song";
        QTest::newRow("dash token without a dash") << t << TagSnapshot() << "Song" << "TALB=Live (Song);TPE1=Song;TIT2=";
        TagSnapshot tokenOld;
        tokenOld.title = QStringLiteral("%fileName%");
        QTest::newRow("tokens in old values") << Tag() << tokenOld << "Track" << "TIT2=Track";

        t = {};
        t.genre = QStringLiteral("Rock");
        TagSnapshot metal;
        metal.genre = TagGenre{9, QStringLiteral("Metal")};
        QTest::newRow("edited genre has no number") << t << metal << "x" << "TCON=Rock";
        // The genre is not a token field.
        t.genre = QStringLiteral("%fileName%");
        QTest::newRow("no tokens in the genre") << t << TagSnapshot() << "x" << "TCON=%fileName%";
        TagSnapshot numberOnly;
        numberOnly.title = QStringLiteral("T");
        numberOnly.genre = TagGenre{250, std::nullopt};
        QTest::newRow("old genre without description or frame is dropped") << Tag() << numberOnly << "x" << "TIT2=T";
        QTest::newRow("nothing at all") << Tag() << TagSnapshot() << "x" << "";
    }
    void framesFromEditedAndOldValues()
    {
        QFETCH(Tag, edited);
        QFETCH(TagSnapshot, old);
        QFETCH(QString, name);
        QFETCH(QString, frames);
        QCOMPARE(describe(TagSaver::buildFrames(file(name), TagSaver::prepare(edited), old)), frames);
    }

    void frontCover()
    {
        const QByteArray red = jpeg(8, 8, 0xff0000);
        TagSnapshot old;
        old.pictures = {{0, QStringLiteral("image/png"), png(2, 2, 0x000000)},
                        {3, QStringLiteral("image/jpeg"), red},
                        {4, QStringLiteral("image/png"), png(2, 2, 0xffffff)}};

        // A JPEG chosen by the user goes in as it is.
        Tag edited;
        edited.albumArt = jpeg(8, 8, 0x00ff00);
        auto f = TagSaver::buildFrames(file("x"), TagSaver::prepare(edited), old);
        QCOMPARE(f.frontCover, (EncodedPicture{QStringLiteral("image/jpeg"), *edited.albumArt}));

        // No choice, or the picture the file already shows: the old front cover as it was.
        f = TagSaver::buildFrames(file("x"), TagSaver::prepare(Tag()), old);
        QCOMPARE(f.frontCover, (EncodedPicture{QStringLiteral("image/jpeg"), red}));
        edited.albumArt = red;
        QCOMPARE(TagSaver::buildFrames(file("x"), TagSaver::prepare(edited), old).frontCover, f.frontCover);

        // A choice that does not decode counts as none.
        edited.albumArt = QByteArray("not an image");
        QCOMPARE(TagSaver::buildFrames(file("x"), TagSaver::prepare(edited), old).frontCover, f.frontCover);
        TagSnapshot undecodable;
        undecodable.pictures = {{4, QStringLiteral("image/png"), QByteArray("broken")}};
        QVERIFY(!TagSaver::buildFrames(file("x"), TagSaver::prepare(edited), undecodable).frontCover);
        QVERIFY(!TagSaver::buildFrames(file("x"), TagSaver::prepare(Tag()), TagSnapshot()).frontCover);
    }

    void jpegAtFullQualityWhenPngFails()
    {
        int quality = -1;
        ImageCodec::install({[](const QByteArray &) { return true; },
                             [](const QByteArray &) { return std::optional<QByteArray>(); },
                             [&quality](const QByteArray &, int q) {
                                 quality = q;
                                 return std::optional<QByteArray>("JPEG");
                             }});
        const auto picture = TagSaver::attachedPictureFrame(QByteArray("anything"));
        QtImageCodec::install();
        QCOMPARE(picture, (EncodedPicture{QStringLiteral("image/jpeg"), QByteArray("JPEG")}));
        QCOMPARE(quality, 100);
    }

    void saveReplacesTheTagAndKeepsTheAudio()
    {
        const QString path = m_dir.filePath(QStringLiteral("Song.mp3"));
        const QByteArray audio = mpegAudio(20) + QByteArray("TAG").leftJustified(128, '\0');
        const QByteArray oldTag = tag(4, frame(4, "TIT2", latin1("A")) + frame(4, "COMM", QByteArray("\0eng\0note", 9))
                                             + frame(4, "APIC", picture(4, 4, png(2, 2, 0x00ff00))),
                                      0, 700);
        QVERIFY(write(path, oldTag + audio));
        const auto read = TagFileReader::read(path);
        QCOMPARE(read.kind, TagFileReader::Result::Kind::tagged);

        ConsoleCapture console;
        QVERIFY(TagSaveJob::saveTag(file(QStringLiteral("Song"), path), Tag(), true, read.snapshot));
        QCOMPARE(console.lines(), QStringList{QStringLiteral("Attempting to save tag data...")});
        Id3v23Frames expected;
        expected.kept.title = TagFrame{"TIT2", 0, latin1("A"), {}, -1}; // left as it was
        const QByteArray back = picture(4, 4, png(2, 2, 0x00ff00));
        const qsizetype head = back.size() - png(2, 2, 0x00ff00).size();
        expected.otherFrames = {{"COMM", 0, QByteArray("\0eng\0note", 9), {}, -1},
                                {"APIC", 0, back.left(head), png(2, 2, 0x00ff00), 4}};
        // The new tag fits into the old one's room, padding and all: the audio stays put.
        const QByteArray rendered = Id3v23Serializer::render(expected).bytes;
        const QByteArray frames = rendered.mid(10, rendered.size() - 10 - Id3v23Serializer::kPaddingSize);
        QCOMPARE(Id3Fixture::read(path).toHex(), (tag(3, frames, 0, int(oldTag.size() - 10 - frames.size())) + audio).toHex());
    }

    // A file that is not there is refused once: no empty tag is tried first, and no file
    // is made.
    void missingFileIsRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("gone.mp3"));
        ConsoleCapture console;
        Tag edited;
        edited.title = QStringLiteral("T");
        QVERIFY(!TagSaveJob::saveTag(file(QStringLiteral("gone"), path), edited, true, TagSnapshot()));
        const QStringList lines = console.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Attempting to save tag data..."));
        QVERIFY(lines[1].startsWith(QStringLiteral("Error occurred while saving tag: \n")));
        QVERIFY(lines[1].contains(QStringLiteral("“gone.mp3”")));
        QVERIFY(!QFile::exists(path));
    }

    // A tag without any frame is refused before the file is touched: no empty tag is
    // written first and the file keeps what it had.
    void refusedTagLeavesTheFileAlone()
    {
        const QString path = m_dir.filePath(QStringLiteral("Keep.mp3"));
        const QByteArray bytes = tag(3, frame(3, "COMM", QByteArray("\0eng\0kept", 9))) + mpegAudio();
        QVERIFY(write(path, bytes));
        ConsoleCapture console;
        QVERIFY(!TagSaveJob::saveTag(file(QStringLiteral("Keep"), path), Tag(), true, TagSnapshot()));
        QCOMPARE(console.lines().size(), 2);
        QVERIFY(console.lines()[1].startsWith(QStringLiteral("Error occurred while saving tag: \n")));
        QCOMPARE(Id3Fixture::read(path), bytes);
    }

    void emptyTagForAnUntaggedFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("Bare.mp3"));
        QVERIFY(write(path, mpegAudio()));
        ConsoleCapture console;
        const auto created = TagSaveJob::createNewTag(file(QStringLiteral("Bare"), path));
        QVERIFY(created);
        QCOMPARE(created->title, QString());
        QCOMPARE(console.lines(), QStringList{QStringLiteral("Attempting to create new tag...")});
        QCOMPARE(Id3Fixture::read(path).toHex(),
                 (QByteArray::fromHex("4944330300000000100F5449543200000005000001FFFE0000") + QByteArray(2048, '\0') + mpegAudio())
                     .toHex());

        console.clear();
        QVERIFY(!TagSaveJob::createNewTag(file(QStringLiteral("None"), m_dir.filePath(QStringLiteral("none.mp3")))));
        QCOMPARE(console.lines().size(), 2);
        QVERIFY(console.lines()[1].startsWith(QStringLiteral("Error occurred while initializing tag: \n")));
    }
};

SONVALE_TEST_MAIN(TestTagSaver, QGuiApplication)
#include "tst_tag_saver.moc"
