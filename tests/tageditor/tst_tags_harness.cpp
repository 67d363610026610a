#include "common/TestSandbox.h"
#include "id3_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace Id3Fixture;

// sonvale-bench tags-read / tags-save, as the timing scripts use them.
class TestTagsHarness : public QObject
{
    Q_OBJECT

    QString m_bench;
    QTemporaryDir m_dir;

    struct Run
    {
        int exitCode = -1;
        QJsonObject tag;
    };
    Run run(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(m_bench, args);
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QJsonDocument::fromJson(process.readAllStandardOutput()).object()};
    }
    QString mp3(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        write(path, bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bench = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench/sonvale-bench");
        if (!QFileInfo(m_bench).isExecutable())
            QSKIP("sonvale-bench is not built");
    }

    void readPrintsTheMergedTag()
    {
        const QByteArray cover = png(3, 3, 0x123456);
        const QString a = mp3(QStringLiteral("a.mp3"), tag(3, frame(3, "TIT2", latin1("One")) + frame(3, "TPE1", latin1("Same"))
                                                                  + frame(3, "APIC", picture(3, 3, cover)))
                                                           + mpegAudio());
        const QString b = mp3(QStringLiteral("b.mp3"), tag(3, frame(3, "TIT2", latin1("Two")) + frame(3, "TPE1", latin1("Same"))
                                                                  + frame(3, "APIC", picture(3, 3, cover)))
                                                           + mpegAudio());
        const Run result = run({QStringLiteral("tags-read"), a, b});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.tag.value(QStringLiteral("title")).isNull());
        QCOMPARE(result.tag.value(QStringLiteral("artist")).toString(), QStringLiteral("Same"));
        QCOMPARE(result.tag.value(QStringLiteral("album")).toString(QStringLiteral("<not text>")), QString());
        QCOMPARE(result.tag.value(QStringLiteral("albumArt")).toInt(), cover.size());
        QVERIFY(result.tag.value(QStringLiteral("year")).isNull());
        QCOMPARE(result.tag.keys().size(), 10);
    }

    void saveReportsWhetherEveryFileWasWritten()
    {
        const QString good = mp3(QStringLiteral("01 Good.mp3"), tag(3, frame(3, "TIT2", latin1("G"))) + mpegAudio());
        Run result = run({QStringLiteral("tags-save"), QStringLiteral("--artist"), QStringLiteral("X"), QStringLiteral("--track"),
                          QStringLiteral("%TRACKNUMBER%"), good});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.tag.value(QStringLiteral("artist")).toString(), QStringLiteral("X"));
        QCOMPARE(result.tag.value(QStringLiteral("track")).toString(), QStringLiteral("1"));

        const QString text = mp3(QStringLiteral("text.mp3"), QByteArray("no audio here\n").repeated(30));
        result = run({QStringLiteral("tags-save"), QStringLiteral("--title"), QStringLiteral("T"), good, text});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(read(text), QByteArray("no audio here\n").repeated(30));
        QCOMPARE(run({QStringLiteral("tags-save"), QStringLiteral("--nosuchfield"), QStringLiteral("x"), good}).exitCode, 2);
    }
};

SONVALE_TEST_MAIN(TestTagsHarness, QGuiApplication)
#include "tst_tags_harness.moc"
