#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "platform/MainThread.h"
#include "platform/PosixFiles.h"
#include "zip_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstring>

// The end of the program while extraction work is still queued for the main thread:
// each case runs in a child process of its own (this program, started again), which
// makes and destroys its application object in the case's order and must then exit.
namespace {

FSFile archiveFile(const QString &path)
{
    return FSFile{QFileInfo(path).completeBaseName(), QStringLiteral("zip"), path, FileType::zip, {}};
}

// The extraction ends (its callback quits the event loop, as the bench's does, or the
// worker prints `line`), and the file manager goes, as at the end of the program: it
// waits for its workers, whose last posts (the completion, a second attempt, an
// error, the release of the call) then wait in the queue, holding the last owner of
// the extraction and its progress, until the application object goes.
void extractThenEnd(int argc, char **argv, const QByteArray &archiveBytes, TextEncoding encoding,
                    const QString &line = {})
{
    QCoreApplication app(argc, argv);
    TemporaryFolder tmp;
    const QString archive = tmp.filePath(QStringLiteral("Album.zip"));
    writeFile(archive, archiveBytes);
    ThreadSafeConsole console;
    auto *manager = new FilesystemManager;
    // Within the callback: its worker's last post comes after the loop's current
    // pass began, so that no pass delivers it.
    const auto end = [&manager](int status) {
        delete std::exchange(manager, nullptr);
        QCoreApplication::exit(status);
    };
    manager->extractZIP(
        archiveFile(archive), encoding, manager, [] {}, [end](const QString &) { end(1); }, [end] { end(0); });
    if (line.isEmpty())
        QCoreApplication::exec();
    else if (!console.waitFor(line, 60000, false))
        std::printf("no line: %s\n", qPrintable(line));
    delete manager;
}

// Opens the removal's gate once the application object has begun to go.
QSemaphore *g_applicationGoing = nullptr;
void openRemovalGate()
{
    g_applicationGoing->release();
}

// The program ends while a big delete runs: the window and the file manager have
// gone, and the removal goes on as the application object goes. The program still
// ends, with the tree removed.
void deleteThenEnd(int argc, char **argv)
{
    TemporaryFolder tmp;
    const QString tree = tmp.filePath(QStringLiteral("Tree"));
    for (const char *name : {"a.txt", "Inner/b.txt"}) {
        QDir().mkpath(QFileInfo(tree + QLatin1Char('/') + QLatin1String(name)).path());
        writeFile(tree + QLatin1Char('/') + QLatin1String(name), "x");
    }
    QSemaphore going;
    g_applicationGoing = &going;
    {
        QCoreApplication app(argc, argv);
        auto *manager = new FilesystemManager;
        manager->setRemovedAtOnce(0);
        manager->setRemovalGate([&going](const QString &) { going.tryAcquire(1, 30000); });
        QObject screen;
        manager->deleteItem(FSDirectory{QStringLiteral("Tree"), tree, {}}, &screen,
                            [](const QString &) { std::printf("reported\n"); });
        // After the work threads' own: it runs before they are waited for.
        qAddPostRoutine(openRemovalGate);
        delete manager;
    }
    std::printf("removed: %s\n", PosixFiles::itemExists(tree) ? "no" : "yes");
}

int runChild(const QByteArray &scenario, int argc, char **argv)
{
    TestSandbox sandbox;
    const QString secondAttempt = QStringLiteral("Attempting extraction with UTF-8...");
    if (scenario == "completed") {
        extractThenEnd(argc, argv, buildZip({{"a.txt", "a"}, {"b.txt", "b"}}), TextEncoding::shiftJIS);
    } else if (scenario == "damaged") {
        extractThenEnd(argc, argv, buildZip({{"a.txt", "fine"}, {"b.txt", "bad", true, false, 0100644, true}}),
                       TextEncoding::shiftJIS, secondAttempt);
    } else if (scenario == "empty") {
        extractThenEnd(argc, argv, QByteArray(), TextEncoding::shiftJIS, secondAttempt);
    } else if (scenario == "failed UTF-8") {
        extractThenEnd(argc, argv, "not an archive", TextEncoding::utf8,
                       QStringLiteral("Error occurred while extracting ZIP: “Album.zip” couldn’t be extracted "
                                      "because it isn’t a ZIP archive."));
    } else if (scenario == "error reported") {
        extractThenEnd(argc, argv, "not an archive", TextEncoding::utf8);
    } else if (scenario == "delete under way") {
        deleteThenEnd(argc, argv);
    } else if (scenario == "owner released by deleteLater") {
        QCoreApplication app(argc, argv);
        auto destroyed = std::make_shared<bool>(false);
        auto *object = new QObject;
        QObject::connect(object, &QObject::destroyed, [destroyed] { *destroyed = true; });
        MainThread::post([owned = std::shared_ptr<QObject>(object, &MainThread::deleteLater)] {});
        QObject::connect(&app, &QObject::destroyed, [destroyed] {
            // Gone while the application object was still there, not leaked.
            std::printf("released: %s\n", *destroyed ? "yes" : "no");
        });
    } else if (scenario == "second application") {
        int ran = 0;
        {
            QCoreApplication first(argc, argv);
            MainThread::post([&ran] { ran += 100; }); // dropped with the first
        }
        QCoreApplication second(argc, argv);
        MainThread::post([&ran] { ran += 1; });
        QCoreApplication::processEvents();
        std::printf("ran: %d\n", ran);
    } else {
        return 2;
    }
    std::printf("ended\n");
    return 0;
}

} // namespace

class TestExtractionTeardown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exitsWithWorkStillQueued_data()
    {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("completion queued") << QByteArray("completed") << QByteArray("ended\n");
        QTest::newRow("second attempt queued") << QByteArray("damaged") << QByteArray("ended\n");
        QTest::newRow("empty archive") << QByteArray("empty") << QByteArray("ended\n");
        QTest::newRow("error queued") << QByteArray("failed UTF-8") << QByteArray("ended\n");
        QTest::newRow("error reported") << QByteArray("error reported") << QByteArray("ended\n");
        QTest::newRow("delete under way") << QByteArray("delete under way") << QByteArray("removed: yes\nended\n");
        QTest::newRow("owner released by deleteLater")
            << QByteArray("owner released by deleteLater") << QByteArray("released: yes\nended\n");
        // What the first application left is dropped, and the second one runs its own.
        QTest::newRow("second application") << QByteArray("second application") << QByteArray("ran: 1\nended\n");
    }
    void exitsWithWorkStillQueued()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QByteArray, output);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child"), QString::fromUtf8(scenario)});
        QVERIFY(child.waitForStarted());
        // A correct end takes milliseconds; this bound only turns a hang into a failure.
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("the child process hung at its end");
        }
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.readAllStandardOutput(), output);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "child") == 0) {
        int childArgc = 1;
        return runChild(QByteArray(argv[2]), childArgc, argv);
    }
    TestSandbox sandbox;
    QCoreApplication app(argc, argv);
    TestExtractionTeardown tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_extraction_teardown.moc"
