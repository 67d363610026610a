#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "platform/qt/QtImageCodec.h"
#include "tags/Id3v23Serializer.h"
#include "tags/TagFileReader.h"
#include "tags/TagFileWriter.h"
#include "tags/TagJournal.h"
#include "tags/TagSaveBatch.h"
#include "tags/TagSaver.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Id3Fixture;

namespace {

// A small disk: every byte a save writes into a new version takes room, and room comes
// back when a new version is dropped or an original replaced. Writes past the end of
// the room stop there with the volume's error, as a full disk's do.
class SmallVolume : public TagFileWriter::Room
{
public:
    explicit SmallVolume(qint64 room, int error = ENOSPC) : m_room(room), m_error(error) { TagFileWriter::setRoom(this); }
    ~SmallVolume() override { TagFileWriter::setRoom(nullptr); }

    qint64 take(const QString &path, qint64 bytes, int *error) override
    {
        std::function<void()> hook;
        {
            const std::lock_guard lock(m_mutex);
            if (const auto it = m_hooks.find(path); it != m_hooks.end()) {
                hook = std::move(it->second);
                m_hooks.erase(it);
            }
        }
        if (hook)
            hook();
        const std::lock_guard lock(m_mutex);
        const qint64 granted = std::min(bytes, m_room);
        m_room -= granted;
        if (granted < bytes)
            *error = m_error;
        return granted;
    }
    void giveBack(qint64 bytes) override
    {
        const std::lock_guard lock(m_mutex);
        m_room += bytes;
    }
    qint64 room() const
    {
        const std::lock_guard lock(m_mutex);
        return m_room;
    }
    // Runs once, on the saving thread, when the save of that file first writes.
    void meanwhile(const QString &path, std::function<void()> hook)
    {
        const std::lock_guard lock(m_mutex);
        m_hooks[path] = std::move(hook);
    }

private:
    mutable std::mutex m_mutex;
    qint64 m_room;
    const int m_error;
    std::map<QString, std::function<void()>> m_hooks;
};

struct Outcome
{
    QList<FSFile> notWritten;
    int filesDone = 0;
};

const QString kAttempt = QStringLiteral("Attempting to save tag data...");
const QString kNoRoom = QStringLiteral("there isn’t enough space");

} // namespace

