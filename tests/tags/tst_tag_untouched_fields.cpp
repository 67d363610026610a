#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/qt/QtImageCodec.h"
#include "tags/TagFileReader.h"
#include "tags/TagMerge.h"
#include "tags/TagSaveBatch.h"
#include "tags/TagSaveJob.h"
#include "tags/TagSaver.h"

#include <QtTest>
#include <future>

using namespace Id3Fixture;

namespace {

using TextField = std::optional<QString> Tag::*;

TextField fieldNamed(const QString &name)
{
    static const QHash<QString, TextField> fields{
        {QStringLiteral("year"), &Tag::year},   {QStringLiteral("track"), &Tag::track},
        {QStringLiteral("genre"), &Tag::genre}, {QStringLiteral("discNumber"), &Tag::discNumber},
    };
    return fields.value(name);
}

// The frame of that id in the v2.3 tag of a file's bytes, as "ID flags content";
// empty when there is none.
QByteArray frameOf(const QByteArray &fileBytes, const QByteArray &id)
{
    for (const QByteArray &f : framesOf(fileBytes)) {
        if (f.startsWith(id + ' '))
            return f;
    }
    return {};
}

// What the editor shows for these files before the user types: their merged values.
Tag shownFor(const QList<std::pair<FSFile, TagSnapshot>> &entries)
{
    std::optional<TagTyped> merged;
    for (const auto &[file, snapshot] : entries) {
        const TagTyped values = TagMerge::loadTagTyped(snapshot, file);
        if (!merged)
            merged = values;
        else
            TagMerge::mergeTagValues(*merged, values);
    }
    return Tag::from(*merged);
}

QList<FSFile> saveBatch(const QList<std::pair<FSFile, TagSnapshot>> &entries, const Tag &edited)
{
    std::promise<QList<FSFile>> done;
    TagSaveBatch::start(entries, edited, {[] {}, [&done](QList<FSFile> notWritten) { done.set_value(std::move(notWritten)); }});
    return done.get_future().get();
}

QList<std::pair<FSFile, TagSnapshot>> readAll(const QList<FSFile> &files)
{
    QList<std::pair<FSFile, TagSnapshot>> entries;
    for (const FSFile &file : files)
        entries.append({file, TagFileReader::read(file.path).snapshot});
    return entries;
}

Tag withAlbumX(Tag tag)
{
    tag.album = QStringLiteral("X");
    return tag;
}

} // namespace

// A save changes the fields the user edited and no other: a field left as the editor
// showed it keeps its old frame byte for byte, totals, leading zeros, values that are
// no numbers and every genre included. An edited field is written by its own rule.
class TestTagUntouchedFields : public QObject
{
    Q_OBJECT

    Mp3Folder m_folder;

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    void fieldKeepsItsFrameUnlessEdited_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("oldFrame"); // besides the title, in a tag of that version
        QTest::addColumn<QString>("field");       // typed into by the user; empty: left as shown
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written"); // its v2.3 frame after the save; "ID" alone: none

        const auto left = [](const char *row, int version, const QByteArray &oldFrame, const QByteArray &written) {
            QTest::newRow(row) << version << oldFrame << QString() << QString() << written;
        };
        const auto same = [](const QByteArray &id, const QByteArray &content, quint16 flags = 0) {
            return describeFrame(id, flags, content);
        };
        left("track with its total", 3, frame(3, "TRCK", latin1("1/5")), same("TRCK", latin1("1/5")));
        left("track with a leading zero", 3, frame(3, "TRCK", latin1("03/12")), same("TRCK", latin1("03/12")));
        left("vinyl side", 3, frame(3, "TRCK", latin1("A1")), same("TRCK", latin1("A1")));
        left("disc in words", 3, frame(3, "TPOS", latin1("1 of 2")), same("TPOS", latin1("1 of 2")));
        left("approximate year", 3, frame(3, "TYER", latin1("ca. 1970")), same("TYER", latin1("ca. 1970")));
        left("decade", 3, frame(3, "TYER", latin1("1990s")), same("TYER", latin1("1990s")));
        for (const char *genres : {"(13)(17)", "(52)(53)", "(255)", "(200)"}) {
            QTest::addRow("genre %s", genres) << 3 << frame(3, "TCON", latin1(genres)) << QString() << QString()
                                              << same("TCON", latin1(genres));
        }
        left("status flags and compression", 3, frame(3, "TRCK", qCompress(latin1("1/5")), 0x2080),
             same("TRCK", qCompress(latin1("1/5")), 0x2080));
        // From other versions, in the form v2.3 holds the same frame.
        left("2.4 track in UTF-8", 4, frame(4, "TRCK", utf8(QStringLiteral("1/5"))), same("TRCK", "\x01"_b + u16("1/5", false)));
        left("2.4 genre numbers", 4, frame(4, "TCON", "\x03" "13\0" "17"_b), same("TCON", "\0(13)\0(17)\0"_b));
        // v2.3 has no recording time: its text goes into the year frame, where every
        // v2.3 reader looks for it.
        left("2.4 recording time that is no date", 4, frame(4, "TDRC", latin1("unknown")), same("TYER", "\0unknown\0"_b));
        left("2.2 track", 2, frame(2, "TRK", latin1("1/5")), same("TRCK", latin1("1/5")));
        // A token in an old value is still replaced, and the frame written anew.
        left("token in an old value", 3, frame(3, "TPE1", latin1("%DASHBACK%"), 0x2000), same("TPE1", "\x01\xFF\xFE\0\0"_b));

