#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "tags/TagFileWriter.h"

#include "platform/PosixFiles.h"

#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A POSIX access ACL as the kernel stores it: the owner, one more user, the group,
// the mask and others.
QByteArray accessAcl(quint32 extraUser)
{
    QByteArray out;
    const auto add = [&out](quint16 tag, quint16 perm, quint32 id) {
        char entry[8];
        qToLittleEndian<quint16>(tag, entry);
        qToLittleEndian<quint16>(perm, entry + 2);
        qToLittleEndian<quint32>(id, entry + 4);
        out.append(entry, 8);
    };
    out.append("\x02\0\0\0", 4); // version 2
    add(0x01, 6, 0xFFFFFFFF);          // owner rw
    add(0x02, 6, extraUser);           // that user rw
    add(0x04, 4, 0xFFFFFFFF);          // group r
    add(0x10, 6, 0xFFFFFFFF);          // mask rw
    add(0x20, 0, 0xFFFFFFFF);          // others nothing
    return out;
}

QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return n < 0 ? QByteArray() : value.left(n);
}

} // namespace

using namespace Id3Fixture;

// Putting a new tag in place of the old one: the audio that followed the old tag
// follows the new one unchanged, through a replacement that keeps the file whole.
class TestTagFileWriter : public QObject
{
    Q_OBJECT

    TemporaryFolder m_dir;
    const QByteArray m_newFrames = frame(3, "TIT2", latin1("New"));
    const QByteArray m_newTag = tag(3, m_newFrames, 0, 2048);

    // A new tag written into the room of an old one: its frames, then padding to the
    // old tag's end.
    static QByteArray inRoom(const QByteArray &frames, qsizetype room)
    {
        return tag(3, frames, 0, int(room - 10 - frames.size()));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void verifyNoTemporaryFiles()
    {
        const QStringList left = QDir(m_dir.path()).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

private Q_SLOTS:
    void cleanup() { verifyNoTemporaryFiles(); }

    // Every old tag here has room for the new one, which is written over it.
    void audioAfterTheOldTagIsKept_data()
    {
        QTest::addColumn<QByteArray>("oldTag");
        QTest::addColumn<QByteArray>("audio");
        const QByteArray audio = mpegAudio(30);
        const QByteArray v1 = QByteArray("TAG").leftJustified(128, 'v');
        QTest::newRow("2.3 with padding, ID3v1 at the end") << tag(3, frame(3, "TIT2", latin1("Old")), 0, 5000) << audio + v1;
        QTest::newRow("untagged") << QByteArray() << audio;
        QByteArray withFooter = tag(4, frame(4, "TIT2", latin1("Old")), 0x10, 0);
        withFooter += QByteArray("3DI\x04\x00\x10", 6) + withFooter.mid(6, 4);
        QTest::newRow("2.4 with footer") << withFooter << audio;
        QTest::newRow("2.2") << tag(2, frame(2, "TT2", latin1("Old"))) << audio;
        QTest::newRow("tag only") << tag(3, frame(3, "TIT2", latin1("Old"))) << QByteArray();
        QTest::newRow("second tag is audio to us") << tag(3, frame(3, "TIT2", latin1("Old"))) << tag(3, {}) + audio;
    }
    void audioAfterTheOldTagIsKept()
    {
        QFETCH(QByteArray, oldTag);
        QFETCH(QByteArray, audio);
        const QString file = path(QStringLiteral("a.mp3"));
        QVERIFY(write(file, oldTag + audio));
        QCOMPARE(TagFileWriter::replaceTag(file, m_newTag), QString());
        const QByteArray newTag = oldTag.isEmpty() ? m_newTag : inRoom(m_newFrames, oldTag.size());
        QCOMPARE(read(file).toHex(), (newTag + audio).toHex());
    }

    void permissionsAreKept()
    {
        const QString file = path(QStringLiteral("perm.mp3"));
        QVERIFY(write(file, mpegAudio()));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        QCOMPARE(TagFileWriter::replaceTag(file, m_newTag), QString());
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
    }

    void linkStaysALink()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
        const QString target = path(QStringLiteral("real/target.mp3"));
        const QString link = path(QStringLiteral("link.mp3"));
        QVERIFY(write(target, mpegAudio()));
        QVERIFY(QFile::link(QStringLiteral("real/target.mp3"), link));
        QCOMPARE(TagFileWriter::replaceTag(link, m_newTag), QString());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(read(target), m_newTag + mpegAudio());
        QVERIFY(QDir(path(QStringLiteral("real"))).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Hidden | QDir::Files).isEmpty());
    }

