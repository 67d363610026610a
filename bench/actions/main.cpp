// The folder screen's actions under load, in the application itself.
//   sonvale-actions-bench menu [--rounds N]
//     On My Device must hold the folders "Big" and "Empty": a secondary click on each
//     row in turn, timed from the press to the first frame that shows its menu (the
//     menu lists the folder from the disk each time). Prints the medians.
//   sonvale-actions-bench extract NAME
//     A tap on the archive row NAME of On My Device, timed from the tap to the end of
//     the extraction as the screen sees it (its card gone).
#include "app/ui/SonvaleApp.h"
#include "browser/FolderScreen.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A visible row of the folder screen by its name.
QQuickItem *rowNamed(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->property("kind").isValid() && item->property("name").toString() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = rowNamed(child, name))
            return found;
    return nullptr;
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool menuMode = args.value(1) == QLatin1String("menu");
    const QString archiveName = args.value(2);
    const int roundsAt = args.indexOf(QLatin1String("--rounds"));
    const int rounds = roundsAt > 0 ? args.value(roundsAt + 1).toInt() : 15;

    SonvaleApp app;
    if (!app.load())
        return 1;
    auto *window = app.window();
    if (!window)
        return 1;

    QElapsedTimer clock;
    QObject *menu = nullptr;
    bool waitingForMenu = false;
    int round = 0;
    std::vector<double> big, empty;
    const QStringList names{QStringLiteral("Empty"), QStringLiteral("Big")};

    const auto press = [&] {
        QQuickItem *row = rowNamed(window->contentItem(), names[round % 2]);
        if (!row) {
            std::fprintf(stderr, "no row %s\n", qPrintable(names[round % 2]));
            QCoreApplication::exit(1);
            return;
        }
        waitingForMenu = true;
        clock.start();
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, centreOf(row));
    };
    const auto tapArchive = [&] {
        QQuickItem *row = rowNamed(window->contentItem(), archiveName);
        auto *screen = window->findChild<FolderScreen *>();
        if (!row || !screen) {
            std::fprintf(stderr, "no row %s\n", qPrintable(archiveName));
            QCoreApplication::exit(1);
            return;
        }
        QObject::connect(screen->state(), &FBState::isExtractingZIPChanged, &application, [&, screen] {
            if (screen->state()->isExtractingZIP())
                return;
            std::printf("extraction through the screen: %.1f ms (error: %s)\n", double(clock.nsecsElapsed()) / 1e6,
                        qPrintable(screen->state()->errorText().isEmpty() ? QStringLiteral("none")
                                                                          : screen->state()->errorText()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        clock.start();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
    };

    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [&] {
        if (!waitingForMenu)
            return;
        if (!menu)
            menu = window->findChild<QObject *>(QStringLiteral("folderContextMenu"));
        if (!menu || !menu->property("visible").toBool())
            return;
        waitingForMenu = false;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // The first of each is the warm-up (the menu's component is made then).
        if (round >= 2)
            (round % 2 ? big : empty).push_back(ms);
        ++round;
        QTimer::singleShot(300, menu, [&] { QMetaObject::invokeMethod(menu, "close"); });
        if (round < 2 * (rounds + 1)) {
            QTimer::singleShot(700, &application, press);
            return;
        }
        const double b = median(big), e = median(empty);
        std::printf("menu of a folder of 5,000 files and 200 sub-folders: median %.1f ms; of an empty folder: "
                    "median %.1f ms; ratio %.2fx (%d presses each)\n",
                    b, e, b / e, rounds);
        std::fflush(stdout);
        QTimer::singleShot(500, &application, [] { QCoreApplication::exit(0); });
    });

    // Let the start-up settle, open On My Device, then act on its rows.
    QTimer::singleShot(1500, &application, [&] {
        app.navigationManager()->filesTabPath()->append(ViewPath::fileBrowser(std::nullopt, StorageLocation::local));
        QTimer::singleShot(1500, &application, [&] { menuMode ? press() : tapArchive(); });
    });
    return QCoreApplication::exec();
}