// A save that fails, whatever the fault, leaves the file byte for byte as it was and
// nothing beside it; the failure is named. A batch on a nearly full disk completes
// where each file alone fits.
class TestTagSaveFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryFolder> m_dir;
    QList<FSFile> m_files;
    QList<QByteArray> m_old;      // each file's bytes before the save
    QList<QByteArray> m_new;      // and after a save of the edit
    QList<TagSnapshot> m_read;
    Tag m_edit;

    QList<qint64> m_room;         // each file's old tag, the room a tag written in place has

    // Tagged files as a user has them: title, album, track and a front cover. The new
    // tag fits into the old one's padding unless that is too small; then each file is
    // saved as a new file.
    void makeFiles(int count, int padding = 100)
    {
        m_dir = std::make_unique<TemporaryFolder>();
        m_files.clear();
        m_old.clear();
        m_new.clear();
        m_read.clear();
        m_room.clear();
        m_edit = Tag();
        m_edit.album = QStringLiteral("X");
        const TagSaver::PreparedTag prepared = TagSaver::prepare(m_edit);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Track %1").arg(i + 1);
            const QString path = m_dir->filePath(name + QStringLiteral(".mp3"));
            const QByteArray audio = mpegAudio(40 + i);
            const QByteArray bytes = tag(3,
                                         frame(3, "TIT2", latin1(name.toLatin1())) + frame(3, "TALB", latin1("Old"))
                                             + frame(3, "TRCK", latin1(QByteArray::number(i + 1)))
                                             + frame(3, "APIC", picture(3, 3, png(8, 8, 0x3366cc))),
                                         0, padding)
                + audio;
            QVERIFY(write(path, bytes));
            const FSFile file{name, QStringLiteral("mp3"), path, FileType::audio, {}};
            const TagFileReader::Result read = TagFileReader::read(path);
            QCOMPARE(read.kind, TagFileReader::Result::Kind::tagged);
            m_files << file;
            m_old << bytes;
            m_read << read.snapshot;
            m_room << bytes.size() - audio.size();
            // In place, the new frames take the old tag's room, padding and all.
            const QByteArray rendered = Id3v23Serializer::render(TagSaver::buildFrames(file, prepared, read.snapshot)).bytes;
            const QByteArray frames = rendered.mid(10, rendered.size() - 10 - Id3v23Serializer::kPaddingSize);
            const qint64 room = m_room.last();
            m_new << (10 + frames.size() <= room ? tag(3, frames, 0, int(room - 10 - frames.size())) : rendered) + audio;
        }
    }

    qint64 largestNewFile() const
    {
        qint64 largest = 0;
        for (const QByteArray &bytes : m_new)
            largest = std::max(largest, qint64(bytes.size()));
        return largest;
    }

    // The room one save in place takes, a little more than its journal: the file's
    // path, the old tag and the new one of the same size, the digest of what follows
    // the tag, a header and a checksum.
    qint64 largestJournal() const
    {
        qint64 largest = 0;
        for (int i = 0; i < m_files.size(); ++i)
            largest = std::max(largest, 2 * m_room[i] + QFile::encodeName(m_files[i].path).size() + 200);
        return largest;
    }

    // The batch the editor runs, all files at once on the thread pool.
    Outcome saveAll()
    {
        QList<std::pair<FSFile, TagSnapshot>> entries;
        for (int i = 0; i < m_files.size(); ++i)
            entries.append({m_files[i], m_read[i]});
        auto done = std::make_shared<QSemaphore>();
        auto outcome = std::make_shared<Outcome>();
        auto filesDone = std::make_shared<std::atomic<int>>(0);
        TagSaveBatch::Callbacks callbacks;
        callbacks.fileDone = [filesDone] { ++*filesDone; };
        callbacks.finished = [done, outcome, filesDone](QList<FSFile> notWritten) {
            outcome->notWritten = std::move(notWritten);
            outcome->filesDone = *filesDone;
            done->release();
        };
        TagSaveBatch::start(std::move(entries), m_edit, std::move(callbacks));
        if (!done->tryAcquire(1, 120000))
            qFatal("the batch never ended");
        return *outcome;
    }

    // Our new versions beside the files, and our journals.
    QStringList leftBehind() const
    {
        QStringList left = QDir(m_dir->path()).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden | QDir::System);
        if (const QByteArray journals = TagJournal::folder(false); !journals.isEmpty())
            left += QDir(QFile::decodeName(journals)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        return left;
    }

    static int count(const QStringList &lines, const QString &text)
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); }));
    }

