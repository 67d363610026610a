#include "app/ui/SonvaleApp.h"
#include "app/ui/WindowPlacement.h"
#include "browser/FilesScreen.h"
#include "common/TemporaryFolder.h"
#include "common/TestSandbox.h"
#include "managers/FilesystemManager.h"
#include "managers/NavigationManager.h"
#include "managers/PlaylistManager.h"
#include "platform/AppInfo.h"
#include "platform/Bundle.h"
#include "platform/WorkThreads.h"
#include "tags/TagFileWriter.h"
#include "tags/TagJournal.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QThreadPool>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

class TestStartup : public QObject
{
    Q_OBJECT

    TemporaryFolder m_cloud;

    static QString placeholderName() { return Bundle::main().localizedString(QStringLiteral("Shared.DropFilesFileName")); }

private Q_SLOTS:
    void managersFirstThenWindowThenPlaceholders()
    {
        QVERIFY(QDir().mkpath(m_cloud.filePath(QStringLiteral("Documents"))));
        qputenv("SONVALE_CLOUD_CONTAINER", QFile::encodeName(m_cloud.path()));
        const auto documents = AppInfo::documentsDirectory();
        QVERIFY(documents);
        // A placeholder of that name with content is replaced by an empty one.
        QFile old(*documents + QLatin1Char('/') + placeholderName());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("user text");
        old.close();

        ConsoleCapture console;
        SonvaleApp app;
        QVERIFY(app.fileManager() && app.playlistManager() && app.mediaPlayerManager() && app.nowPlayingBarManager());
        QVERIFY(!app.hasNavigationManager());
        QCOMPARE(app.fileManager()->documentsDirectoryURL(), documents);
        QCOMPARE(app.fileManager()->cloudDocumentsDirectoryURL(), m_cloud.filePath(QStringLiteral("Documents")));
        QVERIFY(!console.lines().contains(QStringLiteral("Creating placeholder files")));

        QVERIFY(app.load());
        QVERIFY(app.hasNavigationManager());
        auto *window = qobject_cast<QQuickWindow *>(app.engine()->rootObjects().first());
        QVERIFY(window);
        // Before the first frame: the Files screen is there; the bar, the strip's blur
        // and the start-up task wait for that frame.
        auto *barLoader = window->findChild<QObject *>(QStringLiteral("nowPlayingBarLoader"));
        auto *blurLoader = window->findChild<QObject *>(QStringLiteral("backdropBlur"));
        QVERIFY(barLoader && blurLoader);
        QVERIFY(window->findChild<QQuickItem *>(QStringLiteral("filesList")));
        QVERIFY(!app.firstFrameShown());
        QVERIFY(!barLoader->property("item").value<QObject *>());
        QVERIFY(!blurLoader->property("item").value<QObject *>());
        QVERIFY(!console.lines().contains(QStringLiteral("Creating placeholder files")));

        bool swapped = false;
        connect(window, &QQuickWindow::frameSwapped, this, [&] { swapped = true; }, Qt::QueuedConnection);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(app.firstFrameShown());
        QVERIFY(swapped);
        QTRY_VERIFY(barLoader->property("item").value<QObject *>());
        QTRY_VERIFY(blurLoader->property("item").value<QObject *>());
        QTRY_VERIFY(console.lines().contains(QStringLiteral("Creating placeholder files")));
        QCOMPARE(console.lines().count(QStringLiteral("Creating placeholder files")), 1);

        const QFileInfo local(*documents + QLatin1Char('/') + placeholderName());
        const QFileInfo cloud(m_cloud.filePath(QStringLiteral("Documents/")) + placeholderName());
        QVERIFY(local.exists());
        QCOMPARE(local.size(), 0);
        QVERIFY(cloud.exists());
        QCOMPARE(cloud.size(), 0);

        // Placed on its screen as that screen asks: never larger than what it leaves free.
        const QRect available = window->screen()->availableGeometry();
        QCOMPARE(window->size(), WindowPlacement::on(available).geometry.size());
        QVERIFY(window->height() < available.height());

        // The root view holds the Files stack, the strip and the bar's place.
        QVERIFY(window->findChild<QQuickItem *>(QStringLiteral("filesStack")));
        QVERIFY(window->findChild<QQuickItem *>(QStringLiteral("backdropStrip")));
        QVERIFY(window->findChild<QQuickItem *>(QStringLiteral("nowPlayingBar")));
        qunsetenv("SONVALE_CLOUD_CONTAINER");
    }

