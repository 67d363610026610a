// Time to the first frame: the application's window against a bare Qt Quick window,
// each process exiting as soon as its first frame is swapped.
//   sonvale-startup-bench app|bare [--screenshot FILE]
#include "app/ui/SonvaleApp.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool bare = args.value(1) == QLatin1String("bare");
    const int shot = args.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot = shot > 0 ? args.value(shot + 1) : QString();

    std::unique_ptr<SonvaleApp> app;
    std::unique_ptr<QQmlApplicationEngine> bareEngine;
    QQuickWindow *window = nullptr;
    if (bare) {
        bareEngine = std::make_unique<QQmlApplicationEngine>();
        bareEngine->loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { width: 430; height: 860; visible: true }");
        window = qobject_cast<QQuickWindow *>(bareEngine->rootObjects().value(0));
    } else {
        app = std::make_unique<SonvaleApp>();
        if (app->load())
            window = app->window();
    }
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [&] {
        std::printf("%s first frame after %lld ms\n", bare ? "bare" : "app", clock.elapsed());
        std::fflush(stdout);
        if (screenshot.isEmpty()) {
            QCoreApplication::exit(0);
            return;
        }
        // Let start-up work settle, then keep a picture of the window.
        QTimer::singleShot(1500, [&] {
            window->grabWindow().save(screenshot);
            QCoreApplication::exit(0);
        });
    }, Qt::SingleShotConnection);
    return QCoreApplication::exec();
}
