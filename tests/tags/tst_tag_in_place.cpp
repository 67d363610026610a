#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "model/FSFile.h"
#include "tags/TagFileWriter.h"
#include "tags/TagJournal.h"
#include "tags/TagRecoveryNotices.h"
#include "tags/TagSaveBatch.h"
#include "tags/TagFileReader.h"
#include "tags/TagSaveJob.h"
#include "tags/TagSaver.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Id3Fixture;
using TagFileWriter::Step;

Q_DECLARE_METATYPE(TagFileWriter::Step)

namespace {

struct Stat
{
    bool ok = false;
    struct stat st {};
};

Stat statOf(const QString &path)
{
    Stat s;
    s.ok = ::lstat(QFile::encodeName(path).constData(), &s.st) == 0;
    return s;
}

QString journalFolder()
{
    return QFile::decodeName(TagJournal::folder(false));
}

QStringList journals()
{
    const QString folder = journalFolder();
    return folder.isEmpty() ? QStringList() : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Stops the writer at one step, as a kill there would; every later step of any file
// stops too, since a killed process takes no further step.
struct Kill
{
    explicit Kill(Step at)
    {
        TagFileWriter::setStepHook([this, at](Step step, const QString &) {
            if (step == at)
                killed = true;
            return killed ? TagFileWriter::kStopHere : 0;
        });
    }
    ~Kill() { TagFileWriter::setStepHook(nullptr); }
    std::atomic<bool> killed{false};
};

} // namespace

// A new tag that fits into the old tag's room is written over it: the audio stays
// where it is and the file stays the same file. Behind the journal, a save killed at
// any step leaves each file, once recovered, wholly old or wholly new.
class TestTagInPlace : public QObject
{
    Q_OBJECT

    TemporaryFolder m_dir;
    const QByteArray m_audio = mpegAudio(40);
    const QByteArray m_newFrames = frame(3, "TIT2", latin1("New title")) + frame(3, "TALB", latin1("New album"));
    // The old tag's frames fill most of its room, so that a write cut in the middle
    // leaves bytes of both.
    const QByteArray m_oldFrames = frame(3, "TIT2", latin1("Old title")) + frame(3, "TXXX", latin1("note") + '\0' + QByteArray(400, 'o'));

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray newTag() const { return tag(3, m_newFrames, 0, 2048); } // as the serializer makes it
    QByteArray oldFile(int padding = 200) const { return tag(3, m_oldFrames, 0, padding) + m_audio; }
    qsizetype oldRoom(int padding = 200) const { return 10 + m_oldFrames.size() + padding; }
    // The new tag's frames with the padding that fills the old tag's room.
    QByteArray inRoom(qsizetype room) const
    {
        return tag(3, m_newFrames, 0, int(room - 10 - m_newFrames.size())) + m_audio;
    }
    QByteArray newFile() const { return inRoom(oldRoom()); }

    QStringList temporaries() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden | QDir::System);
    }