    // A phone's or a tablet's screen is filled by the window; a desktop's gets a window
    // of a phone's proportions in its middle, no larger than the screen leaves free.
    void windowPlacement_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("fills");
        QTest::newRow("small phone") << QRect(0, 0, 360, 640) << QRect(0, 0, 360, 640) << true;
        QTest::newRow("phone under a status bar") << QRect(0, 32, 430, 900) << QRect(0, 32, 430, 900) << true;
        QTest::newRow("tablet upright") << QRect(0, 0, 1024, 1366) << QRect(0, 0, 1024, 1366) << true;
        QTest::newRow("phone on its side") << QRect(0, 0, 932, 430) << QRect(0, 0, 932, 430) << true;
        QTest::newRow("desktop") << QRect(0, 0, 1920, 1040) << QRect(745, 90, 430, 860) << false;
        QTest::newRow("square monitor") << QRect(0, 0, 800, 800) << QRect(185, 20, 430, 760) << false;
        QTest::newRow("low laptop") << QRect(0, 0, 1366, 740) << QRect(468, 20, 430, 700) << false;
        QTest::newRow("second screen") << QRect(1920, 0, 1920, 1080) << QRect(2665, 110, 430, 860) << false;
    }
    void windowPlacement()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, geometry);
        QFETCH(bool, fills);
        const WindowPlacement placement = WindowPlacement::on(available);
        QCOMPARE(placement.geometry, geometry);
        QCOMPARE(placement.fillsScreen, fills);
    }

    void configuredButMissingCloudFolderMeansNoAccount()
    {
        qputenv("SONVALE_CLOUD_CONTAINER", QFile::encodeName(m_cloud.filePath(QStringLiteral("gone"))));
        FilesystemManager manager;
        QVERIFY(manager.documentsDirectoryURL());
        QVERIFY(!manager.cloudDocumentsDirectoryURL());
        manager.createPlaceholderFiles(); // documents folder only; nothing fails
        qunsetenv("SONVALE_CLOUD_CONTAINER");
    }

    void cloudWithoutDocumentsFolderWritesNothingThere()
    {
        TemporaryFolder container;
        qputenv("SONVALE_CLOUD_CONTAINER", QFile::encodeName(container.path()));
        FilesystemManager manager;
        QVERIFY(manager.cloudDocumentsDirectoryURL());
        manager.createPlaceholderFiles();
        QVERIFY(!QFileInfo::exists(container.filePath(QStringLiteral("Documents"))));
        qunsetenv("SONVALE_CLOUD_CONTAINER");
    }

    // A tag save killed while it wrote a file in place left it torn: the next start
    // puts the old bytes back.
    void interruptedTagSaveIsUndoneAtStart()
    {
        const auto tag = [](const QByteArray &id, const QByteArray &content, int padding) {
            const int body = 10 + int(content.size()) + padding;
            QByteArray out("ID3\x03\x00\x00", 6);
            for (const int shift : {21, 14, 7, 0})
                out.append(char((body >> shift) & 0x7F));
            out += id + QByteArray("\0\0", 2) + char(content.size() >> 8) + char(content.size() & 0xFF) + QByteArray(2, '\0');
            return out + content + QByteArray(padding, '\0');
        };
        TemporaryFolder dir;
        const QString path = dir.filePath(QStringLiteral("song.mp3"));
        const QByteArray old = tag("TXXX", QByteArray("\0note\0", 6) + QByteArray(400, 'o'), 100) + QByteArray(5000, 'a');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        TagFileWriter::setStepHook([](TagFileWriter::Step step, const QString &) {
            return step == TagFileWriter::Step::halfWritten ? TagFileWriter::kStopHere : 0;
        });
        QVERIFY(!TagFileWriter::replaceTag(path, tag("TIT2", QByteArray("\0New", 4), 2048)).isEmpty());
        TagFileWriter::setStepHook(nullptr);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() != old);
        file.close();

        {
            SonvaleApp app;
            WorkThreads::pool()->waitForDone();
            // Done before any screen was there, and told on the Files screen once it is.
            // (One process loads the screens of one application only.)
            FilesScreen screen;
            QVERIFY(screen.isPresentingRecoveryNotice());
            QCOMPARE(screen.recoveryNotice(),
                     Bundle::main().localizedString(QStringLiteral("Alert.TagRecovery.Restored")).replace(QStringLiteral("%1"), QStringLiteral("song.mp3")));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(QFile::decodeName(TagJournal::folder(false))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void documentsFolderThatCannotBeMade()
    {
        TemporaryFolder dir;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));

        ConsoleCapture console;
        FilesystemManager manager;
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(!manager.documentsDirectoryURL());
        QVERIFY(!manager.cloudDocumentsDirectoryURL());
        QVERIFY(!manager.directory());
        manager.createPlaceholderFiles(); // nothing to write into, nothing fails
        qputenv("XDG_DATA_HOME", oldData);
    }
};

SONVALE_TEST_MAIN(TestStartup, QGuiApplication)
#include "tst_startup.moc"
