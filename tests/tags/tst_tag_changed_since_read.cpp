#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "tags/TagFileReader.h"
#include "tags/TagJournal.h"
#include "tags/TagSaveBatch.h"
#include "tags/TagSaveJob.h"
#include "tags/TagSaver.h"

#include <QDir>
#include <QtTest>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Id3Fixture;

namespace {

enum class Change { none, contentWithTimesRestored, replacedByRename };

struct stat statOf(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

bool later(const timespec &a, const timespec &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Another program's edit of the title, "Old" to "Alt", after the editor read the file.
// One writes the file where it is and puts its times back; the change time, which no
// program can set, moves all the same (once the clock the system stamps files by has
// passed the last one). The other writes a new file and renames it over the old.
QByteArray changeTitle(const QString &path, Change how)
{
    QByteArray bytes = read(path);
    bytes.replace("Old", "Alt");
    const QByteArray native = QFile::encodeName(path);
    if (how == Change::contentWithTimesRestored) {
        const struct stat before = statOf(path);
        timespec now {};
        do {
            sched_yield();
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        } while (!later(now, before.st_ctim));
        const int fd = ::open(native.constData(), O_WRONLY);
        const bool written = fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
        if (fd >= 0)
            ::close(fd);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        if (!written || ::utimensat(AT_FDCWD, native.constData(), times, 0) != 0)
            return {};
        const struct stat after = statOf(path);
        if (after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
            return {};
    } else if (how == Change::replacedByRename) {
        const QString other = path + QStringLiteral(".other");
        if (!write(other, bytes) || ::rename(QFile::encodeName(other).constData(), native.constData()) != 0)
            return {};
    }
    return bytes;
}

Tag albumX()
{
    Tag tag;
    tag.album = QStringLiteral("X");
    return tag;
}

// What a save leaves beside the user's files or in the journal folder.
QStringList leftBehind(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden);
    const QString journals = QFile::decodeName(TagJournal::folder(false));
    if (!journals.isEmpty())
        names += QDir(journals).entryList(QDir::Files | QDir::Hidden);
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Change)

// A save writes from the values the editor read; when another program (or another
// editor screen) changed the file since, the save refuses it by name instead of
// silently writing the old values back.
class TestTagChangedSinceRead : public QObject
{
    Q_OBJECT

    Mp3Folder m_folder;

    // The old tag's room decides the way of writing: padding to spare lets the new tag
    // be written over the old one; none makes a new file.
    static QByteArray fileBytes(bool inPlace)
    {
        return tag(3, frame(3, "TIT2", latin1("Old")), 0, inPlace ? 4096 : 0) + mpegAudio();
    }

private Q_SLOTS:
    void saveRefusesAFileChangedSinceItsRead_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("inPlace");
        for (const bool inPlace : {true, false}) {
            const char *way = inPlace ? "in place" : "new file";
            QTest::addRow("unchanged, %s", way) << Change::none << inPlace;
            QTest::addRow("content changed, times put back, %s", way) << Change::contentWithTimesRestored << inPlace;
            QTest::addRow("replaced by rename, %s", way) << Change::replacedByRename << inPlace;
        }
    }
    void saveRefusesAFileChangedSinceItsRead()
    {
        QFETCH(Change, change);
        QFETCH(bool, inPlace);
        const FSFile file = m_folder.add(fileBytes(inPlace));
        const TagSnapshot old = TagFileReader::read(file.path).snapshot;
        const QByteArray theirs = changeTitle(file.path, change);
        QVERIFY(!theirs.isEmpty());
        const ino_t inode = statOf(file.path).st_ino;

        ConsoleCapture console;
        const bool saved = TagSaveJob::saveTag(file, albumX(), true, old);
        if (change == Change::none) {
            QVERIFY(saved);
            QCOMPARE(TagFileReader::read(file.path).snapshot.album, QStringLiteral("X"));
            QCOMPARE(statOf(file.path).st_ino == inode, inPlace); // the way the layout takes
        } else {
            QVERIFY(!saved);
            QCOMPARE(read(file.path), theirs);
            // Refused once, not tried again, with the file's name.
            QCOMPARE(console.lines().size(), 2);
            QCOMPARE(console.lines()[1], QStringLiteral("Error occurred while saving tag: \nThe file “%1.mp3” couldn’t be "
                                                        "saved because it changed since it was opened.")
                                             .arg(file.name));
        }
        QCOMPARE(leftBehind(QFileInfo(file.path).path()), QStringList());
    }

    // In a batch only the changed file is refused; the others are written.
    void batchRefusesOnlyTheChangedFile()
    {
        QList<std::pair<FSFile, TagSnapshot>> entries;
        for (const bool inPlace : {true, false, true}) {
            const FSFile file = m_folder.add(fileBytes(inPlace));
            entries.append({file, TagFileReader::read(file.path).snapshot});
        }
        const QByteArray theirs = changeTitle(entries[1].first.path, Change::replacedByRename);
        const QByteArray alsoTheirs = changeTitle(entries[2].first.path, Change::contentWithTimesRestored);
        std::promise<QList<FSFile>> done;
        TagSaveBatch::start(entries, albumX(), {[] {}, [&done](QList<FSFile> notWritten) { done.set_value(std::move(notWritten)); }});
        QCOMPARE(done.get_future().get(), (QList<FSFile>{entries[1].first, entries[2].first}));
        QCOMPARE(TagFileReader::read(entries[0].first.path).snapshot.album, QStringLiteral("X"));
        QCOMPARE(read(entries[1].first.path), theirs);
        QCOMPARE(read(entries[2].first.path), alsoTheirs);
    }

    // An untagged file that another program tagged after the read keeps that tag.
    void emptyTagGoesOnlyIntoTheFileAsRead()
    {
        const FSFile file = m_folder.add(mpegAudio());
        const TagFileReader::Result read = TagFileReader::read(file.path);
        QCOMPARE(read.kind, TagFileReader::Result::Kind::untagged);
        const QByteArray theirs = tag(3, frame(3, "TIT2", latin1("Theirs"))) + mpegAudio();
        const QString other = file.path + QStringLiteral(".other");
        QVERIFY(write(other, theirs));
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file.path).constData()), 0);
        ConsoleCapture console;
        QVERIFY(!TagSaveJob::createNewTag(file, read.stamp));
        QCOMPARE(Id3Fixture::read(file.path), theirs);

        // As read, it gets its tag, and the snapshot the stamp of the file now.
        const FSFile bare = m_folder.add(mpegAudio());
        const auto created = TagSaveJob::createNewTag(bare, TagFileReader::read(bare.path).stamp);
        QVERIFY(created);
        QCOMPARE(created->stamp, TagFileReader::stamp(bare.path));
    }
};

SONVALE_TEST_MAIN(TestTagChangedSinceRead, QGuiApplication)
#include "tst_tag_changed_since_read.moc"
