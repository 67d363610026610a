#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "tageditor/TagFileWriter.h"

#include <QtConcurrent>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Id3Fixture;

// Putting a new tag in place of the old one: the audio that followed the old tag
// follows the new one unchanged, through a replacement that keeps the file whole.
class TestTagFileWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const QByteArray m_newTag = tag(3, frame(3, "TIT2", latin1("New")), 0, 2048);

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void verifyNoTemporaryFiles()
    {
        const QStringList left = QDir(m_dir.path()).entryList({QStringLiteral(".sonvale-tag-*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

private Q_SLOTS:
    void cleanup() { verifyNoTemporaryFiles(); }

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
        QCOMPARE(read(file).toHex(), (m_newTag + audio).toHex());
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
    // leaves a file cut short or mixed.
    void twoNamesOfOneFileAtOnce()
    {
        const QString target = path(QStringLiteral("one.mp3"));
        const QString symlink = path(QStringLiteral("one-link.mp3"));
        const QString hardlink = path(QStringLiteral("one-hard.mp3"));
        QVERIFY(write(target, tag(3, frame(3, "TIT2", latin1("Old")), 0, 300) + mpegAudio(200)));
        QVERIFY(QFile::link(target, symlink));
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(hardlink).constData()) == 0);
        const QByteArray tagA = tag(3, frame(3, "TIT2", latin1("A")), 0, 2048);
        const QByteArray tagB = tag(3, frame(3, "TIT2", latin1("BBBBBBBB")), 0, 2048);
        for (int round = 0; round < 20; ++round) {
            auto a = QtConcurrent::run([&] { return TagFileWriter::replaceTag(symlink, tagA); });
            auto b = QtConcurrent::run([&] { return TagFileWriter::replaceTag(target, tagB); });
            auto c = QtConcurrent::run([&] { return TagFileWriter::replaceTag(hardlink, tagA); });
            QCOMPARE(a.result(), QString());
            QCOMPARE(b.result(), QString());
            QCOMPARE(c.result(), QString());
            const QByteArray now = read(target);
            QVERIFY(now == tagA + mpegAudio(200) || now == tagB + mpegAudio(200));
            QCOMPARE(read(hardlink), tagA + mpegAudio(200)); // the replaced name holds a whole file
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
        const QString result = TagFileWriter::replaceTag(file, m_newTag);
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
};

SONVALE_TEST_MAIN(TestTagFileWriter, QCoreApplication)
#include "tst_tag_file_writer.moc"
