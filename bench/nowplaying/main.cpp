// The application's window with files queued and playing, for the now-playing
// benchmarks and screen checks.
//   sonvale-nowplaying-bench play [--sheet] FILE...
//       queues the files, plays the first and, with --sheet, opens the now-playing
//       sheet once the window is up; runs until it is stopped, printing once a second
//       "frames N", the frames swapped so far, after "scene graph software" (or opengl)
//   sonvale-nowplaying-bench open --entries N [--rounds R] FILE
//       queues the file N times, then R times taps the bar and prints the time from
//       the tap to the first frame that shows the sheet's content, and closes it again
//   sonvale-nowplaying-bench bare
//       a bare Qt Quick window of the same size scrolling one line of text a point 30
//       times a second, and nothing else: what any scrolling line costs here (prints
//       its frames like play)
#include "app/ui/SonvaleApp.h"
#include "managers/MediaPlayerManager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

FSFile fileAt(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return FSFile{dot > 0 ? name.left(dot) : name, dot > 0 ? name.mid(dot + 1).toLower() : QString(), path,
        FileType::audio, {}};
}

QObject *rootView(QQuickWindow *window)
{
    const QList<QQuickItem *> items = window->findChildren<QQuickItem *>();
    const auto found = std::find_if(items.cbegin(), items.cend(),
        [](QQuickItem *item) { return item->property("isNowPlayingSheetPresented").isValid(); });
    return found == items.cend() ? nullptr : *found;
}

struct OpenBench
{
    QQuickWindow *window = nullptr;
    QObject *root = nullptr;
    int rounds = 10;
    QList<qint64> times;
    QElapsedTimer clock;
    // Set once the tap has made the sheet's content; a frame synchronised after that
    // shows it. The render thread reads both.
    std::atomic<bool> created{false};
    std::atomic<bool> frameHasSheet{false};
    std::atomic<bool> done{true};

    void tap()
    {
        QQuickItem *bar = window->findChild<QQuickItem *>(QStringLiteral("nowPlayingBar"));
        // Left of the buttons, on the title.
        const QPointF point = bar->mapToScene(QPointF(bar->width() * 0.4, bar->height() / 2));
        done = false;
        clock.start();
        QTest::mouseClick(window, Qt::LeftButton, {}, point.toPoint());
        created = window->findChild<QObject *>(QStringLiteral("nowPlayingList")) != nullptr;
    }

    // Render thread.
    void synchronizing() { frameHasSheet = created.load(); }
    void swapped()
    {
        if (done || !frameHasSheet)
            return;
        done = true;
        const qint64 elapsed = clock.nsecsElapsed() / 1000;
        QMetaObject::invokeMethod(window, [this, elapsed] { next(elapsed); }, Qt::QueuedConnection);
    }

    void next(qint64 elapsed)
    {
        times.append(elapsed);
        created = false;
        root->setProperty("isNowPlayingSheetPresented", false);
        QTimer::singleShot(800, window, [this] {
            if (times.size() < rounds) {
                tap();
                return;
            }
            std::sort(times.begin(), times.end());
            std::printf("open: median %.1f ms, min %.1f ms over %lld rounds\n", times[times.size() / 2] / 1000.0,
                times.first() / 1000.0, qlonglong(times.size()));
            QCoreApplication::exit(0);
        });
    }
};

// Counts the window's swapped frames (render thread) and prints the total once a
// second, so a caller can tell how many frames a stretch of time drew.
void countFrames(QQuickWindow *window)
{
    static std::atomic<qint64> frames{0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { ++frames; }, Qt::DirectConnection);
    auto *timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, [] {
        std::printf("frames %lld\n", qlonglong(frames.load()));
        std::fflush(stdout);
    });
    timer->start(1000);
}

} // namespace

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    const QString mode = args.value(0);
    if (!args.isEmpty())
        args.removeFirst();
    const auto option = [&args](const QString &name, int fallback) {
        const qsizetype at = args.indexOf(name);
        if (at < 0)
            return fallback;
        const int value = args.value(at + 1).toInt();
        args.remove(at, 2);
        return value;
    };
    const bool sheet = args.removeAll(QStringLiteral("--sheet")) > 0;
    const int entries = option(QStringLiteral("--entries"), 1);
    OpenBench open;
    open.rounds = option(QStringLiteral("--rounds"), 10);
    if (mode == QLatin1String("bare")) {
        QQmlApplicationEngine engine;
        engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                        "ApplicationWindow { width: 430; height: 860; visible: true\n"
                        "  Text { id: line; y: 820; font.pixelSize: 15; text: 'A Title Far Too Long To Fit Beside The Buttons'\n"
                        "    Timer { interval: 33; repeat: true; running: true; onTriggered: line.x = (line.x - 1) % 300 } } }");
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        if (!window)
            return 1;
        countFrames(window);
        return QCoreApplication::exec();
    }
    if ((mode != QLatin1String("play") && mode != QLatin1String("open")) || args.isEmpty()) {
        std::fprintf(stderr, "usage: sonvale-nowplaying-bench play [--sheet] FILE... | open --entries N [--rounds R] FILE | bare\n");
        return 2;
    }

    SonvaleApp app;
    MediaPlayerManager *player = app.mediaPlayerManager();
    if (mode == QLatin1String("play")) {
        for (const QString &path : std::as_const(args))
            player->playLast(fileAt(path));
    } else {
        for (int i = 0; i < entries; ++i)
            player->playLast(fileAt(args.first()));
    }
    if (!app.load())
        return 1;
    auto *window = app.window();
    QObject *root = window ? rootView(window) : nullptr;
    if (!root)
        return 1;
    player->play();

    if (mode == QLatin1String("play")) {
        // Which scene graph the window draws with (the machine's choice, or the user's).
        QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window, [window] {
            const bool software = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
            std::printf("scene graph %s\n", software ? "software" : "opengl");
            std::fflush(stdout);
        }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        countFrames(window);
        if (sheet)
            QTimer::singleShot(500, [root] { root->setProperty("isNowPlayingSheetPresented", true); });
        return QCoreApplication::exec();
    }
    open.window = window;
    open.root = root;
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&open] { open.synchronizing(); },
        Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&open] { open.swapped(); }, Qt::DirectConnection);
    QTimer::singleShot(1500, [&open] { open.tap(); });
    return QCoreApplication::exec();
}