private Q_SLOTS:
    void initTestCase() { QtImageCodec::install(); }

    // Eight files saved in parallel on a disk with room for some of their new versions,
    // or of their journals, at once: every file ends either as it was or wholly new,
    // and room comes back.
    void nearlyFullDisk_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<double>("room");   // in new versions of the largest file, or journals
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("written");  // every file, in the end
        QTest::addColumn<int>("attempts");  // per file not written
        QTest::newRow("room for one and a half") << false << 1.5 << ENOSPC << true << 0;
        QTest::newRow("room for exactly one") << false << 1.0 << ENOSPC << true << 0;
        QTest::newRow("room for six") << false << 6.0 << ENOSPC << true << 0;
        QTest::newRow("room for none") << false << 0.6 << ENOSPC << false << 2;
        QTest::newRow("quota for none") << false << 0.3 << EDQUOT << false << 2;
        QTest::newRow("no room at all") << false << 0.0 << ENOSPC << false << 2;
        QTest::newRow("I/O error") << false << 0.0 << EIO << false << 2;
        QTest::newRow("in place, room for one journal") << true << 1.0 << ENOSPC << true << 0;
        QTest::newRow("in place, room for three journals") << true << 3.0 << ENOSPC << true << 0;
        QTest::newRow("in place, room for half a journal") << true << 0.5 << ENOSPC << false << 2;
        QTest::newRow("in place, quota for none") << true << 0.0 << EDQUOT << false << 2;
        QTest::newRow("in place, I/O error") << true << 0.0 << EIO << false << 2;
    }
    void nearlyFullDisk()
    {
        QFETCH(bool, inPlace);
        QFETCH(double, room);
        QFETCH(int, error);
        QFETCH(bool, written);
        QFETCH(int, attempts);
        makeFiles(8, inPlace ? 100 : 0);
        qint64 growth = 0;
        for (int i = 0; i < m_files.size(); ++i) {
            growth += m_new[i].size() - m_old[i].size();
            QCOMPARE(m_new[i].size() == m_old[i].size(), inPlace);
        }
        // Room for one file also after the others have grown.
        const qint64 initial = inPlace ? qint64(room * double(largestJournal()))
                                       : qint64(room * double(largestNewFile())) + (room >= 1.0 ? growth : 0);
        SmallVolume volume(initial, error);
        ConsoleCapture console;
        const Outcome outcome = saveAll();

        QStringList notWritten;
        for (const FSFile &f : outcome.notWritten)
            notWritten << f.name;
        QStringList expectedNotWritten;
        qint64 grown = 0;
        for (int i = 0; i < m_files.size(); ++i) {
            const QByteArray now = read(m_files[i].path);
            QVERIFY2(now == m_old[i] || now == m_new[i], qPrintable(m_files[i].name + QStringLiteral(" is damaged")));
            QCOMPARE(now == m_new[i], written);
            if (now == m_new[i])
                grown += m_new[i].size() - m_old[i].size();
            else
                expectedNotWritten << m_files[i].name;
        }
        QCOMPARE(notWritten, expectedNotWritten);
        QCOMPARE(outcome.filesDone, m_files.size());
        QCOMPARE(leftBehind(), QStringList());
        QCOMPARE(volume.room(), initial - grown); // the room of every dropped version is back

        const QStringList lines = console.lines();
        QVERIFY(!lines.contains(QStringLiteral("Attempting to initialize tag...")));
        if (written) {
            QVERIFY(count(lines, kAttempt) >= m_files.size());
            // A file that found no room at first and was saved when tried again: its
            // first failure is not the outcome, and is not printed.
            QVERIFY2(count(lines, QStringLiteral("Error occurred while saving tag")) == 0, qPrintable(lines.join(u'|')));
        } else {
            QCOMPARE(count(lines, kAttempt), attempts * m_files.size());
            for (const FSFile &f : m_files) {
                QCOMPARE(count(lines, QStringLiteral("Error occurred while saving tag: \n") + QStringLiteral("The file “")
                                          + f.name + QStringLiteral(".mp3”")),
                         attempts);
            }
            if (error != EIO)
                QCOMPARE(count(lines, kNoRoom), attempts * m_files.size());
        }
    }

    // Saves wait on the disk; Qt's own threads stay free meanwhile, since the software
    // scene graph draws each frame on them and would wait for a save to end.
    void savesLeaveQtsThreadsFree()
    {
        makeFiles(4);
        SmallVolume volume(1 << 30);
        std::atomic<int> heldWhileWriting{-1};
        std::atomic<bool> onQtsThread{false};
        for (const FSFile &f : std::as_const(m_files)) {
            volume.meanwhile(f.path, [&] {
                heldWhileWriting = std::max(heldWhileWriting.load(), QThreadPool::globalInstance()->activeThreadCount());
                if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
                    onQtsThread = true;
            });
        }
        const Outcome outcome = saveAll();
        QCOMPARE(outcome.notWritten.size(), 0);
        QCOMPARE(heldWhileWriting.load(), 0);
        QVERIFY(!onQtsThread);
    }

    // A file replaced, removed or written by someone else while its save runs: that
    // save fails and leaves what is there now; it is not tried again, since the old
    // values no longer describe the file. The other files are saved.
    void fileChangedMeanwhile_data()
    {
        QTest::addColumn<int>("padding"); // 0: saved as new files; 100: in place
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        for (const int padding : {0, 100}) {
            const char *way = padding ? "in place, " : "new file, ";
            QTest::addRow("%sreplaced", way) << padding << "replaced" << "changed while it was being saved";
            QTest::addRow("%sremoved", way) << padding << "removed" << "there is no such file";
            QTest::addRow("%swritten in place", way) << padding << "written" << "changed while it was being saved";
            QTest::addRow("%smade a folder", way) << padding << "folder" << "changed while it was being saved";
        }
    }
    void fileChangedMeanwhile()
    {
        QFETCH(int, padding);
        QFETCH(QString, change);
        QFETCH(QString, error);
        makeFiles(3, padding);
        const QString path = m_files[1].path;
        const QByteArray other = tag(3, frame(3, "TIT2", latin1("Someone else's"))) + mpegAudio(3);
        QByteArray expected; // what the file holds after the save; empty when gone
        std::atomic<bool> changed{false};
        SmallVolume volume(qint64(1) << 40);
        volume.meanwhile(path, [&] {
            const QByteArray native = QFile::encodeName(path);
            if (change == QStringLiteral("replaced")) {
                expected = other;
                changed = write(path + QStringLiteral(".other"), other)
                    && ::rename(QFile::encodeName(path + QStringLiteral(".other")).constData(), native.constData()) == 0;
            } else if (change == QStringLiteral("removed")) {
                changed = ::unlink(native.constData()) == 0;
            } else if (change == QStringLiteral("written")) {
                expected = m_old[1] + "more audio";
                QFile file(path);
                changed = file.open(QIODevice::Append) && file.write("more audio") == 10;
            } else {
                changed = ::unlink(native.constData()) == 0 && ::mkdir(native.constData(), 0755) == 0;
            }
        });
        ConsoleCapture console;
        const Outcome outcome = saveAll();

        QVERIFY(changed);
        QCOMPARE(outcome.notWritten.size(), 1);
        QCOMPARE(outcome.notWritten.first().path, path);
        QCOMPARE(read(m_files[0].path), m_new[0]);
        QCOMPARE(read(m_files[2].path), m_new[2]);
        if (change == QStringLiteral("folder"))
            QVERIFY(QFileInfo(path).isDir());
        else if (expected.isEmpty())
            QVERIFY(!QFileInfo::exists(path)); // not brought back
        else
            QCOMPARE(read(path), expected);
        QCOMPARE(leftBehind(), QStringList());
        const QStringList lines = console.lines();
        QCOMPARE(count(lines, kAttempt), 3);
        QCOMPARE(count(lines, QStringLiteral("“Track 2.mp3”")), 1);
        QVERIFY2(count(lines, error) == 1, qPrintable(lines.join(u'|')));
    }

    // The new versions of a batch that waits to put them in place stay locked, so that
    // another program's save in that folder leaves them, while a stale one goes; the
    // batch then completes.
    void waitingBatchKeepsItsNewVersions()
    {
        makeFiles(3, 0); // saved by rename
        std::vector<TagFileWriter::PreparedWrite> prepared;
        for (int i = 0; i < 2; ++i) {
            const QByteArray bytes = Id3v23Serializer::render(TagSaver::buildFrames(m_files[i], TagSaver::prepare(m_edit), m_read[i])).bytes;
            prepared.push_back(TagFileWriter::PreparedWrite::prepare(m_files[i].path, bytes, TagFileWriter::Durability::perFile,
                                                                   m_read[i].stamp));
            QVERIFY2(prepared.back().isValid() && !prepared.back().inPlace(), qPrintable(prepared.back().outcome().text));
        }
        const QDir dir(m_dir->path());
        const QStringList waiting = leftBehind().filter(QStringLiteral(".sonvale-tag-"));
        QCOMPARE(waiting.size(), 2);
        const QString stale = dir.filePath(QStringLiteral(".sonvale-tag-Stale123"));
        QVERIFY(write(stale, "half a file"));
        const timespec hourAgo[2] = {{time_t(QDateTime::currentSecsSinceEpoch() - 3600), 0},
                                     {time_t(QDateTime::currentSecsSinceEpoch() - 3600), 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(stale).constData(), hourAgo, 0) == 0);
        // What another program's clean-up asks of each: its lock.
        for (const QString &name : waiting) {
            const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            QVERIFY2(!taken, qPrintable(name));
        }
        // A second save in the same folder meanwhile.
        m_files = {m_files[2]};
        m_read = {m_read[2]};
        const QByteArray third = m_new[2];
        QCOMPARE(saveAll().notWritten.size(), 0);
        QCOMPARE(read(m_files[0].path), third);
        QVERIFY(!QFile::exists(stale));
        QStringList stillWaiting = leftBehind().filter(QStringLiteral(".sonvale-tag-"));
        stillWaiting.sort();
        QStringList expected = waiting;
        expected.sort();
        QCOMPARE(stillWaiting, expected);

        std::vector<TagFileWriter::PreparedWrite *> batch{&prepared[0], &prepared[1]};
        const std::vector<TagFileWriter::Outcome> outcomes = TagFileWriter::commit(batch);
        QCOMPARE(outcomes.size(), size_t(2));
        for (const TagFileWriter::Outcome &outcome : outcomes)
            QCOMPARE(outcome.text, QString());
        QCOMPARE(read(dir.filePath(QStringLiteral("Track 1.mp3"))), m_new[0]);
        QCOMPARE(read(dir.filePath(QStringLiteral("Track 2.mp3"))), m_new[1]);
        QCOMPARE(leftBehind(), QStringList());
    }

    // New versions that a killed save left are removed by the next save into their
    // folder: only ours, and only those older than that save.
    void leftoversOfAKilledSave()
    {
        makeFiles(1);
        const QDir dir(m_dir->path());
        const auto make = [&](const QString &name, qint64 age) {
            const QString path = dir.filePath(name);
            if (!write(path, "half a file"))
                return false;
            const qint64 when = QDateTime::currentSecsSinceEpoch() - age;
            const timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
            return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
        };
        QVERIFY(make(QStringLiteral(".sonvale-tag-Ab3dEf9h"), 3600));
        QVERIFY(make(QStringLiteral(".sonvale-tag-ZZZZZZZZ"), 2));
        QVERIFY(make(QStringLiteral(".sonvale-tag-Newer123"), -60)); // a later save's, as its clock says
        QVERIFY(make(QStringLiteral(".sonvale-tag-short"), 3600));
        QVERIFY(make(QStringLiteral(".sonvale-tag-Ab3dEf9h.mp3"), 3600));
        QVERIFY(make(QStringLiteral(".sonvale-tag-Held5678"), 3600));
        QVERIFY(make(QStringLiteral(".sonvale-tag-Linked12"), 3600));
        QVERIFY(make(QStringLiteral(".sonvale-tag-Others12"), 3600));
        QVERIFY(make(QStringLiteral("sonvale-tag-Visible1"), 3600));
        QVERIFY(QFile::link(QStringLiteral("Track 1.mp3"), dir.filePath(QStringLiteral(".sonvale-tag-Symlink1"))));
        QVERIFY(::link(QFile::encodeName(dir.filePath(QStringLiteral(".sonvale-tag-Linked12"))).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("kept hard link"))).constData()) == 0);
        const bool asRoot = ::geteuid() == 0;
        if (asRoot)
            QVERIFY(::chown(QFile::encodeName(dir.filePath(QStringLiteral(".sonvale-tag-Others12"))).constData(), 4321, 4321) == 0);
        // Another program's save that is still writing its new version holds its lock.
        const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".sonvale-tag-Held5678"))).constData(), O_RDONLY);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        // A folder the save does not write into is not looked at.
        QVERIFY(dir.mkdir(QStringLiteral("elsewhere")));
        QVERIFY(make(QStringLiteral("elsewhere/.sonvale-tag-Elsewher"), 3600));

        const Outcome outcome = saveAll();
        ::close(held);
        QCOMPARE(outcome.notWritten.size(), 0);
        QCOMPARE(read(m_files[0].path), m_new[0]);
        QStringList expected{QStringLiteral(".sonvale-tag-Ab3dEf9h.mp3"), QStringLiteral(".sonvale-tag-Held5678"),
                             QStringLiteral(".sonvale-tag-Linked12"),    QStringLiteral(".sonvale-tag-Newer123"),
                             QStringLiteral(".sonvale-tag-short"),       QStringLiteral(".sonvale-tag-Symlink1")};
        if (asRoot)
            expected << QStringLiteral(".sonvale-tag-Others12");
        expected.sort();
        QStringList left = leftBehind();
        left.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("sonvale-tag-Visible1"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("elsewhere/.sonvale-tag-Elsewher"))));
    }
};

SONVALE_TEST_MAIN(TestTagSaveFaults, QGuiApplication)
#include "tst_tag_save_faults.moc"
