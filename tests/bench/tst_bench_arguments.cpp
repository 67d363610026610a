#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "id3_helpers.h"
#include "zip_helpers.h"

#include <QProcess>
#include <QtTest>
#include <cctype>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Id3Fixture;

// sonvale-bench takes its path arguments as the bytes given, whether they are UTF-8 or
// not, and names such files in its failure lines by their bytes, escaped.
class TestBenchArguments : public QObject
{
    Q_OBJECT

    QString m_bench;
    TemporaryFolder m_dir; // its names are not all UTF-8

    QByteArray at(const QByteArray &relative) const { return QFile::encodeName(m_dir.path()) + '/' + relative; }
    void make(const QByteArray &relative, const QByteArray &data)
    {
        FILE *f = std::fopen(at(relative).constData(), "wb");
        QVERIFY(f);
        std::fwrite(data.constData(), 1, size_t(data.size()), f);
        std::fclose(f);
    }

    struct Run
    {
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };
    // QProcess hands its arguments on as UTF-8, which cannot hold these bytes: a shell
    // turns each argument, written with octal escapes, into its bytes.
    Run run(const QList<QByteArray> &args)
    {
        QStringList shell{QStringLiteral("-c"),
                          QStringLiteral("b=$1; shift; n=$#; for a in \"$@\"; do x=$(printf \"${a}X\"); set -- \"$@\" \"${x%X}\"; done; "
                                         "shift $n; exec \"$b\" \"$@\""),
                          QStringLiteral("sh"), m_bench};
        for (const QByteArray &arg : args) {
            QString escaped;
            for (const char c : arg) {
                if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.')
                    escaped += QLatin1Char(c);
                else
                    escaped += QStringLiteral("\\%1").arg(uint(static_cast<unsigned char>(c)), 3, 8, QLatin1Char('0'));
            }
            shell << escaped;
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("/bin/sh"), shell);
        if (!process.waitForFinished(180000))
            return {};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bench = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench/sonvale-bench");
        if (!QFileInfo(m_bench).isExecutable())
            QSKIP("sonvale-bench is not built");
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(::mkdir(at("caf\xe9").constData(), 0755), 0);
        make("caf\xe9/Song.mp3", {});
        make("folder/caf\xe9.mp3", tag(3, frame(3, "TIT2", latin1("Title"))) + mpegAudio());
        make("empty\xff.mp3", {});
        make("cover\xe9.png", png(4, 4, 0x3366cc));
        make("arch\xe9.zip", buildZip({{"inside.txt", "hello"}}));
    }

    void pathsAreTheBytesGiven_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output"); // what standard output holds
        QTest::addColumn<QByteArray>("errors"); // what standard error holds
        QTest::addColumn<QByteArray>("made");   // a file there afterwards
        using Args = QList<QByteArray>;
        QTest::newRow("list") << Args{"list", at("caf\xe9")} << 0 << QByteArray("audio\tSong.mp3\n") << QByteArray() << QByteArray();
        QTest::newRow("tags-read, relative") << Args{"tags-read", "folder/caf\xe9.mp3"} << 0 << QByteArray("\"title\":\"Title\"")
                                             << QByteArray() << QByteArray();
        QTest::newRow("tags-save") << Args{"tags-save", "--album", "X", "--albumArt", "cover\xe9.png", at("folder/caf\xe9.mp3")} << 0
                                   << QByteArray("\"album\":\"X\"") << QByteArray() << QByteArray();
        QTest::newRow("extract") << Args{"extract", "arch\xe9.zip"} << 0 << QByteArray() << QByteArray() << QByteArray("arch\xe9/inside.txt");
        // Found, and said to be empty: not "no such file" about a name with U+FFFD in it.
        QTest::newRow("play") << Args{"play", "empty\xff.mp3"} << 0 << QByteArray()
                              << QByteArray("The file \xe2\x80\x9c" "empty\\\\xff.mp3\xe2\x80\x9d couldn\xe2\x80\x99t be opened because it is empty.")
                              << QByteArray();
        QTest::newRow("tags-read, missing") << Args{"tags-read", "gone\xe9.mp3"} << 1 << QByteArray()
                                            << QByteArray("gone\\\\xe9.mp3\xe2\x80\x9d couldn\xe2\x80\x99t be opened because there is no such file.")
                                            << QByteArray();
    }
    void pathsAreTheBytesGiven()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, errors);
        QFETCH(QByteArray, made);
        const Run result = run(args);
        QVERIFY2(result.output.contains(output), (result.output + result.errors).constData());
        QVERIFY2(result.errors.contains(errors), result.errors.constData());
        // Status lines may show the name as the rows do; failure lines name its bytes.
        for (const QByteArray &line : result.errors.split('\n'))
            QVERIFY2(!line.contains("couldn") || !line.contains("\xef\xbf\xbd"), line.constData());
        QCOMPARE(result.exitCode, exitCode);
        if (!made.isEmpty())
            QCOMPARE(::access(at(made).constData(), F_OK), 0);
    }
};

SONVALE_TEST_MAIN(TestBenchArguments, QCoreApplication)
#include "tst_bench_arguments.moc"