        const auto typed = [](const char *row, const QByteArray &oldFrame, const char *field, const char *text,
                              const QByteArray &written) {
            QTest::newRow(row) << 3 << oldFrame << QString::fromLatin1(field) << QString::fromLatin1(text) << written;
        };
        typed("track edited: its part alone", frame(3, "TRCK", latin1("1/5")), "track", "4", describeFrame("TRCK", 0, "\0" "4\0"_b));
        typed("track typed as shown", frame(3, "TRCK", latin1("03/12")), "track", "3", describeFrame("TRCK", 0, latin1("03/12")));
        typed("genre edited", frame(3, "TCON", latin1("(13)(17)")), "genre", "Rock", describeFrame("TCON", 0, "\0Rock\0"_b));
        typed("year edited", frame(3, "TYER", latin1("ca. 1970")), "year", "1971", describeFrame("TYER", 0, "\0" "1971\0"_b));
        typed("disc cleared", frame(3, "TPOS", latin1("1 of 2")), "discNumber", "", "TPOS");
    }
    void fieldKeepsItsFrameUnlessEdited()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, oldFrame);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        const QByteArray id = written.left(4);
        const QByteArray bytes =
            tag(version, frame(version, version == 2 ? "TT2" : "TIT2", latin1("Low Tide")) + oldFrame, 0, 64) + mpegAudio();

        // One file, the same with a new cover, and a batch of two such files.
        for (const int mode : {0, 1, 2}) {
            QList<FSFile> files{m_folder.add(bytes)};
            if (mode == 2)
                files << m_folder.add(bytes);
            const auto entries = readAll(files);
            Tag edited = withAlbumX(shownFor(entries));
            if (!field.isEmpty())
                edited.*fieldNamed(field) = typed;
            if (mode == 1)
                edited.albumArt = png(3, 3, 0x204080);
            if (mode == 2)
                QCOMPARE(saveBatch(entries, edited), QList<FSFile>());
            else
                QVERIFY(TagSaveJob::saveTag(files[0], edited, true, entries[0].second));
            for (const FSFile &file : files) {
                const QByteArray now = read(file.path);
                QCOMPARE(frameOf(now, id), written.size() > 4 ? written : QByteArray());
                QCOMPARE(frameOf(now, "TALB"), describeFrame("TALB", 0, "\x01"_b + u16(QStringLiteral("X"))));
                QVERIFY(now.endsWith(mpegAudio()));
            }
            // Saved again as the editor then shows it, the file stays byte for byte.
            if (mode == 0) {
                const QByteArray before = read(files[0].path);
                const auto again = readAll(files);
                QVERIFY(TagSaveJob::saveTag(files[0], shownFor(again), true, again[0].second));
                QCOMPARE(read(files[0].path), before);
            }
        }
    }

    // In a batch, a field the files disagree on shows none and is left as each file
    // has it; one they agree on by its number ("03/12" and "3/10" show 3) likewise.
    void batchKeepsEachFilesOwnFrames()
    {
        const QList<QList<QByteArray>> layouts{
            {frame(3, "TRCK", latin1("03/12")), frame(3, "TPOS", latin1("1/2")), frame(3, "TCON", latin1("(13)(17)")),
             frame(3, "TYER", latin1("ca. 1970"))},
            {frame(3, "TRCK", latin1("3/10")), frame(3, "TPOS", latin1("1 of 2")), frame(3, "TCON", latin1("(52)(53)")),
             frame(3, "TYER", latin1("1990"))},
            {frame(4, "TRCK", latin1("3")), frame(4, "TCON", latin1("(255)")), frame(4, "TDRC", latin1("1990s"))},
        };
        QList<FSFile> files;
        for (const QList<QByteArray> &frames : layouts) {
            const int version = frames.size() == 3 ? 4 : 3; // the last one is a v2.4 tag
            files << m_folder.add(tag(version, frame(version, "TIT2", latin1("T")) + frames.join(), 0, 64) + mpegAudio());
        }
        const auto entries = readAll(files);
        const Tag shown = shownFor(entries);
        QCOMPARE(shown.track, QStringLiteral("3"));
        QVERIFY(!shown.discNumber && !shown.genre && !shown.year);

        QCOMPARE(saveBatch(entries, withAlbumX(shown)), QList<FSFile>());
        const QList<QList<QByteArray>> expected{
            {describeFrame("TRCK", 0, latin1("03/12")), describeFrame("TPOS", 0, latin1("1/2")),
             describeFrame("TCON", 0, latin1("(13)(17)")), describeFrame("TYER", 0, latin1("ca. 1970"))},
            {describeFrame("TRCK", 0, latin1("3/10")), describeFrame("TPOS", 0, latin1("1 of 2")),
             describeFrame("TCON", 0, latin1("(52)(53)")), describeFrame("TYER", 0, latin1("1990"))},
            {describeFrame("TRCK", 0, latin1("3")), describeFrame("TCON", 0, latin1("(255)")),
             describeFrame("TYER", 0, "\0" "1990s\0"_b)},
        };
        for (int i = 0; i < files.size(); ++i) {
            const QByteArray now = read(files[i].path);
            for (const QByteArray &f : expected[i])
                QCOMPARE(frameOf(now, f.left(4)), f);
        }
    }
};

SONVALE_TEST_MAIN(TestTagUntouchedFields, QGuiApplication)
#include "tst_tag_untouched_fields.moc"