    // Two names of one file written at the same time: each write is whole, none
    // leaves a file cut short or mixed, and one that would replace the other's new
    // version (made from a file that is no longer there) fails and says so.
    void twoNamesOfOneFileAtOnce()
    {
        const QString target = path(QStringLiteral("one.mp3"));
        const QString symlink = path(QStringLiteral("one-link.mp3"));
        const QString hardlink = path(QStringLiteral("one-hard.mp3"));
        QVERIFY(write(target, tag(3, frame(3, "TIT2", latin1("Old")), 0, 300) + mpegAudio(200)));
        QVERIFY(QFile::link(target, symlink));
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(hardlink).constData()) == 0);
        const QByteArray framesA = frame(3, "TIT2", latin1("A"));
        const QByteArray framesB = frame(3, "TIT2", latin1("BBBBBBBB"));
        const QByteArray tagA = tag(3, framesA, 0, 2048);
        const QByteArray tagB = tag(3, framesB, 0, 2048);
        for (int round = 0; round < 20; ++round) {
            const QByteArray targetBefore = read(target);
            const QByteArray hardBefore = read(hardlink);
            auto a = QtConcurrent::run([&] { return TagFileWriter::replaceTag(symlink, tagA); });
            auto b = QtConcurrent::run([&] { return TagFileWriter::replaceTag(target, tagB); });
            auto c = QtConcurrent::run([&] { return TagFileWriter::replaceTag(hardlink, tagA); });
            const QString ra = a.result();
            const QString rb = b.result();
            // Where the other name was replaced first, the file lost a name: its change
            // time moved, and it is not replaced either.
            const QString rc = c.result();
            const QString outcome = QStringLiteral("round %1: “%2” “%3” “%4”").arg(round).arg(ra, rb, rc);
            for (const QString &r : {ra, rb, rc})
                QVERIFY2(r.isEmpty() || r.contains(QStringLiteral("changed while it was being saved")), qPrintable(outcome));
            // The first to be put in place finds its file as it read it; the other two
            // may both fail, since a new file for the hard link changes theirs too.
            QVERIFY2(ra.isEmpty() || rb.isEmpty() || rc.isEmpty(), qPrintable(outcome));
            // A save of a file with one name fits its tag into the room of the one
            // before; one of a file with two makes a new file for its name. Where both
            // names of the file were saved, one after the other, the last one holds.
            const QByteArray now = read(target);
            const qsizetype room = now.size() - mpegAudio(200).size();
            const QByteArray nowA = inRoom(framesA, room) + mpegAudio(200);
            const QByteArray nowB = inRoom(framesB, room) + mpegAudio(200);
            if (ra.isEmpty() && rb.isEmpty())
                QVERIFY2(now == nowA || now == nowB, qPrintable(outcome));
            else if (ra.isEmpty())
                QCOMPARE(now, nowA);
            else if (rb.isEmpty())
                QCOMPARE(now, nowB);
            else
                QCOMPARE(now, targetBefore);
            const QByteArray other = read(hardlink); // the replaced name holds a whole file
            QCOMPARE(other, rc.isEmpty() ? inRoom(framesA, other.size() - mpegAudio(200).size()) + mpegAudio(200) : hardBefore);
        }
        QVERIFY(QFileInfo(symlink).isSymLink());
    }

    void refusedWithoutTouchingTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("read-only file") << tag(3, frame(3, "TIT2", latin1("Old"))) + mpegAudio() << 0444 << "permission";
        QTest::newRow("tag runs past the end") << tag(3, frame(3, "TIT2", latin1("Old")), 0, 9000).left(300) << 0644
                                               << "damaged";
        QByteArray badSize = tag(3, frame(3, "TIT2", latin1("Old"))) + mpegAudio();
        badSize[8] = char(0x81);
        QTest::newRow("size not synchsafe") << badSize << 0644 << "damaged";
    }
    void refusedWithoutTouchingTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mode);
        QFETCH(QString, error);
        const QString file = path(QStringLiteral("refused.mp3"));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(write(file, bytes));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        const auto refused = TagFileWriter::PreparedWrite::prepare(file, m_newTag, TagFileWriter::Durability::perFile);
        const QString result = refused.outcome().text;
        QCOMPARE(refused.outcome().failure, TagFileWriter::Failure::refused);
        QCOMPARE(TagFileWriter::replaceTag(file, m_newTag), result);
        QVERIFY2(result.contains(error) && result.contains(QStringLiteral("“refused.mp3”")), qPrintable(result));
        QCOMPARE(read(file), bytes);
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &status) == 0);
        QCOMPARE(int(status.st_mode & 07777), mode);
    }

    void missingFileAndFolder()
    {
        const QString gone = path(QStringLiteral("gone.mp3"));
        QVERIFY(TagFileWriter::replaceTag(gone, m_newTag).contains(QStringLiteral("no such file")));
        QVERIFY(!QFile::exists(gone));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.mp3")));
        QVERIFY(TagFileWriter::replaceTag(path(QStringLiteral("folder.mp3")), m_newTag).contains(QStringLiteral("folder")));
    }
    // Extended attributes and the access ACL of the old file are the new file's; an
    // ACL the new file would inherit from its folder is not, when the old one had none.
    void attributesAndAclAreKept()
    {
        const QString file = path(QStringLiteral("attributes.mp3"));
        QVERIFY(write(file, mpegAudio()));
        const QByteArray native = QFile::encodeName(file);
        if (::setxattr(native.constData(), "user.sonvale.rating", "5", 1, 0) != 0)
            QSKIP("this file system keeps no user attributes");
        const QByteArray acl = accessAcl(4321);
        if (::setxattr(native.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
            QSKIP("this file system keeps no ACLs");
        QCOMPARE(TagFileWriter::replaceTag(file, m_newTag), QString());
        QCOMPARE(read(file), m_newTag + mpegAudio());
        QCOMPARE(attribute(file, "user.sonvale.rating"), QByteArray("5"));
        QCOMPARE(attribute(file, "system.posix_acl_access"), acl);

        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("inherits")));
        const QByteArray folder = QFile::encodeName(path(QStringLiteral("inherits")));
        QVERIFY(::setxattr(folder.constData(), "system.posix_acl_default", acl.constData(), size_t(acl.size()), 0) == 0);
        const QString plain = path(QStringLiteral("inherits/plain.mp3"));
        QVERIFY(write(plain, mpegAudio()));
        ::removexattr(QFile::encodeName(plain).constData(), "system.posix_acl_access");
        ::chmod(QFile::encodeName(plain).constData(), 0640);
        QCOMPARE(TagFileWriter::replaceTag(plain, m_newTag), QString());
        QCOMPARE(attribute(plain, "system.posix_acl_access"), QByteArray());
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(plain).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        QVERIFY(QDir(path(QStringLiteral("inherits"))).entryList(QDir::Hidden | QDir::Files).size() == 1);
    }

    // A batch: every new file is written first; nothing replaces an original until
    // commit, and a file that fails keeps its original while the others go in. (The old
    // tags are too small for the new one, which a new file holds.)
    void batchGoesInTogether()
    {
        const QList<QString> names{QStringLiteral("b1.mp3"), QStringLiteral("b2.mp3"), QStringLiteral("b3.mp3")};
        const QByteArray old = tag(3, frame(3, "TIT2", latin1("Ol")), 0, 0) + mpegAudio();
        std::vector<TagFileWriter::PreparedWrite> writes;
        for (const QString &name : names) {
            QVERIFY(write(path(name), old));
            writes.push_back(TagFileWriter::PreparedWrite::prepare(path(name), m_newTag,
                TagFileWriter::Durability::fileSystem));
            QCOMPARE(writes.back().outcome().text, QString());
        }
        for (const QString &name : names)
            QCOMPARE(read(path(name)), old); // written beside, not yet in place
        QVERIFY(QFile::remove(path(QStringLiteral("b2.mp3"))));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("b2.mp3"))); // the rename over it fails
        std::vector<TagFileWriter::PreparedWrite *> batch;
        for (auto &r : writes)
            batch.push_back(&r);
        const std::vector<TagFileWriter::Outcome> errors = TagFileWriter::commit(batch);
        QCOMPARE(errors[0].text, QString());
        QVERIFY2(errors[1].text.contains(QStringLiteral("“b2.mp3”")), qPrintable(errors[1].text));
        QCOMPARE(errors[2].text, QString());
        QCOMPARE(read(path(QStringLiteral("b1.mp3"))), m_newTag + mpegAudio());
        QCOMPARE(read(path(QStringLiteral("b3.mp3"))), m_newTag + mpegAudio());
        QVERIFY(QFileInfo(path(QStringLiteral("b2.mp3"))).isDir());
        QVERIFY(QDir(path(QStringLiteral("b2.mp3"))).removeRecursively());

        // Dropped before commit: the original stays and nothing is left beside it.
        {
            TagFileWriter::PreparedWrite dropped = TagFileWriter::PreparedWrite::prepare(path(QStringLiteral("b1.mp3")), tag(3, frame(3, "TIT2", latin1("Never"))),
                TagFileWriter::Durability::perFile);
            QVERIFY(dropped.isValid());
        }
        QCOMPARE(read(path(QStringLiteral("b1.mp3"))), m_newTag + mpegAudio());
    }

    void unusualFiles()
    {
        // A name that is not UTF-8.
        const QString odd = m_dir.path() + QLatin1Char('/') + PosixFiles::pathFromNative(QByteArray("\xff\xfe.mp3"));
        const int fd = ::open(PosixFiles::nativePath(odd).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        const QByteArray audio = mpegAudio();
        QCOMPARE(::write(fd, audio.constData(), size_t(audio.size())), ssize_t(audio.size()));
        ::close(fd);
        QCOMPARE(TagFileWriter::replaceTag(odd, m_newTag), QString());
        QFile written;
        const int back = ::open(PosixFiles::nativePath(odd).constData(), O_RDONLY);
        QVERIFY(written.open(back, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(written.readAll(), m_newTag + audio);
        QVERIFY(::unlink(PosixFiles::nativePath(odd).constData()) == 0);

        // A FIFO is refused at once, not waited on.
        const QString fifo = path(QStringLiteral("pipe.mp3"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        const QString error = TagFileWriter::replaceTag(fifo, m_newTag);
        QVERIFY2(error.contains(QStringLiteral("isn’t a regular file")), qPrintable(error));
        QVERIFY(QFile::remove(fifo));
    }
};

SONVALE_TEST_MAIN(TestTagFileWriter, QCoreApplication)
#include "tst_tag_file_writer.moc"