private Q_SLOTS:
    void cleanup()
    {
        TagFileWriter::setStepHook(nullptr);
        QCOMPARE(journals(), QStringList());
        QCOMPARE(temporaries(), QStringList());
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot))
            QFile::remove(path(name));
    }

    // In place where the new frames fit the old tag's room; otherwise a new file, whose
    // tag has the usual padding.
    void whereTheTagFits_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("inPlace");
        const QByteArray audio = m_audio;
        QTest::newRow("room to spare") << oldFile() << newFile() << true;
        const QByteArray sameSize = frame(3, "TIT2", latin1("Old title")) + frame(3, "TALB", latin1("Old album"));
        QTest::newRow("exactly the room") << tag(3, sameSize, 0, 0) + audio << tag(3, m_newFrames, 0, 0) + audio << true;
        const QByteArray shorter = frame(3, "TXXX", QByteArray(m_newFrames.size() - 11, 'x'));
        QTest::newRow("one byte short") << tag(3, shorter, 0, 0) + audio << newTag() + audio << false;
        const QByteArray v1 = QByteArray("TAG").leftJustified(128, 'v');
        QTest::newRow("ID3v1 at the end") << oldFile() + v1 << newFile() + v1 << true;
        QByteArray footer = tag(4, frame(4, "TIT2", utf8(QStringLiteral("Old"))), 0x10, 300);
        footer += QByteArray("3DI\x04\x00\x10", 6) + footer.mid(6, 4);
        QTest::newRow("2.4 with footer") << footer + audio << inRoom(footer.size()) << true;
        const QByteArray v22 = tag(2, frame(2, "TT2", latin1("Old")), 0, 300);
        QTest::newRow("2.2") << v22 + audio << inRoom(v22.size()) << true;
        QTest::newRow("untagged") << audio << newTag() + audio << false;
        QTest::newRow("smaller room") << tag(3, frame(3, "TIT2", latin1("Old")), 0, 0) + audio << newTag() + audio << false;
        // Rewritten, so that the room goes back to the disk.
        QTest::newRow("far more room") << oldFile(2 << 20) << newTag() + audio << false;
    }
    void whereTheTagFits()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, inPlace);
        const QString file = path(QStringLiteral("a.mp3"));
        QVERIFY(write(file, before));
        const Stat was = statOf(file);
        TagFileWriter::PreparedWrite prepared = TagFileWriter::PreparedWrite::prepare(file, newTag(), TagFileWriter::Durability::perFile);
        QCOMPARE(prepared.outcome().text, QString());
        QCOMPARE(prepared.inPlace(), inPlace);
        QCOMPARE(read(file), before); // nothing written into the file before the commit
        QCOMPARE(TagFileWriter::commit({&prepared}).front().text, QString());
        QCOMPARE(read(file).toHex(), after.toHex());
        QCOMPARE(statOf(file).st.st_ino == was.st.st_ino, inPlace);
    }

    // Written in place, the file keeps every name, its owner, mode and attributes; a
    // file that a write would change otherwise (another name that would see the new
    // tag, set-user-ID bits a write clears) gets a new file as before.
    void sameFileForEveryName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("symbolic link") << "symlink" << true;
        QTest::newRow("attributes and mode") << "attributes" << true;
        QTest::newRow("hard link") << "hardlink" << false;
        QTest::newRow("set-user-ID") << "setuid" << false;
    }
    void sameFileForEveryName()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inPlace);
        const QString file = path(QStringLiteral("b.mp3"));
        const QString other = path(QStringLiteral("other name.mp3"));
        const QByteArray native = QFile::encodeName(file);
        QVERIFY(write(file, oldFile()));
        QString saved = file;
        mode_t mode = 0644;
        if (kind == QStringLiteral("symlink")) {
            QVERIFY(QFile::link(QStringLiteral("b.mp3"), other));
            saved = other;
        } else if (kind == QStringLiteral("attributes")) {
            mode = 0604;
            if (::setxattr(native.constData(), "user.sonvale.rating", "5", 1, 0) != 0)
                QSKIP("this file system keeps no user attributes");
        } else if (kind == QStringLiteral("hardlink")) {
            QVERIFY(::link(native.constData(), QFile::encodeName(other).constData()) == 0);
        } else {
            mode = 04755;
        }
        QVERIFY(::chmod(native.constData(), mode) == 0);
        const Stat was = statOf(file);

        QCOMPARE(TagFileWriter::replaceTag(saved, newTag()), QString());
        const Stat now = statOf(file);
        QCOMPARE(read(file), inPlace ? newFile() : newTag() + m_audio);
        QCOMPARE(now.st.st_ino == was.st.st_ino, inPlace);
        QCOMPARE(now.st.st_mode & 07777, mode);
        QCOMPARE(now.st.st_uid, was.st.st_uid);
        if (kind == QStringLiteral("symlink"))
            QVERIFY(QFileInfo(other).isSymLink());
        if (kind == QStringLiteral("hardlink"))
            QCOMPARE(read(other), oldFile()); // that name keeps the file it had, as before
        if (kind == QStringLiteral("attributes")) {
            char value[8] = {};
            QCOMPARE(::getxattr(native.constData(), "user.sonvale.rating", value, sizeof value), ssize_t(1));
            QCOMPARE(value[0], '5');
        }
        QFile::remove(other);
    }

    // A kill at each step of a write in place, then the recovery of the next start:
    // the file is wholly old until the new bytes are all in it, wholly new from then on.
    void killedAtAnyStep_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("cutJournal"); // the kill came while the journal was written
        QTest::addColumn<bool>("endsNew");
        QTest::addColumn<int>("restored");
        QTest::addColumn<int>("completed");
        QTest::newRow("writing the journal") << Step::journalWritten << true << false << 0 << 0;
        QTest::newRow("journal written") << Step::journalWritten << false << false << 0 << 0;
        QTest::newRow("journal on disk") << Step::journalFlushed << false << false << 0 << 0;
        QTest::newRow("half the tag written") << Step::halfWritten << false << false << 1 << 0;
        QTest::newRow("tag written") << Step::written << false << true << 0 << 1;
        QTest::newRow("tag on disk") << Step::flushed << false << true << 0 << 1;
    }
    void killedAtAnyStep()
    {
        QFETCH(Step, step);
        QFETCH(bool, cutJournal);
        QFETCH(bool, endsNew);
        QFETCH(int, restored);
        QFETCH(int, completed);
        const QString file = path(QStringLiteral("c.mp3"));
        QVERIFY(write(file, oldFile()));
        {
            Kill kill(step);
            QVERIFY(!TagFileWriter::replaceTag(file, newTag()).isEmpty());
        }
        QCOMPARE(journals().size(), 1);
        if (step == Step::halfWritten) {
            const QByteArray torn = read(file);
            QVERIFY(torn != oldFile() && torn != newFile());
        }
        if (cutJournal) {
            QFile journal(journalFolder() + QLatin1Char('/') + journals().first());
            QVERIFY(journal.resize(journal.size() / 2));
        }

        ConsoleCapture console;
        const TagJournal::Recovery done = TagJournal::recover();
        QCOMPARE(read(file), endsNew ? newFile() : oldFile());
        QCOMPARE(done.restored, restored);
        QCOMPARE(done.completed, completed);
        QCOMPARE(done.untouched, 1 - restored - completed);
        QCOMPARE(done.notApplied + done.kept, 0);
        QCOMPARE(journals(), QStringList());
        QCOMPARE(console.lines().size(), restored);
        if (restored)
            QVERIFY(console.lines().first().contains(QStringLiteral("“c.mp3”")));
        // Done once: a second recovery finds nothing.
        const TagJournal::Recovery again = TagJournal::recover();
        QCOMPARE(again.restored + again.completed + again.untouched, 0);
    }

    // A kill in the middle of a batch, whatever step each file had reached: every file
    // recovers to wholly old or wholly new, and the next save completes them all.
    void killedInABatch_data()
    {
        QTest::addColumn<Step>("step");
        QTest::newRow("journals written") << Step::journalWritten;
        QTest::newRow("first file half written") << Step::halfWritten;
        QTest::newRow("first file written") << Step::written;
        QTest::newRow("first file on disk") << Step::flushed;
    }
    void killedInABatch()
    {
        QFETCH(Step, step);
        QList<QString> files;
        std::vector<TagFileWriter::PreparedWrite> prepared;
        {
            Kill kill(step);
            for (int i = 0; i < 4; ++i) {
                files << path(QStringLiteral("batch %1.mp3").arg(i));
                QVERIFY(write(files.last(), oldFile()));
                prepared.push_back(TagFileWriter::PreparedWrite::prepare(files.last(), newTag(), TagFileWriter::Durability::perFile));
            }
            std::vector<TagFileWriter::PreparedWrite *> batch;
            for (auto &r : prepared)
                batch.push_back(&r);
            TagFileWriter::commit(batch);
            QVERIFY(kill.killed);
        }
        prepared.clear(); // a killed process drops nothing more
        QVERIFY(!journals().isEmpty());
        TagJournal::recover();
        QCOMPARE(journals(), QStringList());
        for (const QString &file : std::as_const(files)) {
            const QByteArray now = read(file);
            QVERIFY2(now == oldFile() || now == newFile(), qPrintable(file));
            QCOMPARE(TagFileWriter::replaceTag(file, newTag()), QString());
            QCOMPARE(read(file), newFile());
        }
    }

    // A journal finds its file by what it holds, wherever it still is: at its path
    // under another inode (copied over itself, a FAT volume mounted again), or renamed
    // in its folder. A file someone else wrote since stays as it is now, and the
    // journal goes. One whose file is not found (removed, its folder or volume not
    // there) is kept and tried again, and the user told once.
    void journalOfAChangedFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("restored");
        QTest::addColumn<int>("notApplied");
        QTest::newRow("replaced by another tag") << "replaced" << 0 << 1;
        QTest::newRow("replaced by a copy of itself") << "copy" << 1 << 0;
        QTest::newRow("renamed in its folder") << "renamed" << 1 << 0;
        QTest::newRow("renamed, another file in its place") << "renamedOver" << 1 << 0;
        QTest::newRow("tag written by another program") << "written" << 0 << 1;
        QTest::newRow("grown") << "grown" << 0 << 1;
        // Kept until it is back: then mended, also under a new inode.
        QTest::newRow("removed") << "removed" << 0 << 0;
        QTest::newRow("folder not there") << "unmounted" << 0 << 0;
        QTest::newRow("volume root not there") << "emptyMountPoint" << 0 << 0;
    }
    void journalOfAChangedFile()
    {
        QFETCH(QString, change);
        QFETCH(int, restored);
        QFETCH(int, notApplied);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("volume")));
        const QString file = path(QStringLiteral("volume/d.mp3"));
        QVERIFY(write(file, oldFile()));
        {
            Kill kill(Step::halfWritten);
            QVERIFY(!TagFileWriter::replaceTag(file, newTag()).isEmpty());
        }
        const QByteArray torn = read(file);
        QByteArray expected = torn;
        QString where = file; // where the file is after the change
        const QString other = path(QStringLiteral("volume/other.mp3"));
        const auto move = [](const QString &from, const QString &to) {
            return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        if (change == QStringLiteral("replaced")) {
            expected = oldFile(100); // the same audio after another program's tag
            QVERIFY(write(other, expected) && move(other, file));
        } else if (change == QStringLiteral("copy")) {
            QVERIFY(write(other, torn) && move(other, file));
        } else if (change == QStringLiteral("renamed") || change == QStringLiteral("renamedOver")) {
            where = path(QStringLiteral("volume/d renamed.mp3"));
            QVERIFY(move(file, where));
            if (change == QStringLiteral("renamedOver"))
                QVERIFY(write(file, tag(3, m_oldFrames, 0, 200) + mpegAudio(41)));
        } else if (change == QStringLiteral("written")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(30) && f.write("someone else") == 12);
            expected.replace(30, 12, "someone else");
        } else if (change == QStringLiteral("grown")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append) && f.write("more") == 4);
            expected += "more";
        } else if (change == QStringLiteral("removed") || change == QStringLiteral("emptyMountPoint")) {
            // A volume's root left as an empty folder when it is not mounted.
            QVERIFY(move(file, path(QStringLiteral("away.mp3"))));
            expected.clear();
        } else {
            QVERIFY(QDir(m_dir.path()).rename(QStringLiteral("volume"), QStringLiteral("away")));
            expected.clear();
        }
        const bool kept = restored + notApplied == 0;

        ConsoleCapture console;
        TagRecoveryNotices::instance()->take();
        const TagJournal::Recovery done = TagJournal::recover();
        QCOMPARE(done.restored, restored);
        QCOMPARE(done.notApplied, notApplied);
        QCOMPARE(done.completed + done.untouched + done.damaged, 0);
        QCOMPARE(done.kept, kept ? 1 : 0);
        QCOMPARE(journals().size(), kept ? 1 : 0);
        const QString name = QFileInfo(where).fileName();
        if (restored) {
            expected = oldFile();
            QVERIFY2(console.lines().value(0).contains(QStringLiteral("undone: “%1”").arg(name)), qPrintable(console.lines().join(u'|')));
        } else if (notApplied) {
            QVERIFY2(console.lines().value(0).contains(QStringLiteral("“d.mp3” has changed since")), qPrintable(console.lines().join(u'|')));
        } else {
            QVERIFY2(console.lines().value(0).contains(QStringLiteral("“d.mp3” was not found")), qPrintable(console.lines().join(u'|')));
        }
        const QList<TagJournal::Notice> notices = TagRecoveryNotices::instance()->take();
        QCOMPARE(notices.size(), restored + (kept ? 1 : 0));
        if (!notices.isEmpty()) {
            QCOMPARE(notices.first().kind, kept ? TagJournal::Notice::Kind::notFound : TagJournal::Notice::Kind::restored);
            QCOMPARE(notices.first().name, name);
        }
        if (expected.isEmpty())
            QVERIFY(!QFile::exists(where));
        else
            QCOMPARE(read(where), expected);

        if (kept) {
            // Tried again, and told no more, while it is not there.
            console.clear();
            const TagJournal::Recovery again = TagJournal::recover();
            QCOMPARE(again.kept, 1);
            QCOMPARE(journals().size(), 1);
            QCOMPARE(console.lines(), QStringList());
            QCOMPARE(TagRecoveryNotices::instance()->take().size(), 0);
            // Back again, the torn file is mended; a volume mounted again may give it
            // another inode.
            if (change == QStringLiteral("unmounted")) {
                QVERIFY(QDir(m_dir.path()).rename(QStringLiteral("away"), QStringLiteral("volume")));
            } else {
                QVERIFY(write(other, read(path(QStringLiteral("away.mp3")))) && move(other, file));
                QFile::remove(path(QStringLiteral("away.mp3")));
            }
            QCOMPARE(read(file), torn);
            QCOMPARE(TagJournal::recover().restored, 1);
            QCOMPARE(read(file), oldFile());
            const QList<TagJournal::Notice> back = TagRecoveryNotices::instance()->take();
            QCOMPARE(back.size(), 1);
            QCOMPARE(back.first().kind, TagJournal::Notice::Kind::restored);
        }
        QDir(path(QStringLiteral("volume"))).removeRecursively();
    }

    // A kill after the new bytes were flushed, then another program wrote the tag:
    // recovery leaves that program's bytes, also where they look like a mix of ours.
    // Its file gone, such a journal has nothing left to undo.
    void anotherWriterAfterTheFlush_data()
    {
        QTest::addColumn<QString>("writes");
        QTest::newRow("a mix of the old and new bytes") << "mix";
        QTest::newRow("the old tag back") << "old";
        QTest::newRow("the file removed") << "removed";
    }
    void anotherWriterAfterTheFlush()
    {
        QFETCH(QString, writes);
        const Step step = Step::flushed;
        const QString file = path(QStringLiteral("w.mp3"));
        QVERIFY(write(file, oldFile()));
        {
            Kill kill(step);
            QVERIFY(!TagFileWriter::replaceTag(file, newTag()).isEmpty());
        }
        QCOMPARE(read(file), newFile());
        QCOMPARE(journals().size(), 1);
        // In place, as this program does, from the file as it is now.
        QByteArray now = read(file);
        const QByteArray old = oldFile();
        if (writes == QStringLiteral("mix"))
            now.replace(0, 100, old.left(100)); // the first 100 bytes as they were
        else if (writes == QStringLiteral("old"))
            now = old;
        if (writes == QStringLiteral("removed")) {
            QVERIFY(QFile::remove(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.write(now.left(oldRoom())) == oldRoom());
        }
        ConsoleCapture console;
        TagRecoveryNotices::instance()->take();
        const TagJournal::Recovery done = TagJournal::recover();
        const bool removed = writes == QStringLiteral("removed");
        QCOMPARE(done.restored + done.untouched + done.kept + done.damaged, 0);
        QCOMPARE(done.notApplied, removed ? 0 : 1);
        QCOMPARE(done.completed, removed ? 1 : 0);
        QCOMPARE(journals(), QStringList());
        QCOMPARE(TagRecoveryNotices::instance()->take().size(), 0);
        if (removed) {
            QVERIFY(!QFile::exists(file));
            QCOMPARE(console.lines(), QStringList());
        } else {
            QCOMPARE(read(file), now);
            QVERIFY2(console.lines().value(0).contains(QStringLiteral("“w.mp3” has changed since")), qPrintable(console.lines().join(u'|')));
        }
    }

    // A journal damaged on disk (a byte flipped, cut short) is not taken for a save
    // that never began: it is put aside under another name, never removed, the file
    // is left as it is and the user told which.
    void damagedJournal_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("at"); // a byte's offset; from the end when negative
        QTest::addColumn<bool>("named"); // the file's name can still be read
        QTest::newRow("version flipped") << "flip" << 5 << false;
        QTest::newRow("a byte of the path") << "flip" << 30 << true;
        QTest::newRow("a byte of the old bytes") << "flip" << 400 << true;
        QTest::newRow("a byte of the checksum") << "flip" << -3 << true;
        QTest::newRow("cut to half") << "cut" << 0 << true;
        QTest::newRow("cut to its header") << "cut" << 16 << false;
        QTest::newRow("a note after it") << "append" << 0 << true;
    }
    void damagedJournal()
    {
        QFETCH(QString, damage);
        QFETCH(int, at);
        QFETCH(bool, named);
        const QString file = path(QStringLiteral("j.mp3"));
        QVERIFY(write(file, oldFile()));
        {
            Kill kill(Step::halfWritten);
            QVERIFY(!TagFileWriter::replaceTag(file, newTag()).isEmpty());
        }
        const QByteArray torn = read(file);
        QCOMPARE(journals().size(), 1);
        const QString journal = journalFolder() + QLatin1Char('/') + journals().first();
        QByteArray bytes = read(journal);
        if (damage == QStringLiteral("flip")) {
            const qsizetype i = at < 0 ? bytes.size() + at : at;
            bytes[i] = char(bytes[i] ^ 0x20);
        } else if (damage == QStringLiteral("cut")) {
            bytes.truncate(at ? at : bytes.size() / 2);
        } else {
            bytes += "SOMETHIN";
        }
        QVERIFY(write(journal, bytes));

        ConsoleCapture console;
        TagRecoveryNotices::instance()->take();
        const TagJournal::Recovery done = TagJournal::recover();
        QCOMPARE(done.damaged, 1);
        QCOMPARE(done.restored + done.completed + done.untouched + done.notApplied + done.kept, 0);
        QCOMPARE(read(file), torn);
        const QStringList aside = journals();
        QCOMPARE(aside.size(), 1);
        QVERIFY2(aside.first().endsWith(QStringLiteral(".damaged")), qPrintable(aside.first()));
        QCOMPARE(read(journalFolder() + QLatin1Char('/') + aside.first()), bytes);
        QCOMPARE(console.lines().size(), 1);
        QVERIFY2(console.lines().first().contains(aside.first()), qPrintable(console.lines().first()));
        const QList<TagJournal::Notice> notices = TagRecoveryNotices::instance()->take();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().kind, named ? TagJournal::Notice::Kind::damaged : TagJournal::Notice::Kind::unreadable);
        QCOMPARE(notices.first().name, named ? QStringLiteral("j.mp3") : aside.first());
        // Put aside once; later recoveries leave it.
        const TagJournal::Recovery again = TagJournal::recover();
        QCOMPARE(again.damaged, 0);
        QCOMPARE(journals(), aside);
        QVERIFY(QFile::remove(journalFolder() + QLatin1Char('/') + aside.first()));
    }

    // A journal in the format an older build wrote is still applied to its file at
    // its path; one whose file is not there is kept, not removed.
    void journalOfAnOlderBuild_data()
    {
        QTest::addColumn<bool>("there");
        QTest::newRow("torn file at its path") << true;
        QTest::newRow("file not there") << false;
    }
    void journalOfAnOlderBuild()
    {
        QFETCH(bool, there);
        const QString file = path(QStringLiteral("k.mp3"));
        QByteArray torn = newFile().left(oldRoom() / 2) + oldFile().mid(oldRoom() / 2);
        QVERIFY(write(file, torn));
        const QByteArray target = QFile::encodeName(file);
        QByteArray record("SVTJ");
        const auto append = [&record](quint64 value, int size) {
            for (int i = size - 1; i >= 0; --i)
                record.append(char(value >> (8 * i)));
        };
        append(1, 4);
        append(quint64(target.size()), 4);
        append(quint64(statOf(file).st.st_ino), 8);
        append(quint64(torn.size()), 8);
        append(quint64(oldRoom()), 8);
        record += target + oldFile().left(oldRoom()) + newFile().left(oldRoom());
        record += QCryptographicHash::hash(record, QCryptographicHash::Sha256);
        QVERIFY(QDir().mkpath(QFile::decodeName(TagJournal::folder(true))));
        QVERIFY(write(journalFolder() + QStringLiteral("/OlderBld.journal"), record));
        if (!there)
            QVERIFY(QFile::remove(file));

        ConsoleCapture console;
        const TagJournal::Recovery done = TagJournal::recover();
        QCOMPARE(done.restored, there ? 1 : 0);
        QCOMPARE(done.kept, there ? 0 : 1);
        QCOMPARE(done.notApplied + done.damaged, 0);
        if (there) {
            QCOMPARE(read(file), oldFile());
            QCOMPARE(journals(), QStringList());
        } else {
            QCOMPARE(journals(), QStringList{QStringLiteral("OlderBld.kept")});
            QVERIFY(QFile::remove(journalFolder() + QStringLiteral("/OlderBld.kept")));
        }
        TagRecoveryNotices::instance()->take();
    }

    // Between the journal and the write, the file is checked once more, under its lock:
    // a file someone else wrote meanwhile is not written, also when the bytes or the
    // times were put back as they were.
    void changedBeforeTheWrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten in place with the same tag") << "same";
        QTest::newRow("a byte of the tag, times put back") << "times";
        QTest::newRow("replaced") << "replaced";
        QTest::newRow("removed") << "removed";
    }
    void changedBeforeTheWrite()
    {
        QFETCH(QString, change);
        const QString file = path(QStringLiteral("e.mp3"));
        QVERIFY(write(file, oldFile()));
        TagFileWriter::PreparedWrite prepared = TagFileWriter::PreparedWrite::prepare(file, newTag(), TagFileWriter::Durability::perFile);
        QVERIFY(prepared.inPlace());
        QByteArray expected;
        const QByteArray native = QFile::encodeName(file);
        if (change == QStringLiteral("same")) {
            // Another save of the same values, done first: the bytes stay as they are.
            const QByteArray sameTag = tag(3, m_oldFrames, 0, 2048);
            QCOMPARE(TagFileWriter::replaceTag(file, sameTag), QString());
            expected = oldFile();
        } else if (change == QStringLiteral("times")) {
            const Stat was = statOf(file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(12) && f.write("X") == 1);
            f.close();
            const timespec times[2] = {was.st.st_atim, was.st.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, native.constData(), times, 0) == 0);
            expected = oldFile();
            expected[12] = 'X';
        } else if (change == QStringLiteral("replaced")) {
            expected = oldFile(50);
            QVERIFY(write(file + QStringLiteral(".new"), expected));
            QVERIFY(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(), native.constData()) == 0);
        } else {
            QVERIFY(QFile::remove(file));
        }
        const QString result = TagFileWriter::commit({&prepared}).front().text;
        QVERIFY2(result.contains(change == QStringLiteral("removed") ? QStringLiteral("no such file")
                                                                        : QStringLiteral("changed while it was being saved")),
                 qPrintable(result));
        QCOMPARE(prepared.outcome().failure, TagFileWriter::Failure::changed);
        if (expected.isEmpty())
            QVERIFY(!QFile::exists(file));
        else
            QCOMPARE(read(file), expected);
    }

    // A write that fails puts the old bytes back and says so; a journal that cannot be
    // made leaves the file to be saved the other way, as a new file.
    void failuresInPlace_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no room for the journal") << Step::journalWritten << ENOSPC << true;
        QTest::newRow("journal not flushed") << Step::journalFlushed << EIO << true;
        QTest::newRow("error writing the tag") << Step::halfWritten << EIO << false;
        QTest::newRow("error after the tag") << Step::written << EIO << false;
        QTest::newRow("error flushing the tag") << Step::flushed << EIO << false;
    }
    void failuresInPlace()
    {
        QFETCH(Step, step);
        QFETCH(int, error);
        QFETCH(bool, saved);
        const QString file = path(QStringLiteral("f.mp3"));
        QVERIFY(write(file, oldFile()));
        const Stat was = statOf(file);
        TagFileWriter::setStepHook([&](Step at, const QString &) { return at == step ? error : 0; });
        const QString result = TagFileWriter::replaceTag(file, newTag());
        TagFileWriter::setStepHook(nullptr);
        if (saved) {
            QCOMPARE(result, QString());
            QCOMPARE(read(file), newTag() + m_audio); // a new file, with the usual padding
            QVERIFY(statOf(file).st.st_ino != was.st.st_ino);
        } else {
            QVERIFY2(result.contains(QStringLiteral("“f.mp3”")) && result.contains(QString::fromLocal8Bit(std::strerror(error))),
                     qPrintable(result));
            QCOMPARE(read(file), oldFile());
        }
    }

    // A write of the new tag that fails midway (a full copy-on-write volume, a disk
    // error) is settled at once: the file holds its old bytes and its modification
    // time again, no journal is left, and the save, tried once more, names that
    // fault, not a change of the file (the failed write of its own moved its times).
    void failedWriteNamedAndSettled_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("lines"); // failure lines: one for each attempt
        QTest::newRow("no room midway") << Step::halfWritten << ENOSPC << QStringLiteral("there isn’t enough space") << 2;
        QTest::newRow("quota midway") << Step::halfWritten << EDQUOT << QStringLiteral("there isn’t enough space") << 2;
        QTest::newRow("I/O error midway") << Step::halfWritten << EIO << QString::fromLocal8Bit(std::strerror(EIO)) << 2;
        QTest::newRow("I/O error on the flush") << Step::flushed << EIO << QString::fromLocal8Bit(std::strerror(EIO)) << 2;
        QTest::newRow("volume read-only midway") << Step::halfWritten << EROFS << QStringLiteral("the volume is read only") << 1;
    }
    void failedWriteNamedAndSettled()
    {
        QFETCH(Step, step);
        QFETCH(int, error);
        QFETCH(QString, named);
        QFETCH(int, lines);
        const QString file = path(QStringLiteral("f.mp3"));
        QVERIFY(write(file, oldFile()));
        const Stat was = statOf(file);
        const TagFileReader::Result before = TagFileReader::read(file);
        QCOMPARE(before.kind, TagFileReader::Result::Kind::tagged);
        std::atomic<int> failedWrites{0};
        TagFileWriter::setStepHook([&](Step at, const QString &) {
            if (at != step)
                return 0;
            ++failedWrites;
            return error;
        });
        Tag edit;
        edit.album = QStringLiteral("New album");
        ConsoleCapture console;
        const bool saved = TagSaveJob::saveTag(FSFile{QStringLiteral("f"), QStringLiteral("mp3"), file, FileType::audio, {}},
                                             edit, true, before.snapshot);
        TagFileWriter::setStepHook(nullptr);
        QVERIFY(!saved);
        QCOMPARE(failedWrites.load(), lines); // the second attempt wrote in place too
        QCOMPARE(read(file), oldFile());
        QCOMPARE(journals(), QStringList()); // settled, not left for the next start
        const Stat now = statOf(file);
        QCOMPARE(now.st.st_ino, was.st.st_ino);
        QCOMPARE(now.st.st_mtim.tv_sec, was.st.st_mtim.tv_sec);
        QCOMPARE(now.st.st_mtim.tv_nsec, was.st.st_mtim.tv_nsec);
        const QStringList failures = console.lines().filter(QStringLiteral("Error occurred while saving tag"));
        QCOMPARE(failures.size(), lines);
        for (const QString &line : failures) {
            QVERIFY2(line.contains(named) && line.contains(QStringLiteral("“f.mp3”")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("changed")), qPrintable(line));
        }
    }

    // A write in place that fails, and whose old bytes cannot go back either (a full
    // copy-on-write volume): one failure line naming the cause, no second attempt that
    // would find the file changed by our own write, and the journal left to restore the
    // file at the next start.
    void failedWriteThatCannotBeUndoneIsLeftToRecovery()
    {
        const QString file = path(QStringLiteral("f.mp3"));
        QVERIFY(write(file, oldFile()));
        const TagFileReader::Result before = TagFileReader::read(file);
        QCOMPARE(before.kind, TagFileReader::Result::Kind::tagged);
        TagFileWriter::setStepHook([](Step at, const QString &) {
            return at == Step::halfWritten || at == Step::undoing ? ENOSPC : 0;
        });
        Tag edit;
        edit.album = QStringLiteral("New album");
        ConsoleCapture console;
        const bool saved = TagSaveJob::saveTag(FSFile{QStringLiteral("f"), QStringLiteral("mp3"), file, FileType::audio, {}},
                                             edit, true, before.snapshot);
        TagFileWriter::setStepHook(nullptr);
        QVERIFY(!saved);
        const QStringList failures = console.lines().filter(QStringLiteral("Error occurred while saving tag"));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(QStringLiteral("there isn’t enough space")), qPrintable(failures.first()));
        QCOMPARE(journals().size(), 1);

        const TagJournal::Recovery recovery = TagJournal::recover(); // the next start
        QCOMPARE(recovery.restored, 1);
        QCOMPARE(read(file), oldFile());
        QCOMPARE(journals(), QStringList());
    }

    // A kill just before a new file is renamed over its original leaves the new file
    // beside it; the next start removes it, though no save writes into that folder,
    // and leaves one that a running save holds.
    void newFileOfAKilledSaveGoesAtStart()
    {
        const QString file = path(QStringLiteral("tight.mp3"));
        const QByteArray tight = tag(3, frame(3, "TIT2", latin1("Old")), 0, 0) + m_audio; // no room: saved by rename
        QVERIFY(write(file, tight));
        {
            Kill kill(Step::replacing);
            QVERIFY(!TagFileWriter::replaceTag(file, newTag()).isEmpty());
            QVERIFY(kill.killed);
        }
        QCOMPARE(temporaries().size(), 1);
        QCOMPARE(journals().size(), 1); // the note of it
        QCOMPARE(read(file), tight);

        const QString held = path(QStringLiteral("held.mp3"));
        QVERIFY(write(held, tight));
        TagFileWriter::PreparedWrite running =
            TagFileWriter::PreparedWrite::prepare(held, newTag(), TagFileWriter::Durability::perFile);
        QVERIFY2(running.isValid() && !running.inPlace(), qPrintable(running.outcome().text));
        QCOMPARE(temporaries().size(), 2);

        TagJournal::recover(); // what the next start does
        QCOMPARE(temporaries().size(), 1); // the running save's
        QCOMPARE(journals().size(), 1);
        QCOMPARE(read(file), tight);
        std::vector<TagFileWriter::PreparedWrite *> batch{&running};
        QCOMPARE(TagFileWriter::commit(batch).front().text, QString());
        QCOMPARE(read(held), newTag() + m_audio);
        QCOMPARE(temporaries(), QStringList());
        QCOMPARE(journals(), QStringList());
    }

    // Kills of both kinds of save in one folder, then the torn file renamed: one start
    // removes the new file beside its original and its note, and finds and restores
    // the torn file under its new name; the note is taken for no journal.
    void killedSavesOfBothKindsAtStart()
    {
        const QString tightFile = path(QStringLiteral("tight.mp3"));
        const QByteArray tight = tag(3, frame(3, "TIT2", latin1("Old")), 0, 0) + m_audio;
        QVERIFY(write(tightFile, tight));
        {
            Kill kill(Step::replacing);
            QVERIFY(!TagFileWriter::replaceTag(tightFile, newTag()).isEmpty());
            QVERIFY(kill.killed);
        }
        const QString tornFile = path(QStringLiteral("torn.mp3"));
        QVERIFY(write(tornFile, oldFile()));
        {
            Kill kill(Step::halfWritten);
            QVERIFY(!TagFileWriter::replaceTag(tornFile, newTag()).isEmpty());
            QVERIFY(kill.killed);
        }
        QCOMPARE(temporaries().size(), 1);
        QCOMPARE(journals().filter(QStringLiteral(".temporary")).size(), 1);
        QCOMPARE(journals().filter(QStringLiteral(".journal")).size(), 1);
        const QString renamed = path(QStringLiteral("renamed.mp3"));
        QVERIFY(QFile::rename(tornFile, renamed));

        ConsoleCapture console;
        TagRecoveryNotices::instance()->take();
        const TagJournal::Recovery done = TagJournal::recover();
        QCOMPARE(done.restored, 1);
        QCOMPARE(done.completed + done.untouched + done.notApplied + done.kept + done.damaged, 0);
        QCOMPARE(read(renamed), oldFile());
        QCOMPARE(read(tightFile), tight);
        QCOMPARE(temporaries(), QStringList());
        QCOMPARE(journals(), QStringList());
        const QList<TagJournal::Notice> notices = TagRecoveryNotices::instance()->take();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().kind, TagJournal::Notice::Kind::restored);
        QCOMPARE(notices.first().name, QStringLiteral("renamed.mp3"));
    }

    // The next batch save recovers what a killed one left, before it writes anything,
    // also for a file in another folder.
    void nextSaveRecovers()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("elsewhere")));
        const QString torn = path(QStringLiteral("elsewhere/g.mp3"));
        QVERIFY(write(torn, oldFile()));
        {
            Kill kill(Step::halfWritten);
            QVERIFY(!TagFileWriter::replaceTag(torn, newTag()).isEmpty());
        }
        const QString file = path(QStringLiteral("h.mp3"));
        QVERIFY(write(file, oldFile()));
        const TagFileReader::Result read0 = TagFileReader::read(file);
        QCOMPARE(read0.kind, TagFileReader::Result::Kind::tagged);
        Tag edit;
        edit.album = QStringLiteral("X");
        QSemaphore done;
        int notWritten = -1;
        TagSaveBatch::Callbacks callbacks;
        callbacks.fileDone = [] {};
        callbacks.finished = [&](QList<FSFile> failed) {
            notWritten = int(failed.size());
            done.release();
        };
        TagSaveBatch::start({{FSFile{QStringLiteral("h"), QStringLiteral("mp3"), file, FileType::audio, {}}, read0.snapshot}},
                            edit, std::move(callbacks));
        QVERIFY(done.tryAcquire(1, 60000));
        QCOMPARE(notWritten, 0);
        QCOMPARE(read(torn), oldFile());
        QCOMPARE(TagFileReader::read(file).snapshot.album, QStringLiteral("X"));
        QDir(path(QStringLiteral("elsewhere"))).removeRecursively();
    }
};

SONVALE_TEST_MAIN(TestTagInPlace, QCoreApplication)
#include "tst_tag_in_place.moc"
